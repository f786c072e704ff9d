/*
 * Splits typed console lines into words and carries them over a pair of signals to the receivers
 * that registered a matching command. The bus emits a line, a receiver's slot looks its lowerName
 * up in its own map, and the result travels back in the line's answer field; completion takes the
 * same route with a list that receivers append to. Matching relies on both sides having passed
 * through lowerAscii, so the lower-case copies must stay in step with their originals.
 */
#include "engine/core/ConsoleCommand.h"

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Lanthorn {

// [SECTION] ConsoleCommand

ConsoleCommand::ConsoleCommand(const std::wstring& name, const int& minArguments, const std::wstring& helpText)
    : name(name), lowerName(lowerAscii(name)), minArguments(minArguments), helpText(helpText)
{
}

bool ConsoleCommand::is(const std::wstring& otherName) const
{
    return lowerAscii(otherName) == lowerName;
}

// [SECTION] TypedConsoleCommand

TypedConsoleCommand::TypedConsoleCommand(const std::wstring& text)
{
    parse(text);
}

void TypedConsoleCommand::parse(const std::wstring& newText)
{
    // Copied before the lists are cleared and not read again after that, so newText may refer to
    // one of this object's own arguments.
    text = newText;
    name = newText;
    arguments.clear();
    lowerArguments.clear();

    bool haveName = false;
    size_t pos = 0;
    // For "TIME_Pause  1" the first word ends at 10 and becomes the name, the blanks at 10 and 11
    // are skipped, and "1" runs from 12 to the end of the text as the first argument.
    while (pos < text.size()) {
        if (text[pos] == L' ') {
            ++pos;
            continue;
        }
        size_t end = text.find(L' ', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring word = text.substr(pos, end - pos);
        if (haveName)
            arguments.push_back(word);
        else
            name = word;
        haveName = true;
        pos = end;
    }

    lowerText = lowerAscii(text);
    lowerName = lowerAscii(name);
    // Keeps lowerArguments as long as arguments; getArgument checks its index against the size of
    // arguments but reads from this list.
    for (const std::wstring& argument : arguments)
        lowerArguments.push_back(lowerAscii(argument));
}

bool TypedConsoleCommand::is(const std::wstring& otherName) const
{
    return lowerAscii(otherName) == lowerName;
}

std::wstring TypedConsoleCommand::getArgument(const int& index) const
{
    if (index < 0 || index >= getArgumentCount())
        return std::wstring();
    return lowerArguments[static_cast<size_t>(index)];
}

std::wstring TypedConsoleCommand::getArgumentOriginalCase(const int& index) const
{
    if (index < 0 || index >= getArgumentCount())
        return std::wstring();
    return arguments[static_cast<size_t>(index)];
}

bool TypedConsoleCommand::getBool(const int& index) const
{
    return parseInt(getArgument(index)) != 0;
}

int TypedConsoleCommand::getInt(const int& index) const
{
    return parseInt(getArgument(index));
}

float TypedConsoleCommand::getFloat(const int& index) const
{
    // "1e39" is a finite double above FLT_MAX (about 3.4e38) and takes the infinity branch; a NaN
    // or an infinity skips it and goes through the cast.
    const double value = parseDouble(getArgument(index));
    // Narrowing a finite double beyond the float range is undefined in C++; give the
    // infinity that IEEE rounding would.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

double TypedConsoleCommand::getDouble(const int& index) const
{
    return parseDouble(getArgument(index));
}

unsigned TypedConsoleCommand::getHex(const int& index) const
{
    return parseUnsigned(getArgument(index), 16);
}

// [SECTION] ConsoleCommandReceiver

ConsoleCommandReceiver::ConsoleCommandReceiver()
{
    // Connected before a derived constructor has run, which does no harm because the registry is
    // still empty and lookups miss.
    ConsoleCommandBus* bus = ConsoleCommandBus::getInstance();
    bus->onExecute.connect(this, &ConsoleCommandReceiver::onExecute);
    bus->onComplete.connect(this, &ConsoleCommandReceiver::onComplete);
}

ConsoleCommandReceiver::~ConsoleCommandReceiver()
{
    // Cut the bus connections first, so that no line reaches a half-destroyed receiver.
    disconnect_all();
}

void ConsoleCommandReceiver::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
}

void ConsoleCommandReceiver::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
}

void ConsoleCommandReceiver::addCommand(ConsoleCommand* command)
{
    if (!command)
        return;
    // Ownership is taken before the duplicate check so that the early return deletes the record;
    // the caller's pointer is then dangling.
    std::unique_ptr<ConsoleCommand> owned(command);
    if (m_commands.count(owned->lowerName))
        return; // the first registration of a name stays; the new record is deleted
    // The map entry must be made before the move empties owned. Its raw pointer survives growth of
    // the list, which moves the owners and not the commands.
    m_commands[owned->lowerName] = owned.get();
    m_commandList.push_back(std::move(owned));
}

ConsoleCommand* ConsoleCommandReceiver::findCommand(const std::wstring& name) const
{
    auto it = m_commands.find(lowerAscii(name));
    return it == m_commands.end() ? nullptr : it->second;
}

void ConsoleCommandReceiver::onExecute(TypedConsoleCommand& typed, bool& handled)
{
    auto it = m_commands.find(typed.lowerName);
    if (it == m_commands.end())
        return;
    // Set for the help answer too: the name was recognised even if the arguments are too few.
    handled = true;
    ConsoleCommand& command = *it->second;
    if (typed.getArgumentCount() >= command.minArguments)
        handleCommand(command, typed);
    else
        typed.answer = command.helpText;
}

void ConsoleCommandReceiver::onComplete(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    const bool hasArguments = !typed.arguments.empty();
    // By index: a completeArguments override may register further commands.
    for (size_t i = 0; i < m_commandList.size(); ++i) {
        const ConsoleCommand& command = *m_commandList[i];
        // Compares only as many characters as were typed: "time" matches "time_pause", and an
        // empty name matches every command.
        if (command.lowerName.compare(0, typed.lowerName.size(), typed.lowerName) != 0)
            continue; // not a prefix
        // Once arguments follow, the name must be complete, so "time 1" does not propose
        // "TIME_Pause".
        if (hasArguments && command.lowerName != typed.lowerName)
            continue;
        if (command.lowerName.size() > typed.lowerName.size()) {
            proposals.push_back(command.name);
            continue;
        }
        std::vector<std::wstring> argumentProposals;
        // The reference to the command stays valid if the override registers more commands, since
        // each record has its own allocation.
        completeArguments(typed, argumentProposals);
        for (const std::wstring& argument : argumentProposals)
            proposals.push_back(command.name + L" " + argument);
    }
}

// [SECTION] ConsoleCommandBus

ConsoleCommandBus* ConsoleCommandBus::getInstance()
{
    // Never destroyed: receivers that live in static objects may leave the bus at any point
    // of the process's exit.
    static ConsoleCommandBus* instance = new ConsoleCommandBus();
    return instance;
}

void ConsoleCommandBus::execute(TypedConsoleCommand& typed)
{
    // The flag ends with this call; the caller learns the outcome from typed.answer alone.
    bool handled = false;
    onExecute.emit(typed, handled);
}

void ConsoleCommandBus::complete(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    onComplete.emit(typed, proposals);
}

} // namespace Lanthorn
