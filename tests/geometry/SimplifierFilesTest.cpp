// OBJ and mz3 files of the simplifier's tables: every face form, materials, malformed files
// refused with a reason, mz3 counts checked against the bytes, gzip, and writers that keep
// the old file on failure, write for the owner only and ignore the locale.

#include <geometry/mesh/QuadricSimplifier.h>

#include <support/DiskFaults.h>
#include <support/FileModes.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>
#include <string>

namespace {

using Corners = std::array<std::int32_t, 3>;

// Parses from memory, so no file is needed. The result is false when the text is refused, and
// `error` may stay null where a test only needs the verdict.
bool readObjText(QuadricSimplifier &s, const std::string &text, bool uvs = false,
                 std::string *error = nullptr)
{
    return s.parseObj(text.data(), text.size(), uvs, error);
}

// Least significant byte first whatever the host's own order, so 3 becomes 03 00 00 00. The mask
// keeps one byte per step.
std::string le32(std::uint32_t v)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xffu));
    return out;
}

// The bits are copied with memcpy, because reading a float through an integer pointer is
// undefined. le32 then fixes the byte order.
std::string floatBytes(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return le32(bits);
}

// An mz3 file by hand: header, `skip` filler bytes, faces, then vertices.
std::string mz3(std::uint32_t faces, std::uint32_t vertexCount, std::uint32_t skip,
                const std::vector<std::uint32_t> &indices, const std::vector<float> &coords)
{
    std::string out = "MZ";
    // The length is given because a string built from the literal alone would stop at the zero
    // byte. The header would then be one byte short and every later field would shift.
    out += std::string("\x03\x00", 2);
    // The counts are written as given and never compared with `indices` or `coords`, so a test can
    // build a header that disagrees with its data. `skip` filler bytes are really appended, which
    // rules out huge values here. The header itself takes 2 + 2 + 3 * 4 = 16 bytes.
    out += le32(faces) + le32(vertexCount) + le32(skip) + std::string(skip, '\x7f');
    for (const std::uint32_t i : indices)
        out += le32(i);
    for (const float f : coords)
        out += floatBytes(f);
    return out;
}

std::string gzip(const std::string &raw)
{
    z_stream stream{};
    // 15 is the largest window and the added 16 asks zlib for a gzip wrapper instead of its own.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound must be taken after deflateInit2, since it depends on the stream's settings. With
    // that much room a single Z_FINISH call takes all input and must return Z_STREAM_END.
    std::string out(deflateBound(&stream, raw.size()) + 32, '\0');
    // zlib declares the input pointer without const but only reads through it, so casting const
    // away leaves `raw` unchanged.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case. Without this cut the result would end in zero bytes
    // that are not part of the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A 1.5 by 2.25 rectangle split along the diagonal from vertex 0 to vertex 2. The values are
// chosen for the writers: -0.125 is exact in a float, while 1e-5 is not and also prints with an
// exponent.
QuadricSimplifier twoTriangles()
{
    QuadricSimplifier s;
    s.vertices.resize(4);
    s.vertices[0].position = {0, 0, 0};
    s.vertices[1].position = {1.5, 0, 0};
    s.vertices[2].position = {1.5, 2.25, -0.125};
    s.vertices[3].position = {0, 2.25, 1e-5};
    s.triangles.resize(2);
    s.triangles[0].vertices = {0, 1, 2};
    s.triangles[1].vertices = {0, 2, 3};
    return s;
}

TEST(SimplifierObj, ReadsEveryFaceForm)
{
    // The skipped "v 9 9" must not take a number: the last line counts back from four vertices, so
    // -4, -3 and -1 become 0, 1 and 3. 1e-999 is below the range of a double and must still be
    // accepted, unlike an overflowing value.
    const std::string text = "# comment\n"
                             "v 0 0 0\n"
                             "v 1 0 0\r\n"
                             "v 1 1 0 0.5 0.5 0.5\n" // colour after the position is ignored
                             "v 0 1 1e-999\n"
                             "v 9 9\n" // not a vertex: skipped
                             "vn 0 0 1\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\n"
                             "f 1 2 3\n"
                             "f 1// 2// 3//\n"
                             "f 1//1 3//1 4//1\n"
                             "f 1/1/1 2/2/1 3/3/1\n"
                             "f 2/2 3/3 4/1\n"
                             "f 1 2 3 4\n"   // a quad keeps its first three corners
                             "f -4 -3 -1\n"; // counted back from the last vertex
    QuadricSimplifier s;
    std::string error;
    ASSERT_TRUE(readObjText(s, text, true, &error)) << error;
    ASSERT_EQ(s.vertices.size(), 4u);
    EXPECT_EQ(s.vertices[2].position, glm::dvec3(1, 1, 0));
    // One entry per face line in file order, 0-based. The third face, 1//1 3//1 4//1, gives 0, 2,
    // 3, which shows that the normal index is not taken for a corner.
    const std::vector<Corners> expected = {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}, {0, 1, 2},
                                           {1, 2, 3}, {0, 1, 2}, {0, 1, 3}};
    ASSERT_EQ(s.triangles.size(), expected.size());
    for (std::size_t t = 0; t < expected.size(); ++t) {
        EXPECT_EQ(s.triangles[t].vertices, expected[t]) << "face " << t;
        EXPECT_EQ(s.triangles[t].material, -1);
    }
    // Compared for equality, so the normal index in 1/1/1 may not set a further flag.
    EXPECT_EQ(s.triangles[3].attributes, SimplifierTriangle::kHasUvs);
    EXPECT_EQ(s.triangles[3].uvs[2], glm::dvec3(1, 1, 0));
    EXPECT_EQ(s.triangles[4].attributes, SimplifierTriangle::kHasUvs);
    // The corner 4/1 takes the first vt line although it is the fourth vertex, so position and
    // texture indices are resolved separately.
    EXPECT_EQ(s.triangles[4].uvs[2], glm::dvec3(0, 0, 0));
    // Asking for coordinates does not give them to a face that names none.
    EXPECT_EQ(s.triangles[0].attributes, 0);

    // Without the texture flag the same file carries no coordinates.
    QuadricSimplifier plain;
    ASSERT_TRUE(readObjText(plain, text, false));
    for (const SimplifierTriangle &t : plain.triangles)
        EXPECT_EQ(t.attributes, 0);
}

TEST(SimplifierObj, MaterialNamesBelongToOneRead)
{
    // The blanks around parts.mtl, the tab after usemtl and the blank behind blue must not end up
    // in the names, or the comparisons below would fail.
    const std::string text = "mtllib  parts.mtl  \n"
                             "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                             "f 1 2 3\n"
                             "usemtl red\nf 1 2 3\n"
                             "usemtl\tblue \nf 1 2 3\n"
                             "usemtl red\nf 1 2 3\n";
    QuadricSimplifier s;
    ASSERT_TRUE(readObjText(s, text));
    EXPECT_EQ(s.materialLibrary, "parts.mtl");
    EXPECT_EQ(s.materialNames, (std::vector<std::string>{"red", "blue"}));
    ASSERT_EQ(s.triangles.size(), 4u);
    // A face ahead of the first usemtl has no material, which is -1 and not index 0.
    EXPECT_EQ(s.triangles[0].material, -1);
    EXPECT_EQ(s.triangles[1].material, 0);
    EXPECT_EQ(s.triangles[2].material, 1);
    // Within one read a repeated name finds its earlier index, so the second red is 0 again and
    // `materialNames` has two entries.
    EXPECT_EQ(s.triangles[3].material, 0);

    // A second read appends its names again, even those seen before.
    ASSERT_TRUE(readObjText(s, text));
    EXPECT_EQ(s.materialNames, (std::vector<std::string>{"red", "blue", "red", "blue"}));
    // The triangles now come from the second read, whose red was appended behind the two earlier
    // names and is therefore 2 + 0.
    EXPECT_EQ(s.triangles[1].material, 2);

    // The name x is met before the face fails on vertex 5 of 1, so names may only be added to the
    // list once the whole text is accepted.
    std::string text2 = "usemtl x\nv 0 0 0\nf 1 1 5\n";
    ASSERT_FALSE(readObjText(s, text2));
    EXPECT_EQ(s.materialNames.size(), 4u) << "a refused read adds no names";
}

TEST(SimplifierObj, RefusesMalformedFilesWithTheLine)
{
    const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case
    {
        const char *name;
        std::string text;
        bool uvs;
        // Text that the error message has to contain.
        const char *line;
    };
    const Case cases[] = {
        {"index 0", three + "f 0 1 2\n", false, "line 4"},
        {"index past the end", three + "f 1 2 12\n", false, "line 4"},
        {"negative before the first vertex", three + "f -1 -2 -4\n", false, "line 4"},
        {"two corners", three + "f 1 2\n", false, "line 4"},
        {"not a number", three + "\nf a b c\n", false, "line 5"},
        {"broken corner", three + "f 1/ 2 3\n", false, "line 4"},
        {"broken fourth corner", three + "f 1 2 3 x\n", false, "line 4"},
        {"index beyond any integer", three + "f 99999999999999999999 1 2\n", false, "line 4"},
        {"vertex not finite", "v 0 nan 0\n", false, "line 1"},
        {"vertex infinite", "v 0 0 1e999\n", false, "line 1"},
        {"texture index past the end", three + "vt 0 0\nf 1/1 2/2 3/1\n", true, "line 5"},
        {"forward reference never filled", "f 1 2 5\n" + three, false, "line 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuadricSimplifier s;
        std::string error;
        EXPECT_FALSE(readObjText(s, c.text, c.uvs, &error));
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        // The vertices ahead of the bad line were well formed, but a refused text leaves none of
        // them behind.
        EXPECT_TRUE(s.vertices.empty());
        EXPECT_TRUE(s.triangles.empty());
    }
    // Faces may name vertices that come later in the file.
    QuadricSimplifier later;
    EXPECT_TRUE(readObjText(later, "f 1 2 3\n" + three));
    EXPECT_EQ(later.triangles.size(), 1u);
}

// A path that cannot be opened has to come back as false with a message, so the caller goes on
// running. An empty path is refused the same way.
TEST(SimplifierObj, MissingFileIsAnErrorNotAnExit)
{
    QuadricSimplifier s;
    std::string error;
    EXPECT_FALSE(s.read_obj("/nonexistent/folder/model.obj", false, &error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_FALSE(s.read_mz3("/nonexistent/folder/model.mz3", &error));
    EXPECT_FALSE(s.read_obj("", false, &error));
}

// Sample files of a Debian package, when it is installed: the counts come from the files'
// own "v" and "f" lines (one triangle per face line).
TEST(SimplifierObj, InstalledSampleModels)
{
    bool listed = false;
    const QStringList files =
        fenrik::test::runCommand(QStringLiteral("dpkg"),
                                 {QStringLiteral("-L"), QStringLiteral("assimp-testmodels")},
                                 &listed)
            .split('\n');
    if (!listed)
        GTEST_SKIP() << "assimp-testmodels is not installed";
    // Matches by the end of the path, so the folder the package installs into does not matter. An
    // empty result means the file is absent, and the callers then leave that sample out.
    const auto find = [&files](const QString &suffix) {
        for (const QString &f : files)
            if (f.endsWith(suffix) && QFile::exists(f))
                return f;
        return QString();
    };
    const QString malformed = find(QStringLiteral("invalid/malformed.obj"));
    if (!malformed.isEmpty()) {
        QuadricSimplifier s;
        std::string error;
        EXPECT_FALSE(s.read_obj(QFile::encodeName(malformed).toStdString(), true, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(s.triangles.empty());
    }
    for (const QString &name :
         {QStringLiteral("OBJ/box.obj"), QStringLiteral("OBJ/cube_usemtl.obj")}) {
        const QString path = find(name);
        if (path.isEmpty())
            continue;
        SCOPED_TRACE(path.toStdString());
        std::size_t vertexLines = 0, faceLines = 0;
        for (const QByteArray &line : fenrik::test::readAll(path).split('\n')) {
            // The blank in "v " keeps vn and vt lines out of the count.
            vertexLines += line.startsWith("v ") ? 1 : 0;
            faceLines += line.startsWith("f ") ? 1 : 0;
        }
        QuadricSimplifier s;
        std::string error;
        ASSERT_TRUE(s.read_obj(QFile::encodeName(path).toStdString(), true, &error)) << error;
        EXPECT_EQ(s.vertices.size(), vertexLines);
        EXPECT_EQ(s.triangles.size(), faceLines);
    }
}

TEST(SimplifierMz3, RoundTripKeepsCountsAndValues)
{
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.filePath("mesh.mz3")).toStdString();
    QuadricSimplifier out = twoTriangles();
    // A deleted triangle is not written; the vertices all are.
    out.triangles.push_back(out.triangles.front());
    // Three triangles in memory and two in the file, so the reader below must find 2.
    out.triangles.back().deleted = 1;
    std::string error;
    ASSERT_TRUE(out.write_mz3(path, &error)) << error;
    EXPECT_EQ(fenrik::test::modeOf(QFile::decodeName(path.c_str())), 0600u);

    QuadricSimplifier in;
    ASSERT_TRUE(in.read_mz3(path, &error)) << error;
    ASSERT_EQ(in.vertices.size(), 4u);
    ASSERT_EQ(in.triangles.size(), 2u);
    // The expected value is narrowed to float and widened again, because 1e-5 as a double differs
    // from its nearest float and a direct comparison would fail.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(in.vertices[i].position,
                  glm::dvec3(glm::vec3(out.vertices[i].position))); // float in the file
    EXPECT_EQ(in.triangles[1].vertices, (Corners{0, 2, 3}));
    EXPECT_EQ(in.triangles[1].material, -1);

    // The same bytes gzip-compressed read the same.
    const std::string plain = fenrik::test::readAll(QFile::decodeName(path.c_str())).toStdString();
    // parseMz3 gets no hint that these bytes are packed and has to recognise it from the data.
    const std::string packed = gzip(plain);
    QuadricSimplifier unpacked;
    ASSERT_TRUE(unpacked.parseMz3(packed.data(), packed.size(), &error)) << error;
    EXPECT_EQ(unpacked.vertices.size(), 4u);
    EXPECT_EQ(unpacked.triangles[1].vertices, (Corners{0, 2, 3}));
}

TEST(SimplifierMz3, SkipsTheGapAfterTheHeader)
{
    // With 8 filler bytes the faces start at byte 16 + 8 = 24. A reader that ignored the gap would
    // take the filler 7f 7f 7f 7f for a vertex index.
    const std::string bytes = mz3(1, 3, 8, {0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    QuadricSimplifier s;
    std::string error;
    ASSERT_TRUE(s.parseMz3(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(s.vertices[1].position, glm::dvec3(1, 0, 0));
    EXPECT_EQ(s.triangles[0].vertices, (Corners{0, 1, 2}));
}

// Counts come from the file: each is checked against the bytes present before any table is
// sized, so a four-billion face count costs nothing.
TEST(SimplifierMz3, RefusesCountsAndIndicesTheBytesDoNotHold)
{
    const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // 16 header bytes, 12 for one face and 36 for three vertices, 64 in all. Several cases below
    // are this file with one thing changed.
    const std::string good = mz3(1, 3, 0, {0, 1, 2}, tri);
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *reason;
    };
    // The huge skip is patched into bytes 12 to 15, since mz3() would really append that much
    // filler. Added to the 16 header bytes, 0xfffffff0 gives 2^32, which is 0 in 32 bits, so the
    // offset needs a wider type. The garbage string has an explicit length of 11 because its
    // fourth byte is zero.
    const Case cases[] = {
        {"empty", "", "Unable to read"},
        {"short header", good.substr(0, 15), "Unable to read"},
        {"no magic", "ZM" + good.substr(2), "mz3"},
        {"huge face count", mz3(0xffffffffu, 3, 0, {0, 1, 2}, tri), "triangles"},
        {"huge vertex count", mz3(1, 0xffffffffu, 0, {0, 1, 2}, tri), "vertices"},
        {"huge skip", mz3(1, 3, 0, {0, 1, 2}, tri).replace(12, 4, le32(0xfffffff0u)), "triangles"},
        {"vertex block cut short", good.substr(0, good.size() - 1), "vertices"},
        {"index past the vertices", mz3(1, 3, 0, {0, 1, 3}, tri), "names vertex 3"},
        {"vertex not finite", mz3(1, 3, 0, {0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, NAN, 0}), "finite"},
        {"gzip cut short", gzip(good).substr(0, 12), "gzip"},
        {"gzip of garbage", std::string("\x1f\x8b\x08\x00garbage", 11), "gzip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuadricSimplifier s;
        std::string error;
        EXPECT_FALSE(s.parseMz3(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Indices and coordinates are checked after the counts have passed, and even those late
        // refusals must leave the tables empty.
        EXPECT_TRUE(s.vertices.empty());
        EXPECT_TRUE(s.triangles.empty());
    }
}

TEST(SimplifierMz3, WriterRefusesAMeshWithoutTriangles)
{
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.filePath("none.mz3")).toStdString();
    QuadricSimplifier onlyVertices;
    // The OBJ reader accepts a text without faces, so such a mesh can reach the writer, which has
    // to refuse it.
    ASSERT_TRUE(readObjText(onlyVertices, "v 0 0 0\nv 1 0 0\nv 0 1 0\n"));
    std::string error;
    EXPECT_FALSE(onlyVertices.write_mz3(path, &error));
    EXPECT_EQ(error, "write_mz3: no surviving triangles.");
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path.c_str())));

    QuadricSimplifier dangling = twoTriangles();
    // Four vertices are numbered 0 to 3, so 4 is the first index out of range. Both writers must
    // notice it before a file appears at the path.
    dangling.triangles[1].vertices[2] = 4;
    EXPECT_FALSE(dangling.write_mz3(path, &error));
    EXPECT_FALSE(dangling.write_obj(path, &error));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path.c_str())));
}

TEST(SimplifierFiles, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString objPath = dir.filePath("mesh.obj");
    const QString mz3Path = dir.filePath("mesh.mz3");
    for (const QString &path : {objPath, mz3Path}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QuadricSimplifier s = twoTriangles();
    std::string objError, mz3Error;
    {
        // Both outputs are longer than 16 bytes (the mz3 alone takes 16 + 2 * 12 + 4 * 12 = 88),
        // so each write has to fail part way. The limit is confined to this block, and the old
        // files are read back after it.
        fenrik::test::FileSizeLimit limit(16);
        if (!limit.valid())
            GTEST_SKIP() << "the file size limit cannot be lowered here";
        EXPECT_FALSE(s.write_obj(QFile::encodeName(objPath).toStdString(), &objError));
        EXPECT_FALSE(s.write_mz3(QFile::encodeName(mz3Path).toStdString(), &mz3Error));
    }
    EXPECT_NE(objError.find("write_obj: can't write data file"), std::string::npos) << objError;
    EXPECT_NE(mz3Error.find("write_mz3: can't write data file"), std::string::npos) << mz3Error;
    EXPECT_EQ(fenrik::test::readAll(objPath), "old");
    EXPECT_EQ(fenrik::test::readAll(mz3Path), "old");
    // Only the two original names may be listed, so a failed write must not leave a temporary file
    // behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("mesh.mz3"), QStringLiteral("mesh.obj")}));

    std::string error;
    EXPECT_FALSE(
        s.write_obj(QFile::encodeName(dir.filePath("no/such/folder/m.obj")).toStdString(), &error));
    EXPECT_FALSE(error.empty());
}

// The text the OBJ writer produces, under a locale whose decimal sign is a comma: "%g"
// numbers with a point, materials on change, 1-based corners, texture corners numbered on.
TEST(SimplifierObj, WritesTheSameTextUnderACommaLocale)
{
    QuadricSimplifier s = twoTriangles();
    s.materialLibrary = "parts.mtl";
    s.materialNames = {"red"};
    s.triangles[1].material = 0;
    const std::string expected = "mtllib parts.mtl\n"
                                 "v 0 0 0\n"
                                 "v 1.5 0 0\n"
                                 "v 1.5 2.25 -0.125\n"
                                 "v 0 2.25 1e-05\n"
                                 "f 1 2 3\n"
                                 "usemtl red\n"
                                 "f 1 3 4\n";
    // With a null name setlocale only reports the current setting. The text is copied, since a
    // later setlocale call may overwrite it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    std::string text, error;
    // The outcomes are stored and checked only after the locale is back. A failing ASSERT returns
    // at once and would leave the comma locale set for the tests that follow.
    const bool written = s.objText(text, &error);
    QuadricSimplifier back;
    const bool read = readObjText(back, text, false, &error);
    // Setting a named C++ locale also sets the C one, so the saved C setting has to be restored
    // last.
    std::locale::global(previous);
    std::setlocale(LC_ALL, before.c_str());

    ASSERT_TRUE(written) << error;
    EXPECT_EQ(text, expected);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(back.vertices.size(), 4u);
    EXPECT_EQ(back.vertices[2].position, glm::dvec3(1.5, 2.25, -0.125));
    EXPECT_EQ(back.triangles[1].material, 0);
}

TEST(SimplifierObj, TextureCoordinatesSurviveARoundTrip)
{
    QuadricSimplifier s = twoTriangles();
    for (std::size_t t = 0; t < 2; ++t) {
        s.triangles[t].attributes = SimplifierTriangle::kHasUvs;
        // Multiples of 1/8 are exact in binary and short in decimal, so they come through the text
        // unchanged and can be compared with ==.
        for (std::size_t c = 0; c < 3; ++c)
            s.triangles[t].uvs[c] = glm::dvec3(0.25 * static_cast<double>(t + c),
                                               0.5 + 0.125 * static_cast<double>(c), 0);
    }
    std::string text, error;
    ASSERT_TRUE(s.objText(text, &error)) << error;
    // Corners 1 and 3 belong to both triangles but carry different coordinates in each, so every
    // triangle writes three of its own: 1 to 3, then 4 to 6.
    EXPECT_NE(text.find("f 1/1 2/2 3/3\nf 1/4 3/5 4/6\n"), std::string::npos) << text;
    QuadricSimplifier back;
    ASSERT_TRUE(readObjText(back, text, true, &error)) << error;
    ASSERT_EQ(back.triangles.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(back.triangles[t].attributes, SimplifierTriangle::kHasUvs);
        EXPECT_EQ(back.triangles[t].uvs, s.triangles[t].uvs);
    }
}

TEST(SimplifierObj, StripBlanksTrimsBothEnds)
{
    // Arrays rather than literals, because strip_blanks takes text it may write to. The carriage
    // return and line feed count as blanks, the inner spaces stay, and text of blanks alone gives
    // an empty string.
    char text[] = " \t name with inner blank \r\n";
    EXPECT_STREQ(QuadricSimplifier::strip_blanks(text), "name with inner blank");
    char blank[] = "   ";
    EXPECT_STREQ(QuadricSimplifier::strip_blanks(blank), "");
}

} // namespace
