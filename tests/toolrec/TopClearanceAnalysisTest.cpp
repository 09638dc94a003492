// Room above the models: clearance = stock top - top - 0.1, features grouped by top height
// within 0.001, and a real part in a stock 10 mm taller than it.

#include <toolrec/TopClearanceAnalysis.h>

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

MeasuredTop top(const char *model, double z, bool measured = true)
{
    MeasuredTop t;
    t.objectName = QLatin1String(model);
    t.topZ = z;
    t.measured = measured;
    return t;
}

} // namespace

TEST(TopClearanceAnalysis, TopsGroupWithinAThousandth)
{
    const TopClearanceAnalysis a = TopClearanceAnalysis::fromMeasures(
        true, 20, {{top("A", 10.0), top("A", 9.9995)}, {top("B", 9.998)}});
    ASSERT_TRUE(a.valid);
    ASSERT_EQ(a.features.size(), 3u);
    EXPECT_DOUBLE_EQ(a.features[0].clearance, 9.9);
    EXPECT_NEAR(a.maxClearance, 9.902, 1e-9);
    EXPECT_DOUBLE_EQ(a.minClearance, 9.9);
    const std::vector<TopClearanceGroup> groups = TopClearanceAnalysis::groups(a);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].features.size(), 2u);
    EXPECT_NEAR(groups[0].maxClearance, 9.9005, 1e-9);
    EXPECT_EQ(groups[1].features.size(), 1u);

    // A model flush with the stock top has no room: no record and no overall minimum.
    const TopClearanceAnalysis flush =
        TopClearanceAnalysis::fromMeasures(true, 10.05, {{top("A", 10.0)}, {top("B", 5)}});
    EXPECT_EQ(flush.features.size(), 1u);
    EXPECT_EQ(flush.minClearance, 0);
    // A failed measurement leaves the run incomplete.
    EXPECT_EQ(TopClearanceAnalysis::fromMeasures(true, 20, {{top("A", 5)}, {top("B", 5, false)}})
                  .minClearance, 0);
    EXPECT_FALSE(TopClearanceAnalysis::fromMeasures(false, 20, {{top("A", 5)}}).valid);
}

TEST(TopClearanceAnalysis, InstalledPartInATallerStock)
{
    const char *path = "/usr/share/opencascade/data/occ/Top.brep";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    TopoDS_Shape shape;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(shape, path, builder));
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const TopClearanceAnalysis a =
        TopClearanceAnalysis::fromMeasures(true, z1 + 10, {{top("Top", z1)}});
    ASSERT_EQ(a.features.size(), 1u);
    EXPECT_NEAR(a.features[0].clearance, 9.9, 1e-9);
    EXPECT_NEAR(a.minClearance, 9.9, 1e-9);
}
