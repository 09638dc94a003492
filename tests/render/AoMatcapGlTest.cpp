/*
 * Renders meshes and reads colours back, from the frame or from a texture, to check how ambient
 * occlusion, cloning and image adjustment work on a live GL context. The occlusion test draws a
 * quad over blue and compares its centre pixel with a draw that has no ao. The picture test has to
 * draw first, since that draw creates the texture it then adjusts and reads.
 */
#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/Texture.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/internal/AOEnhancedMatcapMaterial.h>
#include <render/scene/ImageAttributes.h>

#include <QTemporaryDir>

#include <memory>

class AoMatcapGl : public FreshTexturesGlTest
{
protected:
    // A square facing the camera with one ao value at every corner.
    std::unique_ptr<Mesh> square(float ao, bool withAo, float strength)
    {
        // Without ao the attribute stays empty and the ao argument has no effect. The quad spans
        // -30 to 30 around the point the camera looks at, so it covers the centre pixel.
        auto *g = new Geometry;
        g->position.setData({{-30, -30, 0}, {30, -30, 0}, {30, 30, 0}, {-30, 30, 0}});
        g->normal.setData(std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
        g->uv.setData(std::vector<glm::vec2>(4, glm::vec2(0)));
        if (withAo)
            g->ao.setData(std::vector<float>(4, ao));
        g->indices.setData({0, 1, 2, 0, 2, 3});
        auto *material = new AOEnhancedMatcapMaterial;
        material->aoStrength = strength;
        // Dark enough that the lit colour does not saturate.
        material->color = material->baseColor = glm::vec3(0.4f);
        return std::make_unique<Mesh>(g, material, MeshKind::Ordinary);
    }

    QColor centreAfterDrawing(Mesh &mesh)
    {
        // Blue has no red and is not black, so a mesh that draws nothing fails both the brightness
        // and the black checks.
        clear(QColor(0, 0, 255));
        mesh.draw(&camera, false, 0);
        return pixel(kWidth / 2, kHeight / 2);
    }

    Camera camera{kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
};

TEST_F(AoMatcapGl, OcclusionDarkensToBlack)
{
    auto plain = square(0.0f, false, 1.0f);
    const QColor lit = centreAfterDrawing(*plain);
    EXPECT_GT(lit.red(), 60) << "without ao the model is lit";
    auto full = square(1.0f, true, 1.0f);
    EXPECT_EQ(centreAfterDrawing(*full), QColor(0, 0, 0));
    // 0.75 at strength 2 makes 1.5, beyond full occlusion, and must still end in plain black.
    auto clamped = square(0.75f, true, 2.0f);
    EXPECT_EQ(centreAfterDrawing(*clamped), QColor(0, 0, 0));
    auto half = square(0.5f, true, 1.0f);
    const QColor dim = centreAfterDrawing(*half);
    EXPECT_NEAR(dim.red(), lit.red() / 2, 3);
}

TEST_F(AoMatcapGl, CloneHasItsOwnProgram)
{
    AOEnhancedMatcapMaterial source;
    std::unique_ptr<Material> copy(source.clone());
    EXPECT_EQ(copy->name, "AOEnhancedMatcapMaterial");
    EXPECT_NE(copy->shaderProgram.get(), source.shaderProgram.get());
    // Destroying the copy first shows that it releases nothing the source still needs.
    copy.reset();
    EXPECT_TRUE(source.programReady());
}

TEST_F(AoMatcapGl, ImageAdjustmentRefreshesThePlaneTexture)
{
    QTemporaryDir dir;
    QImage picture(8, 4, QImage::Format_RGBA8888);
    picture.fill(QColor(100, 100, 100));
    const QString path = dir.filePath("grey.png");
    ASSERT_TRUE(picture.save(path));
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f), path.toStdString());
    Mesh plane(new PlaneGeometry(glm::vec3(-4, -2, 0), glm::vec3(-4, 2, 0), glm::vec3(4, 2, 0),
                                 glm::vec3(4, -2, 0)),
               material, MeshKind::Transparent);
    plane.sourceImage = picture;
    clear();
    plane.draw(&camera, false, 0); // loads the texture
    ASSERT_NE(material->texture(), nullptr);
    // Brightness 50 takes grey 100 to 150, well below 255, so clamping cannot hide an error. Four
    // bytes are read per texel, which puts alpha at index 3.
    applyImageAttributes(&plane, Image_Attr{50.0, 0.0, 1.0});
    const std::vector<unsigned char> pixels = material->texture()->readPixels(4);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], 100 + 50) << "brightness in grey levels";
    EXPECT_EQ(pixels[3], 255);
}
