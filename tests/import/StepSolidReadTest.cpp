// A STEP part read to plain mesh records with no GL context and no scene,
// checked against OpenCASCADE's own face map of the same file.

#include <import/step/StepImport.h>

#include <platform/Job.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <atomic>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

std::wstring holedPlate()
{
    return fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step")).toStdWString();
}

// Faces and edges of the file as OpenCASCADE maps them.
std::pair<int, int> occtFaceAndEdgeCount(const std::wstring &path)
{
    // Opens the file apart from the reader under test, so the counts are an independent reference.
    // A failed read gives 0, which the test's check for faceCount > 0 stops on.
    STEPControl_Reader reader;
    if (reader.ReadFile(QString::fromStdWString(path).toStdString().c_str()) != IFSelect_RetDone)
        return {0, 0};
    reader.TransferRoots();
    // An indexed map holds a shape once: an edge shared by two faces counts once, not twice.
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    TopExp::MapShapes(reader.OneShape(), TopAbs_EDGE, edges);
    return {faces.Extent(), edges.Extent()};
}

// Returns the first child of that kind, or null. The pointer leads into node.children, so it is
// good only while the parent node lives unchanged.
const ImportedNode *child(const ImportedNode &node, ImportedNode::Kind kind)
{
    for (const ImportedNode &c : node.children)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// Stops the read once progress comes from OpenCASCADE's transfer or mesher,
// which report between the read text (0.2) and the meshed shape (0.65), the
// mesher from threads of its own.
class CancelInsideOcct : public JobContext
{
public:
    bool cancelled() const override { return stop.load(); }
    // Both bounds are strict, so reports of exactly 0.2 or 0.65 do not cancel. Once set, the flag
    // stays set, and the reading side learns of it through cancelled().
    void progress(double fraction, const QString & = QString()) override
    {
        if (fraction > 0.2 && fraction < 0.65)
            stop = true;
    }
    // Atomic because progress() may write it from one thread while cancelled() reads it on
    // another.
    std::atomic<bool> stop{false};
};

} // namespace

TEST(StepSolidRead, GivesFaceNumberedTrianglesEdgesAndRecordsWithoutAView)
{
    InlineJobContext context;
    ImportResult result = readStepSolid(holedPlate(), context);
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const ImportedNode &solid = result.nodes.front();
    EXPECT_EQ(solid.kind, ImportedNode::Kind::Solid);
    EXPECT_EQ(QString::fromStdString(solid.name), QString::fromStdWString(holedPlate()));
    const ImportedNode *faces = child(solid, ImportedNode::Kind::SolidFaces);
    const ImportedNode *edges = child(solid, ImportedNode::Kind::SolidEdges);
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(faces->name, "Faces");
    EXPECT_EQ(edges->name, "Edges");

    const auto [faceCount, edgeCount] = occtFaceAndEdgeCount(holedPlate());
    ASSERT_GT(faceCount, 0);
    const MeshData &f = faces->mesh;
    EXPECT_EQ(f.primitive, MeshPrimitive::Triangles);
    // One id per vertex; the loop below looks ids up by vertex index and relies on this.
    ASSERT_EQ(f.faceIds.size(), f.positions.size());
    EXPECT_EQ(f.normals.size(), f.positions.size());
    EXPECT_EQ(f.uvs.size(), f.positions.size());
    ASSERT_EQ(f.indices.size() % 3, 0u);
    std::set<int> ids;
    for (std::size_t k = 0; k < f.indices.size(); k += 3) {
        ASSERT_LT(f.indices[k + 2], f.positions.size());
        // Faces share no vertices: every triangle lies on one face.
        const float id = f.faceIds[f.indices[k]];
        EXPECT_EQ(f.faceIds[f.indices[k + 1]], id);
        EXPECT_EQ(f.faceIds[f.indices[k + 2]], id);
        ids.insert(static_cast<int>(id));
    }
    // The set is ordered, so its two ends bound every id. A range is checked, not a count, since a
    // face without triangles would add no id.
    EXPECT_GE(*ids.begin(), 1);
    EXPECT_LE(*ids.rbegin(), faceCount);
    EXPECT_EQ(f.faceRecords.size(), static_cast<std::size_t>(faceCount));
    EXPECT_EQ(f.faceAdjacency.size(), static_cast<std::size_t>(faceCount));
    // Record i belongs to face i + 1: this is what lets an id be turned into an index by
    // subtracting 1.
    for (std::size_t i = 0; i < f.faceRecords.size(); ++i)
        EXPECT_EQ(f.faceRecords[i].faceId, static_cast<int>(i) + 1);

    const MeshData &e = edges->mesh;
    EXPECT_EQ(e.primitive, MeshPrimitive::Lines);
    EXPECT_TRUE(e.normals.empty());
    EXPECT_TRUE(e.faceIds.empty());
    EXPECT_EQ(e.indices.size() % 3, 0u);
    // At least one segment per edge of the shape.
    EXPECT_GE(e.indices.size(), static_cast<std::size_t>(2 * edgeCount));
    for (const std::uint32_t i : e.indices)
        ASSERT_LT(i, e.positions.size());
}

TEST(StepSolidRead, RunsOnAJobAndReportsItsProgress)
{
    Job job;
    double furthest = 0.0;
    // Connected before the start so that the first reports are not lost; the largest fraction is
    // kept, whatever order they come in.
    QObject::connect(&job, &Job::progressed,
                     [&furthest](double fraction, const QString &) {
                         furthest = std::max(furthest, fraction);
                     });
    std::optional<JobResult<ImportResult>> got;
    const std::wstring path = holedPlate();
    ASSERT_TRUE(job.start<ImportResult>(
        [path](JobContext &context) { return readStepSolid(path, context); },
        [&got](JobResult<ImportResult> r) { got = std::move(r); }));
    // The result arrives by callback; until then got is empty, and the assertion keeps the lines
    // below from dereferencing it.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return got.has_value(); }, 60000));
    ASSERT_TRUE(got->ok()) << got->error.toStdString();
    ASSERT_EQ(got->value->nodes.size(), 1u);
    EXPECT_EQ(got->value->nodes.front().children.size(), 2u);
    // Transfer, meshing and conversion were reported: more than the start.
    EXPECT_GE(furthest, 0.65);
}

TEST(StepSolidRead, StopsInsideOpenCascadeWhenCancelled)
{
    CancelInsideOcct context;
    EXPECT_THROW(readStepSolid(holedPlate(), context), JobCancelled);
    // Tells two ways of failing apart: if the flag was never set, no report fell between the
    // bounds and nothing was ever cancelled.
    EXPECT_TRUE(context.stop) << "OpenCASCADE reported no progress";
}
