#pragma once

#include <map>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

// Stream buffer that turns each line written to it into one Qt debug message
// (so std::cout output ends in the log file). It keeps no put area, so every
// character arrives here; lines are collected per thread, so lines written by
// several threads at once never mix.
class LogStreamBuf : public std::streambuf
{
public:
    LogStreamBuf() = default;
    // Flushes the unfinished lines of all threads.
    ~LogStreamBuf() override;
    LogStreamBuf(const LogStreamBuf &) = delete;
    LogStreamBuf &operator=(const LogStreamBuf &) = delete;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char *s, std::streamsize count) override;
    // Flushes the calling thread's unfinished line; returns 0.
    int sync() override;

private:
    static void emitLine(const std::string &line);

    std::mutex m_mutex;
    std::map<std::thread::id, std::string> m_lines;
};
