// The plain steps of placing an outline contour on the other board side: the transform with
// its perspective divide, the mirror between two boxes, the move and the signatures.

#include <pcb/PcbOutlinePlacement.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PcbOutlinePlacement, MirrorBetweenBoxesTurnsXOverAboutTheSource)
{
    // The source point lands on the target and x runs backwards from there: x' = 100 - (x - 10),
    // so 14 becomes 96. Only x is turned over; y just shifts by 2, so 9 becomes 11.
    const PcbPlacementMatrix m = pcbMirrorXOnto({10, 5, 0}, {100, 7, 1.6});
    std::vector<PcbContourPoint> points{{10, 5}, {14, 5}, {10, 9}};
    // The points change in place, and the return value is the height that the given z of 0 ends up
    // at.
    const float z = pcbTransformContour(m, 0.0, points);
    EXPECT_NEAR(points[0].x, 100.0, 1e-5);
    EXPECT_NEAR(points[1].x, 96.0, 1e-5);
    EXPECT_NEAR(points[2].y, 11.0, 1e-5);
    EXPECT_NEAR(z, 1.6, 1e-6);
    // The same through the move with the mirror.
    std::vector<PcbContourPoint> moved{{10, 5}, {14, 5}, {10, 9}};
    pcbMoveContour(moved, {10, 5, 0}, {100, 7, 1.6}, true);
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_NEAR(moved[i].x, points[i].x, 1e-5);
        EXPECT_NEAR(moved[i].y, points[i].y, 1e-5);
    }
}

TEST(PcbOutlinePlacement, APointAtZeroWKeepsAFactorOfOne)
{
    // w = x - 1: zero at x = 1.
    PcbPlacementMatrix m = pcbIdentityPlacement();
    // Element 3 feeds x into w and element 15 is the constant part. The point (3, 4) has w = 2 and
    // is halved to (1.5, 2); (1, 2) has w = 0 and stays as it is.
    m[3] = 1.0f;
    m[15] = -1.0f;
    std::vector<PcbContourPoint> points{{1, 2}, {3, 4}};
    pcbTransformContour(m, 0.0, points);
    EXPECT_DOUBLE_EQ(points[0].x, 1.0);
    EXPECT_DOUBLE_EQ(points[0].y, 2.0);
    EXPECT_DOUBLE_EQ(points[1].x, 1.5);
    EXPECT_DOUBLE_EQ(points[1].y, 2.0);
    std::vector<PcbContourPoint> none;
    // Without points the z passed in comes back, although this matrix is not the identity.
    EXPECT_FLOAT_EQ(pcbTransformContour(m, 2.5, none), 2.5f);
}

TEST(PcbOutlinePlacement, SignaturesNameTheWayAndItsNumbers)
{
    QString text = QStringLiteral("shared-outline-root-v1");
    // The matrix is appended after a bar, each value with six decimals and a trailing comma.
    // Mirroring 1 onto 2 is x' = 3 - x, hence the -1 first and the 3 in element 12.
    appendMatrixText(text, pcbMirrorXOnto({1, 0, 0}, {2, 0, 0}));
    EXPECT_EQ(text, "shared-outline-root-v1|-1.000000,0.000000,0.000000,0.000000,0.000000,"
                    "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,3.000000,"
                    "0.000000,0.000000,1.000000,");
    EXPECT_EQ(pcbMoveSignature(kPcbContentWay, {1, 2, 3}, {4.5, 5, 6.25}, false),
              "fallback-side-v4|placement-center-v1|src=1.0000,2.0000,3.0000|dst=4.5000,5.0000,"
              "6.2500");
    // The suffix is added only when mirroring, so a mirrored move and a plain one between the same
    // points sign differently.
    EXPECT_TRUE(pcbMoveSignature(kPcbDatumWay, {0, 0, 0}, {0, 0, 0}, true).endsWith("|mirror-x"));
    EXPECT_TRUE(matricesEqualWithin(pcbIdentityPlacement(), pcbIdentityPlacement(), 0.0));
    PcbPlacementMatrix bad = pcbIdentityPlacement();
    bad[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(isMatrixFinite(bad));
    // NaN compares unequal to everything, itself included, so even a tolerance of 1 does not make
    // this matrix equal to itself.
    EXPECT_FALSE(matricesEqualWithin(bad, bad, 1.0));
    EXPECT_EQ(contourBoxCentre({}).x, 0.0);
}

} // namespace
