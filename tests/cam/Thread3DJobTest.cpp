// The 3D thread milling as a headless job over measured sites: each site's helix keeps the
// radius the thread leaves for the mill about its centre, down its own depths; a site with its
// depths reversed is passed over while the others are cut; an allowance that leaves no thread
// refuses the run; Stop after a site ends it.

#include <cam/Thread3DGenerator.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace toolpath;

// An M10 x 1.5 inside thread for a 4 mm mill over an 8.5 mm pilot hole.
Thread3DPathRequest m10()
{
    Thread3DPathRequest request;
    PathGenParams &p = request.params;
    p.toolRadius = 2.0f;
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

cam::Thread3DSite hole(double cx, double cy, double top, double bottom)
{
    cam::Thread3DSite site;
    site.measured = true;
    site.centre = {cx, cy};
    site.diameter = 8.5;
    site.outline = {{cx - 4.25, cy}, {cx + 4.25, cy}};
    site.startDepth = -top;
    site.endDepth = -bottom;
    site.classified = true;
    site.internal = true;
    return site;
}

// The cuts below the top of the part, with the distance of each from the nearer centre.
struct Cut
{
    glm::vec3 at;
    std::size_t site;
    double distance;
};
std::vector<Cut> threadCuts(const cam::OperationResult &made, const cam::Thread3DInput &in)
{
    std::vector<Cut> cuts;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            for (std::size_t i = 0; i < path->size(); ++i) {
                const glm::vec3 &c = path->positions[i];
                if (!isCutting(path->kinds[i]) || c.z > -1e-4f)
                    continue;
                Cut cut{c, 0, 1e30};
                for (std::size_t s = 0; s < in.sites.size(); ++s) {
                    const double d = std::hypot(c.x - in.sites[s].centre.x,
                                                c.y - in.sites[s].centre.y);
                    if (d < cut.distance)
                        cut = {c, s, d};
                }
                cuts.push_back(cut);
            }
    return cuts;
}

TEST(Thread3DJob, EachSitesHelixKeepsTheThreadsRadiusDownItsOwnDepths)
{
    cam::Thread3DInput in;
    in.request = m10();
    in.sites = {hole(20, 10, 0, -6), hole(60, 10, -2, -5)};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread3D(in, job);
    ASSERT_EQ(made.code, kThreadDone);
    ASSERT_EQ(made.passes.size(), 1u);
    EXPECT_GT(made.processingTime, 0.0);
    float lowest[2] = {0.0f, 0.0f};
    std::size_t onHelix[2] = {0, 0};
    for (const Cut &c : threadCuts(made, in)) {
        if (c.distance < 0.1)
            continue; // the way in and out along the axis
        ++onHelix[c.site];
        // The mill's centre runs the thread's radius less its own: 5 - 2.
        EXPECT_NEAR(c.distance, 3.0, 1e-3) << c.at.x << " " << c.at.y << " " << c.at.z;
        lowest[c.site] = std::min(lowest[c.site], c.at.z);
        EXPECT_LE(c.at.z, c.site == 0 ? 0.0f + 1e-4f : -2.0f + 1e-4f);
    }
    EXPECT_GT(onHelix[0], 100u);
    EXPECT_GT(onHelix[1], 50u);
    EXPECT_NEAR(lowest[0], -6.0f, 1e-3);
    EXPECT_NEAR(lowest[1], -5.0f, 1e-3);
}

TEST(Thread3DJob, ReversedDepthsPassTheSiteOverAndNoThreadRefusesTheRun)
{
    cam::Thread3DInput in;
    in.request = m10();
    in.sites = {hole(20, 10, 0, -6), hole(60, 10, -5, -2)};
    InlineJobContext job;
    cam::OperationResult made = cam::generateThread3D(in, job);
    EXPECT_EQ(made.code, kThreadDepthReversed);
    ASSERT_FALSE(made.passes.empty());
    for (const Cut &c : threadCuts(made, in))
        EXPECT_EQ(c.site, 0u);

    // An allowance past the thread's radius less the mill's leaves it nothing to cut.
    in.sites = {hole(20, 10, 0, -6)};
    in.request.dOffsetXY = 5.0;
    made = cam::generateThread3D(in, job);
    EXPECT_EQ(made.code, kThreadOffsetInvalid);
    EXPECT_TRUE(made.empty());

    // An unmeasured site gives nothing to show.
    in.request = m10();
    in.sites = {cam::Thread3DSite{}};
    made = cam::generateThread3D(in, job);
    EXPECT_EQ(made.code, kThreadDone);
    EXPECT_TRUE(made.empty());
}

TEST(Thread3DJob, AStopAfterTheFirstSiteEndsTheRun)
{
    class StopAfterFirst : public JobContext
    {
    public:
        bool cancelled() const override { return reports > 1; }
        void progress(double, const QString &) override { ++reports; }
        int reports = 0;
    } job;
    cam::Thread3DInput in;
    in.request = m10();
    in.sites = {hole(20, 10, 0, -6), hole(60, 10, 0, -6)};
    EXPECT_THROW(cam::generateThread3D(in, job), JobCancelled);
    EXPECT_EQ(job.reports, 2);
}

} // namespace
