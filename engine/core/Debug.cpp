/*
 * Sends each log line to the open file, to stderr and to the registered sinks, as the current
 * state allows. One LogState, built on first use, holds the file, the flags and the sinks for all
 * the static methods. LogCapture is a sink tied to an object's lifetime, added by its constructor
 * and removed by its destructor.
 */
#include "engine/core/Debug.h"

#include <cstdio>
#include <map>

namespace ash {

namespace {

struct LogState {
    std::FILE* file = nullptr;
    bool verbose = false;
    bool toStderr = false;  // the log file could not be opened: its lines go to stderr instead
    int nextSink = 1;
    std::map<int, Debug::Sink> sinks;
};

LogState& State() {
    static LogState s;
    return s;
}

}  // namespace

void Debug::Log(std::string_view line) {
    LogState& s = State();
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        // Flushed per line so that a crash of the process loses nothing already logged.
        std::fflush(s.file);
    }
    if (s.verbose || s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    for (auto& [id, sink] : s.sinks) sink(line);
}

bool Debug::OpenFile(const std::string& path) {
    CloseFile();
    State().file = std::fopen(path.c_str(), "a");
    State().toStderr = !State().file;
    if (!State().file) {
        std::fprintf(stderr, "cannot open log file %s: the log goes to stderr\n", path.c_str());
        return false;
    }
    return true;
}

void Debug::CloseFile() {
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
    State().toStderr = false;
}

void Debug::SetVerbose(bool verbose) { State().verbose = verbose; }

int Debug::AddSink(Sink sink) {
    // Ids rise and are not reused, so a stale id cannot remove a later sink, and the map calls
    // sinks in the order they were added.
    int id = State().nextSink++;
    State().sinks.emplace(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(int id) { State().sinks.erase(id); }

// The sink captures this, so the object must stay at one address; the deleted copy operations
// ensure that.
LogCapture::LogCapture() : id_(Debug::AddSink([this](std::string_view l) { lines_.emplace_back(l); })) {}

LogCapture::~LogCapture() { Debug::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace ash
