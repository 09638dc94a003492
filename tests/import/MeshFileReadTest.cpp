// Mesh files read into one merged model: STL read directly and checked
// against the mesh library reading the same bytes, what no file may bring in
// (coordinates that are no numbers), and what is not a face (OBJ lines and
// points).

#include "TestFiles.h"

#include <import/ModelImport.h>
#include <import/mesh/MeshFile.h>

#include <platform/Job.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Two squares of two triangles each: one with unit normals, one with normals
// of other lengths and signs; shared edges and a corner repeated with
// another normal.
std::vector<Facet> squares()
{
    const glm::vec3 z(0, 0, 1), x(1, 0, 0);
    return {{z, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
            {z, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
            {x * 3.0f, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}},
            {x, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
            {-z * 0.5f, {0, 0, -0.0f}, {0, 1, 0}, {1, 0, 0}}};
}

std::vector<Facet> withoutNormals(std::vector<Facet> facets)
{
    for (Facet &f : facets)
        f.normal = glm::vec3(0.0f);
    return facets;
}

const char kTwoTextSolids[] = "solid a\n"
                              " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                              "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
                              " facet normal 0.0e+000 0 +1.0E0\n  outer loop\n   vertex 1 0 0\n"
                              "   vertex 1 1 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
                              "endsolid a\n"
                              "solid b with a long name\n"
                              " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                              "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
                              "endsolid b\n";

// What the mesh library makes of a file with the merged route's
// post-processing, flattened as that route flattens it.
MeshData throughMeshLibrary(const std::string &path)
{
    Assimp::Importer importer;
    const aiScene *scene =
        importer.ReadFile(path, aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                    aiProcess_GenSmoothNormals | aiProcess_FlipUVs);
    MeshData mesh;
    if (!scene)
        return mesh;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *am = scene->mMeshes[m];
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (unsigned int v = 0; v < am->mNumVertices; ++v) {
            mesh.positions.emplace_back(am->mVertices[v].x, am->mVertices[v].y, am->mVertices[v].z);
            const glm::vec3 n(am->mNormals[v].x, am->mNormals[v].y, am->mNormals[v].z);
            mesh.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : n);
        }
        for (unsigned int f = 0; f < am->mNumFaces; ++f)
            for (unsigned int i = 0; i < am->mFaces[f].mNumIndices; ++i)
                mesh.indices.push_back(base + am->mFaces[f].mIndices[i]);
    }
    return mesh;
}

// The same triangles in the same order, corner by corner, with the same
// normals, however the corners are numbered.
void expectSameTriangles(const MeshData &ours, const MeshData &theirs, float tolerance)
{
    ASSERT_EQ(ours.indices.size(), theirs.indices.size());
    for (std::size_t k = 0; k < ours.indices.size(); ++k) {
        const std::uint32_t a = ours.indices[k], b = theirs.indices[k];
        ASSERT_LT(a, ours.positions.size());
        ASSERT_LE(glm::distance(ours.positions[a], theirs.positions[b]), tolerance) << k;
        ASSERT_LE(glm::distance(ours.normals[a], theirs.normals[b]), tolerance + 1e-6f) << k;
    }
}

} // namespace

class StlRead : public ::testing::Test
{
protected:
    std::wstring write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(dir, name, content);
    }

    ImportResult read(const std::wstring &path) { return readModelFile(path, 0, false, context); }

    QTemporaryDir dir;
    InlineJobContext context;
};

// The direct reader gives the mesh library's triangles and normals. Facets
// with normals keep corners of their own; without normals, equal corners
// are joined as the mesh library joined them, for smooth normals.
TEST_F(StlRead, GivesTheMeshLibrarysTriangles)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool joined;
    };
    const Case cases[] = {
        {"binary.stl", binaryStl(squares()), false},
        {"solid_header.stl", binaryStl(squares(), "solid but binary"), false},
        {"no_normals.stl", binaryStl(withoutNormals(squares())), true},
        {"text.stl", QByteArray(kTwoTextSolids), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = write(QString::fromLatin1(c.name), c.bytes);
        const ImportResult result = read(path);
        ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
        const ImportedNode &model = result.nodes.front();
        EXPECT_FALSE(model.colour.has_value());
        const MeshData &mesh = model.mesh;
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        EXPECT_TRUE(mesh.uvs.empty());
        const MeshData expected = throughMeshLibrary(toUtf8Path(path));
        ASSERT_FALSE(expected.indices.empty());
        if (c.joined) {
            EXPECT_EQ(mesh.indices, expected.indices);
            EXPECT_EQ(mesh.positions, expected.positions);
            for (const glm::vec3 &n : mesh.normals)
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(mesh.positions.size(), mesh.indices.size());
            expectSameTriangles(mesh, expected, 0.0f);
        }
    }
}

// Keywords in capitals are read as well; the mesh library skipped such facets.
TEST_F(StlRead, ReadsKeywordsInAnyCase)
{
    QByteArray text(kTwoTextSolids);
    text.replace("facet normal 0.0e+000", "FACET Normal 0.0e+000")
        .replace("endsolid a", "ENDSOLID a");
    const ImportResult result = read(write(QStringLiteral("capitals.stl"), text));
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_EQ(result.nodes.front().mesh.indices.size(), 9u);
}

// Real parts of the OpenCASCADE samples, text and binary, when installed.
TEST_F(StlRead, GivesTheMeshLibrarysTrianglesOnInstalledParts)
{
    const QDir samples(QStringLiteral("/usr/share/opencascade/data/stl"));
    const QStringList names{QStringLiteral("shape.stl"), QStringLiteral("TR12J_OCC.stl"),
                            QStringLiteral("sh1.stl")};
    int read = 0;
    for (const QString &name : names) {
        if (!QFileInfo::exists(samples.filePath(name)))
            continue;
        SCOPED_TRACE(name.toStdString());
        const std::wstring path = samples.filePath(name).toStdWString();
        const ImportResult result = readMergedModel(path, false, context);
        ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
        expectSameTriangles(result.nodes.front().mesh, throughMeshLibrary(toUtf8Path(path)), 1e-3f);
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}

TEST_F(StlRead, RefusesWhatIsNoStl)
{
    const QByteArray facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 "
                             "vertex 0 1 0 endloop endfacet ";
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text", "this is no model at all\n"},
        {"binary cut short", binaryStl(squares()).chopped(10)},
        {"count beyond the file", binaryStl(squares()).left(84) + QByteArray(100, '\0')},
        {"a word that is no number", "solid s\n" + QByteArray(facet).replace("1 0 0", "1 zero 0")},
        {"a facet without its loop", "solid s\nfacet normal 0 0 1 vertex 0 0 0\n"},
        {"one endless word", "solid s\nfacet " + QByteArray(3 << 20, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult result = read(write(QStringLiteral("bad.stl"), c.bytes));
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_FALSE(result.error.isEmpty());
    }
}

// Facets whose corners are not finite numbers once gave models with NaN
// bounds. Each kind of file is refused with the reason.
TEST_F(StlRead, RefusesCoordinatesThatAreNotFiniteNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Facet> withNan = squares(), withInf = squares();
    withNan[1].b.y = nan;
    withInf[3].c.z = -inf;
    const QByteArray text = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                            "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n";
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"nan.stl", binaryStl(withNan)},
        {"inf.stl", binaryStl(withInf)},
        {"nan_text.stl", QByteArray(text).replace("vertex 1 0 0", "vertex nan 0 0")},
        {"inf_text.stl", QByteArray(text).replace("vertex 1 0 0", "vertex 1 -inf 0")},
        {"huge_text.stl", QByteArray(text).replace("vertex 1 0 0", "vertex 1 0 1e999")},
        {"nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n"},
        // The mesh library's joining of equal vertices once took this corner
        // for the first one, and the file came in as a flat triangle.
        {"nan_z.obj", "v 0 0 0\nv 1 0 nan\nv 0 1 0\nf 1 2 3\n"},
        {"nan_quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 -nan\nv 0 1 0\nf 1 2 3 4\n"},
        {"inf.obj", "v 0 0 0\nv 1 0 0\nv 0 1e999 0\nf 1 2 3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = read(write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_EQ(result.error, QStringLiteral("The file holds coordinates that are not finite "
                                               "numbers."));
    }
    // A number too small for a float is zero, not a refusal.
    const ImportResult tiny = read(write(
        QStringLiteral("tiny.stl"), QByteArray(text).replace("vertex 1 0 0", "vertex 1 1e-999 0")));
    ASSERT_EQ(tiny.nodes.size(), 1u) << tiny.error.toStdString();
}

// "l" and "p" records are lines and points, not faces: they once came in as
// triangles made of the indices that followed.
TEST(ObjRead, KeepsOnlyFacesAsTriangles)
{
    QTemporaryDir dir;
    const std::wstring path = writeTestFile(dir, QStringLiteral("mixed.obj"),
                                            "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 2 2\n"
                                            "f 1 2 3\nl 1 2\nl 2 4 5\np 5\np 1 3\nf 2 4 3\n");
    InlineJobContext context;
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "merged");
        const ImportResult result =
            tree ? readModelTree(path, false, context) : readMergedModel(path, false, context);
        ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
        std::size_t indices = 0;
        const ImportedNode &top = result.nodes.front();
        for (const ImportedNode &child : top.children)
            indices += child.mesh.indices.size();
        indices += top.mesh.indices.size();
        EXPECT_EQ(indices, 6u);
    }
}

namespace {

// An OBJ of one face through the given corners, in order.
QByteArray oneFaceObj(const std::vector<glm::dvec3> &corners)
{
    QByteArray text;
    text.reserve(static_cast<int>(corners.size()) * 40);
    for (const glm::dvec3 &p : corners)
        text += "v " + QByteArray::number(p.x, 'g', 12) + ' ' + QByteArray::number(p.y, 'g', 12) +
                ' ' + QByteArray::number(p.z, 'g', 12) + '\n';
    text += "f";
    for (std::size_t i = 0; i < corners.size(); ++i)
        text += ' ' + QByteArray::number(static_cast<qulonglong>(i + 1));
    text += '\n';
    return text;
}

// A star of n corners (n even) in the XY plane, counter-clockwise: every
// other corner lies inward, so no corner sees all the others.
std::vector<glm::dvec3> star(std::size_t n)
{
    std::vector<glm::dvec3> corners;
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * pi * static_cast<double>(i) / static_cast<double>(n);
        const double r = i % 2 ? 9.0 : 10.0;
        corners.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return corners;
}

// Twice the signed area of the XY projection; the polygon's own for one in
// the XY plane.
double doubledArea(const std::vector<glm::dvec3> &corners)
{
    double area = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::dvec3 &a = corners[i], &b = corners[(i + 1) % corners.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// Checks that the model's triangles tile the polygon: n - 2 of them, all
// turned the polygon's way (normal along `facing`), their areas adding up
// to the polygon's.
void expectTiles(const ImportedNode &model, std::size_t corners, double area,
                 const glm::dvec3 &facing)
{
    const MeshData &mesh = model.mesh;
    ASSERT_EQ(mesh.indices.size(), 3 * (corners - 2));
    double sum = 0.0;
    for (std::size_t k = 0; k < mesh.indices.size(); k += 3) {
        const glm::dvec3 a(mesh.positions[mesh.indices[k]]), b(mesh.positions[mesh.indices[k + 1]]),
            c(mesh.positions[mesh.indices[k + 2]]);
        const double turned = glm::dot(glm::cross(b - a, c - a), facing);
        ASSERT_GE(turned, 0.0) << "triangle " << k / 3 << " is turned over";
        sum += turned;
    }
    EXPECT_NEAR(sum, area, 1e-4 * area);
}

} // namespace

// Faces of more than three corners, concave ones and faces that do not lie
// in the XY plane, become triangles that tile them, wound like them.
TEST(ObjRead, TriangulatesPolygonFacesIntoTilesWoundLikeThem)
{
    struct Case
    {
        const char *what;
        std::vector<glm::dvec3> corners;
        glm::dvec3 facing;
    };
    const std::vector<glm::dvec3> ell{{0, 0, 0}, {4, 0, 0}, {4, 1, 0},
                                      {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    std::vector<glm::dvec3> clockwise(ell.rbegin(), ell.rend());
    std::vector<glm::dvec3> upright;
    for (const glm::dvec3 &p : star(12))
        upright.emplace_back(5.0, p.x, p.y); // the YZ plane, facing +x
    const Case cases[] = {
        {"convex quad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"concave quad", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}}, {0, 0, 1}},
        {"L-shaped hexagon", ell, {0, 0, 1}},
        {"the same clockwise", clockwise, {0, 0, -1}},
        {"star in the YZ plane", upright, {1, 0, 0}},
    };
    QTemporaryDir dir;
    InlineJobContext context;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path =
            writeTestFile(dir, QStringLiteral("face.obj"), oneFaceObj(c.corners));
        const ImportResult result = readMergedModel(path, false, context);
        ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
        double area = 0.0;
        if (c.facing.x != 0.0) {
            for (std::size_t i = 0; i < c.corners.size(); ++i) {
                const glm::dvec3 &a = c.corners[i], &b = c.corners[(i + 1) % c.corners.size()];
                area += a.y * b.z - b.y * a.z;
            }
        } else {
            area = std::fabs(doubledArea(c.corners));
        }
        expectTiles(result.nodes.front(), c.corners.size(), area, c.facing);
    }
}

// One face of 200,000 corners: the mesh library's triangulation took time
// quadratic in the corners (a face of 1.2 million ran past a quarter of an
// hour); it now comes in whole in a few seconds.
TEST(ObjRead, TriangulatesAFaceOfManyCornersWhole)
{
    const std::vector<glm::dvec3> corners = star(200000);
    QTemporaryDir dir;
    const std::wstring path = writeTestFile(dir, QStringLiteral("star.obj"), oneFaceObj(corners));
    InlineJobContext context;
    const ImportResult result = readModelFile(path, 0, false, context);
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    expectTiles(result.nodes.front(), corners.size(), doubledArea(corners), {0, 0, 1});
}
