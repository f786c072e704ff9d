#pragma once
// Collects what the process's logger writes while it lives, for tests that check log lines,
// and sets the thresholds a player's start has.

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

// Sets every log threshold to 200, as the command line does when it names none, for one
// test; puts the previous thresholds back afterwards. Lines that pass are what a player sees.
struct DefaultLogThresholds {
    int before[3];

    DefaultLogThresholds()
    {
        Lanthorn::MyLogger_buff& logger = Lanthorn::MyLogger_buff::getInstance();
        before[0] = logger.getPriority(Lanthorn::LOG_KIND_ERROR);
        before[1] = logger.getPriority(Lanthorn::LOG_KIND_WARNING);
        before[2] = logger.getPriority(Lanthorn::LOG_KIND_INFO);
        logger.setPriority(200, Lanthorn::LOG_PRIORITY_ALL);
    }
    ~DefaultLogThresholds()
    {
        Lanthorn::MyLogger_buff& logger = Lanthorn::MyLogger_buff::getInstance();
        logger.setPriority(before[0], Lanthorn::LOG_PRIORITY_ERROR);
        logger.setPriority(before[1], Lanthorn::LOG_PRIORITY_WARNING);
        logger.setPriority(before[2], Lanthorn::LOG_PRIORITY_OTHER);
    }
    DefaultLogThresholds(const DefaultLogThresholds&) = delete;
    DefaultLogThresholds& operator=(const DefaultLogThresholds&) = delete;
};
