// OBJ files read by both routes and held against the mesh library's own
// reading with its triangulation: the sample models of a Debian package when
// installed, and lines longer than any buffer a reader might keep. Counts
// may differ where the library's fan repeats a face that a file traces more
// than once; the surface may not.

#include "TestFiles.h"

#include <import/ModelImport.h>
#include <import/mesh/MeshFile.h>

#include <platform/Job.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Corner = std::tuple<float, float, float>;
using Triangle = std::array<Corner, 3>;

// The same triangle whichever corner it starts from, its winding kept.
Triangle keyOf(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    Triangle t{Corner{a.x, a.y, a.z}, Corner{b.x, b.y, b.z}, Corner{c.x, c.y, c.z}};
    while (!(t[0] <= t[1] && t[0] <= t[2]))
        t = {t[1], t[2], t[0]};
    return t;
}

// What a mesh covers: its triangles, those of them that have an area, each
// counted once, and their summed area and area vector (the vector shows
// the winding).
struct Surface
{
    std::size_t triangles = 0;
    std::size_t distinct = 0;
    double area = 0.0;
    glm::dvec3 vectorArea{0.0};
    std::set<Triangle> seen;

    void add(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
    {
        ++triangles;
        const glm::dvec3 n = glm::cross(glm::dvec3(b) - glm::dvec3(a), glm::dvec3(c) - glm::dvec3(a));
        if (glm::length(n) == 0.0 || !seen.insert(keyOf(a, b, c)).second)
            return;
        ++distinct;
        area += 0.5 * glm::length(n);
        vectorArea += 0.5 * n;
    }

    void add(const MeshData &mesh)
    {
        for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3)
            add(mesh.positions[mesh.indices[k]], mesh.positions[mesh.indices[k + 1]],
                mesh.positions[mesh.indices[k + 2]]);
    }
};

Surface meshLibrarySurface(const std::string &path)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, aiProcess_Triangulate);
    Surface s;
    if (!scene)
        return s;
    const auto at = [](const aiMesh *m, unsigned int i) {
        return glm::vec3(m->mVertices[i].x, m->mVertices[i].y, m->mVertices[i].z);
    };
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *mesh = scene->mMeshes[m];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace &face = mesh->mFaces[f];
            if (face.mNumIndices == 3)
                s.add(at(mesh, face.mIndices[0]), at(mesh, face.mIndices[1]),
                      at(mesh, face.mIndices[2]));
        }
    }
    return s;
}

Surface surfaceOf(const ImportResult &result)
{
    Surface s;
    for (const ImportedNode &node : result.nodes) {
        s.add(node.mesh);
        for (const ImportedNode &child : node.children)
            s.add(child.mesh);
    }
    return s;
}

// Ours covers what the mesh library covers with as many different
// triangles: a face the library fans into repeats is kept once.
void expectSameSurface(const std::wstring &path, std::size_t triangles)
{
    const Surface theirs = meshLibrarySurface(toUtf8Path(path));
    InlineJobContext context;
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "merged");
        const ImportResult result =
            tree ? readModelTree(path, false, context) : readMergedModel(path, false, context);
        ASSERT_FALSE(result.nodes.empty()) << result.error.toStdString();
        const Surface ours = surfaceOf(result);
        EXPECT_EQ(ours.triangles, triangles);
        EXPECT_EQ(ours.distinct, theirs.distinct);
        const double tolerance = 1e-5 * std::max(1.0, theirs.area);
        EXPECT_NEAR(ours.area, theirs.area, tolerance);
        EXPECT_LE(glm::length(ours.vectorArea - theirs.vectorArea), tolerance);
    }
}

const char kModels[] = "/usr/share/assimp/models/";

struct SampleCase
{
    const char *file;
    // Our triangles; 0 for a file both readers find no triangle in.
    std::size_t triangles;
};

// The counts are ours; where the mesh library's differ, the comment says why.
const SampleCase kSampleCases[] = {
    // A face line of 1874 characters goes round the bottom square 234
    // times: the library fans it into 934 triangles, 468 of them flat and
    // the rest the square again; we keep the square once (944 to our 12).
    {"OBJ/box_longline.obj", 12},
    {"OBJ/box.obj", 12},
    {"OBJ/box_without_lineending.obj", 12},
    {"OBJ/box_mat_with_spaces.obj", 12},
    {"OBJ/concave_polygon.obj", 64},
    {"OBJ/space_in_material_name.obj", 64},
    {"OBJ/cube_usemtl.obj", 12},
    {"OBJ/cube_mtllib_after_g.obj", 12},
    {"OBJ/cube_with_vertexcolors.obj", 12},
    {"OBJ/empty_mat.obj", 256},
    {"OBJ/multiple_spaces.obj", 1},
    {"OBJ/number_formats.obj", 1},
    {"OBJ/regr_3429812.obj", 4},
    {"OBJ/testmixed.obj", 12},
    {"OBJ/spider.obj", 1368},
    {"OBJ/regr01.obj", 2710},
    {"OBJ/WusonOBJ.obj", 3732},
    {"invalid/malformed2.obj", 10},
    // Points and lines only, or text in another encoding: no triangle.
    {"OBJ/point_cloud.obj", 0},
    {"OBJ/testline.obj", 0},
    {"OBJ/testpoints.obj", 0},
    {"OBJ/box_UTF16BE.obj", 0},
};

void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.file;
}

class ObjSampleModels : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(ObjSampleModels, CoverWhatTheMeshLibraryCovers)
{
    const SampleCase &c = GetParam();
    const QString path = QString::fromLatin1(kModels) + QString::fromLatin1(c.file);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    const std::wstring file = path.toStdWString();
    if (c.triangles > 0) {
        expectSameSurface(file, c.triangles);
        return;
    }
    EXPECT_EQ(meshLibrarySurface(toUtf8Path(file)).distinct, 0u);
    InlineJobContext context;
    const ImportResult result = readMergedModel(file, false, context);
    EXPECT_TRUE(result.nodes.empty());
    EXPECT_EQ(result.error, QStringLiteral("The file holds no triangles."));
}

INSTANTIATE_TEST_SUITE_P(Installed, ObjSampleModels, ::testing::ValuesIn(kSampleCases),
                         [](const ::testing::TestParamInfo<SampleCase> &info) {
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The library refuses these too; ours says so in the user's words.
TEST(ObjSampleModels, MalformedFileIsRefusedWithTheReason)
{
    const QString path = QString::fromLatin1(kModels) + QStringLiteral("invalid/malformed.obj");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    InlineJobContext context;
    const ImportResult result = readMergedModel(path.toStdWString(), false, context);
    EXPECT_TRUE(result.nodes.empty());
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("The model file cannot be read: ")))
        << result.error.toStdString();
}

// Lines past a mebibyte, longer than any line buffer: a comment, a vertex
// and a face padded with blanks, and a face of many corners.
TEST(ObjLongLines, AreReadWhole)
{
    const QByteArray pad(3 << 20, ' ');
    QByteArray manyCorners = "f 1";
    for (int i = 2; i <= 200; ++i)
        manyCorners += ' ' + QByteArray::number(i) + QByteArray(6000, ' ');
    QByteArray ring;
    for (int i = 0; i < 200; ++i) {
        const double a = 6.283185307179586 * i / 200;
        ring += "v " + QByteArray::number(std::cos(a), 'g', 12) + ' ' +
                QByteArray::number(std::sin(a), 'g', 12) + " 0\n";
    }
    struct Case
    {
        const char *name;
        QByteArray text;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"comment", "v 0 0 0\nv 1 0 0\nv 0 1 0\n#" + QByteArray(3 << 20, 'x') +
                        "\nv 0 0 1\nf 1 2 3\nf 1 4 2\n",
         2},
        {"vertex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0" + pad + "1\nf 1 2 3\nf 1 4 2\n", 2},
        {"face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1" + pad + "2 3\nf 1 4 2\n", 2},
        {"corners", ring + manyCorners + "\n", 198},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), 1 << 20);
        expectSameSurface(
            writeTestFile(dir, QString::fromLatin1(c.name) + QStringLiteral(".obj"), c.text),
            c.triangles);
    }
}

} // namespace
