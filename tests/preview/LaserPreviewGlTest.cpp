// The laser image preview drawn on Mesa under Xvfb: the plate the image job makes of an image
// object shows the engraving picture upright at the object's place.
#include "GlFixture.h"

#include <cam/LaserImageGenerator.h>
#include <platform/Job.h>
#include <preview/LaserSources.h>
#include <preview/ToolpathMesh.h>
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/Scene.h>

#include <glm/mat4x4.hpp>

namespace {

using namespace toolpath;
using namespace preview;
using cam::kLaserImageDone;

class LaserPreviewGl : public FreshTexturesGlTest
{
protected:
    // An image object of 20 x 10 mm at (30, 20) whose picture is dark in its top-left quarter.
    Mesh *addImageObject()
    {
        QImage picture(40, 20, QImage::Format_RGBA8888);
        picture.fill(Qt::white);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                picture.setPixelColor(x, y, Qt::black);
        auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
        material->setPicture(picture);
        auto *mesh = new Mesh(
            new PlaneGeometry({-10, -5, 0}, {-10, 5, 0}, {10, 5, 0}, {10, -5, 0}), material,
            MeshKind::Transparent);
        mesh->setPosition({30.0f, 20.0f, 0.0f});
        scene.add(mesh);
        mesh->updateMatrixWorld();
        return mesh;
    }

    // The colour target's pixel where the world point is drawn.
    QColor at(const Camera &camera, glm::vec3 world) const
    {
        const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1);
        const float x = (clip.x / clip.w + 1.0f) * 0.5f * kWidth;
        const float y = (1.0f - clip.y / clip.w) * 0.5f * kHeight;
        return pixel(static_cast<int>(x), static_cast<int>(y));
    }

    Scene scene;
};

TEST_F(LaserPreviewGl, TexturedPlaneShowsTheEngravingPictureUpright)
{
    cam::LaserImageInput input;
    input.sources = preview::laserImageSourcesOf({addImageObject()});
    input.settings.lineInterval = 0.5f;
    input.settings.speed = 1000.0f;
    input.settings.laserPower = 50.0f;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateLaserImage(input, job);
    ASSERT_EQ(made.code, kLaserImageDone);
    const std::vector<preview::PlacedPreview> placed = preview::placeOperationPreviews(scene, made);
    ASSERT_EQ(placed.size(), 1u);
    Mesh *plane = scene.findMeshRecursive(placed[0].id);
    ASSERT_NE(plane, nullptr);

    clear(QColor(0, 128, 0));
    const Camera camera(kWidth, kHeight, false, glm::vec3(30, 20, 100), glm::vec3(30, 20, 0),
                        glm::vec3(0, 1, 0));
    plane->draw(const_cast<Camera *>(&camera), false, 0);
    save("laser_image_preview.png");
    // The dark quarter is drawn at the object's top left, the rest white.
    EXPECT_LT(at(camera, {25.0f, 22.5f, 0.0f}).lightness(), 60);
    EXPECT_GT(at(camera, {35.0f, 22.5f, 0.0f}).lightness(), 200);
    EXPECT_GT(at(camera, {25.0f, 17.5f, 0.0f}).lightness(), 200);
    EXPECT_GT(at(camera, {35.0f, 17.5f, 0.0f}).lightness(), 200);
    // Outside the plane the background stays.
    EXPECT_EQ(at(camera, {45.0f, 20.0f, 0.0f}), QColor(0, 128, 0));
}

} // namespace
