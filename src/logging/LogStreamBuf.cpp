#include "internal/LogStreamBuf.h"

#include <QDebug>
#include <QMessageLogger>
#include <QString>

#include <vector>

LogStreamBuf::~LogStreamBuf()
{
    std::map<std::thread::id, std::string> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pending.swap(m_lines);
    }
    for (const auto &entry : pending)
        emitLine(entry.second);
}

LogStreamBuf::int_type LogStreamBuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return ch;
    const char c = traits_type::to_char_type(ch);
    xsputn(&c, 1);
    return ch;
}

std::streamsize LogStreamBuf::xsputn(const char *s, std::streamsize count)
{
    std::vector<std::string> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string &line = m_lines[std::this_thread::get_id()];
        for (std::streamsize i = 0; i < count; ++i) {
            if (s[i] == '\n') {
                done.push_back(std::move(line));
                line.clear();
            } else {
                line.push_back(s[i]);
            }
        }
        if (line.empty())
            m_lines.erase(std::this_thread::get_id());
    }
    // Outside the lock: the message handler takes its own.
    for (const std::string &text : done)
        emitLine(text);
    return count;
}

int LogStreamBuf::sync()
{
    std::string line;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_lines.find(std::this_thread::get_id());
        if (it != m_lines.end()) {
            line.swap(it->second);
            m_lines.erase(it);
        }
    }
    emitLine(line);
    return 0;
}

void LogStreamBuf::emitLine(const std::string &line)
{
    if (line.empty())
        return;
    // No source location, like the rest of the program's messages; QDebug
    // quotes the text.
    QMessageLogger(nullptr, 0, nullptr).debug()
        << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
}
