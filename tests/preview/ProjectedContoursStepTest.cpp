// Projected contours of real STEP parts (Debian's occt-misc and freecad-common samples) under
// plain, turned, tilted and flipped coordinate nodes: the outlines, and the model outline the 3D
// relief bounds a part by, cover what the polyclipping engine's own union of the projected
// triangles covers.

#include "ContourParts.h"

#include <cam/ModelOutlines.h>
#include <cam/ReliefRules.h>
#include <import/step/StepImport.h>
#include <import/step/StepReader.h>
#include <preview/ReliefSnapshot.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ImportedMeshes.h>

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/matrix.hpp>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

struct Sample
{
    const char *name;
    const char *path;
    const char *package;
};
const Sample kSamples[] = {
    {"screw", "/usr/share/opencascade/data/step/screw.step", "occt-misc"},
    {"SOT23", "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.stp", "freecad-common"},
};

// The model of a STEP file, or null when it is not installed or not read.
std::unique_ptr<Mesh> loadStepPart(const Sample &sample)
{
    if (!QFileInfo::exists(QString::fromUtf8(sample.path)))
        return nullptr;
    StepMeshData faces, edges;
    if (!readStepFile(sample.path, faces, edges) || faces.indices.size() < 3)
        return nullptr;
    ImportedNode solid = stepSolidNode(sample.name, faces, edges);
    std::unique_ptr<Mesh> root(buildImportedMesh(solid, std::string(), nullptr));
    root->updateMatrixWorld();
    return root;
}

void visitTree(Mesh *mesh, const std::function<void(Mesh &)> &visit)
{
    visit(*mesh);
    for (Mesh *child : mesh->children)
        visitTree(child, visit);
}

// The reference: the triangles of the part projected into the node's frame (all of them, or
// only those facing up), turned counter-clockwise and united by polyclipping itself (1e-4 mm
// grid).
struct Reference
{
    double area = 0.0; // outer outlines positive, holes negative
    double perimeter = 0.0;
    std::size_t outlines = 0;
    // The box of the triangles taken, in the node's frame.
    glm::dvec3 low{HUGE_VAL};
    glm::dvec3 high{-HUGE_VAL};
};

Reference referenceUnion(Mesh *root, const glm::mat4 &toNode, bool facingUpOnly)
{
    constexpr double scale = 1e4;
    ClipperLib::Paths triangles;
    Reference r;
    visitTree(root, [&](Mesh &mesh) {
        if (mesh.kind != MeshKind::FaceSelectable || !mesh.geometry)
            return;
        const glm::mat4 m = toNode * mesh.worldMatrix;
        const std::vector<glm::vec3> &p = mesh.geometry->position.values;
        const std::vector<std::uint32_t> &idx = mesh.geometry->indices.values;
        for (std::size_t i = 0; i + 3 <= idx.size(); i += 3) {
            ClipperLib::Path tri;
            glm::dvec3 low(HUGE_VAL), high(-HUGE_VAL);
            for (std::size_t k = 0; k < 3; ++k) {
                const glm::vec4 w = m * glm::vec4(p[idx[i + k]], 1.0f);
                tri.emplace_back(static_cast<ClipperLib::cInt>(std::llround(w.x * scale)),
                                 static_cast<ClipperLib::cInt>(std::llround(w.y * scale)));
                low = glm::min(low, glm::dvec3(w));
                high = glm::max(high, glm::dvec3(w));
            }
            if (facingUpOnly && !(ClipperLib::Area(tri) > 0.0))
                continue;
            r.low = glm::min(r.low, low);
            r.high = glm::max(r.high, high);
            if (!ClipperLib::Orientation(tri))
                ClipperLib::ReversePath(tri);
            triangles.push_back(std::move(tri));
        }
    });
    ClipperLib::Clipper clipper;
    clipper.AddPaths(triangles, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const ClipperLib::Path &path : united) {
        r.area += ClipperLib::Area(path) / (scale * scale);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const ClipperLib::IntPoint &a = path[i];
            const ClipperLib::IntPoint &b = path[(i + 1) % path.size()];
            r.perimeter +=
                std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y)) / scale;
        }
        ++r.outlines;
    }
    return r;
}

// Net area of the drawn outlines: holes by their position (inside an odd number of others),
// whatever their winding.
double netArea(const std::vector<Mesh *> &meshes)
{
    std::vector<ProjectedOutline> outlines;
    for (const Mesh *mesh : meshes)
        outlines.push_back(test::drawnOutline(*mesh));
    const std::vector<std::size_t> holes = holeOutlineIndices(outlines);
    double area = 0.0;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const double a = projectedOutlineArea(outlines[i]);
        area += std::find(holes.begin(), holes.end(), i) != holes.end() ? -a : a;
    }
    return area;
}

TEST(ProjectedContoursOfStepParts, OutlinesCoverThePolyclippingUnionUnderEveryFrame)
{
    int partsSeen = 0;
    for (const Sample &sample : kSamples) {
        std::unique_ptr<Mesh> part = loadStepPart(sample);
        if (!part) {
            std::printf("%s (package %s) is not installed: left out\n", sample.path,
                        sample.package);
            continue;
        }
        ++partsSeen;
        for (const test::NamedFrame &frame : test::testFrames()) {
            SCOPED_TRACE(std::string(sample.name) + ", " + frame.name);
            Scene scene;
            AxisNodeMesh *node = test::addFrameNode(scene, frame.matrix);
            ASSERT_NE(node, nullptr);
            const glm::mat4 toNode = glm::inverse(node->worldMatrix);
            const Reference ref = referenceUnion(part.get(), toNode, false);
            ASSERT_GT(ref.area, 0.0);
            const double tolerance = ref.perimeter * 0.01;
            std::vector<Mesh *> objects{part.get()};
            ToolpathBuilder builder(&scene);

            // The triangle union drawn on the stock grid's plane.
            auto *grid = new GridMesh;
            grid->name = "grid";
            grid->setBounds({-500, -500, -500}, {500, 500, 0});
            scene.add(grid);
            grid->updateMatrixWorld();
            grid->updateBoundingBox();
            const std::vector<Mesh *> footprint =
                builder.buildGridPlaneFootprintLines(objects, {1, 0, 0}, true);
            ASSERT_FALSE(footprint.empty());
            EXPECT_NEAR(netArea(footprint), ref.area, tolerance) << "footprint";

            const std::vector<Mesh *> contours =
                builder.buildProjectedContourMesh(objects, {1, 0, 0}, false, 0);
            ASSERT_FALSE(contours.empty());
            // The faces turned up cover the footprint of a closed part; SOT23's sample is not
            // closed underneath, so the reference is the union of the faces turned up.
            const Reference up = referenceUnion(part.get(), toNode, true);
            EXPECT_NEAR(netArea(contours), up.area, up.perimeter * 0.01) << "facing faces";

            // The top outline lies at the highest point of the faces turned up in the node's
            // frame; the largest is the one selectMode 1 keeps.
            const std::vector<Mesh *> largest =
                builder.buildProjectedContourMesh(objects, {1, 0, 0}, true, 1);
            ASSERT_EQ(largest.size(), 1u);
            double most = 0.0;
            for (const Mesh *m : contours)
                most = std::max(most, projectedOutlineArea(test::drawnOutline(*m)));
            EXPECT_DOUBLE_EQ(projectedOutlineArea(test::drawnOutline(*largest.front())), most);
            EXPECT_NEAR(test::drawnHeight(*largest.front()), up.high.z, 1e-3);

            // The outline the relief bounds the part by, from the job's snapshot: the outer
            // outlines of the faces turned up, holes filled, so at least their net area, and
            // within the footprint (to the union's grid of 1/128 mm).
            const cam::Relief3DInput relief =
                relief3DInputOf(scene, {part.get()}, toolpath::PathGenParams(), {});
            ASSERT_EQ(relief.targets.size(), 1u);
            constexpr double kGrid = 1.0 / 128.0;
            Box3 faced;
            const std::vector<FlaggedContour> outer =
                cam::modelOutlineContours(cam::reliefPieceCorners(relief.targets[0].pieces), faced);
            ASSERT_FALSE(outer.empty());
            double outerArea = 0.0;
            for (const FlaggedContour &c : outer) {
                EXPECT_TRUE(c.closed);
                outerArea += std::fabs(test::signedArea(c.points));
                for (const glm::dvec2 &q : c.points) {
                    EXPECT_GE(q.x, ref.low.x - kGrid);
                    EXPECT_LE(q.x, ref.high.x + kGrid);
                    EXPECT_GE(q.y, ref.low.y - kGrid);
                    EXPECT_LE(q.y, ref.high.y + kGrid);
                }
            }
            EXPECT_GE(outerArea, up.area - up.perimeter * 0.01);
            EXPECT_LE(faced.max.z, ref.high.z + 1e-3);
            EXPECT_GE(faced.min.z, ref.low.z - 1e-3);
        }
    }
    if (partsSeen == 0)
        GTEST_SKIP() << "no STEP sample installed (packages occt-misc, freecad-common)";
}

} // namespace
} // namespace preview
