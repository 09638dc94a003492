// The 2D thread milling as a headless job: an inside thread's helix keeps the radius the
// thread leaves for the mill about the fitted centre and goes down one pitch a turn; a circle
// narrower than the tool is left out while the others are cut; holes nearest first; Stop.

#include <cam/Thread2DGenerator.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace toolpath;

// A drawn circle of 48 corners in segment pairs, closed.
cam::LineShape drawnCircle(double cx, double cy, double r)
{
    std::vector<glm::dvec2> ring;
    for (int i = 0; i <= 48; ++i) {
        const double a = 2.0 * M_PI * i / 48.0;
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cam::LineShape shape = cam::regionShape(ring, glm::mat4(1.0f));
    shape.id = "circle";
    return shape;
}

// An M10 x 1.5 inside thread for a 4 mm mill over an 8.5 mm pilot hole.
Thread2DPathRequest m10(double endDepth)
{
    Thread2DPathRequest request;
    PathGenParams &p = request.params;
    p.toolRadius = 2.0f;
    p.startDepth = 0.0f;
    p.endDepth = static_cast<float>(endDepth);
    p.startZ = 5.0f;
    p.safeZ = 10.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    request.dThreadDiameter = 10.0;
    request.dPitch = 1.5;
    request.dDrillDiameter = 8.5;
    request.bInside = true;
    return request;
}

std::vector<glm::vec3> threadCuts(const cam::OperationResult &made)
{
    std::vector<glm::vec3> cuts;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            for (std::size_t i = 0; i < path->size(); ++i)
                if (isCutting(path->kinds[i]) && path->positions[i].z < -1e-4f)
                    cuts.push_back(path->positions[i]);
    return cuts;
}

TEST(Thread2DJob, HelixKeepsTheThreadsRadiusAndGoesDownAPitchATurn)
{
    cam::Thread2DInput in;
    in.request = m10(6.0);
    in.circles = {drawnCircle(20, 10, 4.25)};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(in, job);
    ASSERT_EQ(made.code, kThreadDone);
    ASSERT_EQ(made.passes.size(), 1u);
    EXPECT_GT(made.processingTime, 0.0);
    // The mill's centre runs the thread's radius less its own: 5 - 2 about (20, 10).
    std::size_t onHelix = 0;
    float lowest = 0.0f;
    for (const glm::vec3 &c : threadCuts(made)) {
        const double d = std::hypot(c.x - 20.0, c.y - 10.0);
        if (d > 0.1) {
            ++onHelix;
            EXPECT_NEAR(d, 3.0, 1e-3) << c.x << " " << c.y << " " << c.z;
        }
        lowest = std::min(lowest, c.z);
    }
    // Four turns of 1.5 from 6 deep: about 360 points a turn.
    EXPECT_GT(onHelix, 4u * 300u);
    EXPECT_NEAR(lowest, -6.0f, 1e-3f);
}

TEST(Thread2DJob, NarrowCircleIsLeftOutNearestFirstAndStop)
{
    cam::Thread2DInput in;
    in.request = m10(3.0);
    in.request.params.enableStartPosition = true;
    in.request.params.startX = 60.0f;
    in.circles = {drawnCircle(0, 0, 4.25), drawnCircle(20, 0, 1.5), drawnCircle(40, 0, 4.25)};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(in, job);
    // The 1.5 circle is narrower than the 2 mm mill; the other two are cut, far one last.
    EXPECT_EQ(made.code, kThreadHoleUnderTool);
    const std::vector<glm::vec3> cuts = threadCuts(made);
    ASSERT_FALSE(cuts.empty());
    for (const glm::vec3 &c : cuts)
        EXPECT_GT(std::abs(c.x - 20.0f), 4.0f) << c.x;
    EXPECT_GT(cuts.front().x, 30.0f);
    EXPECT_LT(cuts.back().x, 10.0f);

    class StopAfterFirstHole : public JobContext
    {
    public:
        bool cancelled() const override { return m_reports > 1; }
        void progress(double, const QString &) override { ++m_reports; }

    private:
        int m_reports = 0;
    } stop;
    EXPECT_THROW(cam::generateThread2D(in, stop), JobCancelled);

    // A pilot hole wider than the thread is refused before any hole is looked at.
    in.request.dDrillDiameter = 12.0;
    EXPECT_EQ(cam::generateThread2D(in, job).code, kThreadDrillOverThread);
}

} // namespace
