// V-carving of scene meshes through the carving job and the real engine, checked against
// brute force: at every cut point the depth is the cone depth r / tan(half angle) for the
// point's distance r to the outline (or the flat depth where that is set), and no cutting
// move leaves the outline.
// Outlines: a rectangle, letters of DejaVu Sans, and drawings read through the DXF import (the
// tree's own and openscad-testing-data's); the font and those drawings are skipped when not
// installed.

#include "DrawnOutlines.h"
#include "LineMeshes.h"
#include "VCarveOracle.h"

#include <cam/VCarveGenerator.h>
#include <preview/CamShapes.h>

#include <geometry/Clipper.h>
#include <platform/Job.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using vcarvetest::coneDepth;
using vcarvetest::distanceToOutline;
using vcarvetest::firstEscape;

// Depths of the checks, mm: the cone depth of every cut point, and how far a sample of a cut
// may lie outside the outline (the tool tip touches it at corners).
constexpr double kDepthTolerance = 1e-3;
constexpr double kEscapeTolerance = 1e-3;
// The engine clips the medial axis to each layer on the 1/128 mm grid of two-decimal clipping,
// so a cut point lies up to half a cell's diagonal from the medial point whose radius gave its
// depth; r at the point may differ from that radius by as much.
constexpr double kClipGridSlack = 0.70710678118654752 / 128.0;

// How far the carved outline may lie from the drawn one: united on the clipping grid, then
// simplified to within 0.01 mm (OpenCASCADE's axis; the other's 0.002 mm).
constexpr double kCarvedOutlineShift = kClipGridSlack + 0.01;

// How far a cut's depth may differ from the cone depth at its point for the angle.
double depthTolerance(double angle)
{
    return kDepthTolerance + coneDepth(kClipGridSlack, angle);
}

PathGenParams vbit(float angle)
{
    PathGenParams p = test::vbitRequest(angle);
    // One layer deeper than any outline here cuts: every medial point at its cone depth.
    p.stepDown = 10000.0f;
    return p;
}

// The outline as a closed line mesh: its points in order, back to the first.
Mesh *addOutline(Scene &scene, const Clip::PathD &path)
{
    std::vector<glm::vec3> positions;
    for (const Clip::PointD &p : path)
        positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    positions.push_back(positions.front());
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    auto *mesh = new Mesh(geometry, nullptr, MeshKind::Shape);
    scene.add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

// The outline as the meshes hold it: single precision, the closing point dropped.
Clip::PathsD asStored(const Clip::PathsD &outline)
{
    Clip::PathsD out;
    for (const Clip::PathD &path : outline) {
        Clip::PathD stored;
        for (const Clip::PointD &p : path)
            stored.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        out.push_back(stored);
    }
    return out;
}

struct Carving
{
    std::int32_t result = 0;
    std::string error;
    // The outlines the engine carved: the meshes' outlines in the work frame, united on the
    // clipping grid and simplified.
    Clip::PathsD carved;
    // The preview path of each tool that cut.
    std::vector<Toolpath> paths;
};

class VCarveCarving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.addAxisNode({0.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    Carving carve(const Clip::PathsD &outline, const std::vector<PathGenParams> &records,
                  std::uint32_t method = 0)
    {
        std::vector<Mesh *> meshes;
        for (const Clip::PathD &path : outline)
            meshes.push_back(addOutline(scene, path));
        cam::VCarveInput input = preview::vCarveInputOf(meshes, records, scene);
        input.medialMethod = method;
        for (Mesh *m : meshes)
            scene.removeMesh(m);
        Carving c;
        c.carved =
            cam::simplifiedOutlines(cam::carvedOutlines(input.shapes, input.workFrame, method),
                                    method);
        InlineJobContext job;
        try {
            const cam::OperationResult made = cam::generateVCarve(input, job);
            c.result = made.code;
            c.error = made.refusal;
            for (const auto &[tool, paths] : made.passes)
                for (const std::shared_ptr<const Toolpath> &path : paths)
                    c.paths.push_back(*path);
        } catch (const std::exception &e) {
            // What the window answers for an engine failure.
            c.result = kGenerationFailed;
            c.error = e.what();
        }
        return c;
    }

    Scene scene;
};

// The checks every cut must pass, against the outline the engine carved and the drawn one it
// came from; the deepest cut's depth.
double expectConeDepthsInside(const Carving &c, const Clip::PathsD &drawn, double angle,
                              double flatDepth = 1e9)
{
    double deepest = 0.0;
    for (const Toolpath &path : c.paths) {
        for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
            if (path.kinds[i] != MoveKind::Cut)
                continue;
            for (std::size_t k = i; k <= i + 1; ++k) {
                const glm::vec3 &p = path.positions[k];
                const double r = distanceToOutline(c.carved, p.x, p.y);
                const double depth = -p.z;
                deepest = std::max(deepest, depth);
                const double expected = std::min(coneDepth(r, angle), flatDepth);
                EXPECT_NEAR(depth, expected, depthTolerance(angle))
                    << "at " << p.x << ", " << p.y << " r " << r;
                if (std::fabs(depth - expected) > depthTolerance(angle))
                    return deepest;
            }
            const std::vector<glm::vec3> cut{path.positions[i], path.positions[i + 1]};
            for (const auto &[outline, tolerance] :
                 {std::make_pair(&c.carved, kEscapeTolerance),
                  std::make_pair(&drawn, kEscapeTolerance + kCarvedOutlineShift)}) {
                const auto escape = firstEscape(cut, *outline, tolerance);
                EXPECT_FALSE(escape) << "cut leaves the outline at " << escape->point.x << ", "
                                     << escape->point.y << " by " << escape->distance;
                if (escape)
                    return deepest;
            }
        }
    }
    return deepest;
}

// How far the cones of the cuts fall short of the points of the region at least margin inside
// the outline, on a grid of the given spacing: the cone whose tip runs along a cut at depth d
// removes the material within d tan(half angle) of it, and a carve to the cone depth of the
// whole medial axis removes all of it.
double largestUncarvedGap(const Carving &c, const Clip::PathsD &outline, double angle,
                          double spacing, double margin)
{
    const double t = std::tan(angle * M_PI / 360.0);
    // Points along every cut, each with the reach of its cone.
    std::vector<glm::dvec3> reach;
    for (const Toolpath &path : c.paths) {
        for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
            if (path.kinds[i] != MoveKind::Cut)
                continue;
            const glm::dvec3 a(path.positions[i]);
            const glm::dvec3 b(path.positions[i + 1]);
            const int steps = std::max(1, int(std::ceil(glm::length(glm::dvec2(b - a)) / 0.02)));
            for (int k = 0; k <= steps; ++k) {
                const glm::dvec3 p = a + (b - a) * (double(k) / steps);
                reach.emplace_back(p.x, p.y, -p.z * t);
            }
        }
    }
    return vcarvetest::largestUncoveredGap(outline, reach, spacing, margin);
}

Clip::PathsD rectangle()
{
    return {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}};
}

TEST_F(VCarveCarving, RectangleCutsToItsConeDepth)
{
    struct Case
    {
        float angle;
        double deepest;
    };
    for (const Case &c : {Case{60.0f, 8.660}, Case{90.0f, 5.000}}) {
        SCOPED_TRACE(c.angle);
        const Carving carving = carve(rectangle(), {vbit(c.angle)});
        ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
        ASSERT_FALSE(carving.paths.empty());
        EXPECT_NEAR(expectConeDepthsInside(carving, rectangle(), c.angle), c.deepest, 5e-4);
    }
}

TEST_F(VCarveCarving, FlatDepthBoundsTheRectangle)
{
    PathGenParams p = vbit(90.0f);
    p.enableLastLayer = true;
    p.finishStepDown = 2.0f;
    const Carving carving = carve(rectangle(), {p});
    ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
    EXPECT_NEAR(expectConeDepthsInside(carving, rectangle(), 90.0, 2.0), 2.0, kDepthTolerance);
}

TEST_F(VCarveCarving, LettersWithHolesCutToTheirConeDepth)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const Clip::PathsD word = asStored(vcarvetest::textOutlines(font, "Bae", 10.0));
    for (float angle : {60.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        const Carving carving = carve(word, {vbit(angle)});
        ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
        ASSERT_FALSE(carving.paths.empty());
        EXPECT_GT(expectConeDepthsInside(carving, word, angle), 0.5);
    }
}

TEST_F(VCarveCarving, DrawingsCutToTheirConeDepth)
{
    // Drawings of the tree's own import fixtures (a polyline with bulges, lines with an arc, a
    // fitted spline, text beside an ellipse and solids), also carved through both medial
    // methods, and those of openscad-testing-data where it is installed.
    std::vector<std::pair<std::string, bool>> found;
    for (const char *name :
         {"bulge_polyline.dxf", "lines_and_arc.dxf", "fit_spline.dxf", "text_ellipse_solid.dxf"})
        found.emplace_back(
            fenrik::test::testDataPath(QStringLiteral("fuzz/dxf_reader/") + QLatin1String(name))
                .toStdString(),
            true);
    const QString root = QStringLiteral("/usr/share/openscad/testdata/dxf/");
    for (const char *name : {"polygon-concave-hole.dxf", "circle.dxf", "polygon-many-holes.dxf"})
        if (QFileInfo::exists(root + QLatin1String(name)))
            found.emplace_back((root + QLatin1String(name)).toStdString(), false);
    for (const auto &[file, bothMethods] : found) {
        const Clip::PathsD drawing =
            asStored(vcarvetest::ringsToPaths(pipelinetest::drawingOutlines(file.c_str())));
        ASSERT_FALSE(drawing.empty()) << file;
        for (float angle : {60.0f, 90.0f}) {
            SCOPED_TRACE(file + " at " + std::to_string(angle));
            const Carving carving = carve(drawing, {vbit(angle)});
            ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
            ASSERT_FALSE(carving.paths.empty());
            expectConeDepthsInside(carving, drawing, angle);
        }
        if (!bothMethods)
            continue;
        // Through both medial methods, each carving the whole drawing.
        for (std::uint32_t method : {0u, 1u}) {
            SCOPED_TRACE(file + " by medial method " + std::to_string(method));
            const Carving carving = carve(drawing, {vbit(60.0f)}, method);
            ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
            expectConeDepthsInside(carving, drawing, 60.0);
            EXPECT_LT(largestUncarvedGap(carving, drawing, 60.0, 0.1, 0.2), 0.02);
        }
    }
}

TEST_F(VCarveCarving, BothMedialMethodsGiveTheSameDepths)
{
    Clip::PathsD outline = rectangle();
    outline.push_back({{4, 3}, {4, 7}, {8, 7}, {8, 3}});
    double deepest[2] = {0.0, 0.0};
    for (std::uint32_t method : {0u, 1u}) {
        SCOPED_TRACE(method);
        const Carving carving = carve(outline, {vbit(60.0f)}, method);
        ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
        ASSERT_FALSE(carving.paths.empty());
        // Both agree with the brute-force cone depth, so with each other.
        deepest[method] = expectConeDepthsInside(carving, outline, 60.0);
    }
    EXPECT_NEAR(deepest[0], deepest[1], depthTolerance(60.0));
}

// Letters through both medial methods, each checked against the brute-force cone depth. On
// this outline OpenCASCADE's locus misses part of the "B" and the "a" as given and resolves
// them computed again, and the radius is bounded by the drawn outline where a circle rebuilt
// from the "a"'s bowl passes outside its segments.
TEST_F(VCarveCarving, BothMedialMethodsGiveTheSameDepthsOnLetters)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const Clip::PathsD word = asStored(vcarvetest::textOutlines(font, "Bae", 10.0));
    double deepest[2] = {0.0, 0.0};
    for (std::uint32_t method : {0u, 1u}) {
        SCOPED_TRACE(method);
        const Carving carving = carve(word, {vbit(60.0f)}, method);
        ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
        deepest[method] = expectConeDepthsInside(carving, word, 60.0);
        // Both carve the whole of every letter: a medial axis with a part missing would leave
        // material standing. Cut points 0.4 mm apart along straight ridges leave slivers
        // between their cones only near the outline.
        EXPECT_LT(largestUncarvedGap(carving, word, 60.0, 0.1, 0.2), 0.02);
    }
    EXPECT_NEAR(deepest[0], deepest[1], depthTolerance(60.0));
}

// Runs the carve on a thread and waits for it through the event loop, far longer than any of
// these take: a hang fails the test instead of stalling the run.
Carving carveWithGuard(const std::function<Carving()> &work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto out = std::make_shared<Carving>();
    std::thread worker([done, out, work] {
        *out = work();
        done->store(true);
    });
    if (!fenrik::test::waitUntil([&] { return done->load(); }, 120000)) {
        ADD_FAILURE() << "the carve did not end";
        worker.detach();
        return {};
    }
    worker.join();
    return *out;
}

TEST_F(VCarveCarving, DegenerateToolsAndOutlinesEndWithAnErrorOrAResult)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    PathGenParams pointed = vbit(60.0f);
    pointed.tipRadius = 0.0f;
    pointed.enableLastLayer = true;
    pointed.finishStepDown = 1.0f;
    pointed.stepDown = 0.5f;
    PathGenParams endMill;
    endMill.toolType = 1;
    endMill.toolRadius = 1.0f;
    endMill.stepOver = 0.0f;
    PathGenParams noStep = vbit(60.0f);
    noStep.stepDown = 0.0f;

    // A square with repeated vertices: zero-length segments.
    const Clip::PathsD repeated = {{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}};
    Clip::PathsD touching;
    if (!font.empty())
        touching = asStored(vcarvetest::textOutlines(font, "oo", 10.0, 0.6));

    // kRefused: the engine's refusal comes back as kInvalidRequest naming the value; kCuts: a
    // valid carve whose cuts pass the checks; kEither: a result or a clear error.
    enum Expect { kRefused, kCuts, kEither };
    struct Case
    {
        const char *name;
        Clip::PathsD outline;
        std::vector<PathGenParams> records;
        Expect expect;
        const char *named; // what a refusal's text names
    };
    const std::vector<Case> cases = {
        {"pointed V-bit with a flat depth", rectangle(), {pointed}, kEither, ""},
        {"pointed V-bit and an end mill without step-over", rectangle(), {endMill, pointed},
         kEither, ""},
        {"angle 0", rectangle(), {vbit(0.0f)}, kRefused, "included_angle_degrees"},
        {"angle 180", rectangle(), {vbit(180.0f)}, kRefused, "included_angle_degrees"},
        {"step-down 0", rectangle(), {noStep}, kRefused, "step_down"},
        {"zero-length segments", repeated, {vbit(90.0f)}, kCuts, ""},
        {"touching letters", touching, {vbit(90.0f)}, kEither, ""},
    };
    for (const Case &c : cases) {
        if (c.outline.empty())
            continue;
        SCOPED_TRACE(c.name);
        const Carving carving = carveWithGuard([&] { return carve(c.outline, c.records); });
        switch (c.expect) {
        case kRefused:
            EXPECT_EQ(carving.result, kInvalidRequest);
            EXPECT_NE(carving.error.find(c.named), std::string::npos) << carving.error;
            EXPECT_TRUE(carving.paths.empty());
            break;
        case kCuts:
            ASSERT_EQ(carving.result, kGenerationDone) << carving.error;
            ASSERT_FALSE(carving.paths.empty());
            expectConeDepthsInside(carving, c.outline, c.records.back().toolAngle);
            break;
        case kEither:
            if (carving.result == kGenerationDone) {
                EXPECT_TRUE(carving.error.empty());
            } else {
                EXPECT_TRUE(carving.result == kInvalidRequest ||
                            carving.result == kGenerationFailed)
                    << carving.result;
                EXPECT_FALSE(carving.error.empty());
            }
            break;
        }
    }
}

} // namespace
} // namespace preview
