/*
 * Plans a packaged part on one OpenMP thread and then on four, and checks that the CSV, G-code and
 * summary fit the plan's poses and do not depend on the thread count. The part goes out as an OBJ
 * file, back through the mesh reader, through the planner and into the three writers, whose files
 * are read back as text. A second test gives hand-made plans to the text functions and makes one
 * write fail.
 */
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/research/internal/LayerResearchOutput.h>
#include <fouraxis/research/internal/SlicedMeshPipeline.h>
#include <fouraxis/research/internal/ObjMeshReader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <omp.h>
#include <unistd.h>

namespace layerresearchoutput_cases {

namespace lp = fouraxis::layerplanner;

// Only builds a name and creates nothing. The process id keeps test processes running side by side
// off each other's files.
std::filesystem::path scratch(const std::string &name)
{
    return std::filesystem::temp_directory_path() /
           ("fenrik-layer-research-" + std::to_string(::getpid()) + "-" + name);
}

std::string slurp(const std::filesystem::path &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty last line, so the size equals the number of newline-ended lines.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines without the timings, which differ from run to run.
std::string withoutTimings(const std::string &text)
{
    // rfind with position 0 can match only at the start of the line, so it serves as a prefix
    // test.
    std::string out;
    for (const std::string &line : linesOf(text))
        if (line.rfind("; Planning time", 0) != 0 && line.rfind("; OpenMP workers", 0) != 0)
            out += line + "\n";
    return out;
}

// A real part through an OBJ file, planned whole on one thread and on four: the three files
// agree but for the timings, and have the forms the readers expect.
TEST(LayerResearchOutput, FilesOfAPlannedPart)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles)
        GTEST_SKIP() << "sh1.stl is not installed";
    const auto obj = scratch("part.obj");
    {
        std::ofstream out(obj);
        // The classic locale keeps the decimal point a point, and nine significant digits bring a
        // float back exactly.
        out.imbue(std::locale::classic());
        out.precision(9);
        for (const auto &t : *triangles)
            for (const auto &c : t.corners)
                out << "v " << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
        // OBJ counts vertices from 1 and no corners are shared, so triangle 1 is written as "f 4 5
        // 6".
        for (std::size_t i = 0; i < triangles->size(); ++i)
            out << "f " << 3 * i + 1 << ' ' << 3 * i + 2 << ' ' << 3 * i + 3 << '\n';
    }
    const fouraxis::PlannerMesh mesh = fouraxis::radial::readObjMesh(obj);
    // Removed before the assertion, so a mismatch in the triangle count leaves no file behind.
    std::filesystem::remove(obj);
    ASSERT_EQ(mesh.triangles.size(), triangles->size());

    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 6;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    // Kept so that the tests that follow in this process get their thread count back, also when
    // planning throws.
    const int threads = omp_get_max_threads();
    std::vector<std::array<std::string, 3>> files;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        lp::SlicedMeshPlan plan;
        try {
            plan = lp::planSlicedMesh(params, mesh);
        } catch (...) {
            omp_set_num_threads(threads);
            throw;
        }
        const auto csv = scratch("poses.csv"), nc = scratch("plan.nc"), txt = scratch("summary.txt");
        lp::writePosesCsv(plan, csv);
        lp::writeResearchGcode(plan, params, nc);
        lp::writePlanSummary(plan, params, txt);
        // The permissions must be exactly read and write for the owner: a bit for group or others
        // fails the comparison.
        for (const auto &f : {csv, nc, txt})
            EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        files.push_back({slurp(csv), slurp(nc), slurp(txt)});
        for (const auto &f : {csv, nc, txt})
            std::filesystem::remove(f);

        const auto csvLines = linesOf(files.back()[0]);
        EXPECT_EQ(csvLines.size(), plan.poses.size() + 1);
        // Sixteen lines stand beside the one for each layer's statistics.
        const auto summary = linesOf(files.back()[2]);
        EXPECT_EQ(summary.size(), 16 + plan.layer_statistics.size());
        EXPECT_EQ(summary[14].rfind("tool_pose_count=" + std::to_string(plan.poses.size()), 0), 0u);
        const auto gcode = linesOf(files.back()[1]);
        ASSERT_GT(gcode.size(), 10u);
        EXPECT_EQ(gcode[1], ";@FNK|RESEARCH|frame=planning");
        EXPECT_EQ(gcode.back(), "M30");
        // One line a pose in order: cuts at feed, the moves between them rapid and without F.
        double lastA = 0;
        std::size_t moves = 0, rapids = 0;
        for (const std::string &line : gcode) {
            const bool rapid = line.rfind("G0 ", 0) == 0;
            if (!rapid && line.rfind("G1 ", 0) != 0)
                continue;
            // Checked before the pose is looked up, since a surplus move line would index past the
            // end of the poses.
            ASSERT_LT(moves, plan.poses.size());
            const bool cut = plan.poses[moves].motion == lp::PoseMotion::Cut;
            EXPECT_EQ(rapid, !cut) << line;
            rapids += rapid;
            const auto a = line.find(" A"), f = line.find(" F");
            ASSERT_NE(a, std::string::npos);
            EXPECT_EQ(f == std::string::npos, rapid) << line;
            // The number starts two characters after the blank before A. With " A" at 29 and " F"
            // at 38 the length is 38 - 29 - 2 = 7, which gives "0.00000"; without an F, npos takes
            // the rest of the line.
            const double angle = std::stod(line.substr(a + 2, f == std::string::npos ? f : f - a - 2));
            // The first move has no predecessor to compare with; the increment in the condition
            // also counts the move.
            if (moves++ > 0)
                EXPECT_LE(std::fabs(angle - lastA), 180.0) << line;
            lastA = angle;
        }
        EXPECT_EQ(moves, plan.poses.size());
        // Makes sure the part really has moves between cuts, or the checks on rapids would prove
        // little.
        EXPECT_GT(rapids, 10u);
    }
    omp_set_num_threads(threads);
    // The CSV and the summary must agree byte for byte; only the G-code carries timing lines to
    // leave out.
    EXPECT_EQ(files[0][0], files[1][0]);
    EXPECT_EQ(withoutTimings(files[0][1]), withoutTimings(files[1][1]));
    EXPECT_EQ(files[0][2], files[1][2]);
}

TEST(LayerResearchOutput, AnEmptyPlanAndAFailedWrite)
{
    lp::SlicedMeshPlan plan;
    lp::SlicePlannerParams params;
    EXPECT_EQ(lp::posesCsvText(plan),
              "index,layer,motion,cc_x,cc_y,cc_z,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,angle_deg,"
              "angle_unwrapped_deg\n");
    const std::string g = lp::researchGcodeText(plan, params);
    // Without poses the end of the program follows the setup codes directly.
    EXPECT_NE(g.find("G21\nG90\nG94\nM30\n"), std::string::npos);
    lp::ToolPose cut;
    cut.motion = lp::PoseMotion::Cut;
    plan.poses = {cut};
    params.feed_rate_mm_min = 800;
    EXPECT_NE(lp::researchGcodeText(plan, params).find("\nG1 X0.00000 Y0.00000 Z0.00000 A0.00000 F800.00000\n"),
              std::string::npos);
    lp::ToolPose lift = cut;
    lift.motion = lp::PoseMotion::Retract;
    lift.cl = {1, 2, 3};
    // The coordinates come from cl, and M30 right behind the angle shows that no feed is written.
    plan.poses = {lift};
    EXPECT_NE(lp::researchGcodeText(plan, params).find("\nG0 X1.00000 Y2.00000 Z3.00000 A0.00000\nM30\n"),
              std::string::npos);
    plan.poses = {cut};
    try {
        lp::writePosesCsv(plan, "/nonexistent/fenrik/poses.csv");
        // Reached only if the write did not throw.
        ADD_FAILURE() << "wrote into no folder";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unable to write CSV file: /nonexistent/fenrik/poses.csv");
    }
}

} // namespace layerresearchoutput_cases
