// Projected contours of real STEP parts (Debian's occt-misc and freecad-common samples) under
// plain, turned, tilted and flipped coordinate nodes: the outlines cover what the polyclipping
// engine's own union of the projected triangles covers.

#include "ContourParts.h"

#include <import/step/StepReader.h>
#include <preview/ToolpathBuilder.h>
#include <preview/internal/TriangleUnionOutlines.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/StepModel.h>

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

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
    std::unique_ptr<Mesh> root(buildStepModel(sample.name, faces, edges));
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
};

Reference referenceUnion(Mesh *root, const glm::mat4 &toNode, bool facingUpOnly)
{
    constexpr double scale = 1e4;
    ClipperLib::Paths triangles;
    visitTree(root, [&](Mesh &mesh) {
        if (mesh.kind != MeshKind::FaceSelectable || !mesh.geometry)
            return;
        const glm::mat4 m = toNode * mesh.worldMatrix;
        const std::vector<glm::vec3> &p = mesh.geometry->position.values;
        const std::vector<std::uint32_t> &idx = mesh.geometry->indices.values;
        for (std::size_t i = 0; i + 3 <= idx.size(); i += 3) {
            ClipperLib::Path tri;
            for (std::size_t k = 0; k < 3; ++k) {
                const glm::vec4 w = m * glm::vec4(p[idx[i + k]], 1.0f);
                tri.emplace_back(static_cast<ClipperLib::cInt>(std::llround(w.x * scale)),
                                 static_cast<ClipperLib::cInt>(std::llround(w.y * scale)));
            }
            if (facingUpOnly && !(ClipperLib::Area(tri) > 0.0))
                continue;
            if (!ClipperLib::Orientation(tri))
                ClipperLib::ReversePath(tri);
            triangles.push_back(std::move(tri));
        }
    });
    ClipperLib::Clipper clipper;
    clipper.AddPaths(triangles, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Reference r;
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

            const std::vector<Mesh *> footprint =
                builder.buildProjectedFootprintMesh(objects, {1, 0, 0}, false, 0);
            ASSERT_FALSE(footprint.empty());
            EXPECT_NEAR(netArea(footprint), ref.area, tolerance) << "footprint";

            const std::vector<Mesh *> contours =
                builder.buildProjectedContourMesh(objects, {1, 0, 0}, false, 0);
            ASSERT_FALSE(contours.empty());
            // The faces turned up cover the footprint of a closed part; SOT23's sample is not
            // closed underneath, so the reference is the union of the faces turned up.
            const Reference up = referenceUnion(part.get(), toNode, true);
            EXPECT_NEAR(netArea(contours), up.area, up.perimeter * 0.01) << "facing faces";

            // The bottom outline lies at the part's lowest point in the node's frame; the
            // largest is the one selectMode 1 keeps.
            Box3 box;
            triangleCornerPoints(&scene, part.get(), box, true);
            EXPECT_NEAR(test::drawnHeight(*footprint.front()), box.min.z, 1e-3f);
            const std::vector<Mesh *> largest =
                builder.buildProjectedFootprintMesh(objects, {1, 0, 0}, true, 1);
            ASSERT_EQ(largest.size(), 1u);
            double most = 0.0;
            for (const Mesh *m : footprint)
                most = std::max(most, projectedOutlineArea(test::drawnOutline(*m)));
            EXPECT_DOUBLE_EQ(projectedOutlineArea(test::drawnOutline(*largest.front())), most);
            EXPECT_NEAR(test::drawnHeight(*largest.front()), box.max.z, 1e-3f);

            // The triangle-union outline variant fills the holes: at least the net area.
            Box3 unionBox;
            const std::vector<FlaggedContour> outer =
                modelOutlinesByTriangleUnion(&scene, {part.get()}, unionBox);
            ASSERT_FALSE(outer.empty());
            double outerArea = 0.0;
            for (const FlaggedContour &c : outer)
                outerArea += contourArea(c);
            EXPECT_GE(outerArea, ref.area - tolerance);
            EXPECT_FALSE(hasNoModelOutline(&scene, {part.get()}));
        }
    }
    if (partsSeen == 0)
        GTEST_SKIP() << "no STEP sample installed (packages occt-misc, freecad-common)";
}

} // namespace
} // namespace preview
