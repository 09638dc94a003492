// STL files of a mesh on their own: the text writer read back by the reader
// (in a locale with a decimal comma too), the exact text of a facet, what a
// write never does to an existing file, and the files the loader refuses.

#include "TestFiles.h"

#include <import/mesh/StlFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds small meshes in memory, writes them with writeAsciiStl into a temporary folder and checks
// the result in one of two ways. Exact text, permissions and untouched old files are judged on the
// file itself. Everything else goes back through loadStl and is compared corner by corner, in
// triangle order. The loader is also fed hand-made text and binary files, good and bad, where the
// mesh it leaves behind matters as much as its return value.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The corners of each triangle, in order.
std::vector<glm::vec3> corners(const MeshData &mesh)
{
    std::vector<glm::vec3> out;
    // Following the indices makes the comparison independent of how vertices are stored: a mesh
    // that shares positions and one that repeats them give the same list.
    for (const std::uint32_t i : mesh.indices)
        out.push_back(mesh.positions[i]);
    return out;
}

// Random triangles with coordinates of six decimals at most, so that the
// text keeps them as they are up to float rounding.
MeshData randomTriangles(int count)
{
    // The fixed seed gives the same triangles on each call, so a failure can be repeated.
    std::mt19937 rng(7);
    // Whole millionths up to 50000000 either way give coordinates from -50 to 50; 12345678 becomes
    // about 12.345678.
    std::uniform_int_distribution<int> micro(-50000000, 50000000);
    MeshData mesh;
    for (int t = 0; t < count * 3; ++t) {
        mesh.positions.emplace_back(micro(rng) * 1e-6f, micro(rng) * 1e-6f, micro(rng) * 1e-6f);
        // No position is shared: triangle t owns positions 3t to 3t+2. The refusal test counts on
        // this, since one triangle then has exactly the indices 0, 1 and 2.
        mesh.indices.push_back(static_cast<std::uint32_t>(t));
    }
    return mesh;
}

void expectSameCorners(const MeshData &read, const MeshData &written)
{
    const std::vector<glm::vec3> a = corners(read);
    const std::vector<glm::vec3> b = corners(written);
    // The loop indexes both lists by the size of the first, so unequal sizes have to stop here. An
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            // The fixed part covers rounding to six decimals, the relative part float rounding,
            // which grows with the value: 1e-6 at 0, but 5.1e-5 at 50.
            const float tolerance = 1e-6f + 1e-6f * std::fabs(b[k][axis]);
            ASSERT_NEAR(a[k][axis], b[k][axis], tolerance) << "corner " << k;
        }
    }
}

} // namespace

// GoogleTest makes a new fixture object for each test, so each starts with an empty folder, which
// is removed with its contents afterwards.
class StlFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(StlFile, WritesTheFacetTextExactly)
{
    MeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // These agree with the corner order, so this first half cannot tell which of the two the
    // writer uses; the second half clears them.
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.indices = {0, 1, 2};
    ASSERT_TRUE(writeAsciiStl(mesh, path("one.stl")));
    EXPECT_EQ(fileBytes(path("one.stl")).toStdString(),
              "solid mesh\n"
              "   facet normal 0.000000 0.000000 1.000000\n"
              "      outer loop\n"
              "         vertex 0.000000 0.000000 0.000000\n"
              "         vertex 1.000000 0.000000 0.000000\n"
              "         vertex 0.000000 1.000000 0.000000\n"
              "      endloop\n"
              "   endfacet\n"
              "endsolid mesh\n");
    // The facet's normal comes from the corner order: clockwise from above
    // points down.
    mesh.normals.clear();
    // The edges are now (0,1,0) and (1,-1,0), whose cross product is (0,0,-1).
    mesh.indices = {0, 2, 1};
    ASSERT_TRUE(writeAsciiStl(mesh, path("down.stl")));
    EXPECT_NE(fileBytes(path("down.stl")).indexOf("facet normal 0.000000 0.000000 -1.000000\n"),
              -1);
}

TEST_F(StlFile, WritesLowerCaseKeywordsAndCornerOrderNormals)
{
    // Stored normals that point elsewhere (smooth shading, or none at all) must not tilt the
    // facets; readers that look for "solid" at the start find it.
    MeshData mesh = randomTriangles(40);
    // All stored normals point along x, so a writer that copied them would fail the dot product
    // check below.
    mesh.normals.assign(mesh.positions.size(), glm::vec3(1, 0, 0));
    ASSERT_TRUE(writeAsciiStl(mesh, path("std.stl")));
    const QByteArray text = fileBytes(path("std.stl"));
    EXPECT_TRUE(text.startsWith("solid "));
    EXPECT_TRUE(text.endsWith("endsolid mesh\n"));
    EXPECT_EQ(text.indexOf("Solid"), -1);
    MeshData read;
    ASSERT_EQ(loadStl(path("std.stl"), read), StlReadFailure::None);
    expectSameCorners(read, mesh);
    ASSERT_EQ(read.normals.size(), read.positions.size());
    // Adding 2 to k, rather than subtracting from the unsigned size, keeps the condition right for
    // an empty list as well.
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[k]];
        const glm::vec3 b = mesh.positions[mesh.indices[k + 1]];
        const glm::vec3 c = mesh.positions[mesh.indices[k + 2]];
        // Crossing with c - b gives the same vector as with c - a, because the two differ by b -
        // a, which is parallel to the first edge.
        const glm::vec3 expected = glm::normalize(glm::cross(b - a, c - b));
        const glm::vec3 got = read.normals[read.indices[k]];
        // For unit vectors a dot product of 1 - 1e-4 is an angle of about 0.8 degrees, ample for
        // normals written with six decimals.
        ASSERT_NEAR(glm::dot(expected, got), 1.0f, 1e-4f) << "facet " << k / 3;
    }
}

TEST_F(StlFile, RoundTripKeepsEveryCornerInADecimalCommaLocale)
{
    const MeshData written = randomTriangles(500);
    // A null locale only asks for the current one. The answer is copied because later setlocale
    // calls may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Results are only stored until the locale is restored. An ASSERT in between could return
    // early and leave the comma locale set for the tests that follow.
    const bool ok = writeAsciiStl(written, path("r.stl"));
    MeshData read;
    const StlReadFailure why = loadStl(path("r.stl"), read);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(ok);
    ASSERT_EQ(why, StlReadFailure::None);
    EXPECT_EQ(fileBytes(path("r.stl")).indexOf(','), -1);
    expectSameCorners(read, written);
    // Skipping comes last, so the round trip is checked even where the locale is missing.
    if (!comma)
        GTEST_SKIP() << "no de_DE locale installed; read back in the C locale only";
}

TEST_F(StlFile, RoundTripOfInstalledPartsKeepsEveryCorner)
{
    const QDir samples(QStringLiteral("/usr/share/opencascade/data/stl"));
    int read = 0;
    for (const char *name : {"shape.stl", "bearing.stl", "TR12J_OCC.stl"}) {
        const QString source = samples.filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(source))
            continue;
        SCOPED_TRACE(name);
        MeshData first;
        ASSERT_EQ(loadStl(source, first), StlReadFailure::None);
        ASSERT_FALSE(first.indices.empty());
        // From the second sample on, this also replaces the file left by the one before.
        ASSERT_TRUE(writeAsciiStl(first, path("part.stl")));
        MeshData second;
        ASSERT_EQ(loadStl(path("part.stl"), second), StlReadFailure::None);
        expectSameCorners(second, first);
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}

TEST_F(StlFile, WrittenFilesAreTheOwnersAlone)
{
    const QString target = path("mine.stl");
    ASSERT_TRUE(writeTestFile(dir, QStringLiteral("mine.stl"), "old").size() > 0);
    // Group and others may read the old file, so a writer that carried its permissions over would
    // be caught.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther | QFileDevice::ReadGroup);
    ASSERT_TRUE(writeAsciiStl(randomTriangles(2), target));
    // The mask leaves out the owner's bits; none of the others may remain.
    EXPECT_EQ(QFileInfo(target).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(StlFile, ARefusedWriteKeepsTheFileItWouldReplace)
{
    const QString target = path("keep.stl");
    writeTestFile(dir, QStringLiteral("keep.stl"), "previous model");
    const float nan = std::numeric_limits<float>::quiet_NaN();

    MeshData notFinite = randomTriangles(1);
    notFinite.positions[1].y = nan;
    MeshData badIndex = randomTriangles(1);
    // One triangle has positions 0 to 2, so 3 is the first index out of range.
    badIndex.indices[2] = 3;
    MeshData partial = randomTriangles(1);
    partial.indices.pop_back();
    MeshData lines = randomTriangles(1);
    lines.primitive = MeshPrimitive::Lines;
    for (const MeshData *mesh : {&notFinite, &badIndex, &partial, &lines}) {
        QString error;
        EXPECT_FALSE(writeAsciiStl(*mesh, target, &error));
        EXPECT_FALSE(error.isEmpty());
        // Checked after each refusal, so a writer that empties the target before it validates the
        // mesh fails here.
        EXPECT_EQ(fileBytes(target), QByteArray("previous model"));
    }
    // A folder that does not exist takes no file.
    QString error;
    EXPECT_FALSE(writeAsciiStl(randomTriangles(1), path("no/such.stl"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StlFile, LoadsBinaryByItsSizeAndTextByItsFacets)
{
    const Facet up{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // 134 bytes counting one facet is binary, whatever the header says.
    const QByteArray binary = binaryStl({up}, "solid looks like text");
    ASSERT_EQ(binary.size(), 134);
    writeTestFile(dir, QStringLiteral("b.stl"), binary);
    MeshData mesh;
    ASSERT_EQ(loadStl(path("b.stl"), mesh), StlReadFailure::None);
    ASSERT_EQ(mesh.indices.size(), 3u);
    EXPECT_EQ(mesh.normals[mesh.indices[0]], glm::vec3(0, 0, 1));

    writeTestFile(dir, QStringLiteral("t.stl"),
                  "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                  "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
    // The mesh still holds the previous triangle; 3 indices rather than 6 show that loading
    // replaces the contents.
    ASSERT_EQ(loadStl(path("t.stl"), mesh), StlReadFailure::None);
    ASSERT_EQ(mesh.indices.size(), 3u);
    EXPECT_EQ(mesh.normals[mesh.indices[0]], glm::vec3(0, 0, 1));

    // A binary file of no facets is an empty mesh.
    writeTestFile(dir, QStringLiteral("none.stl"), binaryStl({}));
    EXPECT_EQ(loadStl(path("none.stl"), mesh), StlReadFailure::None);
    EXPECT_TRUE(mesh.isEmpty());
}

TEST_F(StlFile, RefusesFilesThatHoldNoMesh)
{
    const Facet up{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    QByteArray shortBinary = binaryStl({up, up});
    // Two facets take 184 bytes. Cutting 50 leaves 134, a valid size for one facet, while the
    // count still says two.
    shortBinary.chop(50);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"no facet", "solid x\nendsolid x\n"},
        {"no endfacet", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                        "vertex 0 1 0\nendloop\n"},
        {"two corners", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                        "endloop\nendfacet\nendsolid x\n"},
        {"binary short of its count", shortBinary},
        {"header only in part", QByteArray(46, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeTestFile(dir, QStringLiteral("bad.stl"), c.bytes);
        MeshData mesh;
        // The mesh starts with a position in it, so finding it empty afterwards proves that a
        // failed load clears it.
        mesh.positions.push_back(glm::vec3(1.0f));
        EXPECT_NE(loadStl(path("bad.stl"), mesh), StlReadFailure::None);
        EXPECT_TRUE(mesh.isEmpty());
    }
    MeshData mesh;
    EXPECT_EQ(loadStl(path("missing.stl"), mesh), StlReadFailure::Unreadable);
}
