// The rotary relief previews of a real part drawn on Mesa under Xvfb: the cutting passes in
// blue around the part, the links in red, which the "only slow moves" switch hides. The passes
// come from the headless job over the scene's snapshot, the previews from its toolpaths. The
// picture is saved beside the program.
#include "GlFixture.h"

#include <cam/RotaryReliefGenerator.h>
#include <platform/Job.h>
#include <preview/CamShapes.h>
#include <preview/ToolpathMesh.h>

#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlReader.h>
#include <render/core/Camera.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QFile>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using namespace toolpath;
using namespace preview;

// occt-misc's motor scaled into a 6 mm cube along the rotary axis from x = 0, or a 6 mm
// square bar where the package is not installed.
std::vector<glm::vec3> partSoup()
{
    std::vector<glm::vec3> soup;
    QFile file(QStringLiteral("/usr/share/opencascade/data/stl/motor.stl"));
    MeshData data;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (readStl(bytes.constData(), std::size_t(bytes.size()), data) != StlReadFailure::None)
            data = MeshData();
    }
    if (!data.indices.empty()) {
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const glm::vec3 &p : data.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const glm::vec3 e = hi - lo;
        const float scale = 6.0f / std::max({e.x, e.y, e.z});
        const glm::vec3 c = 0.5f * (lo + hi);
        for (std::uint32_t i : data.indices) {
            const glm::vec3 p = data.positions[i];
            soup.emplace_back((p.x - lo.x) * scale, (p.y - c.y) * scale, (p.z - c.z) * scale);
        }
        return soup;
    }
    const glm::vec3 a(0, -3, -3), b(6, 3, 3);
    const glm::vec3 k[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                            {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto &f : faces)
        for (int v : f)
            soup.push_back(k[v]);
    return soup;
}

PathGenParams request(std::int32_t type, float radius, bool finishing)
{
    PathGenParams p;
    p.toolType = type;
    p.toolRadius = radius;
    p.tipRadius = 0.0f;
    p.stepOver = 60.0;
    p.stepDown = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.startZ = 8.0f;
    p.finishing = finishing;
    return p;
}

using RotationReliefPreviewGl = GlTest;

TEST_F(RotationReliefPreviewGl, PassesDrawBlueAroundThePartAndLinksRed)
{
    Scene scene;
    // The world's own axes: the rotary axis is the world x axis.
    scene.setCurrentAxisNode(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    AxisNodeMesh *node = scene.currentAxisNode();
    ASSERT_NE(node, nullptr);
    const std::vector<glm::vec3> soup = partSoup();
    std::vector<std::uint32_t> indices(soup.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint32_t(i);
    Mesh *part = Mesh::createPhongMesh(soup, indices, {}, {});
    node->add(part);
    node->updateMatrixWorld();
    part->updateBoundingBox();

    const cam::RotaryReliefInput input = preview::rotaryReliefInputOf(
        scene, {part}, request(1, 0.5f, false), {request(0, 0.4f, true)});
    InlineJobContext job;
    const cam::OperationResult made = cam::generateRotaryRelief(input, job);
    ASSERT_EQ(made.code, kGenerationDone) << made.refusal;
    ASSERT_EQ(made.passes.size(), 2u);
    std::vector<Mesh *> previews;
    for (const preview::PlacedPreview &placed : preview::placeOperationPreviews(scene, made)) {
        Mesh *mesh = scene.findMeshRecursive(placed.id);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(mesh->geometry->bindVertexArray());
        mesh->updateMatrixWorld();
        previews.push_back(mesh);
    }
    ASSERT_EQ(previews.size(), 2u);

    // Looking down on the part along -z, the axis across the picture: world x from -6 to 12
    // and y from -9 to 9 fill it.
    Camera camera(kWidth, kHeight, false, glm::vec3(3, 0, 100), glm::vec3(3, 0, 0),
                  glm::vec3(0, 1, 0));
    camera.left = -9.0f;
    camera.right = 9.0f;
    camera.bottom = -9.0f;
    camera.top = 9.0f;
    const auto count = [&](const QColor &colour) {
        const QImage picture = image();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += colorDistance(picture.pixelColor(x, y), colour) < 60;
        return n;
    };
    const auto draw = [&] {
        clear();
        for (Mesh *mesh : previews)
            mesh->draw(&camera, false, 0);
    };
    draw();
    save("rotary_relief_preview.png");
    const int blue = count(QColor(0, 0, 255));
    EXPECT_GT(blue, kWidth * kHeight / 50) << "passes cover the part";
    EXPECT_GT(count(QColor(255, 0, 0)), 0) << "links between passes";
    // Blue lies over the part's length only: nothing left of x = -1.5, three tool radii before
    // the part's end at x = 0 (pixel 64 of 256 over x from -6 to 12).
    const QImage picture = image();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 4; ++x)
            ASSERT_GT(colorDistance(picture.pixelColor(x, y), QColor(0, 0, 255)), 60)
                << "blue at " << x << "," << y;

    for (Mesh *mesh : previews)
        dynamic_cast<GCodeMaterial *>(mesh->material)->showOnlySlowMove = true;
    draw();
    save("rotary_relief_preview_cuts.png");
    EXPECT_EQ(count(QColor(255, 0, 0)), 0) << "only the cutting moves are left";
    EXPECT_GT(count(QColor(0, 0, 255)), blue / 2);
}

} // namespace
