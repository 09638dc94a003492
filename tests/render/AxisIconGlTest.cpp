/*
 * Draws sprites, the axis icon and a picture plane, then reads pixels back to check what ends up
 * on screen. Each draw goes over a blue background, so a part that is hidden, edge-on or left out
 * of the pass shows as blue. Two cameras look at the origin, one from +z and one from +x, and
 * pixelAt finds where a world point lands in the frame. Picture files stay in the fixture's
 * temporary folder for the whole test, because a texture is loaded at the first draw.
 */
#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/Texture.h>
#include <render/primitives/internal/AxisHelper.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/primitives/internal/Sprite.h>
#include <render/scene/ImageAttributes.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

const QColor kBackground(0, 0, 255);

// The limits leave room for blending at an icon's edges, yet still separate red from green and
// from the background, whose blue of 255 fails the last condition.
bool reddish(const QColor &c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

bool greenish(const QColor &c)
{
    return c.green() > 150 && c.red() < 90 && c.blue() < 90;
}

} // namespace

class AxisIconGl : public FreshTexturesGlTest
{
protected:
    // A picture file of one colour in the test's own folder.
    std::string pictureFile(const char *name, const QColor &colour, int w = 8, int h = 8)
    {
        QImage picture(w, h, QImage::Format_RGBA8888);
        picture.fill(colour);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path));
        return path.toStdString();
    }

    // The pixel (y from the top) under a world point.
    QColor pixelAt(const Camera &camera, const glm::vec3 &world) const
    {
        // Dividing by w brings a visible point to -1..1, which is scaled to 0..1 and then to
        // pixels: the camera's target gives 0, then 0.5, then half of kWidth. The y computed here
        // grows upwards while pixel() counts from the top, hence the flip. Nothing clamps the
        // result, so the point must lie in view.
        const glm::vec4 clip =
            camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
        return pixel(x, kHeight - 1 - y);
    }

    QColor centreAfterDrawing(Mesh &mesh, const Camera &camera, int pass)
    {
        clear(kBackground);
        mesh.draw(const_cast<Camera *>(&camera), false, pass);
        return pixel(kWidth / 2, kHeight / 2);
    }

    QTemporaryDir dir;
    Camera top{kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
    Camera side{kWidth, kHeight, false, glm::vec3(100, 0, 0), glm::vec3(0), glm::vec3(0, 0, 1)};
};

TEST_F(AxisIconGl, SpriteFacesTheCameraFromEveryDirection)
{
    const std::string white = pictureFile("white.png", Qt::white);
    Sprite sprite(glm::vec2(10.0f, 10.0f), white);
    // White times the material colour leaves that colour unchanged, so the sprite must come out
    // pure red.
    sprite.material->color = glm::vec3(1, 0, 0);
    EXPECT_EQ(centreAfterDrawing(sprite, top, 0), QColor(255, 0, 0));
    EXPECT_EQ(centreAfterDrawing(sprite, side, 0), QColor(255, 0, 0)) << "turned to the eye";
    save("sprite_from_the_side.png");
    // The same quad without the turn is seen edge-on from the side.
    Mesh plain(new PlaneGeometry(glm::vec3(-10, -10, 0), glm::vec3(-10, 10, 0),
                                 glm::vec3(10, 10, 0), glm::vec3(10, -10, 0)),
               new MeshBasicMaterial(glm::vec3(1, 0, 0)), MeshKind::Ordinary);
    // From +x this quad has no width on screen, which shows that the sprite was visible there
    // because of its turn.
    EXPECT_EQ(centreAfterDrawing(plain, side, 0), kBackground);
}

TEST_F(AxisIconGl, TransparentSpriteDrawsInTheTransparentPassOnly)
{
    Sprite sprite(glm::vec2(10.0f, 10.0f), pictureFile("white.png", Qt::white));
    sprite.kind = MeshKind::Transparent;
    // Pass 1 leaves transparent meshes out, pass 2 draws them, and pass 0 draws them as well.
    EXPECT_EQ(centreAfterDrawing(sprite, top, 1), kBackground);
    EXPECT_EQ(centreAfterDrawing(sprite, top, 2), QColor(255, 255, 255));
    EXPECT_EQ(centreAfterDrawing(sprite, top, 0), QColor(255, 255, 255));
}

TEST_F(AxisIconGl, MissingPictureLeavesTheSpriteInItsColour)
{
    Sprite sprite(glm::vec2(10.0f, 10.0f), dir.filePath("missing.png").toStdString());
    sprite.material->color = glm::vec3(0, 1, 0);
    EXPECT_EQ(centreAfterDrawing(sprite, top, 0), QColor(0, 255, 0));
}

TEST_F(AxisIconGl, AxisHelperShowsTheIconsOfItsSide)
{
    AxisHelper helper(30.0f);
    clear(kBackground);
    helper.draw(&top, false, 0);
    EXPECT_EQ(pixelAt(top, {30, 0, 0}), kBackground) << "hidden until placed";
    helper.placeAt(glm::vec3(0, 0, 0));
    clear(kBackground);
    helper.draw(&top, false, 0);
    save("axis_helper_upright.png");
    // The icon pictures cross at their centres, tinted by the axis colour.
    EXPECT_TRUE(reddish(pixelAt(top, {30, 0, 0}))) << pixelAt(top, {30, 0, 0}).name().toStdString();
    EXPECT_TRUE(greenish(pixelAt(top, {0, 30, 0})));
    EXPECT_EQ(pixelAt(top, {-30, 0, 0}), kBackground);
    // One unit below the plane is enough to mirror the triad: the red x icon now shows at -30,
    // while the green y icon stays at +30.
    helper.placeAt(glm::vec3(0, 0, -1));
    clear(kBackground);
    helper.draw(&top, false, 0);
    save("axis_helper_mirrored.png");
    EXPECT_TRUE(reddish(pixelAt(top, {-30, 0, -1})));
    EXPECT_TRUE(greenish(pixelAt(top, {0, 30, -1})));
    EXPECT_EQ(pixelAt(top, {30, 0, -1}), kBackground);
}

TEST_F(AxisIconGl, CopyOfAPicturePlaneKeepsItsAdjustedGreyTexture)
{
    const std::string path = pictureFile("colour.png", QColor(200, 100, 50), 8, 4);
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f), path);
    auto plane =
        std::make_unique<Mesh>(new PlaneGeometry(glm::vec3(-40, -20, 0), glm::vec3(-40, 20, 0),
                                                 glm::vec3(40, 20, 0), glm::vec3(40, -20, 0)),
                               material, MeshKind::Transparent);
    EXPECT_EQ(centreAfterDrawing(*plane, top, 0), QColor(200, 100, 50));
    ASSERT_NE(material->texture(), nullptr) << "the texture exists from the first draw";
    ImageEditState builder;
    builder.setImportedImage(plane.get());
    applyImageAttributes(plane.get(), Image_Attr{10.0, 0.0, 1.0});
    // (210, 110, 60) in grey: 134.
    EXPECT_EQ(centreAfterDrawing(*plane, top, 0), QColor(134, 134, 134));
    std::unique_ptr<Mesh> copy(plane->clone());
    // The original goes first, so the copy's grey must come from a texture that outlives it.
    plane.reset();
    EXPECT_EQ(centreAfterDrawing(*copy, top, 0), QColor(134, 134, 134));
    auto *copied = dynamic_cast<MeshBasicMaterial *>(copy->material);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->texture(), nullptr);
    const std::vector<unsigned char> texels = copied->texture()->readPixels(4);
    ASSERT_FALSE(texels.empty());
    EXPECT_EQ(texels[0], 134);
    // The copy's adjustments start from the colour picture too.
    applyImageAttributes(copy.get(), Image_Attr{});
    // Default attributes still turn the picture grey but add no brightness: (200, 100, 50) gives
    // 124. Starting from the copy's grey texture would leave 134.
    EXPECT_EQ(centreAfterDrawing(*copy, top, 0), QColor(124, 124, 124));
    save("picture_plane_copy.png");
}
