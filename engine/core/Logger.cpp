#include "engine/core/Logger.h"

#include "engine/core/Text.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Lanthorn {

namespace {

// ANSI colour escapes of the kinds: red, yellow (red and green), green, normal.
const char* const KIND_COLOURS[4] = {"\x1b[31m", "\x1b[33m", "\x1b[32m", "\x1b[0m"};
const char* const COLOUR_RESET = "\x1b[0m";

const int MAX_INDENT_DEPTH = 32;

// Writes the bytes to standard error at once.
void writeStandardError(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

size_t countLineEnds(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Creates the logger while the program's static objects are built, so that it exists
// before the entry function runs.
const bool g_loggerCreated = (MyLogger_buff::getInstance(), true);

} // namespace

// [SECTION] Construction

MyLogger_buff& MyLogger_buff::getInstance()
{
    // Never destroyed: static objects may still log while the process exits. Every message
    // reaches the file at once, so nothing is lost by skipping the destructor.
    static MyLogger_buff* instance = new MyLogger_buff();
    return *instance;
}

MyLogger_buff::MyLogger_buff() : m_colours(isatty(STDERR_FILENO) == 1)
{
    m_consoleBuffer.reserve(CONSOLE_BUFFER_SIZE);
}

MyLogger_buff::~MyLogger_buff()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    flushConsoleBuffer();
    if (m_file)
        std::fclose(m_file);
}

// [SECTION] Writing messages

void MyLogger_buff::log(int importance, unsigned kind, const std::wstringstream& text, bool indent)
{
    log(importance, kind, text.str(), indent);
}

void MyLogger_buff::log(int importance, unsigned kind, const std::wstring& text, bool indent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (importance < threshold(kind))
        return;

    const int depth = indent ? m_indentDepth : 0;
    const wchar_t* prefix = kind == LOG_KIND_ERROR ? L"ERROR " : L"";

    if (m_consoleShown)
        writeConsole(std::wstring(static_cast<size_t>(depth) * 2, L' ') + prefix + text, kind);
    writeFile(toUtf8(std::wstring(static_cast<size_t>(depth), L'\t') + prefix + text));
}

int MyLogger_buff::threshold(unsigned kind) const
{
    switch (kind) {
    case LOG_KIND_ERROR:
        return m_errorThreshold;
    case LOG_KIND_WARNING:
        return m_warningThreshold;
    case LOG_KIND_INFO:
    case LOG_KIND_PLAIN:
        return m_otherThreshold;
    default:
        return INT_MIN; // unfiltered
    }
}

// [SECTION] The terminal echo

void MyLogger_buff::writeConsole(const std::wstring& text, unsigned kind)
{
    const bool coloured = m_colours && kind <= LOG_KIND_PLAIN;
    if (coloured) {
        flushConsoleBuffer();
        sendToConsole(KIND_COLOURS[kind]);
    }
    // Characters collect in the put area, which goes out when it is full or a line ends.
    for (wchar_t c : text) {
        if (m_consoleBuffer.size() >= CONSOLE_BUFFER_SIZE)
            flushConsoleBuffer();
        m_consoleBuffer.push_back(c);
        if (c == L'\n')
            flushConsoleBuffer();
    }
    flushConsoleBuffer();
    // The colour ends with the message: the terminal is never left coloured.
    if (coloured)
        sendToConsole(COLOUR_RESET);
}

void MyLogger_buff::flushConsoleBuffer()
{
    if (m_consoleBuffer.empty())
        return;
    const std::string bytes = toUtf8(m_consoleBuffer);
    m_consoleBuffer.clear();
    sendToConsole(bytes);
}

void MyLogger_buff::sendToConsole(const std::string& bytes)
{
    if (m_consoleWriter)
        m_consoleWriter(bytes);
    else
        writeStandardError(bytes);
}

void MyLogger_buff::setConsoleWriter(ConsoleWriter writer, bool colours)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    flushConsoleBuffer();
    const bool toStandardError = !writer;
    m_consoleWriter = std::move(writer);
    m_colours = toStandardError ? isatty(STDERR_FILENO) == 1 : colours;
}

void MyLogger_buff::showConsole(const bool& show)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_consoleShown = show;
}

bool MyLogger_buff::isConsoleShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_consoleShown;
}

// [SECTION] The log file

void MyLogger_buff::writeFile(const std::string& utf8)
{
    if (m_file) {
        if (std::fwrite(utf8.data(), 1, utf8.size(), m_file) != utf8.size() || std::fflush(m_file) != 0) {
            std::fprintf(stderr, "Logger: cannot write the log file %s; it is closed\n", m_filePath.c_str());
            std::fclose(m_file);
            m_file = nullptr;
            m_filePath.clear();
        }
        return;
    }
    // No file yet: keep the text for it, up to the limits.
    const size_t lines = countLineEnds(utf8);
    if (m_droppedMessages > 0 || m_keptLines + lines > MAX_KEPT_LINES
        || m_keptText.size() + utf8.size() > MAX_KEPT_BYTES) {
        ++m_droppedMessages;
        return;
    }
    m_keptText += utf8;
    m_keptLines += lines;
}

bool MyLogger_buff::setLogFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::filesystem::path logFolder = std::filesystem::path(toUtf8(folder)) / "logs";
    const std::string path = (logFolder / "logfile.log").string();

    std::error_code error;
    std::filesystem::create_directories(logFolder, error);
    std::string reason = error ? error.message() : std::string();
    // A fresh file in place of the old log: a link or a FIFO standing there is replaced,
    // never written through or waited on.
    std::FILE* file = error ? nullptr : Platform::createFreshFile(path, &reason);
    if (!file) {
        std::fprintf(stderr, "Logger: no log file at %s (%s); messages go to the terminal only\n", path.c_str(),
                     reason.c_str());
        return false;
    }

    if (m_file)
        std::fclose(m_file);
    m_file = file;
    m_filePath = path;

    std::string pending;
    pending.swap(m_keptText);
    if (m_droppedMessages > 0)
        pending += "(" + std::to_string(m_droppedMessages)
                   + " further log messages were dropped before the log file was opened)\n";
    m_keptLines = 0;
    m_droppedMessages = 0;
    if (!pending.empty())
        writeFile(pending);
    return m_file != nullptr;
}

std::string MyLogger_buff::getLogFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filePath;
}

// [SECTION] Thresholds and indentation

void MyLogger_buff::setPriority(int threshold, const unsigned char& which)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (which & LOG_PRIORITY_ERROR)
        m_errorThreshold = threshold;
    if (which & LOG_PRIORITY_WARNING)
        m_warningThreshold = threshold;
    if (which & LOG_PRIORITY_OTHER)
        m_otherThreshold = threshold;
}

int MyLogger_buff::getPriority(unsigned kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return threshold(kind);
}

void MyLogger_buff::setIndentDepth(int depth)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_indentDepth = std::clamp(depth, 0, MAX_INDENT_DEPTH);
}

int MyLogger_buff::getIndentDepth() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_indentDepth;
}

// [SECTION] Conveniences

void logMessage(unsigned kind, int importance, const std::wstring& text)
{
    MyLogger_buff::getInstance().log(importance, kind, text + L"\n", false);
}

void logDataError(const std::wstring& file, int line, const std::wstring& message)
{
    std::wstring text = file;
    if (line > 0)
        text += L":" + std::to_wstring(line);
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM, text + L": " + message);
}

} // namespace Lanthorn
