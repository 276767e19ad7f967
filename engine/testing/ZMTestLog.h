#pragma once
// Keeps the engine core's log lines (category "ZM2") while it lives, through
// a listener of its own attached to the process-wide log manager.

#include <string>
#include <vector>

struct ZMLogLine {
    int severity;
    int line;
    std::string file;
    std::string text;
};

class ZMTestLog {
public:
    ZMTestLog();
    ~ZMTestLog();
    ZMTestLog(const ZMTestLog &) = delete;
    ZMTestLog &operator=(const ZMTestLog &) = delete;

    const std::vector<ZMLogLine> &GetLines() const;
    std::vector<std::string> GetTexts() const;
};
