/*
 * Builds the rows and mesh of one square prism and checks a list of connected moves against a
 * collision reference. Rows and mesh both assume a half width of 6, so they must change together.
 * The audit replays the tool pose by pose, taking the direction at the start of a move from the
 * move before it. It samples each move on its own, so a jump between two moves goes unnoticed
 * there; firstGap finds such jumps, and a path needs both checks.
 */
#include "MiddleConnectionFixtures.h"

#include "FinishFixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace middlefixtures {

namespace mt = fouraxis::middletool;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::vector<mt::MiddleRegionSegment> prismRows(const std::vector<int> &faces, int layers,
                                               int levels)
{
    std::vector<mt::MiddleRegionSegment> rows;
    std::int32_t pass = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const double a = faces[f] * kPi / 2;
        // cos(kPi / 2) comes out near 6e-17 rather than 0. Rounding makes the normal exact, which
        // works only because faces are whole quarter turns.
        const double nx = std::round(std::cos(a)), ny = std::round(std::sin(a));
        for (int layer = 0; layer < layers; ++layer)
            for (int level = levels - 1; level >= 0; --level) {
                // Levels count down, so the outermost ring comes first: three levels stand at 7.8,
                // 7.3 and 6.8 from the axis.
                const double off = 6 + 0.8 + 0.5 * level;
                for (int k = 0; k < 5; ++k) {
                    const double s0 = -5 + 2 * k, s1 = s0 + 2;
                    mt::MiddleRegionSegment r;
                    // The id is the position in faces, not the face number: {1} gives region 0 on
                    // the +y face.
                    r.machining_region_id = std::int32_t(f);
                    r.spatial_region_id = std::int32_t(f);
                    r.exit_branch_id = 0;
                    r.pass_id = pass;
                    r.slice_layer = layer;
                    r.polygon_id = 0;
                    r.offset_level = level;
                    // s runs along the face, square to the normal. Face 1 at level 0 starts with
                    // (5, 6.8) to (3, 6.8). Every pass of a face runs the same way, so a zigzag
                    // needs every other one reversed.
                    r.x0_mm = off * nx - s0 * ny;
                    r.y0_mm = off * ny + s0 * nx;
                    r.x1_mm = off * nx - s1 * ny;
                    r.y1_mm = off * ny + s1 * nx;
                    r.z0_mm = r.z1_mm = 2.0 * layer;
                    r.dir_x = nx;
                    r.dir_y = ny;
                    r.dir_z = 0;
                    r.source_segment = std::uint64_t(rows.size());
                    rows.push_back(r);
                }
                // Numbers run on across layers and faces, so no two passes share one.
                ++pass;
            }
    }
    return rows;
}

fouraxis::PlannerMesh prismMesh()
{
    fouraxis::PlannerMesh mesh;
    mesh.triangles = fouraxistest::squarePrism(6);
    for (const auto &t : mesh.triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

std::string auditConnectedPath(const fouraxistest::FclReference &reference,
                               const fouraxis::ToolBody &tool,
                               const std::vector<mt::MiddleConnectedMove> &moves)
{
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const mt::MiddleConnectedMove &m = moves[i];
        // The first move has no predecessor and uses its own direction, which makes its turn zero.
        const mt::Point3d &before = moves[i == 0 ? 0 : i - 1].direction;
        const double t0 = std::atan2(before[1], before[0]);
        // Brings the difference into -pi to pi: from 170 to -170 degrees the raw -340 becomes a
        // turn of 20.
        const double turn =
            std::remainder(std::atan2(m.direction[1], m.direction[0]) - t0, 2 * kPi);
        if (m.motion == "short_transfer") {
            // Written as one block, so the machine runs it linearly in X, Y, Z and A.
            const double a0 = kPi / 2 - t0, a1 = a0 - turn;
            // A is 90 degrees less the direction's angle, and planning z becomes machine X. At A =
            // 90 the point (10, 0, 5) gives X 5, Y 0, Z 10.
            const auto machine = [](const mt::Point3d &p, double a) {
                return std::array<double, 4>{p[2], std::cos(a) * p[0] - std::sin(a) * p[1],
                                             std::sin(a) * p[0] + std::cos(a) * p[1], a};
            };
            const auto from = machine(m.start, a0), to = machine(m.end, a1);
            const double length = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) +
                                            (to[1] - from[1]) * (to[1] - from[1]) +
                                            (to[2] - from[2]) * (to[2] - from[2]));
            // The finer of the two limits wins, and the 1 keeps a move without length or turn from
            // dividing by zero below.
            const int n = std::max({1, int(std::ceil(length / 0.05)),
                                    int(std::ceil(std::fabs(turn) * 180 / kPi / 0.5))});
            for (int s = 0; s <= n; ++s) {
                const double t = double(s) / n;
                double q[4];
                for (int c = 0; c < 4; ++c)
                    q[c] = from[std::size_t(c)] + t * (to[std::size_t(c)] - from[std::size_t(c)]);
                // The machine pose back in the planning frame, written out from the axes.
                fouraxis::PlanningToolPose p;
                // With A turning, the tip leaves the straight line between its ends. From (6.8, 3)
                // facing +x to (3, 6.8) facing +y, Z stays 6.8 while Y goes from -3 to 3, so
                // halfway the tip is at about (4.81, 4.81), inside the prism.
                p.tip[0] = q[1] * std::cos(q[3]) + q[2] * std::sin(q[3]);
                p.tip[1] = q[2] * std::cos(q[3]) - q[1] * std::sin(q[3]);
                p.tip[2] = q[0];
                p.axis[0] = std::sin(q[3]);
                p.axis[1] = std::cos(q[3]);
                p.axis[2] = 0;
                if (reference.collides(tool, p))
                    return "move " + std::to_string(i) + " (short_transfer)";
            }
            continue;
        }
        const double d = mt::distance3(m.start, m.end);
        const int n = std::max(
            {1, int(std::ceil(d / 0.05)), int(std::ceil(std::fabs(turn) * 180 / kPi / 0.5))});
        for (int s = 0; s <= n; ++s) {
            const double t = double(s) / n;
            fouraxis::PlanningToolPose p;
            for (std::size_t c = 0; c < 3; ++c)
                p.tip[c] = m.start[c] + t * (m.end[c] - m.start[c]);
            // Here the tip stays on its straight line while the axis turns evenly in the XY plane;
            // a z part in the direction is ignored.
            p.axis[0] = std::cos(t0 + t * turn);
            p.axis[1] = std::sin(t0 + t * turn);
            p.axis[2] = 0;
            if (reference.collides(tool, p)) {
                std::ostringstream text;
                text << "move " << i << " (" << m.motion << ") at (" << p.tip[0] << ", " << p.tip[1]
                     << ", " << p.tip[2] << ")";
                return text.str();
            }
        }
    }
    return {};
}

long firstGap(const std::vector<mt::MiddleConnectedMove> &moves)
{
    // Only positions are compared, not directions. Lists of no or one move give -1.
    for (std::size_t i = 1; i < moves.size(); ++i)
        if (mt::distance3(moves[i].start, moves[i - 1].end) > 1e-9)
            return long(i);
    return -1;
}

} // namespace middlefixtures
