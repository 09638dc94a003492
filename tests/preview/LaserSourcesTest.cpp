// What the laser jobs read off the scene and what their results become there: an image
// object's picture, extent, centre and turn engrave as a plate of one pixel per line interval
// at the object's place; outline meshes under an axis node engrave in that node's frame and
// their previews hang under it. No GL context: textures are made at the first draw.
#include "LineMeshes.h"

#include <cam/LaserImageGenerator.h>
#include <cam/LaserVectorGenerator.h>
#include <cam/RecordRequests.h>
#include <platform/Job.h>
#include <preview/LaserSources.h>
#include <preview/ToolpathMesh.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace {

using namespace toolpath;
using namespace preview;
using cam::kLaserImageDone;
using cam::OperationResult;
using preview::test::addLineMesh;

// An image object w x h mm centred at (cx, cy) showing the picture.
Mesh *addImageMesh(Scene &scene, const QImage &picture, float w, float h, float cx = 0.0f,
                   float cy = 0.0f)
{
    // The picture goes onto the material before the mesh exists, and the mesh is then built as
    // Transparent. The mixed-list test relies on such a mesh being taken as an image object while
    // a line mesh is not.
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setPicture(picture);
    // The corners run bottom-left, top-left, top-right, bottom-right around the local origin, so
    // the object's place comes from setPosition alone. The plate test reads corners 1 and 3 of the
    // preview in this same order.
    auto *mesh = new Mesh(new PlaneGeometry({-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0},
                                            {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}),
                          material, MeshKind::Transparent);
    mesh->setPosition({cx, cy, 0.0f});
    scene.add(mesh);
    // Refreshed after the position is set and the mesh is in the scene, so the world matrix
    // already holds (cx, cy) when a test reads the sources.
    mesh->updateMatrixWorld();
    return mesh;
}

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// The default pitch of 0.5 gives two pixels per millimetre: a 4 x 4 mm object becomes an 8 x 8
// plate. Tests that probe single pixels count on this.
ImageEngravingSettings imageSettings(float pitch = 0.5f)
{
    ImageEngravingSettings s;
    s.speed = 1200.0f;
    s.laserPower = 50.0f;
    s.lineInterval = pitch;
    return s;
}

// The image job over the objects as the work area snapshots them.
OperationResult engrave(const std::vector<Mesh *> &images, const ImageEngravingSettings &s)
{
    cam::LaserImageInput input;
    input.settings = s;
    // The sources are taken from the meshes at the time of the call, so a test has to finish
    // moving or turning its objects before it engraves them.
    input.sources = preview::laserImageSourcesOf(images);
    InlineJobContext job;
    return cam::generateLaserImage(input, job);
}

TEST(LaserSources, ImageObjectBecomesAPlateOfOnePixelPerLineInterval)
{
    Scene scene;
    // The picture has 2 pixels per millimetre (40 over 20 mm), unlike the pitch of 0.1 used below.
    // The plate's size therefore shows whether it follows the extent or the picture's own pixels.
    Mesh *image = addImageMesh(scene, filled(40, 20, Qt::black), 20.0f, 10.0f, 5.0f, 7.0f);
    const std::vector<cam::LaserImageSource> sources = preview::laserImageSourcesOf({image});
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_FLOAT_EQ(sources[0].width, 20.0f);
    EXPECT_FLOAT_EQ(sources[0].height, 10.0f);
    EXPECT_EQ(sources[0].centre, glm::vec3(5.0f, 7.0f, 0.0f));

    const OperationResult made = engrave({image}, imageSettings(0.1f));
    ASSERT_EQ(made.code, kLaserImageDone);
    // Placing puts the previews into the scene and hands back their ids, so the mesh is looked up
    // by id afterwards.
    const std::vector<preview::PlacedPreview> placed = preview::placeOperationPreviews(scene, made);
    ASSERT_EQ(placed.size(), 1u);
    Mesh *plane = scene.findMeshRecursive(placed[0].id);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->kind, MeshKind::Toolpath);
    const auto *material = dynamic_cast<MeshBasicMaterial *>(plane->material);
    ASSERT_NE(material, nullptr);
    // 20 mm / 0.1 = 200 columns and 10 mm / 0.1 = 100 rows, whatever the 40 x 20 pixels of the
    // source picture.
    EXPECT_EQ(material->picture().size(), QSize(200, 100));
    const auto &corners = plane->geometry->position.values;
    ASSERT_EQ(corners.size(), 4u);
    // The second corner is the top-left one, where the picture's first pixel lies.
    EXPECT_NEAR(corners[1].x, -5.0f, 1e-4f);
    // From the centre (5, 7) and half extents 10 and 5, the top-left corner is (5 - 10, 7 + 5) =
    // (-5, 12) and the bottom-right one (5 + 10, 7 - 5) = (15, 2).
    EXPECT_NEAR(corners[1].y, 12.0f, 1e-4f);
    EXPECT_NEAR(corners[3].x, 15.0f, 1e-4f);
    EXPECT_NEAR(corners[3].y, 2.0f, 1e-4f);
    ASSERT_EQ(made.passParams.size(), 1u);
    const PathGenParams &p = made.passParams[0];
    EXPECT_EQ(p.toolType, -1);
    EXPECT_EQ(p.cutMode, 2);
    // The laser power of 50 from imageSettings is expected here as 0.5, that is, divided by 100.
    EXPECT_FLOAT_EQ(p.spindleSpeed, 0.5f);
    EXPECT_FLOAT_EQ(p.lineInterval(), 0.1f);
    EXPECT_EQ(p.outputName, "image");
    EXPECT_GT(made.processingTime, 0.0);
}

TEST(LaserSources, ReverseModeInvertsAndForwardBurnsAll)
{
    Scene scene;
    Mesh *image = addImageMesh(scene, filled(8, 8, Qt::black), 4.0f, 4.0f);
    ImageEngravingSettings s = imageSettings();
    s.forward = false;
    OperationResult made = engrave({image}, s);
    ASSERT_EQ(made.code, kLaserImageDone);
    ASSERT_EQ(made.plates.size(), 1u);
    // The 4 mm object at pitch 0.5 gives an 8 x 8 plate, so (3, 3) lies well inside it, and the
    // black source must come out white.
    EXPECT_EQ(made.plates[0].picture.pixelColor(3, 3), QColor(255, 255, 255));
    // A picture white everywhere burns nowhere: no jump in the bidirectional scans.
    s.bidirectional = true;
    made = engrave({image}, s);
    EXPECT_EQ(made.processingTime, 0.0);
    // Only the settings change between the three runs; bidirectional stays on. Getting black back
    // here also shows that the inverted runs left the object's own picture as it was.
    s.forward = true;
    made = engrave({image}, s);
    ASSERT_EQ(made.plates.size(), 1u);
    EXPECT_EQ(made.plates[0].picture.pixelColor(3, 3), QColor(0, 0, 0));
}

TEST(LaserSources, TurnedImageEngravesWhatTheSceneShows)
{
    // A dark top-left quarter on a 4 x 2 mm object, turned a quarter counter-clockwise: the
    // quarter is then at the bottom left, on a 2 x 4 mm extent.
    Scene scene;
    QImage picture = filled(8, 4, Qt::white);
    // Columns 0 to 3 of 8 and rows 0 to 1 of 4 turn black. Row 0 is the top of the picture, so
    // this is the top-left quarter.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixelColor(x, y, Qt::black);
    Mesh *image = addImageMesh(scene, picture, 4.0f, 2.0f);
    // The turn is made about the object's own centre, which stays at the origin, so only the
    // extent and the content change, not the place.
    image->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)), false);
    image->updateMatrixWorld();
    const OperationResult made = engrave({image}, imageSettings());
    ASSERT_EQ(made.code, kLaserImageDone);
    ASSERT_EQ(made.plates.size(), 1u);
    const QImage &shown = made.plates[0].picture;
    // The turned extent of 2 x 4 mm at pitch 0.5 gives 4 columns and 8 rows.
    ASSERT_EQ(shown.size(), QSize(4, 8));
    // A quarter turn counter-clockwise takes (x, y) to (-y, x). The dark part, x -2..0 and y 0..1,
    // lands on x -1..0 and y -2..0, which is columns 0 to 1 and rows 4 to 7. The two dark probes
    // are opposite corners of that block. A clockwise turn would put it at the top right and fail
    // them.
    EXPECT_EQ(shown.pixelColor(0, 7), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(1, 4), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(3, 7), QColor(255, 255, 255));
}

TEST(LaserSources, TwoImagesTwoPlatesAndTheSecondsOfTheLast)
{
    Scene scene;
    Mesh *a = addImageMesh(scene, filled(4, 4, Qt::black), 2.0f, 2.0f);
    Mesh *b = addImageMesh(scene, filled(4, 4, Qt::white), 2.0f, 2.0f, 10.0f, 0.0f);
    // Meshes that are no image objects are not engraved.
    Mesh *line = addLineMesh(scene, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ImageEngravingSettings s = imageSettings();
    // Needed for the zero at the end: in bidirectional scans a white picture takes no time. The
    // white object must also stay last in the list, since the time checked is that of the last
    // image.
    s.bidirectional = true;
    const OperationResult made = engrave({a, line, b}, s);
    ASSERT_EQ(made.code, kLaserImageDone);
    EXPECT_EQ(made.plates.size(), 2u);
    EXPECT_EQ(made.passParams.size(), 2u);
    EXPECT_EQ(made.processingTime, 0.0) << "the white one, handled last, burns nowhere";
}

TEST(LaserSources, OutlinesEngraveInTheAxisNodesFrameAndHangUnderIt)
{
    Scene scene;
    // The node is added before the outlines and moved off the origin, so coordinates in its frame
    // differ from world ones by (100, 50) and the two cannot be confused below.
    scene.addAxisNode({100.0f, 50.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
    ASSERT_NE(scene.currentAxisNode(), nullptr);
    Mesh *outer = addLineMesh(scene, {{110, 60}, {130, 60}, {130, 80}, {110, 80}, {110, 60}});
    Mesh *far = addLineMesh(scene, {{150, 60}, {160, 60}, {160, 70}, {150, 70}, {150, 60}});
    cam::LaserVectorInput input;
    input.settings.laserMode = 1;
    input.settings.speed = 900.0f;
    input.settings.laserPower = 30.0f;
    input.settings.lineInterval = 1.0f;
    // The scene is passed along with the meshes, and the outlines are expected back relative to
    // its current axis node.
    input.outlines = preview::laserOutlinesOf({outer, far}, &scene);
    InlineJobContext job;
    const OperationResult made = cam::generateLaserVector(input, job);
    ASSERT_EQ(made.code, kLaserVectorDone);
    const std::vector<preview::PlacedPreview> placed = preview::placeOperationPreviews(scene, made);
    ASSERT_EQ(placed.size(), 2u);
    for (const preview::PlacedPreview &preview : placed) {
        Mesh *mesh = scene.findMeshRecursive(preview.id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->parent, scene.currentAxisNode());
        // The loop variable hides the namespace of the same name, but a name before :: is looked
        // up among namespaces and types only, so this still reaches the constant.
        EXPECT_EQ(mesh->name, preview::kToolpathMeshName);
    }
    // In the axis node's frame: the first outline spans 10..30 by 10..30, the second 50..60 by
    // 10..20.
    for (const glm::vec3 &p : made.passes.at(0).at(0)->positions) {
        // World x 110..130 less 100 gives 10..30, and world y 60..80 less 50 gives 10..30. The y
        // bound is what tells the frames apart: world positions would pass the x check but fail at
        // y 60. The 0.01 allows for rounding.
        EXPECT_GE(p.x, 9.99f);
        EXPECT_LE(p.y, 30.01f);
    }
    for (const glm::vec3 &p : made.passes.at(0).at(1)->positions) {
        EXPECT_GE(p.x, 9.99f);
        // World y 60..70 less 50 gives 10..20, so positions left in world coordinates would fail
        // here too.
        EXPECT_LE(p.y, 20.01f);
    }
}

} // namespace

namespace {

using namespace toolpath;

// The settings come from the records' stored keys, older spellings included.
TEST(LaserEngravingSettings, FilledFromTheOperationRecords)
{
    LaserImagePath image;
    // The numbers all differ from one another, so a value read into the wrong field shows up. The
    // interval and the dpi describe the same spacing (25.4 / 127 = 0.2), yet each must arrive from
    // its own key.
    image.fromJson(QJsonObject{{"speed", 1500.0},
                               {"laserpower", 35.0},
                               {"forward", false},
                               {"branches", true},
                               {"bidirecttional", true},
                               {"lineinterval", 0.2},
                               {"dpi", 127},
                               {"scanangle", 90},
                               {"zoffset", 1.5},
                               {"passesnum", 3}});
    const ImageEngravingSettings i = cam::imageEngravingSettings(image);
    // Values a float holds exactly are compared with EXPECT_EQ. Those it can only approximate,
    // such as 0.2, use EXPECT_FLOAT_EQ, which allows a few units in the last place.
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
    // The key for two-way scanning is spelled differently here than in the image record above, and
    // each record has to accept its own.
    vector.fromJson(QJsonObject{{"speed", 800.0},
                                {"laserpower", 60.0},
                                {"lasermode", 2},
                                {"fIndentDistance", 0.4},
                                {"bidirectional", true},
                                {"lineinterval", 0.15},
                                {"linesperinch", 170},
                                {"scanangle", 45},
                                {"zoffset", 0.5},
                                {"passesnum", 2}});
    const VectorEngravingSettings v = cam::vectorEngravingSettings(vector);
    EXPECT_EQ(v.speed, 800.0f);
    EXPECT_EQ(v.laserMode, 2);
    EXPECT_FLOAT_EQ(v.indentDistance, 0.4f);
    // The stored true has to arrive as 1.
    EXPECT_EQ(v.bidirectional, 1);
    EXPECT_FLOAT_EQ(v.lineInterval, 0.15f);
    EXPECT_EQ(v.linesPerInch, 170);
    EXPECT_EQ(v.scanAngle, 45);
    EXPECT_FLOAT_EQ(v.zOffset, 0.5f);
    EXPECT_EQ(v.passes, 2);
}

} // namespace
