#pragma once
// Collects what the process's logger writes while it lives, for tests that check log lines.

#include "engine/core/Logger.h"

#include <string>

struct LogCapture {
    std::string text; // everything written so far

    LogCapture()
    {
        Lanthorn::MyLogger_buff::getInstance().setConsoleWriter([this](const std::string& bytes) { text += bytes; },
                                                                false);
    }
    ~LogCapture() { Lanthorn::MyLogger_buff::getInstance().setConsoleWriter(nullptr, false); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};
