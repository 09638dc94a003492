/*
 * Supplies the four-axis tests with meshes, a planning frame and repeatable random poses. Meshes
 * are either built from boxes or loaded from part files, and all come out as plain triangle lists.
 * The pose makers read a collision geometry already in planning coordinates and draw from a seeded
 * generator, so the order of their draws is part of the result: swapping two changes the poses a
 * seed gives.
 */
#include "FourAxisFixtures.h"

#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlFile.h>
#include <import/step/StepReader.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxistest {

using fouraxis::MeshTriangle;

// Appends twelve triangles and leaves earlier ones alone, so calls can build up one mesh. Keep lo
// below hi on each axis: swapping one pair mirrors the box and turns its faces inward.
void addBox(std::vector<MeshTriangle> &out, const double lo[3], const double hi[3])
{
    // Bits 0, 1 and 2 of the number pick the high side in x, y and z: corner 5 is high x, low y,
    // high z.
    auto corner = [&](int i) {
        return std::array<float, 3>{float(i & 1 ? hi[0] : lo[0]), float(i & 2 ? hi[1] : lo[1]),
                                    float(i & 4 ? hi[2] : lo[2])};
    };
    // Each face as a quad of corner numbers, counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        out.push_back({{corner(q[0]), corner(q[1]), corner(q[2])}});
        out.push_back({{corner(q[0]), corner(q[2]), corner(q[3])}});
    }
}

// The slot is 5 mm wide and 25 mm deep, over a 5 mm floor. The boxes are not merged, so their
// touching faces stay in the mesh.
std::vector<MeshTriangle> deepSlotBlock()
{
    std::vector<MeshTriangle> out;
    const double leftLo[3] = {-20, -20, -30}, leftHi[3] = {-2.5, 20, 0};
    const double rightLo[3] = {2.5, -20, -30}, rightHi[3] = {20, 20, 0};
    const double floorLo[3] = {-2.5, -20, -30}, floorHi[3] = {2.5, 20, -25};
    addBox(out, leftLo, leftHi);
    addBox(out, rightLo, rightHi);
    addBox(out, floorLo, floorHi);
    return out;
}

// An absent file and an unreadable one both give nullopt.
std::optional<std::vector<MeshTriangle>> packagedStl(const std::string &path)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    MeshData mesh;
    if (loadStl(file, mesh) != StlReadFailure::None)
        return std::nullopt;
    return fouraxis::plannerMeshFromMeshData(mesh).triangles;
}

std::optional<std::vector<MeshTriangle>> packagedStep(const std::string &path)
{
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return std::nullopt;
    MeshData faces, edges;
    if (!readStepFile(path, faces, edges))
        return std::nullopt;
    return fouraxis::plannerMeshFromMeshData(faces).triangles;
}

std::optional<std::vector<MeshTriangle>> packagedPart(const std::string &path)
{
    const std::string step = ".step";
    // The size test comes first to keep the subtraction from wrapping. The match is
    // case-sensitive; other endings are read as STL.
    if (path.size() > step.size() &&
        path.compare(path.size() - step.size(), step.size(), step) == 0)
        return packagedStep(path);
    return packagedStl(path);
}

fouraxis::PlanningTransform axisAlongMeshX(const std::vector<MeshTriangle> &mesh)
{
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::numeric_limits<double>::max();
        // The lowest double is -max(); min() would be the smallest positive one.
        hi[i] = -std::numeric_limits<double>::max();
    }
    for (const MeshTriangle &t : mesh) {
        for (const auto &c : t.corners) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], double(c[static_cast<std::size_t>(i)]));
                hi[i] = std::max(hi[i], double(c[static_cast<std::size_t>(i)]));
            }
        }
    }
    // planning (X, Y, Z) = (mesh y - cy, mesh z - cz, mesh x): a proper rotation.
    const float cy = float((lo[1] + hi[1]) / 2);
    const float cz = float((lo[2] + hi[2]) / 2);
    // The first nine numbers are the images of mesh x, y and z in turn, then comes the shift: mesh
    // (7, cy + 1, cz) lands on (1, 0, 7).
    return {0, 0, 1, 1, 0, 0, 0, 1, 0, -cy, -cz, 0};
}

double Seeded::uniform(double lo, double hi)
{
    // SplitMix64: fixed output everywhere, unlike the standard distributions.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, giving a fraction from 0 to just below 1.
    return lo + (hi - lo) * double(z >> 11) / double(1ull << 53);
}

// Machine x runs along planning z, hence boxMin[2] and boxMax[2], widened by 2 mm. The geometry
// needs at least one node.
std::vector<fouraxis::MachinePose> posesAround(const fouraxis::MeshCollisionGeometry &g,
                                               std::uint32_t seed, int count, double lo, double hi)
{
    const fouraxis::CollisionBvhNode &root = g.nodes.front();
    Seeded random(seed);
    std::vector<fouraxis::MachinePose> poses;
    for (int i = 0; i < count; ++i) {
        fouraxis::MachinePose p;
        p.x = random.uniform(root.boxMin[2] - 2, root.boxMax[2] + 2);
        p.y = random.uniform(-hi, hi);
        const double rho = random.uniform(lo, hi);
        // With rho 10 and y 8, z is 6. Where y exceeds rho, the clamp avoids the root of a
        // negative number and z is 0.
        p.z = std::sqrt(std::max(0.0, rho * rho - p.y * p.y));
        p.a = random.uniform(0, 360);
        poses.push_back(p);
    }
    return poses;
}

std::vector<fouraxis::MachinePose> posesNearSurface(const fouraxis::MeshCollisionGeometry &g,
                                                    std::uint32_t seed, int count, double spread)
{
    Seeded random(seed);
    std::vector<fouraxis::MachinePose> poses;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        // Triangles are picked by index, not by area, so small ones are as likely as large. The
        // min keeps a draw rounded up to the count in range.
        const auto t = static_cast<std::size_t>(std::min(
            random.uniform(0, double(g.triangles.size())), double(g.triangles.size() - 1)));
        double u = random.uniform(0, 1), v = random.uniform(0, 1);
        // Folds the unit square onto the triangle: (0.8, 0.5) becomes (0.2, 0.5), keeping the
        // point inside.
        if (u + v > 1) {
            u = 1 - u;
            v = 1 - v;
        }
        const auto &tri = g.triangles[t];
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = tri.v[0][k] + u * (tri.v[1][k] - tri.v[0][k]) + v * (tri.v[2][k] - tri.v[0][k]);
        fouraxis::MachinePose m;
        m.a = random.uniform(0, 360);
        const double a = m.a * pi / 180;
        m.x = p[2] + random.uniform(-spread, spread);
        // Turns the point by A before adding the offset: at 90 degrees, planning (5, 2) goes to y
        // = -2, z = 5.
        m.y = p[0] * std::cos(a) - p[1] * std::sin(a) + random.uniform(-spread, spread);
        m.z = p[0] * std::sin(a) + p[1] * std::cos(a) + random.uniform(-spread, spread);
        poses.push_back(m);
    }
    return poses;
}

} // namespace fouraxistest
