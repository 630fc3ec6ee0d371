#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ash {

// The developer log: plain lines, no prefix or time stamp, never shown to players.
// Lines go to the log file (when one is open), to stderr with verbose on, and to any test sinks.
class Debug {
public:
    static void Log(std::string_view line);
    static void LogError(std::string_view line) { Log(line); }

    // Opens (appending) the log file; returns false with a line on stderr when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    static void SetVerbose(bool verbose);

    // Sinks receive every line; used by tests to see what the code logged.
    using Sink = std::function<void(std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace ash
