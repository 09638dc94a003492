#pragma once

#include <platform/Job.h>

#include <QString>

// Says stop from the given ask on (never for 0), counting the asks and the progress reports;
// asked from one thread.
class StopAtAsk : public JobContext
{
public:
    explicit StopAtAsk(int at) : m_at(at) {}
    bool cancelled() const override { return ++asks >= m_at && m_at > 0; }
    void progress(double, const QString &) override { ++reports; }
    mutable int asks = 0;
    int reports = 0;

private:
    int m_at;
};
