/*
 * Draws small pictures in memory, traces their dark areas into line meshes and checks the points
 * against the pixel positions they came from. The fixture hangs a picture plane under an axis
 * node. Its tests then run a preview, a final trace, a background job, a dashed outline, an
 * undoable command or an edge search on it. ImageEditState holds the ids of the current trace
 * meshes, and the scene holds the meshes themselves, so tests of the trace functions compare both.
 * A picture has to be attached and its world matrix updated before points are compared, since they
 * are mapped through the world matrices.
 */
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/Scene.h>
#include <render/view/ImageOutline.h>
#include <render/view/ImageTrace.h>
#include <render/view/internal/ImageTraceCommand.h>
#include <render/view/ImportedMeshes.h>
#include <render/scene/Sigs.h>

#include <import/ImportResult.h>
#include <platform/Job.h>

#include <support/Wait.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Progress the signal hub announced; the hub keeps its slots for the process's life.
struct ProgressLog
{
    std::vector<std::string> events;
};

// Connects the slots on the first call only, because a second connection would record events
// twice. Later calls empty the same log, so call this right before the action whose events matter.
std::shared_ptr<ProgressLog> listenToProgress()
{
    static std::shared_ptr<ProgressLog> log = [] {
        // The slots hold shared ownership of the log, so it stays valid for as long as the hub can
        // call them.
        auto made = std::make_shared<ProgressLog>();
        Sigs *sigs = Sigs::instance();
        sigs->progressStarted.connect([made](const QString &text, std::int32_t maximum) {
            made->events.push_back("range '" + text.toStdString() + "' " + std::to_string(maximum));
        });
        sigs->progressStep.connect(
            [made](std::int32_t value) { made->events.push_back(std::to_string(value)); });
        sigs->progressVisible.connect(
            [made](bool on) { made->events.push_back(on ? "shown" : "hidden"); });
        return made;
    }();
    log->events.clear();
    return log;
}

} // namespace

// A picture plane made the way the model loader makes one, under a coordinate node that turns
// the axes, moved away from the node's origin: a mesh placed wrongly shows.
class ImageTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.addAxisNode(glm::vec3(0.0f), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), "");
        // Tests read currentAxisNode()->children directly, so a missing node has to stop the test
        // here.
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    // Builds the plane at 0.1 mm per pixel, so 200 x 100 pixels become 20 x 10 mm centred on the
    // mesh's origin. A second call in one test overwrites the same picture.png.
    Mesh *addPicture(const QImage &picture)
    {
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        EXPECT_TRUE(picture.save(path));
        ImportedNode node;
        node.kind = ImportedNode::Kind::Picture;
        node.image = picture;
        node.size = glm::vec2(picture.width() * 0.1f, picture.height() * 0.1f);
        Mesh *image = buildImportedMesh(node, QFile::encodeName(path).toStdString(), &state);
        EXPECT_NE(scene.attachToAxisNode(image), nullptr);
        image->setMatrix(glm::translate(glm::mat4(1.0f), offset), false);
        // pointsOverImage() reads image.worldMatrix, which has to include the offset set just
        // above.
        image->updateMatrixWorld();
        return image;
    }

    // 200 x 100 pixels: a black square of 40 pixels at columns 20..59, rows 30..69, and a
    // grey ring (two outlines) on the right.
    static QImage lineArt()
    {
        QImage picture(200, 100, QImage::Format_RGB888);
        picture.fill(Qt::white);
        QPainter p(&picture);
        // Without a pen the shapes keep their exact radii; a drawn border would shift the edges
        // that the tests look for.
        p.setPen(Qt::NoPen);
        p.fillRect(20, 30, 40, 40, Qt::black);
        // Grey 60 lies inside a band of 0 to 100 but outside one of 0 to 30, so the narrower band
        // finds the black square alone.
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QPoint(140, 50), 35, 35);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(140, 50), 15, 15);
        return picture;
    }

    Mesh *found(const QString &id) const { return scene.findMeshRecursive(id.toStdString()); }

    // The mesh's points in the image mesh's own frame, through the world.
    static std::vector<glm::vec3> pointsOverImage(Mesh &mesh, const Mesh &image)
    {
        // The axis node's turn and the picture's offset are part of both world matrices and cancel
        // out. What remains is millimetres about the picture's centre, whatever node the mesh
        // hangs under.
        const glm::mat4 toImage = glm::inverse(image.worldMatrix) * mesh.worldMatrix;
        std::vector<glm::vec3> points;
        for (const glm::vec3 &p : mesh.geometry->position.values)
            points.emplace_back(toImage * glm::vec4(p, 1.0f));
        return points;
    }

    // No component is zero, so a mesh that ignores the picture's position is off along x, y and z.
    const glm::vec3 offset{30.0f, -12.0f, 4.0f};
    QTemporaryDir dir;
    Scene scene;
    ImageEditState state;
};

// A preview joins the outlines into one mesh, so a single id comes back although the picture has
// three outlines.
TEST_F(ImageTraceTest, PreviewIsOneUnpickableMeshJustAboveThePicture)
{
    Mesh *image = addPicture(lineArt());
    const QStringList names =
        traceImageMeshPreview(state, &scene, image, 0, 100, QColor(255, 0, 51), true, 1.0, 0.0);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(state.traceMeshNames(), names);
    Mesh *preview = found(names.front());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->name, "image contour_" + image->id);
    EXPECT_EQ(preview->kind, MeshKind::Shape);
    EXPECT_FALSE(preview->pickable);
    EXPECT_EQ(preview->parent, scene.currentAxisNode());
    // The requested colour is used here: 51 / 255 gives the 0.2 in blue.
    EXPECT_EQ(preview->material->color, glm::vec3(1.0f, 0.0f, 0.2f));
    const std::vector<glm::vec3> &local = preview->geometry->position.values;
    ASSERT_FALSE(local.empty());
    EXPECT_TRUE(
        std::all_of(local.begin(), local.end(), [](const glm::vec3 &p) { return p.z == 0.1f; }));
    // The square's corners lie at 0.1 mm per pixel about the picture's centre (100, 50), y up,
    // on the picture wherever it was moved.
    const std::vector<glm::vec3> over = pointsOverImage(*preview, *image);
    // Pixel (20, 30) maps to ((20 - 100) * 0.1, (50 - 30) * 0.1) = (-8, 2) mm. The tolerance of
    // 1e-3 mm is a hundredth of a pixel, so an outline through pixel centres would fail.
    const auto nearCorner = [&](float px, float py) {
        const glm::vec3 corner((px - 100) * 0.1f, (50 - py) * 0.1f, 0.1f);
        return std::any_of(over.begin(), over.end(),
                           [&](const glm::vec3 &p) { return glm::length(p - corner) < 1e-3f; });
    };
    EXPECT_TRUE(nearCorner(20, 30));
    // The last black pixel is (59, 69), but the outline runs along its outer edge, hence 60 and
    // 70.
    EXPECT_TRUE(nearCorner(60, 70));
}

TEST_F(ImageTraceTest, FinalIsOnePickableMeshPerOutlineInTheContourGroup)
{
    auto *group = new Mesh("contours", nullptr, MeshKind::Ordinary);
    scene.attachToAxisNode(group);
    // The scene finds the group by this id. It has to be set before tracing for the outlines to
    // land in the group instead of directly under the axis node.
    scene.contourGroupUuid = group->id;
    scene.contourGroupColor = glm::vec3(0.25f, 0.5f, 0.75f);
    Mesh *image = addPicture(lineArt());
    // Listening starts after the picture is built, so that the log holds the trace's own events.
    const std::shared_ptr<ProgressLog> progress = listenToProgress();
    const QStringList names =
        traceImageMeshes(state, &scene, image, 0, 100, QColor(255, 0, 0), 1.0, 0.0);
    // The square, the ring and the ring's hole.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(state.traceMeshNames(), names);
    for (const QString &id : names) {
        SCOPED_TRACE(id.toStdString());
        Mesh *outline = found(id);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->name, "image contour_" + image->id);
        EXPECT_EQ(outline->kind, MeshKind::Shape);
        EXPECT_TRUE(outline->pickable);
        EXPECT_EQ(outline->parent, group);
        // The group's colour wins over the red passed to the trace.
        EXPECT_EQ(outline->material->color, scene.contourGroupColor);
        // On the picture plane, inside its 20 x 10 mm.
        for (const glm::vec3 &p : pointsOverImage(*outline, *image)) {
            // Final outlines lie in the picture plane itself, unlike the preview, which floats 0.1
            // mm above it.
            EXPECT_NEAR(p.z, 0.0f, 1e-4f);
            EXPECT_LE(std::abs(p.x), 10.0f + 1e-4f);
            EXPECT_LE(std::abs(p.y), 5.0f + 1e-4f);
        }
    }
    // The exact order is checked: the maximum is the number of outlines, the bar is shown after
    // step 1, and the count ends at 4, one past the maximum of 3.
    EXPECT_EQ(progress->events,
              (std::vector<std::string>{"range '' 3", "1", "shown", "2", "3", "4"}));
}

TEST_F(ImageTraceTest, RemovingTheTraceMeshesLeavesOnlyTheNextRequestsMeshes)
{
    Mesh *image = addPicture(lineArt());
    // Counts direct children of the axis node. That is enough here because no contour group is
    // set, so the outlines hang there.
    const auto traceCount = [this, image] {
        int count = 0;
        for (Mesh *m : scene.currentAxisNode()->children)
            count += m->name == "image contour_" + image->id;
        return count;
    };
    const QStringList first = traceImageMeshes(state, &scene, image, 0, 100, QColor(), 1.0, 0.0);
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(traceCount(), 3);
    // Removal has to clear both sides: the meshes in the scene and their ids in the state.
    // Otherwise the next request would add to the old outlines.
    state.removeTraceMeshes(&scene, first);
    for (const QString &id : first)
        EXPECT_EQ(found(id), nullptr);
    EXPECT_TRUE(state.traceMeshNames().isEmpty());
    EXPECT_EQ(traceCount(), 0);
    const QStringList second =
        traceImageMeshPreview(state, &scene, image, 0, 100, QColor(), false, 1.0, 0.0);
    EXPECT_EQ(traceCount(), 1);
    // An empty list changes nothing, not even the state's list; neither does a null scene.
    state.removeTraceMeshes(&scene, {});
    EXPECT_EQ(state.traceMeshNames(), second);
    state.removeTraceMeshes(nullptr, second);
    EXPECT_EQ(state.traceMeshNames(), second);
    EXPECT_EQ(traceCount(), 1);
}

// Separates two kinds of empty result. Input that is refused leaves the stored ids alone, while a
// valid request that finds no outline clears them.
TEST_F(ImageTraceTest, NothingToTraceLeavesTheStateAlone)
{
    Mesh *image = addPicture(lineArt());
    auto untextured = std::make_unique<Mesh>(std::string(), nullptr, MeshKind::Transparent);
    const QStringList kept{QStringLiteral("kept")};
    struct Case
    {
        const char *name;
        Mesh *mesh;
        double cutOff, threshold, smoothness;
    };
    const Case cases[] = {
        {"null mesh", nullptr, 0, 100, 1.0},
        {"no picture", untextured.get(), 0, 100, 1.0},
        {"threshold beyond white", image, 0, 300, 1.0},
        {"smoothness below zero", image, 0, 100, -1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds a made-up id before each case, so that a trace function that cleared or replaced
        // the list would show.
        state.setTraceMeshNames(kept);
        EXPECT_TRUE(traceImageMeshPreview(state, &scene, c.mesh, c.cutOff, c.threshold, QColor(),
                                          false, c.smoothness, 0.0)
                        .isEmpty());
        EXPECT_TRUE(traceImageMeshes(state, &scene, c.mesh, c.cutOff, c.threshold, QColor(),
                                     c.smoothness, 0.0)
                        .isEmpty());
        EXPECT_EQ(state.traceMeshNames(), kept);
    }
    // A band nothing lies in makes no mesh; the earlier outlines stay forgotten.
    state.setTraceMeshNames(kept);
    // A cut-off of 150 above a threshold of 100 leaves an empty band, yet it passes the checks on
    // the settings, so the old ids are dropped.
    EXPECT_TRUE(
        traceImageMeshPreview(state, &scene, image, 150, 100, QColor(), false, 1.0, 0.0).isEmpty());
    EXPECT_TRUE(state.traceMeshNames().isEmpty());
}

// The callback writes to locals by reference, so the test waits for it before reading them or
// starting the job again.
TEST_F(ImageTraceTest, JobTracesOffTheGuiThreadAndMakesTheMeshesWhenDone)
{
    Mesh *image = addPicture(lineArt());
    Job job;
    bool ended = false;
    QStringList names;
    QString error;
    // The settings are cut-off, threshold and smoothness first, in the order traceImageMeshes()
    // takes them. The false after them asks for one mesh per outline, hence three names.
    ASSERT_TRUE(startImageTrace(job, state, scene, image, {0, 100, 1.0, 0.0}, false, QColor(),
                                [&](const QStringList &n, const QString &e) {
                                    ended = true;
                                    names = n;
                                    error = e;
                                }));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(state.traceMeshNames(), names);

    // Settings out of range end the job with the reason and no meshes.
    ended = false;
    // A smoothness of 2.0 does not stop the job from starting; the refusal arrives through the
    // callback as an error text.
    ASSERT_TRUE(startImageTrace(job, state, scene, image, {0, 100, 2.0, 0.0}, true, QColor(),
                                [&](const QStringList &n, const QString &e) {
                                    ended = true;
                                    names = n;
                                    error = e;
                                }));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_NE(error.indexOf(QStringLiteral("smoothness")), -1) << error.toStdString();
}

TEST_F(ImageTraceTest, CancelledJobMakesNoMeshesAndKeepsTheState)
{
    Mesh *image = addPicture(lineArt());
    const QStringList kept{QStringLiteral("kept")};
    state.setTraceMeshNames(kept);
    // Counted after the picture is attached, so that any difference comes from the trace.
    const std::size_t childrenBefore = scene.currentAxisNode()->children.size();
    Job job;
    bool ended = false;
    // Filled with a marker so that empty values at the end prove the callback wrote them.
    QStringList names{QStringLiteral("unset")};
    QString error{QStringLiteral("unset")};
    ASSERT_TRUE(startImageTrace(job, state, scene, image, {0, 100, 1.0, 0.0}, true, QColor(),
                                [&](const QStringList &n, const QString &e) {
                                    ended = true;
                                    names = n;
                                    error = e;
                                }));
    // A cancel asked once the work runs is seen at its next check, or after it returned.
    job.cancel();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(names.isEmpty());
    // A cancel is reported with an empty error, which tells it apart from a failure such as
    // settings out of range.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(state.traceMeshNames(), kept);
    EXPECT_EQ(scene.currentAxisNode()->children.size(), childrenBefore);
}

TEST(ImageOutlineSegments, DashedOutlineRunsAlongTheBandsEdges)
{
    // A dark disc of radius 30 pixels about (60, 45) in a 120 x 90 picture.
    QImage picture(120, 90, QImage::Format_RGB888);
    picture.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is read.
        QPainter p(&picture);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QPointF(60, 45), 30, 30);
    }
    const std::vector<glm::vec3> segments = imageOutlineSegments(picture, 0, 100, 0.25f);
    ASSERT_FALSE(segments.empty());
    // Points come in pairs, one pair per drawn dash piece, so an odd count would break the loop
    // below.
    ASSERT_EQ(segments.size() % 2, 0u);
    double drawn = 0.0;
    for (std::size_t k = 0; k < segments.size(); k += 2) {
        for (const glm::vec3 &p : {segments[k], segments[k + 1]}) {
            EXPECT_EQ(p.z, 0.25f);
            // Back to pixels: about the centre (60, 45), y down.
            const double x = p.x / 0.1 + 60.0, y = 45.0 - p.y / 0.1;
            // Contour pixels lie just inside the edge; simplification and fit add 2.2 pixels.
            EXPECT_NEAR(std::hypot(x - 60.0, y - 45.0), 30.0, 3.0);
        }
        // One sample step each: a few pixels at most.
        const double length = glm::length(segments[k + 1] - segments[k]);
        EXPECT_LT(length, 1.5);
        drawn += length;
    }
    // Dashed: about half of the circumference of 2 pi 3 mm is drawn.
    EXPECT_GT(drawn, 0.3 * 2 * 3.14159 * 3.0);
    EXPECT_LT(drawn, 0.7 * 2 * 3.14159 * 3.0);
    EXPECT_TRUE(imageOutlineSegments(picture, 150, 100, 0.0f).empty());
    // Grey values end at 255, so a threshold of 256 is refused even though the disc is dark
    // enough.
    EXPECT_TRUE(imageOutlineSegments(picture, 0, 256, 0.0f).empty());
    EXPECT_TRUE(imageOutlineSegments(QImage(), 0, 100, 0.0f).empty());
}

TEST_F(ImageTraceTest, OutlineMeshIsMadeOnceAndFollowsThePicture)
{
    Mesh *image = addPicture(lineArt());
    buildImageOutlineMesh(&state, &scene, image, 0, 100, QColor(0, 255, 0));
    Mesh *outline = imageOutlineMesh(image);
    ASSERT_NE(outline, nullptr);
    // The outline is a child of the picture, unlike the trace meshes, and so moves with it.
    EXPECT_EQ(outline->parent, image);
    EXPECT_FALSE(outline->pickable);
    EXPECT_EQ(outline->material->color, glm::vec3(0.0f, 1.0f, 0.0f));
    const std::size_t firstCount = outline->geometry->position.values.size();
    ASSERT_GT(firstCount, 0u);
    for (const glm::vec3 &p : pointsOverImage(*outline, *image)) {
        EXPECT_NEAR(p.z, 0.1f, 1e-4f);
        EXPECT_LE(std::abs(p.x), 10.0f);
        EXPECT_LE(std::abs(p.y), 5.0f);
    }
    // Again with another band: the same mesh, a new geometry, the colour kept.
    buildImageOutlineMesh(&state, &scene, image, 0, 30, QColor(255, 0, 0));
    EXPECT_EQ(imageOutlineMesh(image), outline);
    EXPECT_LT(outline->geometry->position.values.size(), firstCount);
    EXPECT_EQ(outline->material->color, glm::vec3(0.0f, 1.0f, 0.0f));
    // A band with nothing in it keeps the outline as it was.
    const std::size_t kept = outline->geometry->position.values.size();
    buildImageOutlineMesh(&state, &scene, image, 150, 100, QColor());
    EXPECT_EQ(outline->geometry->position.values.size(), kept);
    removeImageOutline(image);
    EXPECT_EQ(imageOutlineMesh(image), nullptr);
    // A null picture has to be accepted and do nothing.
    buildImageOutlineMesh(&state, &scene, nullptr, 0, 100, QColor());
}

// The commands are undone in reverse order: undoing the second brings back the first one's points,
// and undoing the first removes the outline, as there was none before it.
TEST_F(ImageTraceTest, TraceImageCommandOutlinesTheSelectionAndUndoes)
{
    Mesh *image = addPicture(lineArt());
    scene.selection = {image};
    ImageTraceCommand first(&scene, &state, 0, 100, QColor(0, 0, 255));
    EXPECT_EQ(first.name, "traceimage");
    first.redo();
    Mesh *outline = imageOutlineMesh(image);
    ASSERT_NE(outline, nullptr);
    // A copy, because the second command replaces the points in this same mesh.
    const std::vector<glm::vec3> firstPoints = outline->geometry->position.values;
    ImageTraceCommand second(&scene, &state, 0, 30, QColor(0, 0, 255));
    second.redo();
    EXPECT_NE(outline->geometry->position.values, firstPoints);
    second.undo();
    EXPECT_EQ(imageOutlineMesh(image), outline);
    EXPECT_EQ(outline->geometry->position.values, firstPoints);
    first.undo();
    EXPECT_EQ(imageOutlineMesh(image), nullptr);
}

TEST_F(ImageTraceTest, EdgeContourMeshLiesOnThePicturesEdges)
{
    Mesh *image = addPicture(lineArt());
    // The caller owns the returned mesh. It has no parent, so it has to carry the picture's
    // placement itself for the comparison in the image's frame to hold.
    std::unique_ptr<Mesh> edges(buildEdgeContourMesh(image, 50, 150));
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->parent, nullptr);
    EXPECT_EQ(edges->material->name, "AxisMaterial");
    const std::vector<glm::vec3> over = pointsOverImage(*edges, *image);
    ASSERT_FALSE(over.empty());
    ASSERT_EQ(over.size() % 2, 0u);
    int onSquare = 0;
    for (const glm::vec3 &p : over) {
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        // Back to pixels about the centre (100, 50), y down.
        const float x = p.x / 0.1f + 100.0f, y = 50.0f - p.y / 0.1f;
        // Accepts a band of two pixels on both sides of the square's border: (20, 50) passes
        // because x < 22, while (40, 50) in the middle does not.
        const bool square =
            x > 18 && x < 62 && y > 28 && y < 72 && (x < 22 || x > 58 || y < 32 || y > 68);
        const float r = std::hypot(x - 140.0f, y - 50.0f);
        const bool ring = std::abs(r - 35.0f) < 2.5f || std::abs(r - 15.0f) < 2.5f;
        EXPECT_TRUE(square || ring) << x << ", " << y;
        onSquare += square;
    }
    // The ring alone could satisfy the checks above, so the square has to be found as well.
    EXPECT_GT(onSquare, 0);

    QImage uniform(20, 10, QImage::Format_RGB888);
    uniform.fill(QColor(100, 100, 100));
    // One flat grey has no edges, and the result is null instead of an empty mesh.
    EXPECT_EQ(buildEdgeContourMesh(addPicture(uniform), 50, 150), nullptr);
    EXPECT_EQ(buildEdgeContourMesh(nullptr, 50, 150), nullptr);
}
