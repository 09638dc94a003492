// Top shading on the exact faces of a STEP file: a tunnel through a block written as STEP
// here, the restriction to some faces, files that do not match the records, and the mesh
// route on the same parts.

#include "SolidParts.h"

#include <geometry/features/TopShading.h>
#include <import/step/StepTopShading.h>
#include <import/step/internal/BrepFaceAnalysis.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// A 30 x 10 x 10 block with a tunnel along y, x 10 ... 20, z 2 ... 6.
TopoDS_Shape tunnelBlock()
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(30, 10, 10).Shape();
    // The cutter runs from y = -1 to 11, past both ends of the block, so the tunnel is open and no
    // cutter face coincides with a block face. What remains has ten faces: six outside and four in
    // the tunnel.
    const TopoDS_Shape tunnel = BRepPrimAPI_MakeBox(gp_Pnt(10, -1, 2), 10, 12, 4).Shape();
    return BRepAlgoAPI_Cut(block, tunnel).Shape();
}

bool writeStep(const TopoDS_Shape &shape, const std::string &path)
{
    STEPControl_Writer writer;
    return writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone &&
           writer.Write(path.c_str()) == IFSelect_RetDone;
}

struct ShadedPart
{
    BrepFaceAnalysis analysis;
    TopTools_IndexedMapOfShape faces;
};

// The position of a face in the map, from 1, is its id in the records, so anything compared with
// the records by id must number its faces from the same shape.
ShadedPart analysedPart(const TopoDS_Shape &shape)
{
    ShadedPart p;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_FACE, p.faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    p.analysis = analyzeBrepFaces(p.faces, edges);
    return p;
}

// The plane face whose normal and height match.
int planeAt(const std::vector<FaceRecord> &records, const glm::vec3 &normal, int axis, double value)
{
    // The signed normal tells apart parallel faces that look opposite ways: for floor and ceiling
    // the dot product with (0, 0, 1) is 1 and -1. The plane's point and the centroid must both sit
    // at the given value.
    for (const FaceRecord &r : records)
        if (r.surfaceKind == SurfaceKind::Plane && glm::dot(r.axis, normal) > 0.99f &&
            std::fabs(r.axisPoint[axis] - value) < 1e-6 &&
            std::fabs(r.centroid[axis] - value) < 1e-6)
            return r.faceId;
    // Ids start at 1, so 0 means no match, which the test catches with ASSERT_GT before using the
    // id.
    return 0;
}

} // namespace

TEST(StepTopShading, TunnelFloorAndWallsAreCoveredTheTopIsNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("tunnel.step").toStdString();
    ASSERT_TRUE(writeStep(tunnelBlock(), path));
    const TopoDS_Shape read = readSolidShape(path);
    ASSERT_FALSE(read.IsNull());
    ShadedPart part = analysedPart(read);
    std::vector<FaceRecord> &records = part.analysis.records;
    const int floor = planeAt(records, {0, 0, 1}, 2, 2.0);
    const int ceiling = planeAt(records, {0, 0, -1}, 2, 6.0);
    const int top = planeAt(records, {0, 0, 1}, 2, 10.0);
    const int innerWall = planeAt(records, {-1, 0, 0}, 0, 20.0); // the tunnel's far side
    ASSERT_GT(floor, 0);
    ASSERT_GT(ceiling, 0);
    ASSERT_GT(top, 0);
    ASSERT_GT(innerWall, 0);

    // The negative start value shows whether a time was written at all.
    double ms = -1.0;
    ASSERT_TRUE(computeTopShadingFromStep(path, records, part.analysis.adjacency,
                                          features::UcsTransform(), &ms, 1.0, 45.0));
    EXPECT_GE(ms, 0.0);
    // Reads the live records by reference, so later calls to at() see what the most recent run
    // wrote.
    const auto at = [&](int id) -> const FaceRecord & {
        return records[static_cast<std::size_t>(id) - 1];
    };
    EXPECT_TRUE(at(floor).topShaded);
    EXPECT_EQ(at(floor).shadingFaceId, ceiling);
    EXPECT_FALSE(at(top).topShaded);
    EXPECT_EQ(at(top).shadingFaceId, -1);
    // The tunnel's ceiling is its neighbour and no cover; the block's top is.
    EXPECT_TRUE(at(innerWall).topShaded);
    EXPECT_EQ(at(innerWall).shadingFaceId, top);

    // The mesh route gives the same on this part.
    std::vector<FaceRecord> byMesh = part.analysis.records;
    // Face numbers in the mesh come from the face map of read, the shape the records were made
    // from, so index k means the same face in both lists.
    ASSERT_TRUE(features::computeTopShadingFromMesh(triangulateByFace(read), byMesh,
                                                    part.analysis.adjacency,
                                                    features::UcsTransform(), 1.0, 45.0));
    for (std::size_t k = 0; k < records.size(); ++k)
        EXPECT_EQ(byMesh[k].shadingFaceId, records[k].shadingFaceId) << "face " << k + 1;

    // Only the faces asked for are treated.
    for (FaceRecord &r : records) {
        // -7 is neither a face id nor the -1 that marks an uncovered face, so finding it later
        // shows the record was left alone.
        r.topShaded = false;
        r.shadingFaceId = -7;
    }
    const std::unordered_set<std::int32_t> only{floor};
    ASSERT_TRUE(computeTopShadingFromStep(path, records, part.analysis.adjacency,
                                          features::UcsTransform(), nullptr, 1.0, 45.0, &only));
    EXPECT_EQ(at(floor).shadingFaceId, ceiling);
    EXPECT_EQ(at(top).shadingFaceId, -7);
    // An empty set is not the same as no set: leaving the argument out has the faces treated, as
    // in the first call, while an empty set treats none and still succeeds.
    const std::unordered_set<std::int32_t> none;
    EXPECT_TRUE(computeTopShadingFromStep(path, records, part.analysis.adjacency,
                                          features::UcsTransform(), nullptr, 1.0, 45.0, &none));
    EXPECT_EQ(at(top).shadingFaceId, -7);
}

TEST(StepTopShading, FilesThatDoNotMatchTheRecordsFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("tunnel.step").toStdString();
    ASSERT_TRUE(writeStep(tunnelBlock(), path));
    ShadedPart part = analysedPart(readSolidShape(path));
    const features::UcsTransform t;

    // A file changed since: more faces, or fewer, than the records.
    std::vector<FaceRecord> fewer(part.analysis.records.begin(), part.analysis.records.end() - 1);
    // The tunnel block has ten faces; nine records are refused here and eleven below, so the
    // counts must be equal and not merely large enough.
    EXPECT_FALSE(
        computeTopShadingFromStep(path, fewer, part.analysis.adjacency, t, nullptr, 1.0, 45.0));
    std::vector<FaceRecord> more = part.analysis.records;
    more.push_back(FaceRecord());
    EXPECT_FALSE(
        computeTopShadingFromStep(path, more, part.analysis.adjacency, t, nullptr, 1.0, 45.0));
    EXPECT_FALSE(computeTopShadingFromStep(dir.filePath("gone.step").toStdString(),
                                           part.analysis.records, part.analysis.adjacency, t,
                                           nullptr, 1.0, 45.0));
    std::vector<FaceRecord> empty;
    // The same missing file that fails above is accepted here: with no records there is nothing to
    // shade, and success does not depend on the file.
    EXPECT_TRUE(computeTopShadingFromStep(dir.filePath("gone.step").toStdString(), empty,
                                          part.analysis.adjacency, t, nullptr, 1.0, 45.0));
}

// On the sample parts the exact and the mesh route mostly agree; faces where they differ are
// listed (triangulation moves samples and covers a little).
TEST(StepTopShading, ExactAndMeshRoutesAgreeOnSampleParts)
{
    // The counts run over the parts found, taken together, so a part with many faces weighs more
    // than one with few.
    int compared = 0, agreed = 0;
    for (const char *path : {"/usr/share/opencascade/data/step/screw.step",
                             "/usr/share/opencascade/data/step/linkrods.step",
                             "/usr/share/freecad/Mod/Idf/Idflibs/TCMT1107_4.stp"}) {
        const TopoDS_Shape shape = readSolidShape(path);
        if (shape.IsNull())
            continue;
        ShadedPart part = analysedPart(shape);
        std::vector<FaceRecord> exact = part.analysis.records;
        ASSERT_TRUE(computeTopShadingFromStep(path, exact, part.analysis.adjacency,
                                              features::UcsTransform(), nullptr, 1.0, 45.0))
            << path;
        std::vector<FaceRecord> byMesh = part.analysis.records;
        ASSERT_TRUE(features::computeTopShadingFromMesh(triangulateByFace(shape), byMesh,
                                                        part.analysis.adjacency,
                                                        features::UcsTransform(), 1.0, 45.0))
            << path;
        for (std::size_t k = 0; k < exact.size(); ++k) {
            ++compared;
            // Only the covered flag decides agreement; two routes that name different covering
            // faces still agree.
            if (exact[k].topShaded == byMesh[k].topShaded)
                ++agreed;
            else
                std::cout << path << " face " << k + 1 << ": exact " << exact[k].shadingFaceId
                          << ", mesh " << byMesh[k].shadingFaceId << "\n";
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no sample part installed (packages occt-misc, freecad-common)";
    // Integer division rounds the bound down: of 25 faces, 225 / 10 gives 22 that must agree. With
    // nothing compared it would pass as 0 >= 0, hence the skip above.
    EXPECT_GE(agreed, compared * 9 / 10) << agreed << " of " << compared;
}
