#pragma once

// A job whose Stop is pressed once it has been asked a given number of times: where a
// computation reads Stop, counted without a clock.

#include <toolpath/vcarve/MedialAxis.h>

#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace vcarvetest {

class StopAfterAsks : public JobContext
{
public:
    explicit StopAfterAsks(std::size_t stopAt = std::numeric_limits<std::size_t>::max())
        : m_stopAt(stopAt)
    {
    }
    bool cancelled() const override
    {
        // The waits on the library calls run aside read Stop by the clock: not counted.
        if (inStoppableWait())
            return m_asks >= m_stopAt;
        return ++m_asks >= m_stopAt;
    }
    void progress(double, const QString & = QString()) override {}
    std::size_t asks() const { return m_asks; }

private:
    std::size_t m_stopAt;
    mutable std::size_t m_asks = 0;
};

// Both axes point for point the same, bit for bit.
inline void expectSameAxis(const std::vector<toolpath::MedialPath> &a,
                           const std::vector<toolpath::MedialPath> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "piece " << i;
        for (std::size_t k = 0; k < a[i].size(); ++k) {
            EXPECT_EQ(a[i][k].x, b[i][k].x);
            EXPECT_EQ(a[i][k].y, b[i][k].y);
            EXPECT_EQ(a[i][k].radius, b[i][k].radius);
        }
    }
}

// compute with a job that never stops gives the axis without a job, and asks at least once per
// stride of the points it gives; stopped at the first, a middle and the last ask, it ends
// with JobCancelled right at that ask.
inline void expectStopsAtEveryAsk(
    const std::function<std::vector<toolpath::MedialPath>(const JobContext *)> &compute,
    std::size_t stride)
{
    const std::vector<toolpath::MedialPath> alone = compute(nullptr);
    StopAfterAsks never;
    const std::vector<toolpath::MedialPath> asked = compute(&never);
    expectSameAxis(alone, asked);
    std::size_t points = 0;
    for (const toolpath::MedialPath &path : alone)
        points += path.size();
    ASSERT_GT(points, 4 * stride) << "the drawing is too small to tell";
    EXPECT_GE(never.asks(), points / stride) << "Stop is read too seldom";
    for (const std::size_t at : {std::size_t{1}, never.asks() / 2, never.asks()}) {
        SCOPED_TRACE(at);
        StopAfterAsks stop(at);
        EXPECT_THROW(compute(&stop), JobCancelled);
        EXPECT_EQ(stop.asks(), at) << "went on after Stop";
    }
}

} // namespace vcarvetest
