// Small-hole analysis: the size classes at their edges, the largest tool that fits every
// small hole, and real STEP parts (a plate built and written here, and the installed
// sample parts) whose recognised holes match OpenCASCADE's own cylinders.

#include "StepPlate.h"
#include "ToolrecFakes.h"

#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/ToolFilter.h>

#include <geometry/mesh/FaceRecord.h>
#include <import/step/StepReader.h>

#include <BRepAdaptor_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using toolrec_test::makeTool;

namespace {

// Groups are numbered from 1 in list order, and the order matters because the tests index into the
// results. Every hole gets depth 4, which is why the summary of small holes must report 4.
std::vector<MeasuredHole> holes(std::initializer_list<std::pair<double, bool>> list)
{
    std::vector<MeasuredHole> out;
    int g = 0;
    for (const auto &[d, claimed] : list) {
        MeasuredHole h;
        h.meshName = QStringLiteral("m");
        h.holeGroup = ++g;
        h.diameter = d;
        h.depth = 4;
        h.claimed = claimed;
        out.push_back(h);
    }
    return out;
}

// The mesh name is the path itself, and claimed lists the hole groups taken by a drill operation.
// The check is an EXPECT because ASSERT cannot be used in a function that returns a value, so
// after a failed read the function still goes on with whatever records there are.
std::vector<MeasuredHole> holesOfStep(const std::string &path, const std::vector<std::int32_t> &claimed = {})
{
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    EXPECT_TRUE(readStepFaceRecords(path, records, neighbours, numbered)) << path;
    return HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(path), records, claimed);
}

// Full-turn cylinder diameters of the part, as OpenCASCADE itself gives them.
std::vector<double> occtCylinderDiameters(const std::string &path)
{
    // An unreadable file gives an empty list, so every hole found in it would then fail to match.
    // The roots must be transferred before OneShape has anything to return.
    STEPControl_Reader reader;
    std::vector<double> out;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return out;
    reader.TransferRoots();
    for (TopExp_Explorer e(reader.OneShape(), TopAbs_FACE); e.More(); e.Next()) {
        const BRepAdaptor_Surface s(TopoDS::Face(e.Current()));
        // Accepts any cylindrical face, including outer ones, so the list may hold more diameters
        // than the part has holes. The comparison therefore runs from the found holes to this list
        // and not the other way.
        if (s.GetType() == GeomAbs_Cylinder)
            out.push_back(2 * s.Cylinder().Radius());
    }
    return out;
}

} // namespace

TEST(HoleFeatureAnalysis, SizeClassesAtTheirEdges)
{
    const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(
        holes({{0.09, false}, {2.0, false}, {3.189, false}, {3.19, false}, {3.2, false},
               {5.0, false}, {2.5, true}}));
    ASSERT_EQ(a.tinyHoles.size(), 1u);
    // The two small holes are 2.0 and 3.189, kept in input order. The claimed 2.5 would fit this
    // class by size but is listed apart, with size class 0.
    ASSERT_EQ(a.smallHoles.size(), 2u);
    EXPECT_DOUBLE_EQ(a.smallHoles[1].sizeDiameter, 3.189);
    // 3.19 is large: 3.19 + 0.01 would round to just below 3.2 and call it small.
    ASSERT_EQ(a.largeHoles.size(), 3u);
    EXPECT_DOUBLE_EQ(a.largeHoles[0].sizeDiameter, 3.19);
    ASSERT_EQ(a.claimedHoles.size(), 1u);
    EXPECT_EQ(a.claimedHoles[0].sizeClass, 0);
    EXPECT_TRUE(a.reliable);

    // The smallest of the small holes decides: 2.0 less a margin of 0.001 gives 1.999. Neither the
    // tiny 0.09 hole nor the claimed one pulls the value down.
    const SmallHoleDiameterRecommendation r = HoleFeatureAnalysis::recommendSmallHoleDiameter(a);
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.minimumFitDiameter, 2.0);
    EXPECT_DOUBLE_EQ(r.recommendedDiameter, 1.999);
    EXPECT_EQ(HoleFeatureAnalysis::recommendSmallHoleDiameter(a, 1).status, "NotImplemented");
    // A single 5 mm hole is large, so there is no diameter to recommend and the status says so
    // instead of giving a number.
    EXPECT_EQ(HoleFeatureAnalysis::recommendSmallHoleDiameter(HoleFeatureAnalysis::build(holes({{5, false}}))).status,
              "NoSmallHoleFeature");

    const HoleGroupSummary large = HoleFeatureAnalysis::summariseLargeHoles(a);
    EXPECT_TRUE(large.present);
    EXPECT_DOUBLE_EQ(large.minSize, 3.19);
    const SmallHoleSummary small = HoleFeatureAnalysis::summariseSmallHoles(a);
    EXPECT_TRUE(small.hasSmallHoles && small.depthValid && small.recommendationOk);
    EXPECT_DOUBLE_EQ(small.depth, 4);
}

TEST(HoleFeatureAnalysis, SmallHoleToolIsTheLargestThatFits)
{
    // At a limit of 1.999 the 1.99 tool of type 5 would be the largest that fits, yet it is passed
    // over for its type. Of the two 1.9 mm tools the first in the list, with the 3.175 shank, is
    // expected.
    const QList<Tool> tools{makeTool("f2", 1, 2.0, 3.175, 0), makeTool("f19", 1, 1.9, 3.175, 0),
                            makeTool("b15", 0, 1.5, 3.175, 0), makeTool("d19", 5, 1.99, 3.175, 0),
                            makeTool("f19b", 1, 1.9, 6, 0)};
    Tool chosen;
    ASSERT_TRUE(HoleFeatureAnalysis::chooseSmallHoleTool(tools, 1.999, chosen));
    EXPECT_EQ(chosen.getId(), "f19"); // the 2.0 mm tool does not fit a 2.0 mm hole's margin
    // A limit of 1.6 rules out everything but the type 0 tool of 1.5 mm and the 1.0 limit below
    // rules out that one too, so the call returns false.
    ASSERT_TRUE(HoleFeatureAnalysis::chooseSmallHoleTool(tools, 1.6, chosen));
    EXPECT_EQ(chosen.getId(), "b15");
    EXPECT_FALSE(HoleFeatureAnalysis::chooseSmallHoleTool(tools, 1.0, chosen));
}

TEST(HoleFeatureAnalysis, PlateHolesAreFoundToAThousandthAndGetAFittingTool)
{
    QTemporaryDir dir;
    // Listed by rising diameter, because the sorted measurements are compared with it index by
    // index. 3.189 and 3.19 lie on either side of the limit between small and large.
    const std::vector<PlateHole> plate{{1.2, 0}, {2.0, 3}, {3.189, 0}, {3.19, 0}, {3.2, 2.5}, {5.0, 0}};
    const std::vector<MeasuredHole> found = holesOfStep(writePlate(dir, plate));
    ASSERT_EQ(found.size(), plate.size());
    std::vector<double> diameters;
    for (const MeasuredHole &h : found)
        diameters.push_back(h.diameter);
    // The order in which holes are found need not be that of the plate, so only the sorted
    // diameters can be compared.
    std::sort(diameters.begin(), diameters.end());
    for (std::size_t k = 0; k < plate.size(); ++k)
        EXPECT_NEAR(diameters[k], plate[k].diameter, 1e-3) << k;

    const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(found);
    EXPECT_EQ(a.smallHoles.size(), 3u);
    EXPECT_EQ(a.largeHoles.size(), 3u);
    const SmallHoleDiameterRecommendation r = HoleFeatureAnalysis::recommendSmallHoleDiameter(a);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.minimumFitDiameter, 1.2, 1e-3);
    // The recommendation is about 1.199, so the 1.2 mm tool is just too wide and the 1.0 mm tool
    // remains.
    const QList<Tool> tools{makeTool("f1", 1, 1.0, 3.175, 0), makeTool("f12", 1, 1.2, 3.175, 0),
                            makeTool("f3", 1, 3.0, 3.175, 0)};
    Tool chosen;
    ASSERT_TRUE(HoleFeatureAnalysis::chooseSmallHoleTool(tools, r.recommendedDiameter, chosen));
    EXPECT_LE(ToolFilter::cuttingDiameter(chosen), r.minimumFitDiameter);
    for (const HoleFeature &h : a.smallHoles)
        EXPECT_LE(ToolFilter::cuttingDiameter(chosen), h.sizeDiameter);

    // A hole taken by a drill operation is claimed, not small.
    const std::vector<MeasuredHole> again = holesOfStep(writePlate(dir, {{2.0, 0}, {2.5, 0}}), {1});
    const HoleFeatureAnalysis b = HoleFeatureAnalysis::build(again);
    EXPECT_EQ(b.claimedHoles.size(), 1u);
    EXPECT_EQ(b.smallHoles.size(), 1u);
}

TEST(HoleFeatureAnalysis, InstalledSamplePartsMatchOpenCascade)
{
    // Counts the holes compared with OpenCASCADE. If it stays 0, because the parts are not
    // installed or have no holes, the test is reported as skipped and not as passed.
    int checked = 0;
    for (const char *path : {"/usr/share/opencascade/data/step/linkrods.step",
                             "/usr/share/opencascade/data/step/screw.step"}) {
        if (!std::filesystem::exists(path))
            continue;
        const std::vector<double> oracle = occtCylinderDiameters(path);
        const std::vector<MeasuredHole> found = holesOfStep(path);
        for (const MeasuredHole &h : found) {
            bool matched = false;
            for (double d : oracle)
                matched = matched || std::abs(d - h.diameter) <= 1e-3;
            EXPECT_TRUE(matched) << path << " hole " << h.holeGroup << " " << h.diameter;
            ++checked;
        }
        // Whatever small holes the part has, the tool picked for them fits every one.
        const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(found);
        const SmallHoleDiameterRecommendation r = HoleFeatureAnalysis::recommendSmallHoleDiameter(a);
        if (a.smallHoles.empty() || !r.ok)
            continue;
        QList<Tool> ladder;
        // Tools from 0.3 to 4.0 mm in steps of a tenth. Dividing an integer each time avoids the
        // rounding error that repeated adding of 0.1 would build up.
        for (int tenth = 3; tenth <= 40; ++tenth)
            ladder << makeTool(QStringLiteral("f%1").arg(tenth), 1, tenth / 10.0, 3.175, 0);
        Tool chosen;
        // A part may have a hole narrower than the smallest tool of the ladder. Finding no tool is
        // then a valid answer, and there is nothing left to compare.
        if (!HoleFeatureAnalysis::chooseSmallHoleTool(ladder, r.recommendedDiameter, chosen))
            continue;
        for (const HoleFeature &h : a.smallHoles)
            EXPECT_LE(ToolFilter::cuttingDiameter(chosen), h.sizeDiameter) << path;
    }
    if (checked == 0)
        GTEST_SKIP() << "no installed sample part with holes (package occt-misc)";
}
