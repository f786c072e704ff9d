#pragma once
// The engine's log, as every subsystem calls it.
//
// `MyLogger_buff` is the process-wide logger. It exists from static initialisation on and
// sends every message that passes its kind's importance threshold to two places: an echo on
// the terminal (standard error, in colour when that is a terminal; switched on and off with
// `showConsole`) and the log file "logs/logfile.log" under the user data folder. Until the
// host names that folder (`setLogFolder`), the logger keeps the file's lines in memory and
// writes them once the file is open.
//
// Most code calls the conveniences at the end: `logMessage` writes one line of a kind with
// an importance; data loaders report what they skip through `logDataError`, which names the
// file and, where known, the line.
//
// [SECTION] Kinds
// [SECTION] MyLogger_buff
// [SECTION] Conveniences

#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>

namespace Lanthorn {

// [SECTION] Kinds

// Kinds of log messages. Kinds 0 to 3 each pass a threshold of importance; any other kind
// is always written, in the terminal's normal colour.
enum LogKind : unsigned {
    LOG_KIND_ERROR = 0,   // written with the prefix "ERROR "; red
    LOG_KIND_WARNING = 1, // yellow
    LOG_KIND_INFO = 2,    // green
    LOG_KIND_PLAIN = 3,   // the terminal's normal colour
};

// Importances of the engine's own lines, measured against the thresholds: the command line
// sets every threshold to 200 unless it names another.
enum LogImportance : int {
    LOG_IMPORTANCE_DETAIL = 100,   // below the default thresholds: shown only when asked for
    LOG_IMPORTANCE_PROBLEM = 1000, // above them: failures and data errors the player must see
};

// Bits of `MyLogger_buff::setPriority`'s `which`.
enum LogPriorityBits : unsigned char {
    LOG_PRIORITY_ERROR = 1,   // the error threshold (kind 0)
    LOG_PRIORITY_WARNING = 2, // the warning threshold (kind 1)
    LOG_PRIORITY_OTHER = 4,   // the threshold of information and plain messages (kinds 2, 3)
    LOG_PRIORITY_ALL = 7,
};

// [SECTION] MyLogger_buff

// The logger: filters messages by kind and importance and writes them to the terminal echo
// and the log file. The host writes through `getInstance()`; the command line and the
// engine's console commands set the thresholds and switch the echo. Safe to call from any
// thread (one lock around each message).
class MyLogger_buff {
public:
    // Receives the echo's bytes (UTF-8 text, colour escapes) one write at a time.
    using ConsoleWriter = std::function<void(const std::string& bytes)>;

    // Most characters the echo sends in one write; longer messages go out in pieces.
    static constexpr size_t CONSOLE_BUFFER_SIZE = 100;
    // Most lines kept in memory before the log file is open; later lines are dropped (and
    // the file says how many).
    static constexpr size_t MAX_KEPT_LINES = 10000;
    // Most bytes kept in memory before the log file is open.
    static constexpr size_t MAX_KEPT_BYTES = 4 * 1024 * 1024;

    // The logger of the process; created during static initialisation, never destroyed.
    static MyLogger_buff& getInstance();

    // A logger with all thresholds 0, the echo on (to standard error) and no log file yet.
    // The process uses getInstance(); tests make their own.
    MyLogger_buff();
    // Writes what is still kept or buffered and closes the log file.
    ~MyLogger_buff();
    MyLogger_buff(const MyLogger_buff&) = delete;
    MyLogger_buff& operator=(const MyLogger_buff&) = delete;

    // Writes one message of `kind` when `importance` is at least the kind's threshold: to
    // the echo in the kind's colour, and to the log file; errors start with "ERROR ". The
    // text is written as it stands: callers end it with a line end. With `indent`, the
    // message is indented by the nesting depth (two blanks per level on the terminal, one
    // tab per level in the file).
    void log(int importance, unsigned kind, const std::wstringstream& text, bool indent);
    void log(int importance, unsigned kind, const std::wstring& text, bool indent);

    // Sets the threshold of every kind whose bit is set in `which`: 1 errors, 2 warnings,
    // 4 information and plain messages (see LogPriorityBits).
    void setPriority(int threshold, const unsigned char& which);
    // The threshold that messages of the kind must reach; INT_MIN for unfiltered kinds.
    int getPriority(unsigned kind) const;

    // Switches the terminal echo on or off. The log file is written either way.
    void showConsole(const bool& show);
    bool isConsoleShown() const;

    // The nesting depth by which messages with the indent flag are indented (0 to 32; 0
    // at start, and nothing in the engine changes it).
    void setIndentDepth(int depth);
    int getIndentDepth() const;

    // Names the user data folder: creates "<folder>/logs" (every missing level), opens
    // "<folder>/logs/logfile.log" afresh (a new file replaces whatever stood there: an old
    // log, a FIFO, or a link, whose target stays untouched), writes the lines kept so far
    // and from then on writes each message at once. When the file cannot be opened, says
    // so once on standard error, keeps the lines in memory and goes on echoing; false then.
    // A second call moves the log to the new folder.
    bool setLogFolder(const std::wstring& folder);
    // The path of the open log file (UTF-8); empty while none is open.
    std::string getLogFilePath() const;

    // Sends the echo to `writer` instead of standard error, with or without colour escapes.
    // An empty writer puts standard error back (colours when it is a terminal). The writer
    // runs inside the logger's lock: it must not log.
    void setConsoleWriter(ConsoleWriter writer, bool colours);

private:
    void writeConsole(const std::wstring& text, unsigned kind);
    void writeFile(const std::string& utf8);
    void flushConsoleBuffer();
    void sendToConsole(const std::string& bytes);
    int threshold(unsigned kind) const;

    mutable std::mutex m_mutex;
    int m_otherThreshold = 0;   // kinds 2 and 3
    int m_warningThreshold = 0; // kind 1
    int m_errorThreshold = 0;   // kind 0
    int m_indentDepth = 0;
    bool m_consoleShown = true;
    bool m_colours = false;
    ConsoleWriter m_consoleWriter;
    std::wstring m_consoleBuffer; // the echo's put area, at most CONSOLE_BUFFER_SIZE characters

    std::FILE* m_file = nullptr;
    std::string m_filePath;
    std::string m_keptText;   // the file's text while no file is open
    size_t m_keptLines = 0;
    size_t m_droppedMessages = 0;
};

// [SECTION] Conveniences

// Writes one message of the kind and importance through the process's logger; a line end is
// added.
void logMessage(unsigned kind, int importance, const std::wstring& text);

// Reports a problem in a data file: "file:line: message" (line 0 leaves the line out),
// as a warning of importance LOG_IMPORTANCE_PROBLEM, which the default thresholds show.
void logDataError(const std::wstring& file, int line, const std::wstring& message);

} // namespace Lanthorn
