/*
 * Checks how buildRecognitionResult turns regions found in two camera views into selectable
 * points, outlines and messages, and how machineTarget turns a chosen point into a start position
 * for the probe. The helpers build a good input: recognised() has two images and no regions, and a
 * test adds rectangles or a circle to one of its region lists and then spoils one detail. The
 * probe type decides which lists are read and what a region yields: four points for a rectangle's
 * corners, three entries for a centre.
 */
#include <monitor/MachineRecognition.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Points are placed by hand, so the image needs a size but no content.
QImage frame()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Every view gets the same pixel, so the views tie until a test changes one of them.
MachineRecognitionRegionPoint regionPoint(const QString &name, QPointF px, QPointF machine,
                                          std::optional<double> z = 12.0)
{
    MachineRecognitionRegionPoint p;
    p.name = name;
    for (auto &view : p.pixel)
        view = {px.x(), px.y(), true};
    p.machineX = machine.x();
    p.machineY = machine.y();
    p.machineValid = true;
    p.measuredZ = z;
    return p;
}

// A 100 x 60 mm block whose top-left corner P1 is at machine (100, 50); pixels 2 per mm.
MachineRecognitionRegion block(int workpiece = 1, double zP3 = 12.0)
{
    // zP3 lifts a single corner, which lets a test make the top uneven.
    MachineRecognitionRegion r;
    r.workpiece = workpiece;
    r.feature = 1;
    r.category = QStringLiteral("protrusion_rectangle");
    r.shape = MachineRecognitionRegion::Rectangle;
    r.referenceSurface = QStringLiteral("workpiece_top");
    // The corners run clockwise from top-left. Pixel Y grows downwards while machine Y falls: 100
    // to 220 is 120 pixels or 60 mm, from machine Y 50 to -10.
    r.points = {regionPoint("P1", {200, 100}, {100, 50}), regionPoint("P2", {400, 100}, {200, 50}),
                regionPoint("P3", {400, 220}, {200, -10}, zP3), regionPoint("P4", {200, 220}, {100, -10})};
    for (auto &outline : r.outline)
        outline = {{200, 100}, {400, 100}, {400, 220}, {200, 220}};
    return r;
}

MachineRecognitionRegions recognised()
{
    MachineRecognitionRegions regions;
    regions.status = MachineRecognitionRegions::Recognised;
    regions.image[0] = frame();
    regions.image[1] = frame();
    // Different values per view, so the result's captureTableY shows which view was taken.
    regions.captureTableY[0] = 10.0;
    regions.captureTableY[1] = 200.0;
    return regions;
}

TEST(MachineRecognitionTest, FailuresAndRefusedTypesCarryTheirErrorText)
{
    MachineRecognitionRegions failed;
    failed.status = MachineRecognitionRegions::Failed;
    EXPECT_EQ(buildRecognitionResult(failed, BossCorner).error, "Workpiece recognition failed.");
    failed.error = QStringLiteral("Camera lost.");
    EXPECT_EQ(buildRecognitionResult(failed, BossCorner).error, "Camera lost.");
    // The status alone does not make a success: this input still has its error text and no image.
    failed.status = MachineRecognitionRegions::Recognised;
    EXPECT_EQ(buildRecognitionResult(failed, BossCorner).status, MachineRecognitionRegions::Failed);

    MachineRecognitionRegions noImage;
    noImage.status = MachineRecognitionRegions::Recognised;
    // These inputs lack an image too, yet the type error is expected, so the type is checked
    // before the image.
    for (int type : {2, 7}) {
        const MachineRecognitionResult r = buildRecognitionResult(noImage, type);
        EXPECT_EQ(r.status, MachineRecognitionRegions::Failed);
        EXPECT_EQ(r.error, "Unsupported recognition probe type.") << type;
    }
    EXPECT_EQ(buildRecognitionResult(noImage, BossCorner).error,
              "The algorithm did not return a valid recognition image.");
}

TEST(MachineRecognitionTest, NoWorkpieceGivesTheImageAndOneMessageLine)
{
    MachineRecognitionRegions regions = recognised();
    regions.status = MachineRecognitionRegions::NoWorkpiece;
    // A region is present all the same; the status must win over it.
    regions.protrusion = {block()};
    const MachineRecognitionResult r = buildRecognitionResult(regions, BossCorner);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.image.isNull());
    EXPECT_TRUE(r.points.isEmpty());
    EXPECT_EQ(r.message, "No workpiece was detected.");
}

TEST(MachineRecognitionTest, UnconfirmedRegionsGiveOutlinesAndReasonsButNoPoints)
{
    MachineRecognitionRegions regions = recognised();
    regions.status = MachineRecognitionRegions::SomeUnconfirmed;
    MachineRecognitionRegion r1 = block(1);
    r1.unconfirmed = true;
    r1.reason = QStringLiteral("low contrast");
    MachineRecognitionRegion r2 = block(2);
    r2.unconfirmed = true;
    r2.reason = QStringLiteral("cut off");
    // r1 is in both lists, so its outline counts twice and three outlines come out, while its
    // reason appears once in the message.
    regions.protrusion = {r1};
    regions.unconfirmed = {r1, r2};
    const MachineRecognitionResult r = buildRecognitionResult(regions, BossCorner);
    EXPECT_TRUE(r.points.isEmpty());
    ASSERT_EQ(r.outlines.size(), 3);
    for (const MachineRecognitionOutline &o : r.outlines)
        EXPECT_TRUE(o.unconfirmed);
    EXPECT_EQ(r.message, "Some regions could not be confirmed. Only confirmed points can be selected.\n"
                         "No confirmed points match the selected probe type.\n"
                         "Unconfirmed / Workpiece 1 / Feature 1: low contrast\n"
                         "Unconfirmed / Workpiece 2 / Feature 1: cut off");
}

TEST(MachineRecognitionTest, CornersAreOfferedInScreenOrderWithTheirCodes)
{
    MachineRecognitionRegions regions = recognised();
    regions.groove = {block()};
    const MachineRecognitionResult r = buildRecognitionResult(regions, PocketCorner);
    ASSERT_EQ(r.points.size(), 4);
    EXPECT_EQ(r.message, "Workpiece recognition completed.");
    // Points go round the rectangle but codes go row by row: bottom-right P3 has 7 and bottom-left
    // P4 has 6.
    const int codes[4] = {4, 5, 7, 6};
    const char *names[4] = {"P1", "P2", "P3", "P4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.points[i].code, codes[i]);
        EXPECT_EQ(r.points[i].pointName, names[i]);
        EXPECT_FALSE(r.points[i].rectangleCentre);
    }
    EXPECT_EQ(r.points[0].label, "Groove / Workpiece 1 / Feature 1 / Top-Left");
    EXPECT_EQ(r.points[2].label, "Groove / Workpiece 1 / Feature 1 / Bottom-Right");
    // A boss list does not look at the grooves.
    EXPECT_TRUE(buildRecognitionResult(regions, BossCorner).points.isEmpty());
}

TEST(MachineRecognitionTest, ARectangleWithATwiceNamedCornerKeepsOnlyItsOutline)
{
    MachineRecognitionRegions regions = recognised();
    MachineRecognitionRegion r = block();
    // With P2 twice there is no P3, so no corner is offered; the outline is separate data and
    // stays.
    r.points[2].name = QStringLiteral("P2");
    regions.protrusion = {r};
    const MachineRecognitionResult result = buildRecognitionResult(regions, BossCorner);
    EXPECT_TRUE(result.points.isEmpty());
    EXPECT_EQ(result.outlines.size(), 1);
}

TEST(MachineRecognitionTest, ACornerOutsideTheImageDropsTheRegion)
{
    MachineRecognitionRegions regions = recognised();
    MachineRecognitionRegion r = block();
    // Columns run from 0 to 1599, so 1600 is the first one outside. View 1 is spoiled as well,
    // with a NaN, or it would still offer the region.
    r.points[1].pixel[0].x = kWidth;
    r.points[1].pixel[1].y = std::numeric_limits<double>::quiet_NaN();
    regions.normal = {r};
    EXPECT_TRUE(buildRecognitionResult(regions, BossCorner).points.isEmpty());
}

TEST(MachineRecognitionTest, ARectangleCentreIsTheDiagonalCrossingWithTheCornerAverageZ)
{
    MachineRecognitionRegions regions = recognised();
    // The corner heights 12, 12, 12.005 and 12 differ by 0.005, which still counts as level; their
    // average is 48.005 / 4 = 12.00125.
    regions.protrusion = {block(1, 12.005)};
    const MachineRecognitionResult r = buildRecognitionResult(regions, BossCentre);
    ASSERT_EQ(r.points.size(), 3);
    const MachineRecognitionPoint &p = r.points[0];
    EXPECT_EQ(p.code, 8);
    EXPECT_EQ(r.points[2].label, "Protrusion / Workpiece 1 / Feature 1 / Y Axis");
    EXPECT_EQ(p.pointName, "center");
    EXPECT_TRUE(p.rectangleCentre);
    // The diagonals (200, 100)-(400, 220) and (400, 100)-(200, 220) cross here; the machine
    // corners give (150, 20) the same way.
    EXPECT_EQ(p.pixel, QPointF(300, 160));
    EXPECT_DOUBLE_EQ(p.machineX, 150);
    EXPECT_DOUBLE_EQ(p.machineY, 20);
    // Nothing was measured at the centre itself, so the height is kept apart as a corner average.
    EXPECT_FALSE(p.measuredZ);
    ASSERT_TRUE(p.cornerAverageZ);
    EXPECT_NEAR(*p.cornerAverageZ, 12.00125, 1e-9);

    QPointF xy;
    double z = 0;
    QString error;
    ASSERT_TRUE(p.machineTarget(&xy, &z, &error)) << error.toStdString();
    EXPECT_EQ(xy, QPointF(150, 20));
    // The target is 30 mm above the surface: 12.00125 + 30.
    EXPECT_NEAR(z, 42.00125, 1e-9);
}

TEST(MachineRecognitionTest, AnUnevenRectangleCentreHasNoZAndNoTarget)
{
    MachineRecognitionRegions regions = recognised();
    // A spread of 0.02 is too much, where 0.005 was accepted. Without an average there is no Z,
    // and so no target.
    regions.protrusion = {block(1, 12.02)};
    const MachineRecognitionResult r = buildRecognitionResult(regions, BossCentre);
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_FALSE(r.points[0].cornerAverageZ);
    QPointF xy;
    double z = 0;
    QString error;
    EXPECT_FALSE(r.points[0].machineTarget(&xy, &z, &error));
    EXPECT_EQ(error, "The selected recognition point has no verified machine X, Y and Z coordinates.");
}

TEST(MachineRecognitionTest, CirclesOfferOnlyCentrePoints)
{
    MachineRecognitionRegions regions = recognised();
    MachineRecognitionRegion hole;
    hole.workpiece = 2;
    hole.feature = 3;
    hole.shape = MachineRecognitionRegion::Circle;
    // A circle brings its centre as a measured point, so it is not marked as a rectangle's derived
    // centre.
    hole.points = {regionPoint("center", {800, 600}, {40, 30}, 5.0)};
    regions.groove = {hole};
    EXPECT_TRUE(buildRecognitionResult(regions, PocketCorner).points.isEmpty());
    const MachineRecognitionResult r = buildRecognitionResult(regions, PocketCentre);
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_EQ(r.points[1].code, 12);
    EXPECT_FALSE(r.points[1].rectangleCentre);
    EXPECT_EQ(r.points[1].label, "Groove / Workpiece 2 / Feature 3 / X Axis");
}

TEST(MachineRecognitionTest, TheViewWithMorePointsWinsAndATieKeepsViewZero)
{
    MachineRecognitionRegions regions = recognised();
    regions.protrusion = {block(1), block(2)};
    // One lost corner leaves view 0 at most 7 points against 8 in view 1.
    regions.protrusion[1].points[0].pixel[0].valid = false;
    MachineRecognitionResult r = buildRecognitionResult(regions, BossCorner);
    EXPECT_EQ(r.view, 1);
    EXPECT_EQ(r.captureTableY, 200.0);
    EXPECT_EQ(r.points.size(), 8);

    regions.protrusion[1].points[0].pixel[0].valid = true;
    r = buildRecognitionResult(regions, BossCorner);
    EXPECT_EQ(r.view, 0);
    EXPECT_EQ(r.captureTableY, 10.0);

    // Both views tie on points again, but a view without an image cannot be chosen.
    regions.image[0] = QImage();
    EXPECT_EQ(buildRecognitionResult(regions, BossCorner).view, 1);
}

TEST(MachineRecognitionTest, MachineTargetStartsBesideTheCornerAboveIt)
{
    MachineRecognitionRegions regions = recognised();
    regions.protrusion = {block()};
    const MachineRecognitionResult r = buildRecognitionResult(regions, BossCorner);
    ASSERT_EQ(r.points.size(), 4);
    struct Case
    {
        int index;
        QPointF target;
    };
    // The target lies 5 mm inside the block on both axes: P1 at (100, 50) gives (105, 45), P3 at
    // (200, -10) gives (195, -5). Z is 12 + 30 = 42.
    for (const Case &c : {Case{0, {105, 45}}, Case{1, {195, 45}}, Case{2, {195, -5}}, Case{3, {105, -5}}}) {
        QPointF xy;
        double z = 0;
        // The error pointer may be null; the position pointer may not, as the first refusal below
        // shows.
        ASSERT_TRUE(r.points[c.index].machineTarget(&xy, &z, nullptr));
        EXPECT_EQ(xy, c.target) << c.index;
        EXPECT_DOUBLE_EQ(z, 42);
    }

    const char *const noCoordinates = "The selected recognition point has no verified machine X, Y and Z coordinates.";
    QPointF xy;
    double z = 0;
    QString error;
    MachineRecognitionPoint p = r.points[0];
    EXPECT_FALSE(p.machineTarget(nullptr, &z, &error));
    EXPECT_EQ(error, noCoordinates);
    p.regionFlag3 = true;
    EXPECT_FALSE(p.machineTarget(&xy, &z, &error));
    // A fresh copy for each case, so that only one thing is wrong at a time.
    p = r.points[0];
    p.machineX = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(p.machineTarget(&xy, &z, &error));
    p = r.points[0];
    p.code = 14;
    EXPECT_FALSE(p.machineTarget(&xy, &z, &error));
    EXPECT_EQ(error, "Unsupported recognition probe type.");
    // error still holds the text of the refusal before, and a success has to empty it.
    p.code = 0;
    EXPECT_TRUE(p.machineTarget(&xy, &z, &error));
    EXPECT_TRUE(error.isEmpty());
}

} // namespace
