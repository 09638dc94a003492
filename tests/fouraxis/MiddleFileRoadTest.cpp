/*
 * Drives a real part through the file-based middle-tool stages, from a synthetic intersections
 * file to regions, a connected path and a G-code program. The whole chain runs once with one
 * thread and once with at least four, and both runs must give identical files. The first run's
 * path and program are then examined for gaps, feed words, A steps and contact with the part. A
 * copy of the path shifted into the part has to be reported as touching, which shows that the
 * contact check is able to fail.
 */
#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/workbench/MiddleFileStages.h>
#include <fouraxis/middletool/internal/MiddleFinishWriter.h>
#include <fouraxis/middletool/Stage3Segment.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace middlefileroadtest {

namespace mt = fouraxis::middletool;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Read in binary so that the comparison between thread counts is byte for byte.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A middle intersections file for a real part in its planning frame: in six sectors and three
// layers, two rings standing 1 and 1.5 mm off the part's radial reach in their band and sector,
// 15 segments each, the tool axis outwards.
std::string intersectionsAround(const fouraxis::PlannerMesh &mesh)
{
    // Both start beyond any real coordinate, so the first vertex replaces them.
    double z0 = 1e300, z1 = -1e300;
    for (const auto &v : mesh.vertices) {
        z0 = std::min(z0, double(v[2]));
        z1 = std::max(z1, double(v[2]));
    }
    // Largest distance of the part along the direction theta, taken over vertices within 3 mm of
    // height z and 25 degrees of theta. With no vertex in that window it is 0, and the ring then
    // stands 1 or 1.5 mm from the axis.
    const auto reach = [&](double theta, double z) {
        double best = 0;
        for (const auto &v : mesh.vertices) {
            if (std::fabs(v[2] - z) > 3)
                continue;
            const double a = std::atan2(double(v[1]), double(v[0]));
            // The remainder brings the difference into half a turn either way, so 359 and 1
            // degrees count as 2 apart and not 358.
            if (std::fabs(std::remainder(a - theta, 2 * kPi)) > 25 * kPi / 180)
                continue;
            best = std::max(best, v[0] * std::cos(theta) + v[1] * std::sin(theta));
        }
        return best;
    };
    std::string text = std::string(mt::kMiddleIntersectionsCsvHeader) + "\n";
    for (int layer = 0; layer < 3; ++layer) {
        // The layers lie at 25, 50 and 75 percent of the part's height, away from its ends.
        const double z = z0 + (z1 - z0) * (0.25 + 0.25 * layer);
        // Segment ids restart at 0 on each layer and run through 6 sectors, 2 levels and 15
        // segments, so they end at 179.
        std::uint64_t id = 0;
        for (int sector = 0; sector < 6; ++sector)
            for (int level = 1; level >= 0; --level)
                for (int k = 0; k < 15; ++k) {
                    // Fifteen steps of 3 degrees cover 45 of a sector's 60, which leaves 15
                    // degrees open before the next sector. Sector 1, for example, runs from 60 to
                    // 105 degrees.
                    const double a0 = (sector * 60 + 3 * k) * kPi / 180, a1 = a0 + 3 * kPi / 180;
                    const double r0 = reach(a0, z) + 1.0 + 0.5 * level;
                    const double r1 = reach(a1, z) + 1.0 + 0.5 * level;
                    mt::Stage3Segment s;
                    s.slice_layer = layer;
                    s.polygon_id = sector;
                    s.offset_level = level;
                    s.segment_id = id++;
                    s.x0 = r0 * std::cos(a0);
                    s.y0 = r0 * std::sin(a0);
                    s.x1 = r1 * std::cos(a1);
                    s.y1 = r1 * std::sin(a1);
                    s.z0 = s.z1 = z;
                    s.dir0 = {std::cos(a0), std::sin(a0), 0};
                    s.dir1 = {std::cos(a1), std::sin(a1), 0};
                    text += mt::middleIntersectionsCsvRow(s);
                }
    }
    return text;
}

// A motion line's words, by the test's own reading.
std::map<char, double> words(const std::string &line)
{
    // Maps each address letter to its number, so "G1 X2.5" gives G = 1 and X = 2.5. Words must be
    // separated by spaces, a repeated letter keeps its last value, and a letter followed by no
    // number makes stod throw.
    std::map<char, double> out;
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::string word;
    while (in >> word)
        if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[0])))
            out[word[0]] = std::stod(word.substr(1));
    return out;
}

// The part's road from files: intersections to regions to a connected path to middle.gcode.
// The path is continuous, the program starts with a full rapid, names its feed once, turns A
// continuously by at most 2 degrees a block and stays off the part by FCL sampling of the
// program read back; the files are the same at 1 and 4 threads.
TEST(MiddleFileRoad, PartFromIntersectionsToProgram)
{
    const auto part = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!part)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const auto geometry =
        fouraxis::buildMeshCollisionGeometry(*part, fouraxistest::axisAlongMeshX(*part));
    const fouraxistest::FclReference reference(geometry);
    fouraxis::PlannerMesh mesh;
    // The planner mesh is built from the collision triangles themselves, so the path is planned in
    // the same frame as the one the contact check uses. Corners are added for each triangle, so
    // shared vertices appear more than once.
    for (const fouraxis::CollisionTriangle &t : geometry.triangles) {
        fouraxis::MeshTriangle m;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                m.corners[i][c] = float(t.v[i][c]);
        mesh.triangles.push_back(m);
        for (const auto &c : m.corners)
            mesh.vertices.push_back(c);
    }
    // Long enough to come in from the safe cylinder round the part.
    const tridexel::CutterShape tool{tridexel::BallEnd, 1, 2, 2, 40, 40, 0};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const std::string &name) {
        return fs::path(QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString());
    };
    {
        std::ofstream out(file("inter.csv"), std::ios::binary);
        out << intersectionsAround(mesh);
    }
    // The thread count is a process-wide setting, so it is kept here and put back after the loop
    // for the tests that follow.
    const int threads = omp_get_max_threads();
    std::vector<std::string> programs, connected;
    // At least four threads are asked for even where the default is lower, so the second run never
    // repeats the first. The count goes into the file names to keep the two sets apart.
    for (const int t : {1, std::max(threads, 4)}) {
        omp_set_num_threads(t);
        const std::string n = std::to_string(t);
        mt::runMiddleRegionsFromCsv(file("inter.csv"), file("regions" + n + ".csv"), {});
        const mt::MiddleConnectionResult result = mt::runMiddleConnectionFromCsv(
            file("regions" + n + ".csv"), file("connected" + n + ".csv"), mesh, tool, {});
        EXPECT_GT(result.transfers, 0u);
        mt::writeMiddleFinishGcodeFromCsv(file("connected" + n + ".csv"),
                                          file("middle" + n + ".gcode"), tool, 600, true);
        connected.push_back(readAll(file("connected" + n + ".csv")));
        programs.push_back(readAll(file("middle" + n + ".gcode")));
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(connected[0], connected[1]);
    EXPECT_EQ(programs[0], programs[1]);

    // Continuity of the path as written.
    const auto moves = mt::parseConnectedPathCsv(connected[0]);
    // Guards the loop below, which would pass without checking anything on an empty path.
    ASSERT_GT(moves.size(), 100u);
    for (std::size_t k = 1; k < moves.size(); ++k) {
        double gap = 0;
        // The gap is the largest difference on any one axis, not the straight-line distance.
        for (std::size_t c = 0; c < 3; ++c)
            gap = std::max(gap, std::fabs(moves[k].start[c] - moves[k - 1].end[c]));
        ASSERT_LE(gap, 1e-4) << "move " << k;
    }

    const std::string &program = programs[0];
    std::istringstream in(program);
    std::string line;
    std::vector<std::string> motion;
    int feeds = 0;
    while (std::getline(in, line)) {
        if (line.rfind("G0", 0) == 0 || line.rfind("G1", 0) == 0)
            motion.push_back(line);
        // Lines starting with a semicolon are comments and may hold a capital F that is no feed
        // word. An empty line is harmless, since index 0 of an empty string reads as a null
        // character.
        if (line[0] != ';' && line.find('F') != std::string::npos)
            ++feeds;
    }
    ASSERT_GT(motion.size(), 100u);
    const auto first = words(motion[0]);
    EXPECT_EQ(motion[0].rfind("G0 ", 0), 0u);
    for (const char axis : {'X', 'Y', 'Z', 'A'})
        EXPECT_EQ(first.count(axis), 1u) << axis;
    EXPECT_EQ(feeds, 1);
    double a = first.at('A');
    // A block without an A word leaves the axis where it was, so the comparison is with the last A
    // given. Angles are not wrapped: a step from 359 to 1 would count as 358 and fail. The extra
    // 1e-4 allows for rounding in the printed numbers.
    for (std::size_t k = 1; k < motion.size(); ++k) {
        const auto w = words(motion[k]);
        if (!w.count('A'))
            continue;
        ASSERT_LE(std::fabs(w.at('A') - a), 2.0 + 1e-4) << motion[k];
        a = w.at('A');
    }

    const std::map<std::int32_t, fouraxis::ToolBody> tools{{1, fouraxis::ToolBody(tool)}};
    const auto audit = fouraxistest::auditProgramWithFcl(program, reference, tools, 0);
    // Zero contacts means little unless enough positions were sampled.
    EXPECT_GT(audit.samples, 1000);
    EXPECT_EQ(audit.contacts, 0);
    // The audit can fail: the same path moved 3 mm towards the axis cuts into the part.
    mt::MiddleConnectionResult sunk;
    sunk.moves = moves;
    for (mt::MiddleConnectedMove &m : sunk.moves)
        for (mt::Point3d *p : {&m.start, &m.end}) {
            // The direction is taken from the point before it moves, and both ends of each move
            // are shifted, so the path stays connected. The rings stood 1 and 1.5 mm off the
            // radial reach, so 3 mm puts them 2 and 1.5 mm inside it.
            const mt::Point3d r = mt::normalizeXY(*p);
            (*p)[0] -= 3 * r[0];
            (*p)[1] -= 3 * r[1];
        }
    const auto sunkProgram = mt::buildMiddleFinishProgram(sunk, tool, 600, true);
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(sunkProgram.text(), reference, tools));
}

} // namespace middlefileroadtest
