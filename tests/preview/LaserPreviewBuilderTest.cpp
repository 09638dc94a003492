// The laser path generator's scene side: image objects become textured planes of their
// engraving picture, outline meshes become toolpath previews, and each run replaces exactly the
// previews it was told about. No GL context: textures are made at the first draw.
#include "LineMeshes.h"

#include <cam/RecordRequests.h>
#include <preview/LaserPreviewBuilder.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace {

using namespace toolpath;
using cam::kLaserImageDone;
using cam::kLaserImageInvalid;
using cam::kLaserImageNoPicture;
using toolpath::test::addLineMesh;
using toolpath::test::previewsInScene;

// An image object w x h mm centred at (cx, cy) showing the picture.
Mesh *addImageMesh(Scene &scene, const QImage &picture, float w, float h, float cx = 0.0f,
                   float cy = 0.0f)
{
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setPicture(picture);
    // The corners run bottom left, top left, top right, bottom right around the local origin, so
    // the position set below is the object's centre.
    auto *mesh = new Mesh(new PlaneGeometry({-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0},
                                            {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}),
                          material, MeshKind::Transparent);
    mesh->setPosition({cx, cy, 0.0f});
    scene.add(mesh);
    // Nothing is drawn in these tests, so the world matrix is brought up to the new position by
    // hand before the builder reads the object.
    mesh->updateMatrixWorld();
    return mesh;
}

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// The default pitch of 0.5 mm gives two pixels per millimetre: a 4 mm object becomes 8 pixels
// wide.
ImageEngravingSettings imageSettings(float pitch = 0.5f)
{
    ImageEngravingSettings s;
    s.speed = 1200.0f;
    s.laserPower = 50.0f;
    s.lineInterval = pitch;
    return s;
}

class LaserPreviewBuilderTest : public testing::Test
{
protected:
    // Declared before the builder, which keeps a pointer to it: members are built in this order
    // and destroyed in reverse, so the scene outlives the builder.
    Scene scene;
    LaserPreviewBuilder builder{&scene};
};

TEST_F(LaserPreviewBuilderTest, ImageObjectBecomesAPlaneOfOnePixelPerLineInterval)
{
    Mesh *image = addImageMesh(scene, filled(40, 20, Qt::black), 20.0f, 10.0f, 5.0f, 7.0f);
    builder.setSelectedMeshes({image});
    // A start value that the run has to overwrite, so the check of the result does not pass on a
    // leftover.
    std::int32_t result = 99;
    const MeshNameMap ids = builder.buildImagePreview(imageSettings(0.1f), result);
    EXPECT_EQ(result, kLaserImageDone);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(ids.at(0).size(), 1u);
    Mesh *plane = scene.findMeshRecursive(ids.at(0)[0]);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->kind, MeshKind::Toolpath);
    const auto *material = dynamic_cast<MeshBasicMaterial *>(plane->material);
    ASSERT_NE(material, nullptr);
    // The size follows from the object and the pitch, not from the 40 x 20 source: 20 mm / 0.1 mm
    // = 200 and 10 mm / 0.1 mm = 100.
    EXPECT_EQ(material->picture().size(), QSize(200, 100));
    // With the centre at (5, 7) and half sizes of 10 and 5, left is 5 - 10 = -5, top 7 + 5 = 12,
    // right 15 and bottom 2.
    const auto &corners = plane->geometry->position.values;
    ASSERT_EQ(corners.size(), 4u);
    // The second corner is the top-left one, where the picture's first pixel lies.
    EXPECT_NEAR(corners[1].x, -5.0f, 1e-4f);
    EXPECT_NEAR(corners[1].y, 12.0f, 1e-4f);
    EXPECT_NEAR(corners[3].x, 15.0f, 1e-4f);
    EXPECT_NEAR(corners[3].y, 2.0f, 1e-4f);
    ASSERT_EQ(builder.generatedParams().size(), 1u);
    const PathGenParams p = builder.generatedParams()[0];
    EXPECT_EQ(p.toolType, -1);
    EXPECT_EQ(p.cutMode, 2);
    // The laser power of 50 arrives as the fraction 0.5.
    EXPECT_FLOAT_EQ(p.spindleSpeed, 0.5f);
    EXPECT_FLOAT_EQ(p.lineInterval(), 0.1f);
    EXPECT_EQ(p.outputName, "image");
    EXPECT_GT(builder.processingTime(), 0.0);
    EXPECT_EQ(builder.core().imageOrigin(), glm::vec3(5.0f, 7.0f, 0.0f));
}

// Three runs over one black object. Each run is handed the ids of the run before, without which
// the older planes would stay in the scene and the count at the end would not show a replacement.
TEST_F(LaserPreviewBuilderTest, ReverseModeInvertsAndForwardBurnsAll)
{
    Mesh *image = addImageMesh(scene, filled(8, 8, Qt::black), 4.0f, 4.0f);
    builder.setSelectedMeshes({image});
    ImageEngravingSettings s = imageSettings();
    s.forward = false;
    std::int32_t result = 99;
    MeshNameMap ids = builder.buildImagePreview(s, result);
    ASSERT_EQ(result, kLaserImageDone);
    // Looks the plane up in the scene by its id, so it has to be called before a later run removes
    // that plane.
    auto picture = [&](const MeshNameMap &map) {
        return dynamic_cast<MeshBasicMaterial *>(scene.findMeshRecursive(map.at(0)[0])->material)
            ->picture();
    };
    EXPECT_EQ(picture(ids).pixelColor(3, 3), QColor(255, 255, 255));
    // A picture white everywhere burns nowhere: no jump in the bidirectional scans.
    s.bidirectional = true;
    builder.setPreviewMeshIds(ids);
    ids = builder.buildImagePreview(s, result);
    EXPECT_EQ(builder.processingTime(), 0.0);
    // Only the direction changes here; two-way scanning stays on, so the black pixel below comes
    // from the forward setting alone.
    s.forward = true;
    builder.setPreviewMeshIds(ids);
    ids = builder.buildImagePreview(s, result);
    EXPECT_EQ(picture(ids).pixelColor(3, 3), QColor(0, 0, 0));
    EXPECT_EQ(previewsInScene(scene, ids), 1u) << "each run replaced the one before";
}

TEST_F(LaserPreviewBuilderTest, TurnedImageEngravesWhatTheSceneShows)
{
    // A dark top-left quarter on a 4 x 2 mm object, turned a quarter counter-clockwise: the
    // quarter is then at the bottom left, on a 2 x 4 mm extent.
    QImage picture = filled(8, 4, Qt::white);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixelColor(x, y, Qt::black);
    Mesh *image = addImageMesh(scene, picture, 4.0f, 2.0f);
    // A quarter turn takes (x, y) to (-y, x): the dark part at x -2..0, y 0..1 lands at x -1..0, y
    // -2..0.
    image->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)), false);
    image->updateMatrixWorld();
    builder.setSelectedMeshes({image});
    std::int32_t result = 99;
    const MeshNameMap ids = builder.buildImagePreview(imageSettings(), result);
    ASSERT_EQ(result, kLaserImageDone);
    const QImage shown =
        dynamic_cast<MeshBasicMaterial *>(scene.findMeshRecursive(ids.at(0)[0])->material)
            ->picture();
    // At 0.5 mm per pixel the 2 x 4 mm extent is 4 x 8 pixels, and the dark part fills columns
    // 0..1 of rows 4..7.
    ASSERT_EQ(shown.size(), QSize(4, 8));
    // Opposite corners of the dark block, so its place and its size are both checked; the two
    // white pixels after them would be dark if the picture were turned the wrong way or not at
    // all.
    EXPECT_EQ(shown.pixelColor(0, 7), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(1, 4), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(3, 7), QColor(255, 255, 255));
}

TEST_F(LaserPreviewBuilderTest, TwoImagesTwoPreviewsAndTheSecondsOfTheLast)
{
    Mesh *a = addImageMesh(scene, filled(4, 4, Qt::black), 2.0f, 2.0f);
    Mesh *b = addImageMesh(scene, filled(4, 4, Qt::white), 2.0f, 2.0f, 10.0f, 0.0f);
    // The order matters: the white object has to come last, since the time read at the end is that
    // of the last image.
    builder.setSelectedMeshes({a, b});
    std::int32_t result = 99;
    ImageEngravingSettings s = imageSettings();
    // The zero time below relies on two-way scans, where a picture with nothing to burn has no
    // jumps to count.
    s.bidirectional = true;
    const MeshNameMap ids = builder.buildImagePreview(s, result);
    ASSERT_EQ(result, kLaserImageDone);
    EXPECT_EQ(ids.at(0).size(), 2u);
    EXPECT_EQ(builder.generatedParams().size(), 2u);
    EXPECT_EQ(builder.processingTime(), 0.0) << "the white one, handled last, burns nowhere";
}

TEST_F(LaserPreviewBuilderTest, RefusesWhatGivesNoPicture)
{
    Mesh *empty = addImageMesh(scene, QImage(), 4.0f, 4.0f);
    builder.setSelectedMeshes({empty});
    std::int32_t result = 99;
    EXPECT_TRUE(builder.buildImagePreview(imageSettings(), result).empty());
    EXPECT_EQ(result, kLaserImageNoPicture);
    // Smaller than half a line interval: it resamples to no pixel.
    Mesh *tiny = addImageMesh(scene, filled(4, 4, Qt::black), 0.2f, 0.2f);
    // 0.2 mm at 0.5 mm per pixel is 0.4 of a pixel, which rounds to none.
    builder.setSelectedMeshes({tiny});
    EXPECT_TRUE(builder.buildImagePreview(imageSettings(), result).empty());
    EXPECT_EQ(result, kLaserImageNoPicture);
    // A pitch of zero would ask for an unbounded picture.
    Mesh *image = addImageMesh(scene, filled(4, 4, Qt::black), 4.0f, 4.0f);
    // Picture and size are both usable here, so the refusal comes from the pitch alone, and it has
    // a result code of its own.
    builder.setSelectedMeshes({image});
    EXPECT_TRUE(builder.buildImagePreview(imageSettings(0.0f), result).empty());
    EXPECT_EQ(result, kLaserImageInvalid);
}

TEST_F(LaserPreviewBuilderTest, RunRemovesExactlyTheNamedPreviews)
{
    Mesh *image = addImageMesh(scene, filled(4, 4, Qt::black), 2.0f, 2.0f);
    builder.setSelectedMeshes({image});
    std::int32_t result = 99;
    const MeshNameMap first = builder.buildImagePreview(imageSettings(), result);
    // The builder is told of no earlier previews, so the second run places its plane beside the
    // first and both are in the scene afterwards.
    builder.setPreviewMeshIds({});
    const MeshNameMap second = builder.buildImagePreview(imageSettings(), result);
    EXPECT_EQ(previewsInScene(scene, first), 1u) << "an empty map removes nothing";
    // The same mesh named twice leaves once.
    MeshNameMap both = second;
    both[0].push_back(second.at(0)[0]);
    // The list now names the second plane twice and the first once. By the time the repeated id is
    // reached its mesh is already gone, and the run has to get past that.
    both[0].push_back(first.at(0)[0]);
    builder.setPreviewMeshIds(both);
    const MeshNameMap third = builder.buildImagePreview(imageSettings(), result);
    EXPECT_EQ(previewsInScene(scene, first), 0u);
    EXPECT_EQ(previewsInScene(scene, second), 0u);
    EXPECT_EQ(previewsInScene(scene, third), 1u);
}

TEST_F(LaserPreviewBuilderTest, VectorPreviewsHangUnderTheAxisNodeWithProgress)
{
    // With the node at (100, 50), the first outline, 110..130 by 60..80 in the world, lies at
    // 10..30 by 10..30 in the node's frame.
    scene.addAxisNode({100.0f, 50.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
    ASSERT_NE(scene.currentAxisNode(), nullptr);
    // Both outlines repeat their first point at the end, which closes them; a fill needs that.
    Mesh *outer = addLineMesh(scene, {{110, 60}, {130, 60}, {130, 80}, {110, 80}, {110, 60}});
    Mesh *far = addLineMesh(scene, {{150, 60}, {160, 60}, {160, 70}, {150, 70}, {150, 60}});
    builder.setSelectedMeshes({outer, far});
    // The hub keeps its slots: they hold their records.
    auto steps = std::make_shared<std::vector<std::int32_t>>();
    auto visible = std::make_shared<std::vector<bool>>();
    // The hub is one shared instance, so a signal raised by a later test still reaches these
    // slots. References to locals would dangle by then.
    Sigs *hub = Sigs::instance();
    hub->progressStep.connect([steps](std::int32_t s) { steps->push_back(s); });
    hub->progressVisible.connect([visible](bool on) { visible->push_back(on); });
    VectorEngravingSettings s;
    s.laserMode = 1;
    s.speed = 900.0f;
    s.laserPower = 30.0f;
    s.lineInterval = 1.0f;
    std::int32_t result = 99;
    const MeshNameMap ids = builder.buildVectorPaths(s, result);
    EXPECT_EQ(result, kLaserVectorDone);
    ASSERT_EQ(ids.at(0).size(), 2u);
    // Two outlines give three steps. The records are compared before the second run, which could
    // add to the same vectors.
    EXPECT_EQ(*steps, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(*visible, (std::vector<bool>{true, false}));
    for (const std::string &id : ids.at(0)) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->parent, scene.currentAxisNode());
        EXPECT_EQ(mesh->name, "gcode_polyline");
        // In the axis node's frame: the first outline spans 10..30 by 10..30.
        for (const glm::vec3 &p : mesh->geometry->position.values) {
            // Both bounds hold for the second outline too, which spans 50..60 by 10..20 here.
            // Points left in world coordinates would fail on y, where they start at 60.
            EXPECT_GE(p.x, 9.99f);
            EXPECT_LE(p.y, 30.01f);
        }
    }
    // An open outline in a fill run removes the previews and places none.
    Mesh *open = addLineMesh(scene, {{110, 60}, {130, 60}, {130, 80}, {110, 60}});
    // Lifts the last point from y 60 to 60.5, so the end no longer meets the start at (110, 60).
    open->geometry->position.values.back() += glm::vec3(0.0f, 0.5f, 0.0f);
    builder.setSelectedMeshes({open});
    // Hands over the two previews of the good run, to see that they leave the scene even though
    // this run fails.
    builder.setPreviewMeshIds(ids);
    EXPECT_TRUE(builder.buildVectorPaths(s, result).empty());
    EXPECT_EQ(result, kLaserVectorNotClosed);
    EXPECT_EQ(previewsInScene(scene, ids), 0u);
}

} // namespace

namespace {

using namespace toolpath;

// The settings come from the records' stored keys, older spellings included.
TEST(LaserEngravingSettings, FilledFromTheOperationRecords)
{
    LaserImagePath image;
    // The double t in bidirecttional belongs to the stored key; correcting it here would no longer
    // test that spelling.
    image.fromJson(QJsonObject{{"speed", 1500.0}, {"laserpower", 35.0}, {"forward", false},
                               {"branches", true}, {"bidirecttional", true},
                               {"lineinterval", 0.2}, {"dpi", 127}, {"scanangle", 90},
                               {"zoffset", 1.5}, {"passesnum", 3}});
    const ImageEngravingSettings i = cam::imageEngravingSettings(image);
    EXPECT_EQ(i.speed, 1500.0f);
    EXPECT_EQ(i.laserPower, 35.0f);
    EXPECT_FALSE(i.forward);
    EXPECT_TRUE(i.branches);
    EXPECT_TRUE(i.bidirectional);
    EXPECT_FLOAT_EQ(i.lineInterval, 0.2f);
    EXPECT_EQ(i.dpi, 127);
    EXPECT_EQ(i.scanAngle, 90);
    EXPECT_EQ(i.passes, 3);

    LaserVectorPath vector;
    vector.fromJson(QJsonObject{{"speed", 800.0}, {"laserpower", 60.0}, {"lasermode", 2},
                                {"fIndentDistance", 0.4}, {"bidirectional", true},
                                {"lineinterval", 0.15}, {"linesperinch", 170},
                                {"scanangle", 45}, {"zoffset", 0.5}, {"passesnum", 2}});
    const VectorEngravingSettings v = cam::vectorEngravingSettings(vector);
    EXPECT_EQ(v.speed, 800.0f);
    EXPECT_EQ(v.laserMode, 2);
    EXPECT_FLOAT_EQ(v.indentDistance, 0.4f);
    // The flag is compared as a number here: a stored true arrives as 1.
    EXPECT_EQ(v.bidirectional, 1);
    EXPECT_FLOAT_EQ(v.lineInterval, 0.15f);
    // The nearest whole count for 0.15 mm would be 25.4 / 0.15 = 169, so 170 shows that this field
    // is read from its own key.
    EXPECT_EQ(v.linesPerInch, 170);
    EXPECT_EQ(v.scanAngle, 45);
    EXPECT_FLOAT_EQ(v.zOffset, 0.5f);
    EXPECT_EQ(v.passes, 2);
}

} // namespace
