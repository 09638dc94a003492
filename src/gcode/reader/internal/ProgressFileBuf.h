#pragma once

#include <cstdint>
#include <fstream>
#include <functional>

// A file buffer that tells how far a read has got and stops it on request. The readers take
// the file in large blocks, so a report per block costs nothing; a stopped read fails the
// stream (bad state), which the readers already turn into their read error.
class ProgressFileBuf : public std::filebuf
{
public:
    // bytesRead, totalBytes; false stops the read. Called on the thread that reads.
    using Report = std::function<bool(std::int64_t, std::int64_t)>;

    ProgressFileBuf(Report report, std::int64_t totalBytes)
        : m_report(std::move(report)), m_total(totalBytes)
    {
    }

    bool stopped() const { return m_stopped; }

protected:
    std::streamsize xsgetn(char *s, std::streamsize n) override
    {
        check();
        const std::streamsize got = std::filebuf::xsgetn(s, n);
        m_read += got;
        check();
        return got;
    }

    int_type underflow() override
    {
        check();
        return std::filebuf::underflow();
    }

private:
    // The stream catches the throw and sets its bad state.
    void check()
    {
        if (m_stopped || (m_report && !m_report(m_read < m_total ? m_read : m_total, m_total))) {
            m_stopped = true;
            throw std::ios_base::failure("read stopped");
        }
    }

    Report m_report;
    std::int64_t m_total = 0;
    std::int64_t m_read = 0;
    bool m_stopped = false;
};
