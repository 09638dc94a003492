#include <fouraxis/layers/internal/DetourSplicing.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fouraxis::CombinedMds;
using fouraxis::MdsLayer;
using fouraxis::MdsPose;
using fouraxis::SectionLoop;

MdsPose detourPose(float y, float z, float dy, float dz)
{
    MdsPose p;
    p.position = {0, y, z};
    p.direction = {0, dy, dz};
    p.checkNeeded = 1;
    return p;
}

SectionLoop squareLoop(float h)
{
    return {{0, -h, -h}, {0, h, -h}, {0, h, h}, {0, -h, h}, {0, -h, -h}};
}

// One layer whose backbone runs round the envelope square (+-10 in y and z) every 0.5 mm,
// the tool pointing outwards, and whose safe piece runs along the bottom but bulges 2 mm
// out between y = -3 and 3.
struct DetourFixture
{
    CombinedMds backbone, safe;
    fouraxis::LayerContourMap envelopes, safeContours;
    DetourFixture()
    {
        backbone.completed = safe.completed = true;
        backbone.sliceAxis = safe.sliceAxis = {1, 0, 0};
        MdsLayer b;
        b.layerIndex = 3;
        std::vector<MdsPose> loop;
        for (int i = 0; i < 40; ++i)
            loop.push_back(detourPose(-10 + 0.5f * float(i), -10, 0, -1));
        for (int i = 0; i < 40; ++i)
            loop.push_back(detourPose(10, -10 + 0.5f * float(i), 1, 0));
        for (int i = 0; i < 40; ++i)
            loop.push_back(detourPose(10 - 0.5f * float(i), 10, 0, 1));
        for (int i = 0; i < 40; ++i)
            loop.push_back(detourPose(-10, 10 - 0.5f * float(i), -1, 0));
        loop.push_back(loop.front());
        b.pieces = {loop};
        b.pieceTags = {0};
        b.pieceFlags = {false};
        backbone.layers = {b};
        MdsLayer s;
        s.layerIndex = 3;
        std::vector<MdsPose> piece;
        for (int i = 0; i <= 32; ++i) {
            const float y = -8 + 0.5f * float(i);
            piece.push_back(detourPose(y, std::fabs(y) <= 3 ? -12.0f : -10.0f, 0, -1));
        }
        s.pieces = {piece};
        safe.layers = {s};
        envelopes[3] = {squareLoop(10)};
        safeContours[3] = {squareLoop(7)};
    }
    CombinedMds run() const
    {
        return fouraxis::spliceSafeContourDetours(backbone, safe, envelopes, safeContours,
                                                  {1, 0, 0}, 0.5f, 1.0f, 20.0f);
    }
};

TEST(DetourSplicing, ABulgeOfTheSafePieceReplacesItsBackboneStretch)
{
    const DetourFixture f;
    const CombinedMds out = f.run();
    ASSERT_TRUE(out.completed);
    ASSERT_EQ(out.layers.size(), 1u);
    ASSERT_EQ(out.layers[0].pieces.size(), 1u);
    const std::vector<MdsPose> &piece = out.layers[0].pieces[0];
    int bulge = 0, bottomInside = 0;
    for (const MdsPose &p : piece) {
        bulge += p.position[2] == -12.0f;
        bottomInside += p.position[2] == -10.0f && std::fabs(p.position[1]) < 3.4f;
    }
    EXPECT_EQ(bulge, 13);       // y = -3 ... 3
    EXPECT_EQ(bottomInside, 0); // the backbone stretch under it is gone
    EXPECT_EQ(out.totalPoseCount, piece.size());
    // The loop is closed and holds the detour.
    const std::vector<MdsPose> &loop = out.layers[0].poseLoop;
    ASSERT_FALSE(loop.empty());
    EXPECT_EQ(loop.front().position, loop.back().position);
}

TEST(DetourSplicing, NothingIsSplicedWhenTheSafeProgramIsIncompleteOrTheLayerHasNoEnvelope)
{
    DetourFixture f;
    f.safe.completed = false;
    const CombinedMds same = f.run();
    ASSERT_EQ(same.layers.size(), 1u);
    EXPECT_EQ(same.layers[0].pieces[0].size(), f.backbone.layers[0].pieces[0].size());
    EXPECT_TRUE(same.layers[0].poseLoop.empty());

    DetourFixture g;
    g.envelopes.clear();
    const CombinedMds copied = g.run();
    ASSERT_TRUE(copied.completed);
    EXPECT_EQ(copied.layers[0].pieces[0].size(), g.backbone.layers[0].pieces[0].size());
    EXPECT_FALSE(copied.layers[0].poseLoop.empty());

    DetourFixture h;
    h.backbone.layers.clear();
    EXPECT_FALSE(h.run().completed);
}

TEST(DetourSplicing, ADetourBlockedByTheMaterialNearTheEnvelopeIsNotSpliced)
{
    // Safe contours right under the bottom stretch: its backbone poses stand within the
    // clearance of them, so the detour is not worth the risk.
    DetourFixture f;
    f.safeContours[3] = {squareLoop(9.5f)};
    const CombinedMds out = f.run();
    int bulge = 0;
    for (const MdsPose &p : out.layers[0].pieces[0])
        bulge += p.position[2] == -12.0f;
    EXPECT_EQ(bulge, 0);
}

TEST(DetourSplicing, OverlappingDetoursAreScoredByTheirTrueDistanceBeyondTheGridCell)
{
    // Two safe pieces over the same stretch: a short one 2 mm out (beyond the envelope grid's
    // cell) and a long one 0.6 mm out. By poses x distance the long one wins (31 x 0.6 against
    // 7 x 2); read as "nothing found", the far one would score 7 x 1.8e19.
    DetourFixture f;
    std::vector<MdsPose> shortFar, longNear;
    for (int i = 0; i <= 32; ++i) {
        const float y = -8 + 0.5f * float(i);
        shortFar.push_back(detourPose(y, std::fabs(y) <= 1 ? -12.0f : -10.0f, 0, -1));
        longNear.push_back(detourPose(y, std::fabs(y) <= 7 ? -10.6f : -10.0f, 0, -1));
    }
    f.safe.layers[0].pieces = {shortFar, longNear};
    const CombinedMds out = f.run();
    int far = 0, near = 0;
    for (const MdsPose &p : out.layers[0].pieces[0]) {
        far += p.position[2] == -12.0f;
        near += p.position[2] == -10.6f;
    }
    EXPECT_EQ(far, 0);
    EXPECT_EQ(near, 29);
}

} // namespace
