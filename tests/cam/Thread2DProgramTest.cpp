// The 2D thread job's passes written by the milling writer, with lines and with arcs: the
// program read back runs along every drawn point, and every cut below the top lies on the
// helix or at the hole's centre.

#include <cam/Thread2DGenerator.h>
#include <gcode/export/GcodeExport.h>
#include <gcode/reader/GcodeMotionParser.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using namespace toolpath;

// The distance from p to the nearest segment of the polyline.
double distanceToPolyline(const glm::dvec3 &p, const std::vector<glm::dvec3> &line)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::dvec3 d = line[i + 1] - line[i];
        const double length2 = glm::dot(d, d);
        const double t =
            length2 > 0.0 ? glm::clamp(glm::dot(p - line[i], d) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, glm::distance(p, line[i] + d * t));
    }
    return best;
}

TEST(Thread2DProgram, ReadsBackAlongTheJobsPasses)
{
    // An M10 x 1.5 inside thread, 6.75 deep, for a 6 mm mill over an 8.5 mm pilot hole.
    const glm::dvec2 centre(20.0, -7.0);
    std::vector<glm::dvec2> ring;
    for (int i = 0; i <= 72; ++i) {
        const double a = 2.0 * M_PI * i / 72.0;
        ring.emplace_back(centre.x + 4.25 * std::cos(a), centre.y + 4.25 * std::sin(a));
    }
    cam::Thread2DInput in;
    in.circles = {cam::regionShape(ring, glm::mat4(1.0f))};
    Thread2DPathRequest &request = in.request;
    request.dThreadDiameter = 10.0;
    request.dPitch = 1.5;
    request.dDrillDiameter = 8.5;
    request.bInside = true;
    request.params.toolRadius = 3.0f;
    request.params.endDepth = 6.75f;
    request.params.startZ = 5.0f;
    request.params.safeZ = 10.0f;
    request.params.feedRate = 600.0f;
    request.params.plungeFeedRate = 300.0f;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(in, job);
    ASSERT_EQ(made.code, kThreadDone);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 1u);
    const std::shared_ptr<const Toolpath> &passes = made.passes.at(0).front();

    gcode::ExportOperation thread;
    thread.type = PathType::kThread2D;
    thread.name = "Thread";
    gcode::ExportTool mill;
    mill.number = 1;
    mill.diameter = 6.0;
    mill.feedRate = 600;
    mill.plungeFeedRate = 300;
    mill.spindleSpeed = 12000;
    thread.tools = {mill};
    thread.endDepth = 6.75f;
    thread.startZ = 5.0f;
    thread.threadPitch = 1.5;
    gcode::ExportToolpath mesh;
    mesh.path = passes;
    thread.toolpaths[0] = {mesh};

    std::vector<glm::dvec3> drawn;
    for (const glm::vec3 &p : passes->positions)
        drawn.emplace_back(p);
    for (bool arcs : {false, true}) {
        SCOPED_TRACE(arcs ? "arcs" : "lines");
        gcode::ExportProject project;
        project.arcFitting = arcs;
        const gcode::ExportResult program = gcode::exportProgram(project, {thread});
        ASSERT_EQ(program.status, gcode::ExportStatus::Done);
        std::istringstream text(program.text);
        GcodeMotionParser reader;
        ASSERT_TRUE(reader.parseProgram(text));
        std::vector<glm::dvec3> read;
        for (const GcodePathPoint &p : reader.points)
            read.emplace_back(p.x, p.y, p.z);
        ASSERT_GT(read.size(), 2u);
        // Every drawn point is on the machine's path within the writers' 0.01 mm (with arcs
        // also the reader's chords), and every cut below the top on the helix or the centre.
        const double tolerance = arcs ? 0.02 : 0.01;
        double worst = 0.0;
        for (const glm::dvec3 &p : drawn)
            worst = std::max(worst, distanceToPolyline(p, read));
        EXPECT_LT(worst, tolerance);
        for (const glm::dvec3 &p : read) {
            if (p.z > -1e-3)
                continue;
            const double r = glm::distance(glm::dvec2(p), centre);
            ASSERT_TRUE(r < 1e-3 || std::abs(r - 2.0) < 0.01) << p.x << " " << p.y << " " << p.z;
        }
    }
}

} // namespace
