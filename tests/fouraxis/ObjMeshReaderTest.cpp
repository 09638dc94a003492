/*
 * Feeds small OBJ texts to readObjMesh and checks what comes back: triangle counts, corner
 * coordinates or the error raised. Most cases write their text through an ObjFile, which holds the
 * file on disk for as long as the object is in scope, and pass its path to the reader. Some tables
 * of valid input also load the same file with assimp, so the reader is held against a second
 * parser as well as a fixed number. Refusals are checked by exception type, by message or by both,
 * since the message tells a user which line or file is at fault.
 */
#include <fouraxis/research/internal/ObjMeshReader.h>

#include <geometry/mesh/MeshFileBounds.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace objmeshreadertest {

using fouraxis::radial::parseObjVertexIndex;
using fouraxis::radial::readObjMesh;

// A file of its own per case, so the cases can run in parallel processes.
class ObjFile
{
public:
    // Must be built inside a running test, because current_test_info() is null outside one.
    // Process id, test name and counter together keep names apart between processes, between tests
    // and within one test.
    explicit ObjFile(const std::string &text)
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // Parameterised tests have names such as TriangleCountsAgree/quads; left in, the slash
        // would point into a folder that does not exist.
        for (char &c : name)
            c = c == '/' ? '_' : c;
        m_path = std::filesystem::temp_directory_path() /
                 ("fenrik-obj-" + std::to_string(::getpid()) + "-" + name + "-" +
                  std::to_string(s_count++) + ".obj");
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // a reader opens the file. Binary mode keeps a "\r\n" in a case exactly as written.
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~ObjFile() { std::filesystem::remove(m_path); }
    const std::filesystem::path &path() const { return m_path; }

private:
    // Counts over the whole process and is not reset, so a test with two files, such as word and
    // huge below, gets two names.
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// Counts what assimp makes of the file, after it has split polygons into triangles. Points and
// lines keep fewer than three indices through that step, so they are left out. A file assimp
// cannot read gives 0, which fails the caller's comparison instead of dereferencing a null scene.
std::size_t assimpTriangles(const std::filesystem::path &path)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path.string(), aiProcess_Triangulate);
    if (!scene)
        return 0;
    std::size_t n = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
            n += scene->mMeshes[m]->mFaces[f].mNumIndices == 3 ? 1 : 0;
    return n;
}

// One valid file and the count that both readers must reach.
struct Good
{
    const char *name;
    const char *text;
    std::size_t triangles;
};

class ObjReadsLikeAssimp : public ::testing::TestWithParam<Good>
{
};

TEST_P(ObjReadsLikeAssimp, TriangleCountsAgree)
{
    const Good &g = GetParam();
    const ObjFile file(g.text);
    const auto mesh = readObjMesh(file.path());
    // The fixed count is needed beside the comparison with assimp: two readers that agreed on a
    // wrong number would pass the second check alone.
    EXPECT_EQ(mesh.triangles.size(), g.triangles);
    EXPECT_EQ(mesh.triangles.size(), assimpTriangles(file.path()));
}

// Mixes the forms a corner can take: position/texture/normal on the first face, position//normal
// on the second, bare positions on the rest. Six quads at two triangles each make the 12 expected
// below.
const char *kCube = "# cube with texture and normal indices\n"
                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                    "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                    "g cube\n"
                    "f 1/1/1 4/2/1 3/3/1 2/1/1\nf 5//1 6//1 7//1 8//1\n"
                    "f 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// A face of n corners gives n - 2 triangles, so the pentagon gives 3. In the relative case three
// vertices have been read, so -3 -2 -1 stand for 1 2 3, and the line ends in a carriage return
// that must not spoil the last index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjReadsLikeAssimp,
    ::testing::Values(Good{"quads", kCube, 12},
                      Good{"relative", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\r\n", 1},
                      Good{"pentagon", "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 3 0\nv -1 1 0\nf 1 2 3 4 5\n",
                           3}),
    [](const ::testing::TestParamInfo<Good> &info) { return std::string(info.param.name); });

TEST(ObjMeshReader, FanAroundTheFirstCorner)
{
    // Corners 1 2 3 4 split into 1 2 3 and 1 3 4, so the second triangle holds vertices 0, 2 and 3
    // counted from zero. The vertex list stays at the four that were read, not one entry per
    // triangle corner.
    const ObjFile file("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    const auto mesh = readObjMesh(file.path());
    ASSERT_EQ(mesh.triangles.size(), 2u);
    EXPECT_EQ(mesh.triangles[1].corners[0], mesh.vertices[0]);
    EXPECT_EQ(mesh.triangles[1].corners[1], mesh.vertices[2]);
    EXPECT_EQ(mesh.triangles[1].corners[2], mesh.vertices[3]);
    EXPECT_EQ(mesh.vertices.size(), 4u);
}

// A concave face (an arrow head pointing +x with a notch at its back, once reversed) cut into
// triangles that lie inside it: their areas add up to the face's, and every triangle's centre
// is inside the face. A fan around the first corner would cover the notch.
TEST(ObjMeshReader, ConcaveFacesStayInside)
{
    const std::vector<std::array<float, 2>> arrow = {{0, 0}, {4, 2}, {0, 4}, {1, 2}};
    for (bool reversed : {false, true}) {
        std::string text;
        for (const auto &p : arrow)
            text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " 1\n";
        // Forward, the face runs counter-clockwise from 0,0; reversed, it runs clockwise and
        // starts at the notch, so neither the winding nor the starting corner may be taken for
        // granted.
        text += reversed ? "f 4 3 2 1\n" : "f 1 2 3 4\n";
        const ObjFile file(text.c_str());
        const auto mesh = readObjMesh(file.path());
        ASSERT_EQ(mesh.triangles.size(), 2u);
        double area = 0;
        for (const auto &t : mesh.triangles) {
            const auto &a = t.corners[0], &b = t.corners[1], &c = t.corners[2];
            // Half the cross product of two edges; the absolute value makes it independent of
            // winding. A fan from 0,0 would sum to 8 + 2 = 10 here instead of 6.
            area += std::fabs((double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
                              (double(b[1]) - a[1]) * (double(c[0]) - a[0])) / 2;
            // The area alone would not show where a triangle lies. The stray fan triangle 0,0 0,4
            // 1,2 has its centre at 1/3,2, which the notch test turns down; the proper 0,0 4,2 1,2
            // has 5/3,4/3 and passes.
            const double cx = (double(a[0]) + b[0] + c[0]) / 3, cy = (double(a[1]) + b[1] + c[1]) / 3;
            // Inside the arrow: right of the notch edges and left of the outer ones.
            EXPECT_TRUE(cy > 0.5 * cx - 1e-9 && cy < 4 - 0.5 * cx + 1e-9 &&
                        !(cx < 1 && cy > 2 * cx && cy < 4 - 2 * cx))
                << cx << " " << cy << (reversed ? " reversed" : "");
        }
        EXPECT_NEAR(area, 6.0, 1e-6); // the triangle 0,0 4,2 0,4 (8) less the notch (2)
    }
}

TEST(ObjMeshReader, AFaceOfTooManyCornersIsRefused)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    // Running to <= gives one corner more than the limit. The indices cycle through 1, 2, 3, so
    // each is valid and only the number of corners is left to object to.
    for (std::size_t i = 0; i <= fouraxis::radial::kObjMaxFaceCorners; ++i)
        text += " " + std::to_string(1 + i % 3);
    const ObjFile file(text + "\n");
    try {
        readObjMesh(file.path());
        ADD_FAILURE() << "read a face of " << fouraxis::radial::kObjMaxFaceCorners + 1 << " corners";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "OBJ face has too many corners at line 4");
    }
}

struct Bad
{
    const char *name;
    const char *text;
    const char *message; // empty: the path's message
};

class ObjRejects : public ::testing::TestWithParam<Bad>
{
};

TEST_P(ObjRejects, WithAMessageThatNamesTheLine)
{
    const Bad &b = GetParam();
    const ObjFile file(b.text);
    try {
        readObjMesh(file.path());
        FAIL() << "read";
    } catch (const std::runtime_error &e) {
        // A message with the path in it cannot stand in the table, because the file's name is made
        // only when the test runs.
        const std::string expected =
            *b.message ? b.message : "OBJ contains no usable triangles: " + file.path().string();
        EXPECT_EQ(e.what(), expected);
    }
}

// In the forward case vertex 3 does exist, but on the line after the face: an index may only reach
// vertices already read. In tooFar, 1e60 is a valid double but lies beyond the largest float,
// about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjRejects,
    ::testing::Values(
        Bad{"zero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
            "OBJ vertex indices are one-based; index zero is invalid at OBJ line 4"},
        Bad{"forward", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n",
            "OBJ face index is out of range at line 3"},
        Bad{"slash", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf /1 2 3\n",
            "OBJ face contains an empty vertex index at OBJ line 4"},
        Bad{"twoNumbers", "v 0 0 0\nv 1 0\n", "Invalid vertex at OBJ line 2"},
        Bad{"notFinite", "v 0 0 0\nv 1 nan 0\n", "Invalid vertex at OBJ line 2"},
        Bad{"tooFar", "v 0 0 0\nv 1e60 0 0\n", "Invalid vertex at OBJ line 2"},
        Bad{"edgesOnly", "v 0 0 0\nv 1 0 0\nv\nf 1 2\n", ""},
        Bad{"empty", "", ""}),
    [](const ::testing::TestParamInfo<Bad> &info) { return std::string(info.param.name); });

// Both kinds derive from std::logic_error, so a handler for std::runtime_error does not catch
// them. That sets them apart from an index that parses but has no vertex, which is a runtime_error
// in the table above.
TEST(ObjMeshReader, IndexThatIsNoIntegerKeepsTheStandardErrorKinds)
{
    const ObjFile word("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 x 3\n");
    EXPECT_THROW(readObjMesh(word.path()), std::invalid_argument);
    const ObjFile huge("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n");
    try {
        readObjMesh(huge.path());
        FAIL() << "read";
    } catch (const std::out_of_range &e) {
        EXPECT_NE(std::string(e.what()).find("at OBJ line 4"), std::string::npos);
    }
}

TEST(ObjMeshReader, MissingFileNamesThePath)
{
    const std::filesystem::path nowhere = "/nonexistent/fenrik/part.obj";
    try {
        readObjMesh(nowhere);
        FAIL() << "read";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open OBJ file: " + nowhere.string());
    }
}

// Lines of more than a mebibyte, which the model import reads: the same triangle as assimp,
// whatever fills the long line.
struct LongLine
{
    const char *name;
    std::string text;
};

class ObjLongLines : public ::testing::TestWithParam<LongLine>
{
};

TEST_P(ObjLongLines, ReadLikeAssimp)
{
    const ObjFile file(GetParam().text);
    const auto mesh = readObjMesh(file.path());
    ASSERT_EQ(mesh.triangles.size(), 1u);
    EXPECT_EQ(assimpTriangles(file.path()), 1u);
    // The third vertex. In paddedVertex and paddedFace its line holds the long padding, so a
    // reader that cut or split long lines could lose it or its index.
    const std::array<float, 3> corner{0, 1, 0};
    EXPECT_EQ(mesh.triangles[0].corners[2], corner);
}

// 2,097,152 blanks, twice a mebibyte.
const std::string kOverAMebibyte(std::size_t(1) << 21, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjLongLines,
    ::testing::Values(
        LongLine{"comment", "#" + std::string(std::size_t(1) << 21, 'c') +
                                "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        LongLine{"paddedVertex", "v 0 0 0\nv 1 0 0\nv 0 1 0" + kOverAMebibyte + "\nf 1 2 3\n"},
        LongLine{"paddedFace", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2" + kOverAMebibyte + "3\n"},
        LongLine{"lastLineUnended", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3" + kOverAMebibyte}),
    [](const ::testing::TestParamInfo<LongLine> &info) { return std::string(info.param.name); });

// A file larger than the model import reads is refused by its size, before a byte is read:
// the file is sparse, so it costs no disk.
TEST(ObjMeshReader, FileLargerThanTheImportReadsIsRefused)
{
    const ObjFile file("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The text is a valid triangle, so size is the only ground for refusal, and one byte over the
    // limit is the smallest size that must fail. The cast comes before the addition so that the
    // sum is made in the wide type.
    std::filesystem::resize_file(file.path(), std::uintmax_t(kMaxModelFileBytes) + 1);
    try {
        readObjMesh(file.path());
        FAIL() << "read";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "OBJ file is too large: " + file.path().string());
    }
}

TEST(ObjMeshReader, VertexIndexTokens)
{
    // The number before the first slash is the one-based position index, returned zero-based: 3
    // gives 2. A negative one counts back from the vertices read so far, so -1 of 5 gives 4.
    // Leading blanks, a plus sign and trailing letters are tolerated.
    EXPECT_EQ(parseObjVertexIndex("3/1/2", 5), 2);
    EXPECT_EQ(parseObjVertexIndex("2//7", 5), 1);
    EXPECT_EQ(parseObjVertexIndex("-1", 5), 4);
    EXPECT_EQ(parseObjVertexIndex(" +4abc", 5), 3);
    EXPECT_THROW(parseObjVertexIndex("/3", 5), std::runtime_error);
}

} // namespace objmeshreadertest
