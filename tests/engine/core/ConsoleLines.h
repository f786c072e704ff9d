#pragma once
// Test helpers that type a line into the developer console's command bus, the way the
// in-game console does, and return what came back.

#include "engine/core/ConsoleCommand.h"

#include <string>
#include <vector>

// Sends the line over the bus with the console's preset answer and returns the answer.
inline std::wstring runConsoleLine(const std::wstring& line)
{
    Lanthorn::TypedConsoleCommand typed(line);
    typed.answer = L"Befehl nicht gefunden!";
    Lanthorn::ConsoleCommandBus::getInstance()->execute(typed);
    return typed.answer;
}

// The completions every receiver proposes for the line.
inline std::vector<std::wstring> completeConsoleLine(const std::wstring& line)
{
    std::vector<std::wstring> proposals;
    Lanthorn::ConsoleCommandBus::getInstance()->complete(Lanthorn::TypedConsoleCommand(line), proposals);
    return proposals;
}
