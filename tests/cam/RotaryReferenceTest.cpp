// The rotary relief as the user gets it, on a packaged mesh, checked by a brute-force radial
// drop: for every point of the toolpath the mesh is turned so that the point's radial direction
// points up and the height-map tests' own drop-cutter lets the tool fall onto every triangle.
// The tool may never sit below where it first touches, and a finishing tool must sit on the
// surface, no higher than its allowance, wherever the part is within its reach.

#include "DropCutterOracle.h"

#include <cam/RotaryReliefGenerator.h>
#include <import/mesh/StlFile.h>
#include <platform/Job.h>

#include <QFileInfo>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using toolpath::PathGenParams;

// The toolpath values are checked, before any writer rounds them.
constexpr double kTolerance = 0.01;

// A small sphere with a hole through it from assimp's test models.
constexpr const char *kSphereWithHole = "/usr/share/assimp/models/STL/sphereWithHole.stl";
// A figure with thin limbs from the same models: rows of it come nearer the axis than a 6 mm
// tool reaches.
constexpr const char *kWuson = "/usr/share/assimp/models/STL/Wuson.stl";

PathGenParams ballRequest(float radius, bool finishing)
{
    PathGenParams p;
    p.toolType = toolpath::kBallNoseToolType;
    p.toolRadius = radius;
    p.stepOver = 40.0;
    p.stepDown = 1.5f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.safeZ = 12.0f;
    p.startZ = 10.0f;
    p.finishing = finishing;
    return p;
}

struct RadialFaults
{
    double deepest = -1e9;   // how far a point lies below the first touch
    double highest = -1e9;   // how far a finishing point lies above it
    std::size_t checked = 0; // points the part is within reach of
    std::size_t free = 0;    // points with no part within reach
};

// The drops of every point of the path, one turned copy of the part per A angle.
RadialFaults radialDrops(const toolpath::Toolpath &path, const std::vector<float> &triangles,
                         const droporacle::Tool &tool, bool finishing)
{
    RadialFaults f;
    std::map<std::int32_t, std::vector<std::size_t>> byAngle;
    for (std::size_t i = 0; i < path.size(); ++i)
        byAngle[path.aAngles.at(i) % 360000].push_back(i);
    for (const auto &[code, points] : byAngle) {
        // The angle from the point itself: its code is the writer's, the position the truth.
        const glm::vec3 first = path.positions[points.front()];
        const double phi = std::atan2(double(first.y), double(first.z));
        const double c = std::cos(phi), s = std::sin(phi);
        std::vector<float> turned(triangles.size());
        for (std::size_t k = 0; k < triangles.size(); k += 3) {
            const double y = triangles[k + 1], z = triangles[k + 2];
            turned[k] = triangles[k];
            turned[k + 1] = float(y * c - z * s);
            turned[k + 2] = float(y * s + z * c);
        }
        const droporacle::DropCutter part(turned, 0.5);
        for (const std::size_t i : points) {
            const glm::vec3 p = path.positions[i];
            const double r = std::hypot(double(p.y), double(p.z));
            // Every point of one angle lies on the same half-plane.
            const double off = std::abs(double(p.y) * c - double(p.z) * s);
            EXPECT_LT(off, 1e-3) << "point " << i << " is off its angle";
            const std::optional<double> drop = part.drop(tool, double(p.x), 0.0);
            if (!drop) {
                ++f.free;
                continue;
            }
            ++f.checked;
            f.deepest = std::max(f.deepest, *drop - r);
            // A pass enters from its reference cylinder and leaves to it: only the points
            // between rest on the part.
            const bool resting =
                path.kinds[i] == toolpath::MoveKind::Cut && i > 0 &&
                path.kinds[i - 1] == toolpath::MoveKind::Cut &&
                (i + 1 == path.size() || path.kinds[i + 1] == toolpath::MoveKind::Cut);
            if (finishing && resting)
                f.highest = std::max(f.highest, r - *drop);
        }
    }
    return f;
}

TEST(RotaryReliefOnMesh, ToolsRestOnThePartAndNeverBelowIt)
{
    if (!QFileInfo::exists(kSphereWithHole))
        GTEST_SKIP() << kSphereWithHole << " is not installed";
    MeshData mesh;
    ASSERT_EQ(loadStl(QString::fromLatin1(kSphereWithHole), mesh), StlReadFailure::None);
    ASSERT_FALSE(mesh.positions.empty());
    Box3 box;
    for (const glm::vec3 &v : mesh.positions)
        box.expandByPoint(v);
    // Scaled up two and a half times, its centre on the rotary axis, the hole across the axis.
    cam::RotaryPartPiece piece;
    piece.world =
        glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(2.5f)), -0.5f * (box.min + box.max));
    piece.mesh = mesh;
    std::vector<float> triangles;
    const auto corner = [&](std::uint32_t k) {
        const glm::vec3 w(piece.world * glm::vec4(mesh.positions[k], 1.0f));
        triangles.insert(triangles.end(), {w.x, w.y, w.z});
    };
    if (mesh.indices.empty())
        for (std::uint32_t k = 0; k < mesh.positions.size(); ++k)
            corner(k);
    else
        for (const std::uint32_t k : mesh.indices)
            corner(k);

    cam::RotaryReliefInput in;
    // The roughing tool leaves stock along its axis, the finishing one cuts to the surface.
    constexpr float kStock = 0.3f;
    in.primary = ballRequest(0.5f, false);
    in.primary.axialAllowance = kStock;
    in.furtherTools = {ballRequest(0.3f, true)};
    in.hasNode = true;
    Box3 world;
    for (std::size_t k = 0; k < triangles.size(); k += 3)
        world.expandByPoint(glm::vec3(triangles[k], triangles[k + 1], triangles[k + 2]));
    in.carvedBoxes = {world};
    in.part.push_back(piece);
    InlineJobContext job;
    const cam::OperationResult made = cam::generateRotaryRelief(in, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone) << made.refusal;
    ASSERT_EQ(made.passes.size(), 2u);

    const RadialFaults rough =
        radialDrops(*made.passes.at(0).front(), triangles, droporacle::ballTool(0.5), false);
    EXPECT_GT(rough.checked, 1000u);
    EXPECT_LE(rough.deepest, -double(kStock) + kTolerance) << "the roughing leaves no stock";

    const RadialFaults finish =
        radialDrops(*made.passes.at(1).front(), triangles, droporacle::ballTool(0.3), true);
    EXPECT_GT(finish.checked, 1000u);
    // Every finishing point is dropped onto the triangles, not read off the 0.05 mm grid.
    EXPECT_LE(finish.deepest, kTolerance);
    EXPECT_LE(finish.highest, kTolerance);
}

// The figure's longest side along the A axis, scaled to that length, its box centred on the
// axis, as the guided carving places a part on the bar.
cam::RotaryReliefInput figureOnTheAxis(const MeshData &mesh, float length)
{
    Box3 box;
    for (const glm::vec3 &v : mesh.positions)
        box.expandByPoint(v);
    const glm::vec3 size = box.size();
    glm::mat4 along(1.0f);
    if (size.y >= size.x && size.y >= size.z)
        along = glm::rotate(along, glm::radians(-90.0f), glm::vec3(0, 0, 1));
    else if (size.z >= size.x)
        along = glm::rotate(along, glm::radians(90.0f), glm::vec3(0, 1, 0));
    const float longest = std::max({size.x, size.y, size.z});
    cam::RotaryPartPiece piece;
    piece.world = glm::scale(glm::mat4(1.0f), glm::vec3(length / longest)) * along *
                  glm::translate(glm::mat4(1.0f), -0.5f * (box.min + box.max));
    piece.mesh = mesh;
    cam::RotaryReliefInput in;
    in.hasNode = true;
    Box3 world;
    for (const glm::vec3 &v : mesh.positions)
        world.expandByPoint(glm::vec3(piece.world * glm::vec4(v, 1.0f)));
    in.carvedBoxes = {world};
    in.part.push_back(std::move(piece));
    return in;
}

// Progress seen, and Stop said at the first report of the roughing's widening.
class WideningJob : public JobContext
{
public:
    bool cancelled() const override { return stopRequested.load(); }
    void progress(double fraction, const QString & = QString()) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (stopRequested)
            ++afterStop;
        fractions.push_back(fraction);
        // With two tools the steps land on elevenths; anything between is a widening.
        const double steps = fraction * 11.0;
        if (stopInside && std::abs(steps - std::round(steps)) > 1e-9)
            stopRequested = true;
    }
    bool stopInside = false;
    std::atomic<bool> stopRequested{false};
    std::mutex mutex;
    std::vector<double> fractions;
    int afterStop = 0;
};

// The figure at 60 mm with a 6 mm flat and a 60 degree engraving bit: rows where its limbs
// come nearer the axis than the flat reaches once scanned the whole circumference per cell and
// took a quarter of an hour. Now it ends, its progress rises through the widening, and Stop
// said there is seen within the rows already begun.
TEST(RotaryReliefOnMesh, FigureNearTheAxisWidensWithProgressAndStops)
{
    if (!QFileInfo::exists(kWuson))
        GTEST_SKIP() << kWuson << " is not installed";
    MeshData mesh;
    ASSERT_EQ(loadStl(QString::fromLatin1(kWuson), mesh), StlReadFailure::None);
    PathGenParams rough = ballRequest(3.0f, false);
    rough.toolType = toolpath::kFlatEndToolType;
    rough.stepDown = 3.0f;
    PathGenParams finish = ballRequest(3.0f, true);
    finish.toolType = toolpath::kEngravingToolType;
    finish.toolHalfAngle = 30.0f;
    finish.tipRadius = 0.1f;
    const auto placed = [&](float length) {
        cam::RotaryReliefInput in = figureOnTheAxis(mesh, length);
        in.primary = rough;
        in.furtherTools = {finish};
        return in;
    };
    // The whole run at half the size, whose limbs come nearer still to the axis than the
    // flat reaches: at 60 mm it takes about 9 minutes of processor time, too much for every
    // test run.
    cam::RotaryReliefInput in = placed(30.0f);

    WideningJob job;
    const cam::OperationResult made = cam::generateRotaryRelief(in, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone) << made.refusal;
    ASSERT_EQ(made.passes.size(), 2u);
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    // Between the grid's step and the passes' step of the roughing tool.
    const auto inside = std::count_if(job.fractions.begin(), job.fractions.end(), [](double f) {
        return f > 4.0 / 11.0 + 1e-9 && f < 5.0 / 11.0 - 1e-9;
    });
    EXPECT_GT(inside, 10) << "the widening reports no progress";

    WideningJob stopped;
    stopped.stopInside = true;
    EXPECT_THROW(cam::generateRotaryRelief(placed(60.0f), stopped), JobCancelled);
    EXPECT_TRUE(stopped.stopRequested);
    // Each worker ends the row it is in at its next cell; none starts another.
    EXPECT_LE(stopped.afterStop, int(std::max(1u, std::thread::hardware_concurrency())));
}

} // namespace
