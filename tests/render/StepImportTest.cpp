// STEP import checked against OpenCASCADE itself: the files are read and meshed
// again here, with the face map, triangulation and edge counts taken directly.

#include <import/step/StepImport.h>
#include <import/step/StepReader.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/internal/StepBoundaryMaterial.h>
#include <render/view/ImportedMeshes.h>
#include <render/view/ModelLoader.h>
#include <render/scene/HoleSizes.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/TopShadingCache.h>
#include <import/step/StepTopShading.h>

#include <support/CaseName.h>

#include "HolePlateStep.h"

#include <QFile>
#include <QTemporaryDir>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Interface_Static.hxx>
#include <Geom_Line.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample files may be absent, so each case that reads from here looks for its file first and
// skips when it is not there.
const char *const kOcctStepDir = "/usr/share/opencascade/data/step/";

// The root owns the loaded tree, while faces and edges merely point at two of its children and
// stay usable only as long as that tree lives. Either pointer is null when the child was not made.
struct LoadedStep
{
    std::unique_ptr<Mesh> root;
    Mesh *faces = nullptr;
    Mesh *edges = nullptr;
};

// Gives an empty result unless the loader returns exactly one mesh, so callers must assert the
// root or the child they need before using it. Children are found by name, so their order does not
// matter.
LoadedStep loadStepModel(ModelLoader &loader, const std::string &path)
{
    LoadedStep r;
    const auto meshes = loader.load(std::filesystem::u8path(path).wstring(), 0, false);
    if (meshes.size() != 1)
        return r;
    r.root.reset(meshes.front());
    for (Mesh *child : r.root->children) {
        if (child->name == "Faces")
            r.faces = child;
        else if (child->name == "Edges")
            r.edges = child;
    }
    return r;
}

// A second reading that does not pass through the importer, so its results can serve as the
// expected values. A file that cannot be read gives a null shape.
TopoDS_Shape readShapeDirectly(const std::string &path)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return TopoDS_Shape();
    // The roots must be transferred before OneShape, which gathers the transferred results into a
    // single shape.
    reader.TransferRoots();
    return reader.OneShape();
}

// The deflection rule written out again: 0.5 above 1000 mm, 0.1 above 100,
// 0.05 above 10, else 0.01.
double expectedDeflection(const TopoDS_Shape &shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    double x0, y0, z0, x1, y1, z1;
    // Get throws on a void box, so the shape must hold some geometry.
    box.Get(x0, y0, z0, x1, y1, z1);
    const double e = std::max({x1 - x0, y1 - y0, z1 - z0});
    // Only the longest side counts and the bounds are strict: a 10 x 20 x 30 box has 30 and gets
    // 0.05, while exactly 1000 falls to 0.1.
    return e > 1000 ? 0.5 : e > 100 ? 0.1 : e > 10 ? 0.05 : 0.01;
}

// Signed volume of a triangle soup: positive when the triangles face out.
double signedVolume(const std::vector<glm::vec3> &p, const std::vector<std::uint32_t> &idx)
{
    // Each triangle forms a tetrahedron with the origin, of volume a . (b x c) / 6. Over a closed
    // surface the parts outside the solid cancel. The triangle (1,0,0), (0,1,0), (0,0,1) adds 1/6,
    // and the same corners in reverse order add -1/6. The sum runs in doubles because large terms
    // of opposite sign cancel.
    double v = 0.0;
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3)
        v += glm::dot(glm::dvec3(p[idx[k]]),
                      glm::cross(glm::dvec3(p[idx[k + 1]]), glm::dvec3(p[idx[k + 2]]))) /
             6.0;
    return v;
}

// Segments the edges mesh must hold: 99 per curved edge, one per straight
// or curveless edge with two vertices.
std::size_t expectedSegments(const TopoDS_Shape &shape)
{
    TopTools_IndexedMapOfShape edgeMap;
    // The map keeps an edge shared by two faces once, so a box gives 12 edges and not 24. Its
    // indices start at 1.
    TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
    std::size_t n = 0;
    for (int i = 1; i <= edgeMap.Extent(); ++i) {
        const TopoDS_Edge &e = TopoDS::Edge(edgeMap(i));
        double f, l;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
        // A curve that is not a line is sampled at 100 points, which makes 99 segments. A cylinder
        // with two circles and a straight seam therefore needs 2 * 99 + 1 = 199.
        if (!c.IsNull() && Handle(Geom_Line)::DownCast(c).IsNull()) {
            n += 99;
        } else {
            // An edge without a 3D curve also comes here. Vertices leaves a or b null when the
            // edge lacks that end, and such an edge adds no segment.
            TopoDS_Vertex a, b;
            TopExp::Vertices(e, a, b);
            n += (!a.IsNull() && !b.IsNull()) ? 1 : 0;
        }
    }
    return n;
}

// Compares triangle and node counts face by face, which also proves that the mesh numbers its
// faces in the order of OpenCASCADE's face map. A failed ASSERT returns from this helper only, so
// the calling test goes on.
void expectFacesMatchOcct(const TopoDS_Shape &shape, const Mesh &faces)
{
    // Mesh a fresh copy the same way the importer is asked to.
    BRepMesh_IncrementalMesh(shape, expectedDeflection(shape), Standard_True, 0.1, Standard_True);
    // Meshing has stored a triangulation in the faces of the shape, and the counts below are read
    // from there. The map numbers the faces from 1, as the face ids do.
    TopTools_IndexedMapOfShape faceMap;
    TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
    const int n = faceMap.Extent();
    ASSERT_GT(n, 0);

    const auto &ids = faces.geometry->face_id.values;
    const auto &idx = faces.geometry->indices.values;
    const auto &pos = faces.geometry->position.values;
    // The face id is stored per vertex, so there must be one for each position before ids can be
    // looked up through the indices.
    ASSERT_EQ(ids.size(), pos.size());
    std::map<int, std::size_t> ourTriangles, ourNodes;
    for (const float id : ids)
        ++ourNodes[static_cast<int>(id)];
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
        const float id = ids[idx[k]];
        // Faces share no vertices: a triangle lies in one face.
        ASSERT_EQ(ids[idx[k + 1]], id);
        ASSERT_EQ(ids[idx[k + 2]], id);
        ++ourTriangles[static_cast<int>(id)];
    }
    int highest = 0;
    // Every face of the map is visited, including those without triangles. Looking up a missing
    // number in the maps adds a zero entry, which equals the zero expected for a face with no
    // triangulation.
    for (int u = 1; u <= n; ++u) {
        TopLoc_Location loc;
        const Handle(Poly_Triangulation) t =
            BRep_Tool::Triangulation(TopoDS::Face(faceMap(u)), loc);
        const std::size_t triangles = t.IsNull() ? 0 : std::size_t(t->NbTriangles());
        const std::size_t nodes = t.IsNull() ? 0 : std::size_t(t->NbNodes());
        EXPECT_EQ(ourTriangles[u], triangles) << "face " << u;
        EXPECT_EQ(ourNodes[u], nodes) << "face " << u;
        if (nodes > 0)
            highest = u;
    }
    // The lookups above only added keys from 1 to n, so a key outside that range can only have
    // come from the mesh's own ids.
    for (const auto &entry : ourNodes) {
        EXPECT_GE(entry.first, 1);
        EXPECT_LE(entry.first, n);
    }
    // faceCount is the highest number that has nodes, not the number of faces. If the last of n
    // faces has no triangulation, faceCount is below n, while the records and the adjacency still
    // hold n entries.
    EXPECT_EQ(faces.faceCount, highest);
    EXPECT_EQ(faces.faceRecords.size(), std::size_t(n));
    EXPECT_EQ(faces.faceAdjacency.size(), std::size_t(n));
}

// Checks the boundary lines by count and by place, without relying on the order in which the edges
// were written.
void expectEdgesMatchOcct(const TopoDS_Shape &shape, const Mesh &edges, const Mesh &faces)
{
    const auto &idx = edges.geometry->indices.values;
    const auto &pos = edges.geometry->position.values;
    EXPECT_EQ(edges.geometry->drawMode, kDrawLines);
    EXPECT_EQ(idx.size() % 3, 0u);
    const std::size_t segments = expectedSegments(shape);
    // Each segment takes two indices, and padding to a multiple of 3 adds at most two more. For
    // the cylinder's 199 segments that means 398 indices, padded to 399, which lies within 398 and
    // 400.
    ASSERT_GE(idx.size(), segments * 2);
    EXPECT_LT(idx.size(), segments * 2 + 3);
    for (const std::uint32_t i : idx)
        ASSERT_LT(i, pos.size());
    // Boundary lines lie on the solid: within its face box, widened by a hair.
    Box3 box = faces.geometry->boundingBox;
    // Flat triangles cut inside a convex curve, so points sampled on the true curve can lie
    // slightly outside the box of the faces. The fixed 0.01 keeps some slack on an axis where the
    // box has no thickness.
    const glm::vec3 slack = box.size() * 0.01f + glm::vec3(0.01f);
    box.min -= slack;
    box.max += slack;
    for (const glm::vec3 &p : pos)
        ASSERT_TRUE(box.containsPoint(p)) << p.x << " " << p.y << " " << p.z;
}

} // namespace

// Each test gets its own directory, which is removed together with its files, and its own loader,
// so an error or a mesh list from one case cannot show up in the next.
class StepImportTest : public ::testing::Test
{
protected:
    std::string write(const std::string &name, const QByteArray &content)
    {
        QFile f(dir.filePath(QString::fromStdString(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the content to disk, which has to happen before the path is handed to a
        // reader.
        f.close();
        return f.fileName().toStdString();
    }

    // The shape must be transferred into the writer's model before Write can put it in a file.
    // AsIs lets the kind of shape decide how it is represented.
    std::string writeShape(const std::string &name, const TopoDS_Shape &shape)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        STEPControl_Writer writer;
        EXPECT_EQ(writer.Transfer(shape, STEPControl_AsIs), IFSelect_RetDone);
        EXPECT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
        return path;
    }

    QTemporaryDir dir;
    ModelLoader loader;
};

class OcctSampleFiles : public StepImportTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(OcctSampleFiles, MatchOpenCascade)
{
    const std::string path = std::string(kOcctStepDir) + GetParam();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    const LoadedStep step = loadStepModel(loader, path);
    // Asserted before anything else because the lines below go through the root. The loader's own
    // message explains a failure.
    ASSERT_TRUE(step.root) << loader.lastError.toStdString();
    EXPECT_TRUE(loader.lastError.isEmpty());
    EXPECT_EQ(step.root->kind, 1024);
    EXPECT_TRUE(step.root->pickChildren);
    EXPECT_EQ(step.root->name, path);
    // The root only groups: the triangles and the boundary lines are held by its two children.
    EXPECT_EQ(step.root->geometry, nullptr);
    ASSERT_NE(step.faces, nullptr);
    ASSERT_NE(step.edges, nullptr);
    EXPECT_EQ(step.faces->kind, 1024);
    EXPECT_EQ(step.edges->kind, 2048);
    EXPECT_NE(dynamic_cast<MatcapMaterial *>(step.faces->material), nullptr);
    const auto *lines = dynamic_cast<StepBoundaryMaterial *>(step.edges->material);
    ASSERT_NE(lines, nullptr);
    EXPECT_FLOAT_EQ(lines->lineWidth, 1.0f);
    EXPECT_NEAR(lines->boundaryColor.g, 39.0f / 255.0f, 1e-6f);
    // The children are not listed on their own: one file adds one entry.
    ASSERT_EQ(loader.loadedMeshes.size(), 1u);

    // Read again from the file, so that the expected counts do not depend on anything the importer
    // made.
    const TopoDS_Shape shape = readShapeDirectly(path);
    ASSERT_FALSE(shape.IsNull());
    expectFacesMatchOcct(shape, *step.faces);
    expectEdgesMatchOcct(shape, *step.edges, *step.faces);
}

INSTANTIATE_TEST_SUITE_P(Installed, OcctSampleFiles,
                         ::testing::Values("screw.step", "linkrods.step"),
                         [](const ::testing::TestParamInfo<const char *> &c) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot in a file name has to be replaced.
                             return fenrik::test::caseName(c.param);
                         });

TEST_F(StepImportTest, ScrewTrianglesFaceOutwards)
{
    const std::string path = std::string(kOcctStepDir) + "screw.step";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    const LoadedStep step = loadStepModel(loader, path);
    ASSERT_NE(step.faces, nullptr);
    GProp_GProps props;
    BRepGProp::VolumeProperties(readShapeDirectly(path), props);
    const double ours =
        signedVolume(step.faces->geometry->position.values, step.faces->geometry->indices.values);
    // Mass is the volume here, as no density is given. The 2 percent allows for flat triangles on
    // curved faces, while triangles facing inwards would turn the sign and miss by far more.
    EXPECT_NEAR(ours, props.Mass(), std::abs(props.Mass()) * 0.02);
}

// Two placed instances of one box, written as an assembly: the reader hands
// back located shapes, and the boundary lines must stay on each box's
// corners, not be moved a second time.
TEST_F(StepImportTest, PlacedInstancesKeepEdgesOnTheirCorners)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    // The first box spans 100 to 110, 50 to 70 and 25 to 55, the second -40 to -30, 0 to 20 and 0
    // to 30. They are apart in x, which lets the loop below tell them from each other.
    gp_Trsf first, second;
    first.SetTranslation(gp_Vec(100, 50, 25));
    second.SetTranslation(gp_Vec(-40, 0, 0));
    TopoDS_Compound assembly;
    BRep_Builder builder;
    // The compound must be made before shapes can be added to it.
    builder.MakeCompound(assembly);
    builder.Add(assembly, box.Moved(TopLoc_Location(first)));
    builder.Add(assembly, box.Moved(TopLoc_Location(second)));
    // This setting is shared by the whole process, so it is put back to 0 after writing to keep it
    // from reaching other tests.
    Interface_Static::SetIVal("write.step.assembly", 1);
    const std::string path = writeShape("boxes.step", assembly);
    Interface_Static::SetIVal("write.step.assembly", 0);

    const LoadedStep step = loadStepModel(loader, path);
    ASSERT_TRUE(step.root) << loader.lastError.toStdString();
    ASSERT_NE(step.faces, nullptr);
    ASSERT_NE(step.edges, nullptr);
    // Two boxes of 6 faces give 12, with two triangles per face 24. Their joint volume is 2 * 10 *
    // 20 * 30 = 12000.
    EXPECT_EQ(step.faces->faceCount, 12);
    EXPECT_EQ(step.faces->geometry->indices.values.size(), 24u * 3);
    EXPECT_NEAR(
        signedVolume(step.faces->geometry->position.values, step.faces->geometry->indices.values),
        12000.0, 1e-2);
    const Box3 faceBox = step.faces->geometry->boundingBox;
    EXPECT_NEAR(faceBox.min.x, -40.0f, 1e-3f);
    EXPECT_NEAR(faceBox.max.x, 110.0f, 1e-3f);
    EXPECT_NEAR(faceBox.max.z, 55.0f, 1e-3f);
    // 24 straight edges, one segment each.
    EXPECT_EQ(step.edges->geometry->indices.values.size(), 48u);
    for (const glm::vec3 &p : step.edges->geometry->position.values) {
        // Any corner of the first box has x of at least 100. Were its placement applied twice, x
        // would start at 200 and match neither allowed value.
        const bool firstBox = p.x >= 99.0f;
        const glm::vec3 o = firstBox ? glm::vec3(100, 50, 25) : glm::vec3(-40, 0, 0);
        EXPECT_TRUE(p.x == o.x || p.x == o.x + 10) << p.x;
        EXPECT_TRUE(p.y == o.y || p.y == o.y + 20) << p.y;
        EXPECT_TRUE(p.z == o.z || p.z == o.z + 30) << p.z;
    }
    // Normals are smoothed within a face only: every box normal stays on an axis.
    for (const glm::vec3 &n : step.faces->geometry->normal.values)
        EXPECT_NEAR(std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)}), 1.0f, 1e-5f);
}

TEST_F(StepImportTest, CircularEdgesAreSampledAndCountsArePadded)
{
    const std::string path = writeShape("cylinder.step", BRepPrimAPI_MakeCylinder(5, 12).Shape());
    const LoadedStep step = loadStepModel(loader, path);
    ASSERT_NE(step.edges, nullptr);
    const TopoDS_Shape shape = readShapeDirectly(path);
    expectFacesMatchOcct(shape, *step.faces);
    expectEdgesMatchOcct(shape, *step.edges, *step.faces);
    // Two circles of 100 points and the seam line of 2.
    EXPECT_EQ(step.edges->geometry->position.values.size(), 202u);
}

TEST_F(StepImportTest, StreamEntryReadsLikeThePath)
{
    const std::string path = writeShape("box.step", BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    StepMeshData faces, edges;
    std::ifstream in(path, std::ios::binary);
    // A stream has no file name of its own, so one is passed along with it.
    ASSERT_TRUE(readStepStream(in, "box.step", faces, edges));
    StepMeshData fileFaces, fileEdges;
    ASSERT_TRUE(readStepFile(path, fileFaces, fileEdges));
    // Compared exactly, because both entries read the same bytes and must give the same numbers.
    EXPECT_EQ(faces.positions, fileFaces.positions);
    EXPECT_EQ(faces.indices, fileFaces.indices);
    EXPECT_EQ(edges.positions, fileEdges.positions);
}

// One unusable file and the reason expected for it. The name serves both as file name and, after
// conversion, as test name.
struct BadStepCase
{
    const char *name;
    QByteArray content;
    StepReadFailure why;
};

class BadStepFiles : public StepImportTest, public ::testing::WithParamInterface<BadStepCase>
{
};

TEST_P(BadStepFiles, GiveAClearErrorAndNothingElse)
{
    const BadStepCase c = GetParam();
    const std::string path = write(c.name, c.content);
    StepMeshData faces, edges;
    // None is not the expected reason of any case, so a read that fails without giving a reason is
    // caught.
    StepReadFailure why = StepReadFailure::None;
    EXPECT_FALSE(readStepFile(path, faces, edges, &why));
    EXPECT_EQ(why, c.why);
    // A failed read must not leave part of a model behind in the output.
    EXPECT_TRUE(faces.positions.empty());
    EXPECT_TRUE(edges.positions.empty());
    // The same file goes through the loader as well, which has to report an error and keep no
    // mesh.
    EXPECT_TRUE(loader.load(std::filesystem::u8path(path).wstring(), 0, false).empty());
    EXPECT_FALSE(loader.lastError.isEmpty());
    EXPECT_TRUE(loader.loadedMeshes.empty());
}

namespace {

// A complete frame with an empty DATA section: it parses as STEP, so the read must fail later, for
// want of roots.
const char *const kHeaderOnlyStep =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
    "FILE_NAME('empty','2024-01-01T00:00:00',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\nENDSEC;\n"
    "END-ISO-10303-21;\n";

// A point but no shape representation: nothing to transfer.
const char *const kPointOnlyStep =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
    "FILE_NAME('point','2024-01-01T00:00:00',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
    "#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";

} // namespace

// The binary case passes its length of 12 because its first byte is zero: taken as a plain C
// string it would be empty and repeat the first case. The cut case keeps 60 bytes, which end
// inside the header, before any DATA section.
INSTANTIATE_TEST_SUITE_P(
    Files, BadStepFiles,
    ::testing::Values(
        BadStepCase{"empty.step", QByteArray(), StepReadFailure::Empty},
        BadStepCase{"text.step", "this is not a STEP file\n", StepReadFailure::NotStep},
        BadStepCase{"binary.stp", QByteArray("\x00\xff\x10\x80garbage\x00", 12),
                    StepReadFailure::NotStep},
        BadStepCase{"header-only.step", kHeaderOnlyStep, StepReadFailure::NoRoots},
        BadStepCase{"point-only.step", kPointOnlyStep, StepReadFailure::NoRoots},
        BadStepCase{"cut.step", QByteArray(kHeaderOnlyStep).left(60), StepReadFailure::NotStep}),
    [](const ::testing::TestParamInfo<BadStepCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

// A written part cut short at several places: each read fails or imports
// what it could, never crashes.
TEST_F(StepImportTest, TruncatedFilesNeverCrash)
{
    const std::string full = writeShape("full.step", BRepPrimAPI_MakeCylinder(5, 12).Shape());
    QFile f(QString::fromStdString(full));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The cuts run from early in the text to just before its end. Each gets its own file name, so
    // no read sees the leftovers of another.
    for (const double part : {0.1, 0.35, 0.5, 0.8, 0.97}) {
        const std::string path = write("cut" + std::to_string(int(part * 100)) + ".step",
                                       text.left(int(text.size() * part)));
        std::vector<Mesh *> meshes;
        EXPECT_NO_THROW(meshes = loader.load(std::filesystem::u8path(path).wstring(), 0, false));
        // Both outcomes are allowed, but coming back with nothing requires a message.
        if (meshes.empty()) {
            EXPECT_FALSE(loader.lastError.isEmpty()) << part;
        }
        // The caller owns the meshes that load returns.
        for (Mesh *m : meshes)
            delete m;
    }
}

TEST_F(StepImportTest, OversizedFileIsRefusedBeforeReading)
{
    // Sparse: the size is there, the bytes are not.
    QFile f(dir.filePath("huge.step"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte past the limit. The reason TooLarge, and not NotStep, shows that the size is judged
    // before the content, which would read as zeros.
    ASSERT_TRUE(f.resize(kMaxStepFileBytes + 1));
    f.close();
    StepMeshData faces, edges;
    StepReadFailure why = StepReadFailure::None;
    EXPECT_FALSE(readStepFile(f.fileName().toStdString(), faces, edges, &why));
    EXPECT_EQ(why, StepReadFailure::TooLarge);
}

TEST_F(StepImportTest, OnlyPlainFilesAreOpened)
{
    // A folder with a STEP ending must be turned down by what it is, not accepted by its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.step")));
    StepMeshData faces, edges;
    StepReadFailure why = StepReadFailure::None;
    EXPECT_FALSE(readStepFile(dir.filePath("folder.step").toStdString(), faces, edges, &why));
    EXPECT_EQ(why, StepReadFailure::Unreadable);
    // A device that opens without trouble but never ends: reading it to the end would not return,
    // and its reported size gives no warning.
    EXPECT_FALSE(readStepFile("/dev/zero", faces, edges, &why));
    EXPECT_EQ(why, StepReadFailure::Unreadable);
}

// The extent is the longest side of a part, the deflection the value expected for it.
struct DeflectionCase
{
    double extent;
    double deflection;
};

class StepDeflection : public ::testing::TestWithParam<DeflectionCase>
{
};

TEST_P(StepDeflection, GrowsWithThePartSize)
{
    EXPECT_DOUBLE_EQ(stepLinearDeflection(GetParam().extent), GetParam().deflection);
}

// The values 1000, 100 and 10 sit exactly on the bounds and must take the finer step below, which
// pins the comparisons as strict: 100.5 gives 0.1, but 100 gives 0.05.
INSTANTIATE_TEST_SUITE_P(Extents, StepDeflection,
                         ::testing::Values(DeflectionCase{1500, 0.5}, DeflectionCase{1000, 0.1},
                                           DeflectionCase{100.5, 0.1}, DeflectionCase{100, 0.05},
                                           DeflectionCase{50, 0.05}, DeflectionCase{10, 0.01},
                                           DeflectionCase{0.2, 0.01}),
                         [](const ::testing::TestParamInfo<DeflectionCase> &c) {
                             // to_string writes six decimals, so 100 and 100.5 still get different
                             // names.
                             return fenrik::test::caseName(std::to_string(c.param.extent));
                         });

TEST(StepEdgeIndices, ArePaddedWithTheLastIndex)
{
    std::vector<std::uint32_t> four{0, 1, 2, 3};
    // Four indices need two more to reach 6. Repeating the last one adds a line from point 3 to
    // itself, which has no length.
    padEdgeIndices(four);
    EXPECT_EQ(four, (std::vector<std::uint32_t>{0, 1, 2, 3, 3, 3}));
    std::vector<std::uint32_t> six{0, 1, 1, 2, 2, 3};
    padEdgeIndices(six);
    EXPECT_EQ(six.size(), 6u);
    // An empty list has no last index to repeat and must stay empty.
    std::vector<std::uint32_t> none;
    padEdgeIndices(none);
    EXPECT_TRUE(none.empty());
}

// The mesh tree the loader makes of a STEP solid's node: a face without triangulation keeps
// its number; a record without positions gives no child.
TEST(StepModel, BuildsOnlyTheChildrenThatHaveData)
{
    // Builds the tree straight from records in memory, so no STEP file is needed and gaps in the
    // data can be set up by hand.
    const auto solidMesh = [](const std::string &name, StepMeshData &faces, StepMeshData &edges) {
        ImportedNode node = stepSolidNode(name, faces, edges);
        return buildImportedMesh(node, name, nullptr);
    };
    // Both records are empty at first, so the root must still be made, but without children.
    StepMeshData faces, edges;
    std::unique_ptr<Mesh> bare(solidMesh("/parts/bare.step", faces, edges));
    EXPECT_EQ(bare->kind, 1024);
    EXPECT_TRUE(bare->pickChildren);
    EXPECT_EQ(bare->name, "/parts/bare.step");
    EXPECT_TRUE(bare->children.empty());

    // Two separate triangles, numbered 1 and 3. Face 2 has a record and an adjacency entry but no
    // vertices, like a face that could not be meshed.
    faces.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    faces.normals.assign(6, glm::vec3(0, 0, 1));
    faces.uvs.assign(6, glm::vec2(0.0f));
    faces.indices = {0, 1, 2, 3, 4, 5};
    faces.faceIds = {1, 1, 1, 3, 3, 3};
    faces.faceRecords.resize(3);
    faces.faceAdjacency = {{}, {}, {1}};
    std::unique_ptr<Mesh> root(solidMesh("part.step", faces, edges));
    // The edges record still has no positions, so Faces is the only child.
    ASSERT_EQ(root->children.size(), 1u);
    const Mesh &f = *root->children.front();
    EXPECT_EQ(f.name, "Faces");
    // Three is the highest face number, although only two faces have triangles.
    EXPECT_EQ(f.faceCount, 3);
    EXPECT_EQ(f.faceRecords.size(), 3u);
    EXPECT_EQ(f.faceAdjacency.size(), 3u);
    EXPECT_EQ(f.geometry->face_id.values, (std::vector<float>{1, 1, 1, 3, 3, 3}));
    EXPECT_EQ(f.geometry->drawMode, kDrawTriangles);
}

// The scene's top shading of an installed part takes the exact route while the file may be
// read, answering as the exact ray cast does, and the triangles once it may not.
TEST_F(StepImportTest, SceneTopShadingTakesTheExactRouteWhileTheFileMayBeRead)
{
    const std::string path = std::string(kOcctStepDir) + "screw.step";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    LoadedStep step = loadStepModel(loader, path);
    ASSERT_NE(step.faces, nullptr);
    // The pointer is kept because the root is released to the scene next. The mesh lives on in the
    // scene's tree.
    Mesh *faces = step.faces;
    Scene scene;
    ASSERT_TRUE(scene.add(step.root.release()));
    // Captured by reference below, so changing it later changes the scene's answer without setting
    // the source again.
    bool readable = true;
    int exactCalls = 0;
    scene.faceFeatureSources.isProjectFile = [&readable](const std::string &) { return readable; };
    scene.faceFeatureSources.readStepFaces = readModelStepFaces;
    // Wraps the real computation and counts the calls, which is how the test sees the route that
    // was taken.
    scene.faceFeatureSources.shadeFromStep =
        [&exactCalls](const std::string &p, std::vector<FaceRecord> &records,
                      const std::vector<std::vector<std::int32_t>> &neighbours,
                      const features::UcsTransform &t, double angle, double cone,
                      const std::vector<std::int32_t> &) {
            ++exactCalls;
            return computeTopShadingFromStep(p, records, neighbours, t, nullptr, angle, cone);
        };
    ASSERT_TRUE(ensureFeatureTopShading(faces, &scene));
    EXPECT_EQ(exactCalls, 1);
    ASSERT_FALSE(faces->ucsFaceRecords.empty());

    // The reference starts from the mesh's own records and uses the same neighbours and transform,
    // so a difference can only come from the way the scene handled them.
    std::vector<FaceRecord> direct = faces->faceRecords;
    ASSERT_TRUE(computeTopShadingFromStep(path, direct, faces->faceAdjacency,
                                          currentUcsTransform(faces, &scene), nullptr, 1.0, 1.0));
    ASSERT_EQ(direct.size(), faces->ucsFaceRecords.size());
    const auto shaded = std::count_if(direct.begin(), direct.end(),
                                      [](const FaceRecord &r) { return r.topShaded; });
    // Some faces but not all must be shaded: if every flag were equal, the comparison below could
    // pass without telling faces apart.
    EXPECT_GT(shaded, 0);
    EXPECT_LT(shaded, static_cast<std::ptrdiff_t>(direct.size()));
    for (std::size_t k = 0; k < direct.size(); ++k) {
        EXPECT_EQ(faces->ucsFaceRecords[k].topShaded, direct[k].topShaded) << k;
        EXPECT_EQ(faces->ucsFaceRecords[k].shadingFaceId, direct[k].shadingFaceId) << k;
    }

    readable = false;
    // The derived results have to be dropped first, or the earlier shading could answer and the
    // second route would go untested.
    clearFaceDerivedCaches(faces);
    ASSERT_TRUE(ensureFeatureTopShading(faces, &scene));
    // Shading succeeded while the count stayed at 1, so it was found without the exact route.
    EXPECT_EQ(exactCalls, 1);
}

// Hole sizes of an installed part, whole faces chosen, against the radii of
// OpenCASCADE's own cylinders of the file.
TEST_F(StepImportTest, HoleSizesOfAnInstalledPartMatchItsCylinders)
{
    const std::string path = std::string(kOcctStepDir) + "linkrods.step";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    LoadedStep step = loadStepModel(loader, path);
    ASSERT_NE(step.faces, nullptr);
    Mesh *faces = step.faces;
    Scene scene;
    ASSERT_TRUE(scene.add(step.root.release()));
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    // The records are read from the file and adopted by the mesh before updateMeshUcsFaces, so
    // that the ucsFaceRecords used below are built from them.
    ASSERT_TRUE(readStepFaceRecords(path, records, neighbours, numbered));
    ASSERT_TRUE(adoptStepFaceRecords(faces, std::move(records), std::move(neighbours), numbered));
    ASSERT_TRUE(updateMeshUcsFaces(faces, &scene));

    // Selects every face of the mesh, listed under the mesh's id.
    features::FaceIdSet all;
    for (const FaceRecord &r : faces->ucsFaceRecords)
        all[faces->id].push_back(r.faceId);
    const std::vector<HoleSize> sizes = holeSizeList(&scene, all);
    const std::vector<features::HoleGroupKey> keys = holeGroupKeys(&scene, all);
    if (keys.empty())
        GTEST_SKIP() << "no hole groups recognised in " << path;

    std::vector<double> radii;
    const TopoDS_Shape shape = readShapeDirectly(path);
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    for (int k = 1; k <= map.Extent(); ++k) {
        BRepAdaptor_Surface s(TopoDS::Face(map(k)));
        // Cylinder() is valid only for a cylindrical surface, so the type is tested first.
        if (s.GetType() == GeomAbs_Cylinder)
            radii.push_back(s.Cylinder().Radius());
    }
    ASSERT_FALSE(sizes.empty());
    for (const HoleSize &size : sizes) {
        // The check runs one way: each hole must have a cylinder of its diameter, but a cylinder
        // need not be a hole, since it may be the outside of a rod. Radii are doubled to compare
        // with diameters.
        EXPECT_TRUE(std::any_of(radii.begin(), radii.end(), [&](double r) {
            return std::fabs(2 * r - size.diameter) < 1e-3;
        })) << size.diameter;
        EXPECT_GT(size.depth, 0.01);
    }
    // Every hole taken, nothing of them is left.
    const features::FaceIdSet rest = withoutHoleGroups(&scene, all, keys);
    // Both queries must agree that no hole remains once all groups are taken out.
    EXPECT_TRUE(holeSizeList(&scene, rest).empty());
    EXPECT_TRUE(holeGroupKeys(&scene, rest).empty());
}
