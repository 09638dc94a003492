// What of a detailed detection reaches the caller: only regions with verified heights and
// complete, finite machine and preview positions; anything left out makes the status an
// error whose text says why.
#include <stockfinder/internal/DetailedScene.h>
#include <stockfinder/Scene.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using fenrik::sf::DetailedSceneResult;
using fenrik::sf::RegionResult;
using fenrik::sf::ResultPoint;
using fenrik::sf::Shape;

// All x values derive from the argument, so a point can be recognised after conversion:
// flatPoint(3) has pixels (3, 2) and (4, 3) in the two views and lies at (30, 20, -90) on the
// machine.
ResultPoint flatPoint(double x)
{
    ResultPoint p;
    p.pixel = {cv::Point2d(x, 2), cv::Point2d(x + 1, 3)};
    p.machine_xy_mm = cv::Point2d(x * 10, 20);
    p.machine_z_mm = -90.0;
    return p;
}

// A region that passes every check as it stands. The table's cases each spoil a detail of it, so a
// rejection can be traced to that detail.
RegionResult flatRectangle(int id)
{
    RegionResult r;
    r.workpiece_id = id;
    r.shape = Shape::Rectangle;
    r.length_mm = 40;
    r.width_mm = 30;
    r.measured_height_mm = 8.0;
    r.top_z_mm = 8.0;
    r.points = {flatPoint(1), flatPoint(2), flatPoint(3), flatPoint(4)};
    return r;
}

// The circle counterpart needs a diameter and a single point; length and width stay unset.
RegionResult flatCircle(int id)
{
    RegionResult r;
    r.workpiece_id = id;
    r.shape = Shape::Circle;
    r.diameter_mm = 12.0;
    r.measured_height_mm = 5.0;
    r.top_z_mm = 5.0;
    r.points = {flatPoint(7)};
    return r;
}

struct FlatCase {
    const char *name;
    // Runs on a result that already has status 0 and preview data, and changes only what the case
    // is about.
    std::function<void(DetailedSceneResult &)> fill;
    const char *status;
    const char *error;
    std::map<std::string, size_t> counts; // categories not named hold nothing
};

// GoogleTest prints the parameter when a case fails; with this operator it shows the case name
// instead of raw bytes. It must stay in the namespace of FlatCase to be found.
std::ostream &operator<<(std::ostream &out, const FlatCase &c)
{
    return out << c.name;
}

class FlatSceneResult : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatSceneResult, KeepsOnlyVerifiedRegionsAndSaysWhy)
{
    DetailedSceneResult d;
    d.status = 0;
    // Set before the case's fill runs and checked at the end. The two views get different fields,
    // so mixing them up would show.
    d.images[0].base64 = "AAAA";
    d.images[0].width_px = 3;
    d.images[1].height_px = 5;
    GetParam().fill(d);
    const fenrik::sf::SceneResult r = fenrik::sf::flatSceneResult(d);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.error, GetParam().error);
    // All five categories exist even when empty, so a caller can look up a key without testing for
    // it first.
    ASSERT_EQ(r.categories.size(), 5u);
    for (const auto &[key, regions] : r.categories) {
        // A category the case does not name must be empty, so a region filed under the wrong key
        // fails here too.
        const auto it = GetParam().counts.find(key);
        EXPECT_EQ(regions.size(), it == GetParam().counts.end() ? 0u : it->second) << key;
    }
    // The previews come over whatever the outcome.
    EXPECT_EQ(r.images[0].base64, "AAAA");
    EXPECT_EQ(r.images[0].width_px, 3);
    EXPECT_EQ(r.images[1].height_px, 5);
}

const double kFlatNaN = std::numeric_limits<double>::quiet_NaN();
// The general text, expected when a region is dropped or the detection fails and no message
// explains it.
constexpr char kNoCoordinates[] = "A region has no verified mechanical coordinates";

INSTANTIATE_TEST_SUITE_P(
    Table, FlatSceneResult,
    ::testing::Values(
        FlatCase{"NothingFound", [](DetailedSceneResult &d) { d.status = 1; }, "ok", "", {}},
        FlatCase{"EveryKindVerified",
                 [](DetailedSceneResult &d) {
                     // Workpieces of both shapes share one category, while grooves and protrusions
                     // are split by shape. The flat region appears in no category and yet causes
                     // no error.
                     d.workpieces = {flatRectangle(1), flatCircle(2)};
                     d.grooves = {flatRectangle(1), flatCircle(1)};
                     d.protrusions = {flatCircle(2)};
                     d.flat_regions = {flatRectangle(1)};
                 },
                 "ok", "",
                 {{"normal", 2}, {"groove_rectangle", 1}, {"groove_circle", 1}, {"protrusion_circle", 1}}},
        FlatCase{"DemonstrationMapping", [](DetailedSceneResult &d) {
                     // One bad region does not take the good one with it: the first is still
                     // delivered, but the status turns to error.
                     d.workpieces = {flatRectangle(1), flatRectangle(2)};
                     d.workpieces[1].demo_only = true;
                 },
                 "error", kNoCoordinates, {{"normal", 1}}},
        FlatCase{"AtSearchBoundary", [](DetailedSceneResult &d) {
                     d.workpieces = {flatRectangle(1)};
                     // The heights are present and finite, yet the flag alone is enough to reject
                     // the region.
                     d.workpieces[0].at_search_boundary = true;
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"NoMeasuredHeight", [](DetailedSceneResult &d) {
                     d.workpieces = {flatRectangle(1)};
                     d.workpieces[0].measured_height_mm.reset();
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"NonFiniteTop", [](DetailedSceneResult &d) {
                     d.workpieces = {flatRectangle(1)};
                     // The optional holds a value here, so a check for presence alone would let
                     // the NaN through.
                     d.workpieces[0].top_z_mm = kFlatNaN;
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"CircleWithoutDiameter", [](DetailedSceneResult &d) {
                     d.grooves = {flatCircle(1)};
                     // The flat result gives circles a radius, which cannot be worked out without
                     // the diameter.
                     d.grooves[0].diameter_mm.reset();
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"RectangleWithThreePoints", [](DetailedSceneResult &d) {
                     d.protrusions = {flatRectangle(1)};
                     // A rectangle needs all four corners; the three left are complete in
                     // themselves but do not make a region.
                     d.protrusions[0].points.pop_back();
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"PointWithoutMachineZ", [](DetailedSceneResult &d) {
                     d.workpieces = {flatRectangle(1)};
                     // One incomplete point out of four drops the whole region, not just that
                     // point.
                     d.workpieces[0].points[2].machine_z_mm.reset();
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"PointWithoutViewOnePixel", [](DetailedSceneResult &d) {
                     d.workpieces = {flatCircle(1)};
                     // A pixel position is needed in both views; the one left in the first view
                     // does not suffice.
                     d.workpieces[0].points[0].pixel[1].reset();
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"NonFinitePixel", [](DetailedSceneResult &d) {
                     d.workpieces = {flatRectangle(1)};
                     // Only the y of one corner in one view is NaN, so each coordinate has to be
                     // tested, not just the first.
                     d.workpieces[0].points[3].pixel[0]->y = kFlatNaN;
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"TriangleGroove", [](DetailedSceneResult &d) {
                     d.grooves = {flatRectangle(1)};
                     // Points and heights are still complete; the shape alone has no place among
                     // the categories, and that is reported as an error instead of being passed
                     // over.
                     d.grooves[0].shape = Shape::Triangle;
                 },
                 "error", kNoCoordinates, {}},
        FlatCase{"UnverifiedMessagesJoined", [](DetailedSceneResult &d) {
                     d.status = 2;
                     d.workpieces = {flatRectangle(1)};
                     // These regions carry full data but are never counted in a category; they add
                     // only their messages, joined in order with "; ". The general text is not
                     // added when there are messages, and the verified workpiece still comes
                     // through.
                     d.unverified = {flatRectangle(1), flatRectangle(1)};
                     d.unverified[0].message = "A";
                     d.unverified[1].message = "B";
                 },
                 "error", "A; B", {{"normal", 1}}},
        FlatCase{"DetailedMessageFirst", [](DetailedSceneResult &d) {
                     // The detection's own message comes before those of the regions. Even with a
                     // failure status, the verified workpiece is delivered.
                     d.status = 3;
                     d.message = "M";
                     d.workpieces = {flatRectangle(1)};
                     d.unverified = {flatCircle(1)};
                     d.unverified[0].message = "A";
                 },
                 "error", "M; A", {{"normal", 1}}},
        FlatCase{"FailureWithoutText", [](DetailedSceneResult &d) { d.status = 3; }, "error", kNoCoordinates, {}}),
    [](const ::testing::TestParamInfo<FlatCase> &p) { return std::string(p.param.name); });

TEST(FlatSceneResult, CarriesPointsInOrderAndTheCircleRadius)
{
    DetailedSceneResult d;
    d.status = 0;
    d.workpieces = {flatRectangle(4)};
    d.grooves = {flatCircle(4)};
    const fenrik::sf::SceneResult r = fenrik::sf::flatSceneResult(d);
    // The size is asserted first because the next line takes a reference to element 0.
    ASSERT_EQ(r.categories.at("normal").size(), 1u);
    const fenrik::sf::SimpleRegion &box = r.categories.at("normal")[0];
    EXPECT_EQ(box.workpiece_id, 4);
    EXPECT_DOUBLE_EQ(box.height_mm, 8.0);
    // The optional compares equal to a number only if it holds a value, so this also checks that
    // the length is set.
    EXPECT_EQ(box.length_mm, 40.0);
    EXPECT_EQ(box.width_mm, 30.0);
    EXPECT_FALSE(box.radius_mm.has_value());
    ASSERT_EQ(box.points.size(), 4u);
    // Index 2 is flatPoint(3): x is 3 * 10 = 30, and the separate z joins x and y in one 3D point.
    EXPECT_EQ(box.points[2].machine_mm, cv::Point3d(30, 20, -90));
    EXPECT_EQ(box.points[2].pixel[1], cv::Point2d(4, 3));
    const fenrik::sf::SimpleRegion &bore = r.categories.at("groove_circle").at(0);
    EXPECT_EQ(bore.shape, Shape::Circle);
    // Half the 12 mm diameter. Circles carry a radius and no length, rectangles the reverse.
    EXPECT_EQ(bore.radius_mm, 6.0);
    EXPECT_FALSE(bore.length_mm.has_value());
}

} // namespace
