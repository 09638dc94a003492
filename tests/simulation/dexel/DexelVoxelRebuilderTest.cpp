/*
 * Runs whole programs through the rebuilder to a final stock and its surface, and measures the
 * mesh and the saved files against the volume of the stock's columns. A run hands its outcome to
 * the caller's result and leaves the builder holding the surface that the STL and OBJ writers
 * save, so a run comes before a write. Watchers passed in the options are asked during reading,
 * cutting and meshing, in that order, and stop the run by returning false. After a failed or
 * stopped run the result is empty and the builder holds no mesh, yet the same builder can run
 * again. Checks that need admesh stand last in their tests, because skipping them ends the test.
 */
#include "MeshChecks.h"

#include "../../stocksim/GeneratedPrograms.h"

#include <simulation/dexel/DexelVoxelRebuilder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A program without cuts: the final stock is the whole 40 x 40 x 10 box.
std::string boxProgram()
{
    // The pocket's stock and tool lines are reused, so the uncut box has the same stock as the
    // program that cuts it.
    const std::string pocket = stocksimtest::pocketProgram();
    std::istringstream in(pocket);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind(";@FNK|", 0) == 0)
            out += line + "\n";
    // One rapid at Z5 gives the run a move and leaves the stock whole, which the checks for six
    // quads and the full volume depend on.
    return out + "G0 X0 Y0 Z5\n";
}

std::string readAll(const QString &path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, so callers check the size before looking inside.
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DexelVoxelRebuilderTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each has an empty folder of its own,
    // removed with the fixture.
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

// The edges of an OBJ's faces, between consecutive outline points as read back, that are
// not met exactly once the other way round by another face, or join a point to itself: none
// on a closed 2-manifold. Its points must be the mesh's own, as floats.
std::size_t unmatchedObjEdges(const std::string &text, const SurfaceMesh &mesh,
                              std::size_t *edgeCount)
{
    // Works from the text alone: gathers the directed edges of the faces, sorts them, then looks
    // up the reverse of each one.
    std::istringstream obj(text);
    // In double, so the sort below is no copy of MeshChecks' (an unoptimised instance of it
    // would slow every closed-mesh check of the program).
    std::vector<std::array<double, 3>> points;
    // Edges are pairs of positions, not of indices: quads do not share vertices (the uncut box has
    // 24 for its 8 corners), so neighbouring faces meet only by coordinates.
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> edges;
    // Counts points that differ from the mesh's vertex of the same position in the list, or that
    // come after its last. Points missing at the end do not show here; the caller compares the
    // number of vertex lines.
    std::size_t moved = 0;
    for (std::string line; std::getline(obj, line);) {
        // substr throws when it starts past the end, so the start is held to the line's length and
        // an empty line gives no fields.
        std::istringstream fields(line.substr(std::min<std::size_t>(2, line.size())));
        if (line.rfind("v ", 0) == 0) {
            // Parsed as float and compared exactly: the digits written must be enough to give back
            // the same float.
            std::array<float, 3> p{};
            fields >> p[0] >> p[1] >> p[2];
            moved +=
                points.size() < mesh.vertices.size() && p == mesh.vertices[points.size()] ? 0 : 1;
            points.push_back({p[0], p[1], p[2]});
        } else if (line.rfind("f ", 0) == 0) {
            std::vector<std::size_t> face;
            // OBJ counts vertices from 1, the vector from 0. An index of 0 wraps to a huge value,
            // which at() below turns into an exception.
            for (std::size_t index = 0; fields >> index;)
                face.push_back(index - 1);
            // The remainder closes the outline: a face 1 2 3 4 gives the edges 1-2, 2-3, 3-4 and
            // 4-1.
            for (std::size_t k = 0; k < face.size(); ++k)
                edges.push_back({points.at(face[k]), points.at(face[(k + 1) % face.size()])});
        }
    }
    // Sorting puts equal edges side by side for the duplicate test and allows the binary search
    // for the reverse.
    std::sort(edges.begin(), edges.end());
    std::size_t unmatched = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const auto [from, to] = std::equal_range(edges.begin(), edges.end(),
                                                 std::make_pair(edges[i].second, edges[i].first));
        // An edge running the same way twice equals one of its sorted neighbours, so comparing
        // with these two is enough.
        const bool single = (i == 0 || edges[i - 1] != edges[i]) &&
                            (i + 1 == edges.size() || edges[i + 1] != edges[i]);
        // The conditional takes the whole && chain as its test. With A-B present twice and B-A
        // once, both A-B fail as duplicates and B-A fails for having two partners, so 3 are
        // counted. An edge A-A would find itself as its one partner, hence the last test.
        unmatched += single && to - from == 1 && edges[i].first != edges[i].second ? 0 : 1;
    }
    EXPECT_EQ(moved, 0u) << "points of " << points.size() << " written elsewhere";
    *edgeCount = edges.size();
    // The edge count goes out beside the result because a text without faces would also give 0
    // unmatched.
    return unmatched;
}

TEST_F(DexelVoxelRebuilderTest, TheFinalStockOfAGeneratedProgramIsAClosedMesh)
{
    FinalResultOptions options;
    // Cells of 0.2 mm divide the 40 mm side into the 200 columns expected below.
    options.cellSize = 0.2f;
    DexelVoxelRebuilder builder;
    DexelVoxelResult result;
    ASSERT_TRUE(builder.runFinalResultFromText(stocksimtest::combinedProgram(), result, options));
    ASSERT_TRUE(result.valid);
    ASSERT_TRUE(builder.hasMesh());
    EXPECT_EQ(result.volume.countX, 200u);
    EXPECT_EQ(result.mesh.triangles.size(), builder.surfaceMesh().triangles.size());
    EXPECT_EQ(closedMeshFault(result.mesh), "");
    // The columns give a volume that does not depend on the mesh, so a surface that is closed but
    // misplaced still fails the comparison.
    const double material = columnVolume(result.volume);
    // The limit is 15520 of the box's 16000 mm^3: a run that cut next to nothing would otherwise
    // pass the mesh checks as a plain box.
    EXPECT_LT(material, 40.0 * 40.0 * 10.0 * 0.97) << "the program cut";
    EXPECT_NEAR(enclosedVolume(result.mesh), material, 1e-4 * material);

    builder.writeStl(file("stock.stl").toStdString());
    builder.writeObj(file("stock.obj").toStdString());
    const std::string stl = readAll(file("stock.stl"));
    // Binary STL is an 80-byte header, a 4-byte count and 50 bytes per facet.
    ASSERT_EQ(stl.size(), 84 + 50 * result.mesh.triangles.size());
    for (const char *name : {"stock.stl", "stock.obj"}) {
        struct stat info
        {
        };
        ASSERT_EQ(::stat(file(name).toLocal8Bit().constData(), &info), 0);
        // The mask drops the file type bits; what remains must be read and write for the owner
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }

    // OBJ: as many vertex lines as vertices, one face line per quad listing its outline.
    const std::string objText = readAll(file("stock.obj"));
    std::istringstream obj(objText);
    std::size_t vertexLines = 0, faceLines = 0, faceIndices = 0;
    for (std::string line; std::getline(obj, line);) {
        if (line.rfind("v ", 0) == 0)
            ++vertexLines;
        if (line.rfind("f ", 0) == 0) {
            ++faceLines;
            // Each index follows one space, so "f 1 2 3 4" counts 4. A trailing space would count
            // as one index too many.
            faceIndices += std::size_t(std::count(line.begin(), line.end(), ' '));
        }
    }
    std::size_t faceEdges = 0;
    EXPECT_EQ(unmatchedObjEdges(objText, result.mesh, &faceEdges), 0u) << "of " << faceEdges;
    // Keeps the zero above from passing on a file with few or no faces.
    EXPECT_GT(faceEdges, 1000u);
    EXPECT_EQ(vertexLines, result.mesh.vertices.size());
    EXPECT_EQ(faceLines, result.mesh.quads.size());
    std::size_t outlineIndices = 0;
    for (const auto &o : result.mesh.outlines)
        outlineIndices += o.size();
    EXPECT_EQ(faceIndices, outlineIndices);

    if (QStandardPaths::findExecutable(QStringLiteral("admesh")).isEmpty())
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps)";
    auto report = admeshReport(file("stock.stl"));
    // The report must hold this entry before the zeros are read: operator[] gives 0.0 for a
    // missing key, so an empty report would look like a clean one.
    ASSERT_EQ(report.count("Number of facets"), 1u);
    EXPECT_EQ(report["Number of facets"], double(result.mesh.triangles.size()));
    for (const char *zero :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
        EXPECT_EQ(report[zero], 0.0) << zero;
    EXPECT_NEAR(report["Volume"], material, 1e-3 * material);
}

// A 3D finishing raster at 0.1 mm leaves many columns whose diagonal neighbours stand higher
// than the two beside them: the stock's STL is still one that a repair tool leaves alone.
TEST_F(DexelVoxelRebuilderTest, AFinishedReliefExportsAsAManifoldThatAdmeshLeavesAlone)
{
    FinalResultOptions options;
    options.cellSize = 0.1f;
    DexelVoxelRebuilder builder;
    DexelVoxelResult result;
    ASSERT_TRUE(builder.runFinalResultFromText(stocksimtest::finishingProgram(), result, options));
    ASSERT_TRUE(builder.hasMesh());
    EXPECT_EQ(closedMeshFault(result.mesh), "");
    const double material = columnVolume(result.volume);
    EXPECT_NEAR(enclosedVolume(result.mesh), material, 1e-4 * material);
    builder.writeStl(file("relief.stl").toStdString());
    // Measured from the file, so the corners as written are checked as well as the mesh in memory.
    EXPECT_NEAR(stlFileVolume(file("relief.stl")), material, 1e-4 * material);
    if (QStandardPaths::findExecutable(QStringLiteral("admesh")).isEmpty())
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps)";
    auto report = admeshReport(file("relief.stl"));
    ASSERT_EQ(report.count("Number of facets"), 1u);
    EXPECT_EQ(report["Number of facets"], double(result.mesh.triangles.size()));
    for (const char *zero :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
        EXPECT_EQ(report[zero], 0.0) << zero;
    // admesh sums the volume in single precision: over nearly a million facets its figure
    // drifts by a few parts in ten thousand.
    EXPECT_NEAR(report["Volume"], material, 1e-3 * material);
}

TEST_F(DexelVoxelRebuilderTest, AnUncutStockGivesTheBoxInOneQuadPerSide)
{
    DexelVoxelRebuilder builder;
    DexelVoxelResult result;
    FinalResultOptions options;
    options.cellSize = 0.5f;
    ASSERT_TRUE(builder.runFinalResultFromText(boxProgram(), result, options));
    // A top of 80 x 80 cells comes out as one quad, so coplanar cells are merged. Six quads with
    // four corners of their own give the 24 vertices.
    ASSERT_EQ(result.mesh.quads.size(), 6u);
    ASSERT_EQ(result.mesh.vertices.size(), 24u);
    builder.writeObj(file("box.obj").toStdString());
    builder.writeStl(file("box.stl").toStdString());

    std::istringstream obj(readAll(file("box.obj")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(obj, line);)
        lines.push_back(line);
    // 24 vertex lines and 6 face lines, with no comment or blank line among them.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0].substr(0, 2), "v ");
    EXPECT_EQ(lines[23].substr(0, 2), "v ");
    // Quad n, counted from 1, lists vertices 4n-3 to 4n, so the sixth ends at 24.
    EXPECT_EQ(lines[24], "f 1 2 3 4");
    EXPECT_EQ(lines[29], "f 21 22 23 24");

    const std::string stl = readAll(file("box.stl"));
    // 84 + 12 x 50 bytes: two triangles for each of the six quads.
    ASSERT_EQ(stl.size(), 684u);
    EXPECT_EQ(stl.substr(0, 19), "DexelVoxelRebuilder");
    // The 19 characters of the name are padded with zeros to the 80-byte header.
    EXPECT_EQ(stl.substr(19, 61), std::string(61, '\0'));
    std::uint32_t facets = 0;
    // The count is copied out rather than read through a cast pointer, which would break the
    // aliasing rules. The copy takes the machine's byte order, so it expects a little-endian one,
    // as STL is.
    std::memcpy(&facets, stl.data() + 80, 4);
    EXPECT_EQ(facets, 12u);
    // The first facet is the bottom: its normal points down.
    float normal[3];
    std::memcpy(normal, stl.data() + 84, 12);
    EXPECT_FLOAT_EQ(normal[2], -1.0f);
    EXPECT_NEAR(enclosedVolume(result.mesh), 40.0 * 40.0 * 10.0, 0.1);
}

TEST_F(DexelVoxelRebuilderTest, AFailedRunGivesTheEmptyResultAndDefaultOptions)
{
    DexelVoxelRebuilder builder;
    FinalResultOptions options;
    options.cellSize = 0.5f;
    DexelVoxelResult result;
    // A successful run first fills the result and the builder, so the failure below has something
    // to clear.
    ASSERT_TRUE(builder.runFinalResultFromText(boxProgram(), result, options));

    // Both values differ from the defaults of 0.1 and 500, so the checks can tell a reset from
    // options merely kept.
    options.cellSize = 0.4f;
    options.stepMoves = 7;
    // A G code beyond int stops the reader.
    EXPECT_FALSE(
        builder.runFinalResultFromText(boxProgram() + "G99999999999 X0\n", result, options));
    EXPECT_FALSE(result.valid);
    EXPECT_TRUE(result.mesh.vertices.empty());
    EXPECT_EQ(result.volume.countX, 0u);
    EXPECT_FLOAT_EQ(result.volume.cellSize, 0.1f);
    EXPECT_FALSE(builder.hasMesh());
    EXPECT_FLOAT_EQ(builder.finalResultOptions().cellSize, 0.1f);
    EXPECT_EQ(builder.finalResultOptions().stepMoves, 500);

    // A cell size the stock build refuses fails in the session.
    options.cellSize = -1.0f;
    EXPECT_FALSE(builder.runFinalResultFromText(boxProgram(), result, options));
    EXPECT_FALSE(result.valid);
}

// The watcher sees the moves cut grow to all the program's and may stop the run: a stopped run
// fails as any other, and the builder runs again afterwards.
TEST_F(DexelVoxelRebuilderTest, TheWatcherFollowsTheRunAndStopsIt)
{
    const std::string program = stocksimtest::pocketProgram();
    FinalResultOptions options;
    options.cellSize = 0.2f;
    DexelVoxelRebuilder builder;
    DexelVoxelResult watched;
    std::int32_t lastCut = -1, lastTotal = 0;
    bool backwards = false;
    options.whileRunning = [&](std::int32_t cut, std::int32_t total) {
        // Equal counts in a row are allowed; only a drop is a fault. Starting from -1, the first
        // question cannot count as one.
        backwards = backwards || cut < lastCut;
        lastCut = cut;
        lastTotal = total;
        return true;
    };
    ASSERT_TRUE(builder.runFinalResultFromText(program, watched, options));
    EXPECT_FALSE(backwards);
    EXPECT_GT(lastTotal, 0);
    EXPECT_EQ(lastCut, lastTotal) << "asked again once every move was cut";
    // The watcher captures this test's locals by reference, so the builder must not keep it past
    // the run.
    EXPECT_FALSE(builder.finalResultOptions().whileRunning);

    DexelVoxelResult plain;
    options.whileRunning = nullptr;
    ASSERT_TRUE(builder.runFinalResultFromText(program, plain, options));
    // Being watched must not change what is cut.
    EXPECT_TRUE(stocksimtest::sameColumns(watched.volume, plain.volume));

    // Stopped at its first question, and at the last one, once every move is cut.
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "at the end" : "at once");
        int asked = 0;
        options.whileRunning = [&](std::int32_t cut, std::int32_t total) {
            ++asked;
            // At once, this is false from the first question. At the end, it stays true until cut
            // equals total; the test for total > 0 keeps a question of 0 of 0 from being taken for
            // the end.
            return atEnd && !(total > 0 && cut == total);
        };
        DexelVoxelResult stopped;
        EXPECT_FALSE(builder.runFinalResultFromText(program, stopped, options));
        // Shows that the watcher was reached, so the failure above can come from its answer.
        EXPECT_GT(asked, 0);
        EXPECT_FALSE(stopped.valid);
        EXPECT_TRUE(stopped.mesh.triangles.empty());
        EXPECT_TRUE(stopped.volume.columns.empty());
        EXPECT_FALSE(builder.hasMesh());
    }
    // The last watcher refers to a counter of the loop body that no longer exists, so it is
    // dropped before the options are used again.
    options.whileRunning = nullptr;
    DexelVoxelResult again;
    ASSERT_TRUE(builder.runFinalResultFromText(program, again, options));
    EXPECT_TRUE(stocksimtest::sameColumns(again.volume, plain.volume));
}

// The read of a text and the making of the surface are watched as the moves are: each watcher
// sees its stretch from its start to its end, also where the reader stops at a thumbnail
// block, and stopping either fails the run before the next stretch begins.
TEST_F(DexelVoxelRebuilderTest, TheReadAndTheSurfaceAreWatchedAndStoppedAsTheMovesAre)
{
    const std::string pocket = stocksimtest::pocketProgram();
    // Pieces of text after the moves, so that the read is asked between them.
    std::string padding;
    // The line has 22 bytes, so it is repeated 11916 times for 262152 bytes. As comments they add
    // length to read but no moves.
    while (padding.size() < 256 * 1024)
        padding += "; after the last move\n";
    const std::string program = pocket + padding;
    FinalResultOptions options;
    options.cellSize = 0.2f;
    DexelVoxelRebuilder builder;
    DexelVoxelResult plain;
    ASSERT_TRUE(builder.runFinalResultFromText(program, plain, options));

    // The reader may ask on a thread of its own, joined before the run goes on.
    std::vector<std::int64_t> read;
    std::vector<double> made;
    std::int64_t readTotal = -1;
    int cutAsked = 0;
    options.whileReading = [&](std::int64_t bytes, std::int64_t total) {
        read.push_back(bytes);
        readTotal = total;
        return true;
    };
    options.whileMeshing = [&](double share) {
        made.push_back(share);
        return true;
    };
    options.whileRunning = [&](std::int32_t, std::int32_t) {
        ++cutAsked;
        return true;
    };
    // The same moves, with the padding inside the thumbnail block: the reader stops early, yet its
    // last report must still be the full size of the text.
    const std::string thumbnail =
        pocket + ";(thumbnail_image_begin)\n" + padding + ";(thumbnail_image_end)\n";
    for (const std::string *text : {&program, &thumbnail}) {
        SCOPED_TRACE(text == &program ? "read to its end" : "stopped at a thumbnail");
        read.clear();
        made.clear();
        DexelVoxelResult watched;
        ASSERT_TRUE(builder.runFinalResultFromText(*text, watched, options));
        EXPECT_EQ(readTotal, std::int64_t(text->size()));
        // One report of 0 and one of the full size are the least a watched read gives.
        ASSERT_GE(read.size(), 2u);
        EXPECT_EQ(read.front(), 0);
        EXPECT_EQ(read.back(), std::int64_t(text->size()));
        EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
        if (text == &program)
            EXPECT_GT(read.size(), 3u) << "the padding was read in one piece";
        ASSERT_GE(made.size(), 2u);
        EXPECT_EQ(made.front(), 0.0);
        EXPECT_EQ(made.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
        // Both texts hold the same moves, so the one unwatched run serves as the reference for
        // both.
        EXPECT_TRUE(stocksimtest::sameColumns(watched.volume, plain.volume));
        EXPECT_EQ(watched.mesh.triangles, plain.mesh.triangles);
        EXPECT_EQ(watched.mesh.vertices, plain.mesh.vertices);
    }
    EXPECT_FALSE(builder.finalResultOptions().whileReading);
    EXPECT_FALSE(builder.finalResultOptions().whileMeshing);

    // Stopped at a stretch's first question, at its first past the start and at its end: the
    // watcher is not asked again once it said no.
    enum class At
    {
        Once,
        Midway,
        End,
    };
    // Only the stretch under test is stopped; the watcher of the other keeps answering true, so
    // the run can get to it.
    for (const bool reading : {true, false})
        for (const At at : {At::Once, At::Midway, At::End}) {
            const char *const when[] = {" at once", " midway", " at its end"};
            // The labels are picked by the enumerator's value, so their order must follow that of
            // At.
            SCOPED_TRACE(std::string(reading ? "the read" : "the surface") + when[int(at)]);
            int readAsked = 0, meshAsked = 0, askedAfterNo = 0;
            bool saidNo = false;
            cutAsked = 0;
            // Whether the stopped stretch, `done` of `all` through it, goes on.
            const auto goesOn = [&](double done, double all) {
                // Counted before saidNo is updated, so the question that first gets a no is not
                // itself counted as asked too late.
                askedAfterNo += saidNo ? 1 : 0;
                // Once set, saidNo stays set. With 0, 0.4 and 1.0 of 1.0 done, Once stops at 0,
                // Midway at 0.4 and End at 1.0.
                saidNo = saidNo || at == At::Once || (at == At::Midway && done > 0.0) ||
                         (at == At::End && done >= all);
                return !saidNo;
            };
            options.whileReading = [&](std::int64_t bytes, std::int64_t total) {
                ++readAsked;
                return !reading || goesOn(double(bytes), double(total));
            };
            options.whileMeshing = [&](double share) {
                ++meshAsked;
                return reading || goesOn(share, 1.0);
            };
            DexelVoxelResult stopped;
            EXPECT_FALSE(builder.runFinalResultFromText(program, stopped, options));
            EXPECT_TRUE(saidNo);
            EXPECT_EQ(askedAfterNo, 0) << "the stretch went on after its Stop";
            EXPECT_FALSE(stopped.valid);
            EXPECT_TRUE(stopped.mesh.triangles.empty());
            EXPECT_TRUE(stopped.volume.columns.empty());
            EXPECT_FALSE(builder.hasMesh());
            EXPECT_GT(readAsked, 0);
            // Shows the order of the stretches: a stopped read leaves the moves and the surface
            // unasked, while stopping the surface comes after the moves were cut.
            EXPECT_EQ(cutAsked > 0, !reading);
            EXPECT_EQ(meshAsked > 0, !reading);
        }
    // Fresh options drop all three watchers, two of which refer to locals of the loop above.
    options = FinalResultOptions{};
    options.cellSize = 0.2f;
    DexelVoxelResult again;
    ASSERT_TRUE(builder.runFinalResultFromText(program, again, options));
    EXPECT_TRUE(stocksimtest::sameColumns(again.volume, plain.volume));
    EXPECT_EQ(again.mesh.triangles, plain.mesh.triangles);
}

TEST_F(DexelVoxelRebuilderTest, AFileIsReadOnlyFromTheGivenPath)
{
    // The same name one folder up must not stand in for a missing file.
    QFile parent(file("prog.nc"));
    ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
    parent.write(QByteArray::fromStdString(boxProgram()));
    parent.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. Both outcomes are therefore kept in
    // variables and the folder is put back before the checks.
    ASSERT_TRUE(QDir::setCurrent(file("work")));
    DexelVoxelRebuilder builder;
    DexelVoxelResult result;
    const bool missing = builder.runFinalResultFromFile("prog.nc", result, {});
    // The same file by its right relative path shows that the first call failed because of the
    // path and not the contents.
    const bool found = builder.runFinalResultFromFile("../prog.nc", result, {});
    QDir::setCurrent(before);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(found);
    EXPECT_TRUE(result.valid);
}

TEST_F(DexelVoxelRebuilderTest, WritersWithNothingToSaveCreateNoFile)
{
    DexelVoxelRebuilder builder;
    // Without a run the writers return quietly: an exception here would fail the test.
    builder.writeObj(file("a.obj").toStdString());
    builder.writeStl(file("a.stl").toStdString());
    builder.writeVoxelRaw(file("a.raw").toStdString());
    EXPECT_FALSE(QFile::exists(file("a.obj")));
    EXPECT_FALSE(QFile::exists(file("a.stl")));
    EXPECT_FALSE(QFile::exists(file("a.raw")));

    DexelVoxelResult result;
    FinalResultOptions options;
    options.cellSize = 0.5f;
    ASSERT_TRUE(builder.runFinalResultFromText(boxProgram(), result, options));
    builder.writeVoxelRaw(file("a.raw").toStdString());
    EXPECT_FALSE(QFile::exists(file("a.raw"))) << "the run fills no voxel grid";
    // Filled by hand through the reference the builder gives out, with a 0 in the middle and a
    // value above 1, to show that the cells are written byte for byte.
    builder.finalVoxelGrid().occupancy = {1, 0, 2};
    builder.writeVoxelRaw(file("a.raw").toStdString());
    // The length is given because the literal holds a zero byte, at which a plain conversion would
    // stop after one character.
    EXPECT_EQ(readAll(file("a.raw")), std::string("\1\0\2", 3));
}

TEST_F(DexelVoxelRebuilderTest, WriterFailuresNameTheFileAndKeepTheOlderOne)
{
    DexelVoxelRebuilder builder;
    DexelVoxelResult result;
    FinalResultOptions options;
    options.cellSize = 0.5f;
    ASSERT_TRUE(builder.runFinalResultFromText(boxProgram(), result, options));
    const std::string missing = file("no/such/folder/x.obj").toStdString();
    // The keys are also the words expected in the messages, so one loop checks both writers.
    const std::map<std::string, std::function<void(const std::string &)>> writers = {
        {"obj", [&](const std::string &p) { builder.writeObj(p); }},
        {"stl", [&](const std::string &p) { builder.writeStl(p); }},
    };
    for (const auto &[kind, write] : writers) {
        try {
            write(missing);
            // Reached only when the writer did not throw.
            ADD_FAILURE() << kind;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(), "failed to open " + kind + " file for writing: " + missing);
        }
    }

    // The box's STL stands; a larger mesh does not fit under a file size limit.
    const std::string target = file("stock.stl").toStdString();
    builder.writeStl(target);
    const std::string older = readAll(file("stock.stl"));
    options.cellSize = 0.2f;
    ASSERT_TRUE(builder.runFinalResultFromText(stocksimtest::pocketProgram(), result, options));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again. The box's 684 bytes would
    // fit in 4096; a mesh of more than 80 triangles does not.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        builder.writeStl(target);
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    // The limit holds for every file the process writes, so it is lifted before the checks and
    // before other tests run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "failed to write stl file: " + target);
    // The failed write must leave the box's bytes untouched, not a shortened file under the same
    // name.
    EXPECT_EQ(readAll(file("stock.stl")), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

} // namespace
