// The dexel tool solids' inspection dumps and the ray queries kept beside them.
#include <simulation/dexel/DexelTools.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <glm/geometric.hpp>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DexelNS;

QByteArray dumpBytes(const QString &path)
{
    // A failed open is recorded without stopping the test; the bytes then come back empty and the
    // caller's size assertion ends it.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(DexelToolDumps, RawAndTgaHoldTheFootprintBottoms)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ToolSphere ball(0.5, 3.0);
    ball.setPose(0, 0, 0, 0);
    ball.buildFootprint();
    const int w = ball.footprintWidth();
    const int h = ball.footprintHeight();
    const QString base = folder.filePath(QStringLiteral("ball"));

    ASSERT_TRUE(ball.writeFootprintRaw(base));
    const QByteArray raw = dumpBytes(base + QStringLiteral(".raw"));
    // The size has to match before the copy below, which takes its length from the file: a longer
    // dump would write past the end of the vector.
    ASSERT_EQ(raw.size(), w * h * 4);
    std::vector<float> bottoms(std::size_t(w) * std::size_t(h));
    std::memcpy(bottoms.data(), raw.constData(), std::size_t(raw.size()));
    // Both start far outside the ball's heights, so the first filled cell replaces them. Empty
    // cells are left out of the range, as the 0 written for them is no bottom.
    float lo = 10000.0f;
    float hi = -10000.0f;
    for (std::size_t i = 0; i < bottoms.size(); ++i) {
        const DexelColumn &cell = ball.footprint()[i];
        EXPECT_EQ(bottoms[i], cell.count > 0 ? cell.intervals[0][0] : 0.0f) << i;
        if (cell.count > 0) {
            lo = std::min(lo, bottoms[i]);
            hi = std::max(hi, bottoms[i]);
        }
    }
    // The ball's lowest point is the position, the tip; its rim stands one radius (5 cells)
    // up.
    EXPECT_NEAR(lo, 0.0f, 1e-3);
    EXPECT_NEAR(hi, 5.0f, 1e-3);
    // The grey levels further down divide by hi - lo.
    ASSERT_LT(lo, hi);

    ASSERT_TRUE(ball.writeFootprintTga(base));
    const QByteArray tga = dumpBytes(base + QStringLiteral(".tga"));
    ASSERT_EQ(tga.size(), 18 + w * h * 4);
    // An uncompressed true-colour image, so the pixels can be read straight after the 18 header
    // bytes.
    EXPECT_EQ(std::uint8_t(tga[2]), 2);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(tga.constData() + 12), w);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(tga.constData() + 14), h);
    EXPECT_EQ(std::uint8_t(tga[16]), 32);
    // 0x20 puts the first row at the top and 8 is the count of alpha bits, so pixel p of the file
    // is cell p of the footprint.
    EXPECT_EQ(std::uint8_t(tga[17]), 0x28);
    // Row-major index of cell (0, 0), the one at the pose. With minX and minY of -5 and w of 11,
    // say, it would be 5 * 11 + 5 = 60.
    const int centre = (0 - ball.minY) * w + (0 - ball.minX);
    EXPECT_EQ(std::uint8_t(tga[18 + 4 * centre]), 0);
    EXPECT_EQ(std::uint8_t(tga[18 + 4 * centre + 3]), 255);
    for (int p = 0; p < w * h; ++p) {
        const std::uint8_t grey = std::uint8_t(tga[18 + 4 * p]);
        EXPECT_EQ(grey, std::uint8_t(tga[18 + 4 * p + 1]));
        EXPECT_EQ(grey, std::uint8_t(tga[18 + 4 * p + 2]));
        const float v = bottoms[std::size_t(p)];
        // Heights scale linearly from lo to hi and are cut to whole levels: with lo 0 and hi 5, a
        // bottom at 2.5 gives 127.5 and so 127. An empty cell counts as height 0 and comes out as
        // dark as the tip.
        EXPECT_EQ(int(grey), int(std::uint8_t(int((v - lo) / (hi - lo) * 255.0f)))) << p;
    }
}

TEST(DexelToolDumps, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ToolCylinder flat(0.3, 2.0);
    flat.setPose(0, 0, 0, 0);
    flat.buildFootprint();
    QString error;
    EXPECT_FALSE(flat.writeFootprintRaw(folder.filePath(QStringLiteral("no/such/dir/f")), &error));
    EXPECT_FALSE(error.isEmpty());

    // A folder in the way of the file: the write fails and the folder stays.
    const QString base = folder.filePath(QStringLiteral("flat"));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral(".tga")));
    // Without this the message left by the first failure would satisfy the check after the second.
    error.clear();
    EXPECT_FALSE(flat.writeFootprintTga(base, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(base + QStringLiteral(".tga")).isDir());

    // The dump is the user's alone.
    ASSERT_TRUE(flat.writeFootprintRaw(base));
    EXPECT_EQ(QFile(base + QStringLiteral(".raw")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// One ray put to both solids around the same segment, so a row can show where they part: at height
// 10.5 the open cylinder is missed while the capsule's rounded end is met. An entry value is read
// only if its hit flag is true.
struct SegmentCase
{
    const char *name;
    glm::vec3 origin;
    glm::vec3 direction;
    bool cylinderHit;
    float cylinderEntryX; // entry x of the cylinder side (when hit)
    bool capsuleHit;
    float capsuleEntryZ; // entry z of the capsule (when hit)
};

// A segment from (0, 0, 0) to (0, 0, 10), radius 1.
const SegmentCase kSegmentCases[] = {
    {"across the middle", {-5, 0, 5}, {1, 0, 0}, true, -1.0f, true, 5.0f},
    {"past the side", {-5, 3, 5}, {1, 0, 0}, false, 0, false, 0},
    {"above the top end, through the cap", {-5, 0, 10.5f}, {1, 0, 0}, false, 0, true, 10.5f},
    {"beyond the cap", {-5, 0, 11.5f}, {1, 0, 0}, false, 0, false, 0},
    {"down the axis", {0, 0, 20}, {0, 0, -1}, false, 0, true, 11.0f},
    {"pointing away", {-5, 0, 5}, {-1, 0, 0}, false, 0, false, 0},
};

class RaySegment : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(RaySegment, CylinderSideAndCapsule)
{
    const SegmentCase &c = GetParam();
    const glm::vec3 a(0, 0, 0);
    const glm::vec3 b(0, 0, 10);
    const RaySolidHit cylinder = intersectRayCylinderSegment(a, b, 1.0f, c.origin, c.direction);
    EXPECT_EQ(cylinder.hit, c.cylinderHit);
    // Entry points are compared only when both sides agree on a hit, so a wrong flag is reported
    // once, without meaningless coordinates after it.
    if (cylinder.hit && c.cylinderHit) {
        EXPECT_NEAR(cylinder.entry.x, c.cylinderEntryX, 1e-4);
        // The exit mirrors the entry because the rows that hit the side run parallel to X and the
        // axis stands at x = 0. A slanted row would need an exit value of its own.
        EXPECT_NEAR(cylinder.exit.x, -c.cylinderEntryX, 1e-4);
    }
    const RaySolidHit capsule = intersectRayCapsule(a, b, 1.0f, c.origin, c.direction);
    EXPECT_EQ(capsule.hit, c.capsuleHit);
    if (capsule.hit && c.capsuleHit) {
        EXPECT_NEAR(capsule.entry.z, c.capsuleEntryZ, 1e-4);
    }
}

// GoogleTest takes only letters, digits and underscores here, and names must be unique: "down the
// axis" becomes down_the_axis, and two rows differing only in punctuation would clash. The cast
// keeps isalnum defined for negative chars.
std::string segmentCaseName(const ::testing::TestParamInfo<SegmentCase> &param)
{
    std::string n = param.param.name;
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, RaySegment, ::testing::ValuesIn(kSegmentCases), segmentCaseName);

TEST(RayQueries, CapsuleDownTheAxisLeavesThroughTheBottomCap)
{
    const RaySolidHit hit =
        intersectRayCapsule({0, 0, 0}, {0, 0, 10}, 1.0f, {0, 0, 20}, {0, 0, -1});
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.exit.z, -1.0f, 1e-4);
    // A ray starting inside enters at its origin.
    const RaySolidHit inside =
        intersectRayCapsule({0, 0, 0}, {0, 0, 10}, 1.0f, {0, 0, 5}, {1, 0, 0});
    ASSERT_TRUE(inside.hit);
    EXPECT_NEAR(glm::length(inside.entry - glm::vec3(0, 0, 5)), 0.0f, 1e-5);
    EXPECT_NEAR(inside.exit.x, 1.0f, 1e-4);
}

TEST(RayQueries, PlaneMeetsTheRayOrGivesItsOrigin)
{
    const glm::vec3 p = intersectRayPlane({0, 0, 2}, {0, 0, 1}, {1, 1, 10}, {0, 0, -1});
    EXPECT_NEAR(glm::length(p - glm::vec3(1, 1, 2)), 0.0f, 1e-5);
    const glm::vec3 slanted =
        intersectRayPlane({0, 0, 0}, {0, 0, 1}, {0, 0, 4}, glm::normalize(glm::vec3(1, 0, -1)));
    EXPECT_NEAR(slanted.x, 4.0f, 1e-4);
    EXPECT_NEAR(slanted.z, 0.0f, 1e-4);
    // The ray runs at right angles to the normal and never meets the plane. The origin comes back
    // unchanged, hence the exact comparison; the point alone does not tell this from a ray
    // starting on the plane.
    const glm::vec3 parallel = intersectRayPlane({0, 0, 0}, {0, 0, 1}, {3, 4, 5}, {1, 0, 0});
    EXPECT_EQ(parallel, glm::vec3(3, 4, 5));
}

TEST(RayQueries, ClosedCylinderRootsAreSideAndCaps)
{
    // Base (0, 0, 0), height 4 up Z, radius 1.
    const glm::vec3 base(0, 0, 0);
    // The vector carries the height as its length, so it must not be normalized.
    const glm::vec3 axis(0, 0, 4);
    // Across the side: two roots, 4 and 6 from x = -5.
    std::vector<float> t = intersectRayCylinderRoots({-5, 0, 2}, {1, 0, 0}, base, axis, 1.0f);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 4.0f, 1e-4);
    EXPECT_NEAR(t[1], 6.0f, 1e-4);
    // Down through both caps.
    t = intersectRayCylinderRoots({0.5f, 0, 10}, {0, 0, -1}, base, axis, 1.0f);
    // At x = 0.5 the ray stays within the radius: from z = 10 the top cap is 6 away and the base
    // 10.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 6.0f, 1e-4);
    EXPECT_NEAR(t[1], 10.0f, 1e-4);
    // In through the top cap and out through the side.
    t = intersectRayCylinderRoots({0, 0, 4.5f}, glm::normalize(glm::vec3(1, 0, -1)), base, axis,
                                  1.0f);
    ASSERT_EQ(t.size(), 2u);
    // Each unit of travel moves the ray about 0.707 out and down. It drops the 0.5 to the cap at x
    // = 0.5, inside the rim, and reaches the side at x = 1, z = 3.5. Roots come nearest first.
    EXPECT_NEAR(t[0], 0.5f * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(t[1], std::sqrt(2.0f), 1e-4);
    // Only what lies ahead: from inside one root remains.
    t = intersectRayCylinderRoots({0, 0, 2}, {1, 0, 0}, base, axis, 1.0f);
    // The side behind the origin, at t = -1, is dropped.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], 1.0f, 1e-4);
    // Past the cylinder.
    EXPECT_TRUE(intersectRayCylinderRoots({-5, 0, 6}, {1, 0, 0}, base, axis, 1.0f).empty());
    // The ray of the first case again, crossing the axis itself: with no radius there are no
    // roots, not a double one.
    EXPECT_TRUE(intersectRayCylinderRoots({-5, 0, 2}, {1, 0, 0}, base, axis, 0.0f).empty());
}

} // namespace
