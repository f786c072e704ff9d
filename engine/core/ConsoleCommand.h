#pragma once
// Developer-console commands and the bus that carries them.
//
// Engine objects offer commands such as "E_Exit", "TIME_Pause" or "SPL_reload". Each such
// object derives from `ConsoleCommandReceiver`, registers its `ConsoleCommand` records in its
// constructor and overrides `handleCommand` (and, to propose arguments, `completeArguments`).
// The developer console parses what the user types into a `TypedConsoleCommand`, sends it
// over the process-wide `ConsoleCommandBus` and shows the answer the handler wrote back.
// Command names are compared in lower case (A to Z only), so "time_pause" reaches
// "TIME_Pause".
//
// [SECTION] ConsoleCommand
// [SECTION] TypedConsoleCommand
// [SECTION] ConsoleCommandReceiver
// [SECTION] ConsoleCommandBus

#include "engine/core/Signals.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

// [SECTION] ConsoleCommand

// One registered command: its name, the fewest arguments it runs with and a one-line help
// text ("TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot"). The receiver
// that registered it owns it.
class ConsoleCommand {
public:
    // Stores the three values and builds the lower-case name.
    ConsoleCommand(const std::wstring& name, const int& minArguments, const std::wstring& helpText);

    // True when `name`, lower-cased (A to Z), equals this command's lower-case name.
    bool is(const std::wstring& name) const;

    std::wstring name;      // as registered, e.g. "TIME_Pause"
    std::wstring lowerName; // the name with A to Z lower-cased; the registry key
    int minArguments;       // fewest arguments with which the command runs
    std::wstring helpText;  // the answer when too few arguments are given
};

// [SECTION] TypedConsoleCommand

// One line typed into the console, split into a command name and its arguments, with the
// answer the handler writes back. A plain value: copies copy every field.
class TypedConsoleCommand {
public:
    // Parses the text; answer and proposals start empty, the cursor at -1.
    explicit TypedConsoleCommand(const std::wstring& text = std::wstring());

    // (Re-)parses a line: words are separated by runs of blanks (U+0020 only; tabs are
    // ordinary characters, quotes too), the first word is the name, the others are the
    // arguments. A line without any word keeps its whole text as the name.
    void parse(const std::wstring& text);

    // True when `name`, lower-cased (A to Z), equals the typed lower-case name.
    bool is(const std::wstring& name) const;

    // Argument getters; index 0 is the first word after the name. An index that is negative
    // or past the last argument reads as the empty text (0, false or "").

    // The argument lower-cased.
    std::wstring getArgument(const int& index) const;
    // The argument as typed.
    std::wstring getArgumentOriginalCase(const int& index) const;
    // The argument read as a decimal integer, true when not 0: "1" is true, "true" is false.
    bool getBool(const int& index) const;
    // The argument read as a decimal integer like C atoi, saturating at the int range.
    int getInt(const int& index) const;
    // The argument read as a number like C strtod, narrowed to float (beyond the float
    // range: an infinity of the same sign).
    float getFloat(const int& index) const;
    // The argument read as a number like C strtod.
    double getDouble(const int& index) const;
    // The argument read as a hexadecimal number like C strtoul in base 16 ("ff00ff" is
    // 16711935), 32 bits.
    unsigned getHex(const int& index) const;

    // Number of arguments after the name.
    int getArgumentCount() const { return static_cast<int>(arguments.size()); }

    std::wstring text;                       // the line as typed
    std::wstring lowerText;                  // the line with A to Z lower-cased
    std::wstring name;                       // the first word
    std::wstring lowerName;                  // the first word lower-cased
    std::vector<std::wstring> arguments;     // the further words as typed
    std::vector<std::wstring> lowerArguments; // the same words lower-cased
    std::wstring answer;                     // the result shown by the console
    std::wstring proposals;                  // completion proposals, filled by the console
    int cursor = -1;                         // the console's editing position; -1 when none
};

// [SECTION] ConsoleCommandReceiver

// Base of every engine object that offers console commands. It owns its registered
// commands, listens to the command bus from construction to destruction, runs a typed line
// addressed to one of its commands (or answers with the help text when arguments are
// missing) and proposes completions of command names and arguments.
class ConsoleCommandReceiver : public has_slots {
public:
    // An empty registry, connected to the bus's execute and complete signals.
    ConsoleCommandReceiver();
    // Deletes the registered commands; the bus connections are cut.
    ~ConsoleCommandReceiver() override;

    ConsoleCommandReceiver(const ConsoleCommandReceiver&) = delete;
    ConsoleCommandReceiver& operator=(const ConsoleCommandReceiver&) = delete;

    // Runs one of this receiver's commands: find out which with `command.is(...)`, read the
    // arguments with the typed line's getters, act, and write the result into
    // `typed.answer`. Called only with enough arguments. Does nothing here.
    virtual void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed);

    // Appends proposals for the next argument of the typed command (object names, level
    // words, ...) to `proposals`; check the command with `typed.is(...)`. Does nothing here.
    virtual void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals);

    // Registers a command under its lower-case name and takes ownership of it. When this
    // receiver already has a command of that lower-case name, the new one is deleted and
    // the old one stays. A null pointer is ignored.
    void addCommand(ConsoleCommand* command);

    // The command registered under the name (compared in lower case); null when none.
    ConsoleCommand* findCommand(const std::wstring& name) const;

    // Bus slot: when the typed name is one of this receiver's commands, sets `handled` and
    // runs it, or answers with its help text when it has too few arguments.
    void onExecute(TypedConsoleCommand& typed, bool& handled);

    // Bus slot: appends the names of this receiver's commands that start with the typed
    // name; for a complete name, that name followed by a blank and each argument proposal.
    void onComplete(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals);

    // Whether `name` begins with `prefix` as typed (case-sensitive; the empty prefix begins
    // every name): the test argument completions propose names by.
    static bool beginsWith(const std::wstring& name, const std::wstring& prefix)
    {
        return name.compare(0, prefix.size(), prefix) == 0;
    }

private:
    // Owned commands in registration order (the order of completion proposals).
    std::vector<std::unique_ptr<ConsoleCommand>> m_commandList;
    // Lower-case name -> command of m_commandList.
    std::unordered_map<std::wstring, ConsoleCommand*> m_commands;
};

// [SECTION] ConsoleCommandBus

// The process-wide channel between the developer console and every command receiver:
// `execute` hands a typed line to every receiver, `complete` collects their proposals.
// Created on first use (normally by the first receiver) and kept until the process ends, so
// that receivers destroyed late at exit can still leave it safely.
class ConsoleCommandBus {
public:
    // Run a typed line: (typed line, handled flag).
    signal2<TypedConsoleCommand&, bool&> onExecute;
    // Collect completions: (typed line, proposals to append to).
    signal2<const TypedConsoleCommand&, std::vector<std::wstring>&> onComplete;

    // The bus of the process.
    static ConsoleCommandBus* getInstance();

    // Hands the typed line to every receiver. The caller presets `typed.answer` and reads
    // the outcome from it (a line no receiver knows leaves it unchanged).
    void execute(TypedConsoleCommand& typed);

    // Asks every receiver to append its proposals for the typed line.
    void complete(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals);

private:
    ConsoleCommandBus() = default;
};

} // namespace Lanthorn
