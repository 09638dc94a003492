// Mesh files read into one merged model: what no file may bring in
// (coordinates that are no numbers), and what is not a face (OBJ lines and
// points).

#include "TestFiles.h"

#include <import/ModelImport.h>
#include <import/mesh/MeshFile.h>

#include <platform/Job.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Facet
{
    glm::vec3 normal;
    glm::vec3 a, b, c;
};

QByteArray binaryStl(const std::vector<Facet> &facets, const QByteArray &header = QByteArray())
{
    QByteArray out = header.left(80);
    out.append(QByteArray(80 - out.size(), ' '));
    const auto count = static_cast<std::uint32_t>(facets.size());
    out.append(reinterpret_cast<const char *>(&count), 4);
    for (const Facet &f : facets) {
        const float v[12] = {f.normal.x, f.normal.y, f.normal.z, f.a.x, f.a.y, f.a.z,
                             f.b.x,      f.b.y,      f.b.z,      f.c.x, f.c.y, f.c.z};
        out.append(reinterpret_cast<const char *>(v), sizeof v);
        out.append(2, '\0');
    }
    return out;
}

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
        {"inf.obj", "v 0 0 0\nv 1 0 0\nv 0 1e999 0\nf 1 2 3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = read(write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_EQ(result.error, QStringLiteral("The file holds coordinates that are not finite "
                                               "numbers."));
    }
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
