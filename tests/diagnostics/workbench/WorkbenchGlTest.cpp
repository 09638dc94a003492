// The workbench over the real 3D view under Xvfb: the menu bar opens by mouse
// clicks, its items act on a loaded scene, and what it writes stays in the
// user's own folder. Pictures go to /tmp/shots/rft.

#include <diagnostics/workbench/DiagnosticActionQueue.h>
#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <diagnostics/workbench/internal/Toolpath4DPanel.h>
#include <diagnostics/workbench/internal/TriDexelPanel.h>
#include <diagnostics/workbench/internal/WorkbenchGcodePlayer.h>
#include <render/gcode/GcodeRenderer.h>
#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/RotationVReliefPath.h>

#include <render/core/Camera.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/core/Texture.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/VoxelPreviewRenderer.h>

#include <support/ImGuiClicks.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <support/WorkbenchView.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a real view with synthetic mouse events over a temporary user folder. The tests name a
// menu item by its row counted from zero, so an item added to a menu or moved within it shifts the
// rows clicked here. The ImGui context and the workbench panels are shared state, which is why
// tests put back the switches they turn.
class WorkbenchGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a GL context app() is null, and the skip leaves before the scene is touched.
        // TearDown still runs after a skip, so it must not use the app.
        widget = fenrik::test::showWorkbenchView(QSize(1000, 700));
        if (!widget->app())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        // The cube is centred at z 25 with sides of 50, so it spans -25 to 25 in x and y and 0 to
        // 50 in z; several tests count on these numbers.
        scene()->add(scene()->createCubeMesh({0.0f, 0.0f, 25.0f}, 50.0f, 50.0f, 50.0f));
        widget->app()->fitAll();
        // Draws once so that ImGui has laid out the menu bar before a test asks where a label is.
        frame();
    }

    void TearDown() override
    {
        // The view is destroyed before the shared queue is released, so the queue is still there
        // while the view closes.
        widget.reset();
        DiagnosticActionQueue::release();
    }

    Scene *scene() { return widget->app()->scene; }

    // Every mesh of every layer and subtree.
    std::vector<Mesh *> allMeshes()
    {
        // A stack takes the place of recursion, and the mesh pushed last comes out first. The end
        // of the result therefore belongs to the first mesh of the first filled layer, and tests
        // that take back() as the cube depend on that.
        std::vector<Mesh *> found;
        std::vector<Mesh *> open;
        for (auto &layer : scene()->layers)
            for (const MeshRef &ref : layer.second)
                open.push_back(ref.get());
        while (!open.empty()) {
            Mesh *mesh = open.back();
            open.pop_back();
            // Layers and child lists may hold null entries, which are dropped here, so callers
            // need not test for them.
            if (!mesh)
                continue;
            found.push_back(mesh);
            open.insert(open.end(), mesh->children.begin(), mesh->children.end());
        }
        return found;
    }
    // Grabbing draws the view at once, so a call is one full frame. Tests use it to step ImGui,
    // which takes in the mouse only from frame to frame.
    QImage frame() { return widget->grabFramebuffer(); }

    // The centre of a menu's label in the bar, from Dear ImGui's menu bar layout.
    QPoint menuCentre(const char *menu) const { return fenrik::test::imguiMenuCentre(menu); }

    // The centre of the row-th item of the open menu.
    QPoint itemCentre(int row) const { return fenrik::test::imguiMenuItemCentre(row); }

    void click(QPoint at, int framesAfterRelease = 2)
    {
        // The callback lets the helper draw between the mouse events; a press and a release within
        // a single frame might not count as a click on an item.
        fenrik::test::imguiClick(
            *widget, at, [this] { frame(); }, framesAfterRelease);
    }

    void hover(QPoint at)
    {
        fenrik::test::imguiHover(*widget, at, [this] { frame(); });
    }

    // The cube SetUp adds.
    Mesh *setUpCube()
    {
        // Takes the first mesh in walk order whose name begins with "cube", so call it before a
        // test adds cubes of its own, or the wrong one may come back.
        for (Mesh *mesh : allMeshes())
            if (mesh->geometry && mesh->name.rfind("cube", 0) == 0)
                return mesh;
        return nullptr;
    }

    // Opens a menu and clicks its row-th item. The menu is open and laid out in the frame of
    // the first release; after the item ImGui needs a frame more to let the mouse go to the view.
    void chooseItem(const char *menu, int row)
    {
        click(menuCentre(menu), 1);
        // The popup stack is part of ImGui's internal context and is empty while no menu is open.
        // Returning here keeps the second click from landing in the 3D view, where it could pick a
        // mesh.
        if (GImGui->OpenPopupStack.empty()) {
            ADD_FAILURE() << "the " << menu << " menu did not open";
            return;
        }
        click(itemCentre(row));
    }

    void shot(const QImage &image, const char *name)
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/rft"));
        // The pictures are for looking at; the result of save is dropped, so a picture that cannot
        // be written fails no test.
        image.save(QStringLiteral("/tmp/shots/rft/%1.png").arg(QLatin1String(name)));
    }

    // Declared before the widget, so it is set up before the view exists and removed after it:
    // members are destroyed in reverse order.
    fenrik::test::TempAppData appData;
    std::unique_ptr<MainWidget> widget;
};

TEST_F(WorkbenchGlTest, DrawsItsMenuBarOverTheView)
{
    const QImage image = frame();
    shot(image, "workbench-bar");
    // Passes draw in order, so the workbench has to be the last one to lie over the scene.
    EXPECT_EQ(widget->app()->framePasses.back(), "workbench");
    ImGuiWindow *bar = ImGui::FindWindowByName("StatusBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Pos.y, 0.0f);
    ImGuiWindow *status = ImGui::FindWindowByName("BottomStatusBar");
    ASSERT_NE(status, nullptr);
    EXPECT_FLOAT_EQ(status->Pos.x, 150.0f);
    // SetUp makes the view 700 pixels high, so the status window begins 100 pixels above its lower
    // edge.
    EXPECT_FLOAT_EQ(status->Pos.y, 700.0f - 100.0f);
}

TEST_F(WorkbenchGlTest, AddsACubeFromTheDebugMenuAndKeepsTheClickFromTheScene)
{
    const std::size_t before = scene()->selection.size();
    click(menuCentre("Debug"));
    shot(frame(), "workbench-debug-menu");
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Debug menu did not open";
    const std::size_t meshesBefore = allMeshes().size();
    // wireframe, AO, AO Settings (ambient occlusion is on), AddCube.
    click(itemCentre(widget->app()->ssaoEnabled ? 3 : 2));
    const std::size_t meshesAfter = allMeshes().size();
    EXPECT_EQ(meshesAfter, meshesBefore + 1);
    // The item lies over the 3D view, so a click that also reached the scene could change the
    // selection.
    EXPECT_EQ(scene()->selection.size(), before);
}

TEST_F(WorkbenchGlTest, SavesTheSceneIntoTheUsersFolderOnly)
{
    const QString cwdFile = QDir::current().filePath(QStringLiteral("test.bin"));
    // A file left in the working folder by an earlier run would look like a write to the wrong
    // place, so it is removed first.
    QFile::remove(cwdFile);
    click(menuCentre("Scene"));
    shot(frame(), "workbench-scene-menu");
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Scene menu did not open";
    // After togglepick, two supports and three transforms.
    click(itemCentre(6));
    const QString saved = appData.appDataDir() + QStringLiteral("/workbench/test.bin");
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(cwdFile));
}

TEST_F(WorkbenchGlTest, DumpsThePathsIntoTheUsersFolderNotTheHomeFolder)
{
    const QString home = QDir::home().filePath(QStringLiteral("FksPaths.txt"));
    // The home folder is the real one of whoever runs the test. A file already there is left
    // alone, and the test asks only that its presence has not changed.
    const bool homeHadOne = QFileInfo::exists(home);
    click(menuCentre("Debug"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Debug menu did not open";
    // wireframe, AO, AO Settings (ambient occlusion on), four primitives, ArcFitter.
    click(itemCentre(widget->app()->ssaoEnabled ? 7 : 6));
    const QFileInfo dump(appData.appDataDir() + QStringLiteral("/workbench/FksPaths.txt"));
    EXPECT_TRUE(dump.exists());
    // Masking leaves the read bits of group and others, and both must be off: the dump is readable
    // by its owner alone.
    EXPECT_EQ(dump.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(QFileInfo::exists(home), homeHadOne);
}

TEST_F(WorkbenchGlTest, TurnsTheCameraOntoTheXAxis)
{
    click(menuCentre("Camera"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Camera menu did not open";
    // ShowFrustum, ShowHalfFrustum, ToHome, ToX.
    click(itemCentre(3));
    const Camera &camera = *widget->app()->camera;
    // Eye minus target gives the side the camera looks from. On the X axis only x may remain, with
    // a distance between 100 and 500.
    const glm::vec3 offset = camera.eye - camera.target;
    EXPECT_GE(offset.x, 100.0f);
    EXPECT_LE(offset.x, 500.0f);
    EXPECT_NEAR(offset.y, 0.0f, 1e-3f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3f);
    EXPECT_EQ(camera.up, glm::vec3(0.0f, 0.0f, 1.0f));
    shot(frame(), "workbench-camera-x");
}

TEST_F(WorkbenchGlTest, CastsARayOntoTheSelectionWithTheCpuBvh)
{
    for (Mesh *mesh : allMeshes())
        if (mesh->name.rfind("cubeMesh", 0) == 0)
            scene()->selectMesh(mesh, true);
    ASSERT_EQ(scene()->selection.size(), 1u);
    // The BVH is built in the frame of the current coordinate node.
    ASSERT_TRUE(scene()->setCurrentAxisNode(
        scene()->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    click(menuCentre("Image"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Image menu did not open";
    // The item reports on stdout alone and leaves nothing in the scene to check, so the output is
    // captured around the click.
    testing::internal::CaptureStdout();
    // After the picture items, the three slices, the centre line, the zig-zag and the fast BVH:
    // "test cpu bvh".
    click(itemCentre(10));
    // Pushes text still held in the C library's buffer out to the capture before it is read.
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("test distance is "), std::string::npos) << out;
}

TEST_F(WorkbenchGlTest, WrapsTheSelectionInItsConvexHull)
{
    for (Mesh *mesh : allMeshes())
        if (mesh->name.rfind("cubeMesh", 0) == 0)
            scene()->selectMesh(mesh, true);
    click(menuCentre("Geometry"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Geometry menu did not open";
    click(itemCentre(0));
    ASSERT_EQ(scene()->selection.size(), 1u);
    // The item leaves its result as the only selected mesh, so the hull is found through the
    // selection.
    Mesh *hull = scene()->selection.front();
    EXPECT_EQ(hull->name, "convexhull");
    ASSERT_TRUE(scene()->layers.count("Geometry"));
    EXPECT_EQ(scene()->layers.at("Geometry").size(), 1u);
    ASSERT_NE(hull->geometry, nullptr);
    // A cube's hull has 8 corners, so the points are shared between faces; stored per triangle
    // they would be 12 x 3 = 36.
    EXPECT_EQ(hull->geometry->position.values.size(), 8u);
    shot(frame(), "workbench-convexhull");
}

TEST_F(WorkbenchGlTest, RunsTheHeightMapTestsOnTheSelection)
{
    std::vector<Mesh *> models;
    for (Mesh *mesh : allMeshes())
        if (mesh->name.rfind("cubeMesh", 0) == 0)
            models.push_back(mesh);
    ASSERT_FALSE(models.empty());
    scene()->selectMesh(models.front(), true);
    const std::size_t meshesBefore = allMeshes().size();
    click(menuCentre("Image"));
    shot(frame(), "workbench-image-menu");
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Image menu did not open";
    // Opening the menu must not pick in the view behind it, as the item needs the cube to be still
    // selected.
    ASSERT_EQ(scene()->selection.size(), 1u);
    // After the picture items, the three slices and the centre line: "test BVHZigzag".
    click(itemCentre(8));
    EXPECT_EQ(scene()->selection.size(), 1u);
    shot(frame(), "workbench-zigzag");
    const std::size_t meshesAfter = allMeshes().size();
    EXPECT_GT(meshesAfter, meshesBefore);
}

} // namespace

namespace {

void benchShot(const QImage &image, const char *name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots/bench"));
    image.save(QStringLiteral("/tmp/shots/bench/%1.png").arg(QLatin1String(name)));
}

TEST_F(WorkbenchGlTest, DrillItemPlacesAMarkerAtTheSelection)
{
    Mesh *cube = scene()->createCubeMesh({40.0f, 0.0f, 10.0f}, 20.0f, 20.0f, 20.0f);
    ASSERT_TRUE(scene()->add(cube));
    scene()->addAxisNode(glm::vec3(0.0f), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string());
    ASSERT_NE(scene()->currentAxisNode(), nullptr);
    // The selection is set directly to the new cube at x 40. A marker placed at SetUp's cube
    // instead would be 40 off in x, so the distance check below tells the two apart.
    scene()->selection = {cube};
    click(menuCentre("Contour"));
    benchShot(frame(), "workbench-contour-menu");
    click(itemCentre(2));
    const std::vector<Mesh *> meshes = allMeshes();
    const auto marker = std::find_if(meshes.begin(), meshes.end(), [](Mesh *mesh) {
        // The marker is recognised by the type of its geometry, so the test does not hang on its
        // name.
        return dynamic_cast<DrillGeometry *>(mesh->geometry) != nullptr;
    });
    ASSERT_NE(marker, meshes.end());
    // The world box is a stored value, so it is brought up to date before its centre is read.
    cube->updateBoundingBox();
    const glm::vec3 centre = cube->worldBox.center();
    EXPECT_NEAR(glm::distance((*marker)->getPivot(), centre), 0.0f, 1e-3f);
}

TEST_F(WorkbenchGlTest, TriDexelWindowWithoutASimulationShowsReady)
{
    workbench::TriDexelPanelState &panel = workbench::triDexelPanel();
    panel.windowOpen = true;
    // A new ImGui window may spend its first frame measuring itself, so the picture is taken from
    // the second.
    frame();
    const QImage image = frame();
    benchShot(image, "tridexel-window");
    ImGuiWindow *window = ImGui::FindWindowByName("TriDexel Simulation");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    EXPECT_FLOAT_EQ(window->Size.x, 440.0f);
    // Nothing is loaded, so neither stock nor cutter comes into the scene.
    EXPECT_TRUE(panel.stockMeshId.empty());
    EXPECT_TRUE(panel.cutterMeshId.empty());
    panel.windowOpen = false;
    frame();
    // ImGui keeps its record of a window after it closes, so finding it by name proves nothing;
    // Active tells whether it was drawn in the last frame.
    EXPECT_FALSE(ImGui::FindWindowByName("TriDexel Simulation")->Active);
}

TEST_F(WorkbenchGlTest, Toolpath4DMenuOpensItsWindow)
{
    ASSERT_FALSE(workbench::settings().toolpath4DWindow);
    click(menuCentre("Toolpath4D"));
    click(itemCentre(0));
    EXPECT_TRUE(workbench::settings().toolpath4DWindow);
    frame();
    benchShot(frame(), "toolpath4d-window");
    ImGuiWindow *window = ImGui::FindWindowByName("Toolpath4D");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    // The setting outlives the test, so it is turned off again; this test itself asserts at its
    // start that the window is closed.
    workbench::settings().toolpath4DWindow = false;
    frame();
    EXPECT_FALSE(window->Active);
}

TEST_F(WorkbenchGlTest, MirrorItemsCopyTheSelectionAboutTheOriginOrItsOwnCentre)
{
    Mesh *cube = allMeshes().back();
    scene()->selectMesh(cube, true);
    // Clicks a row of the Scene menu and returns the mesh that was not there before, or null when
    // none appeared. Comparing with the earlier list finds the copy without knowing its name.
    const auto mirrorRow = [&](int row) {
        const std::vector<Mesh *> before = allMeshes();
        click(menuCentre("Scene"));
        // EXPECT is used since the lambda returns a value; ASSERT leaves with a bare return, which
        // would not compile here.
        EXPECT_FALSE(GImGui->OpenPopupStack.empty()) << "the Scene menu did not open";
        click(itemCentre(row));
        Mesh *made = nullptr;
        for (Mesh *mesh : allMeshes())
            if (std::find(before.begin(), before.end(), mesh) == before.end() && mesh->geometry)
                made = mesh;
        return made;
    };
    // Sixteen items before the mirrors: MirrorAxisX, Y, Z, then MirrorSelfX, Y, Z.
    Mesh *axisZ = mirrorRow(18);
    ASSERT_NE(axisZ, nullptr);
    axisZ->updateBoundingBox();
    EXPECT_NEAR(axisZ->worldBox.center().z, -25.0f, 1e-3f);
    // The cube is centred on y 0, so this mirror leaves its box in place and only the negative y
    // scale gives it away. A centre at z 25 also shows that the original was copied, not the first
    // mirror image at -25.
    Mesh *axisY = mirrorRow(17);
    ASSERT_NE(axisY, nullptr);
    axisY->updateBoundingBox();
    EXPECT_NEAR(axisY->worldBox.center().z, 25.0f, 1e-3f);
    EXPECT_LT(axisY->worldMatrix[1][1], 0.0f);
    EXPECT_GT(axisY->worldMatrix[2][2], 0.0f);
    // Mirrored about its own centre the cube stays at z 25, so again the sign in the matrix is the
    // proof.
    Mesh *selfZ = mirrorRow(21);
    ASSERT_NE(selfZ, nullptr);
    selfZ->updateBoundingBox();
    EXPECT_NEAR(selfZ->worldBox.center().z, 25.0f, 1e-3f);
    EXPECT_LT(selfZ->worldMatrix[2][2], 0.0f);
}

TEST_F(WorkbenchGlTest, SimplifiesAndOutlinesTheSelectionFromAbove)
{
    Mesh *cube = allMeshes().back();
    const auto named = [&](const std::string &name) -> Mesh * {
        for (Mesh *mesh : allMeshes())
            if (mesh->name == name)
                return mesh;
        return nullptr;
    };
    scene()->selectMesh(cube, true);
    click(menuCentre("Geometry"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Geometry menu did not open";
    click(itemCentre(1));
    Mesh *simplified = named("simplify_20");
    ASSERT_NE(simplified, nullptr);
    EXPECT_EQ(scene()->selection, std::vector<Mesh *>{simplified});

    // The simplified mesh has taken over the selection, so the cube is chosen again for the
    // outline.
    scene()->selectMesh(cube, true);
    click(menuCentre("Geometry"));
    click(itemCentre(2));
    Mesh *outline = named("project_xy_silhouette_outer");
    ASSERT_NE(outline, nullptr);
    // Seen from above the cube has no hole, so there is no inner outline to make.
    EXPECT_EQ(named("project_xy_silhouette_inner"), nullptr);
    // The cube's square seen from above: four closed sides at z 0.
    ASSERT_EQ(outline->geometry->position.values.size(), 8u);
    for (const glm::vec3 &p : outline->geometry->position.values) {
        EXPECT_TRUE(std::abs(std::abs(p.x) - 25.0f) < 1e-3f && std::abs(std::abs(p.y) - 25.0f) < 1e-3f)
            << p.x << ", " << p.y;
        EXPECT_FLOAT_EQ(p.z, 0.0f);
    }
}

TEST_F(WorkbenchGlTest, ImageItemsGreyTheTextureAndTraceItsContours)
{
    Mesh *cube = allMeshes().back();
    // A light ground with a red square from 16 to 47 in both directions: two plain areas whose
    // channels differ, so greying is visible in either and the square has an edge to trace.
    QImage picture(64, 64, QImage::Format_RGBA8888);
    picture.fill(QColor(250, 240, 230));
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x)
            picture.setPixelColor(x, y, QColor(200, 20, 30));
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setPicture(picture);
    // The next line overwrites the mesh's only pointer to its old material, so that one is freed
    // first.
    delete cube->material;
    cube->material = material;
    frame();
    ASSERT_NE(material->texture(), nullptr) << "the picture became a texture at the draw";
    scene()->selectMesh(cube, true);

    click(menuCentre("Image"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Image menu did not open";
    click(itemCentre(0));
    const QString written = appData.appDataDir() + QStringLiteral("/workbench/testinvert.png");
    ASSERT_TRUE(QFileInfo::exists(written));
    const QImage grey(written);
    // The pixel lies inside the red square, where 200, 20, 30 must have become three equal values.
    const QColor inside = grey.pixelColor(32, 32);
    EXPECT_EQ(inside.red(), inside.green());
    EXPECT_EQ(inside.green(), inside.blue());
    // Reading a texture needs the view's GL context, which need not be current outside drawing.
    widget->makeCurrent();
    const std::vector<unsigned char> pixels = material->texture()->readPixels(4);
    ASSERT_GE(pixels.size(), 4u);
    // The first pixel belongs to the ground, whose channels began as 250, 240, 230. Equal values
    // show that the texture on the GPU was greyed too, not just the saved file.
    EXPECT_EQ(pixels[0], pixels[1]);
    EXPECT_EQ(pixels[1], pixels[2]);

    scene()->selectMesh(cube, true);
    click(menuCentre("Image"));
    click(itemCentre(1));
    const auto layer = scene()->layers.find("image contour");
    ASSERT_NE(layer, scene()->layers.end());
    ASSERT_FALSE(layer->second.empty());
    EXPECT_GT(layer->second.front()->geometry->position.values.size(), 8u);
}

TEST_F(WorkbenchGlTest, SceneItemsAddSupportsAndShapes)
{
    const auto count = [&](const std::string &name) {
        int n = 0;
        for (Mesh *mesh : allMeshes())
            n += mesh->name == name ? 1 : 0;
        return n;
    };
    const auto sceneItem = [&](int row) {
        click(menuCentre("Scene"));
        // ASSERT leaves only this lambda, so a menu that stays shut skips the click but not the
        // rest of the test.
        ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Scene menu did not open";
        click(itemCentre(row));
    };
    sceneItem(1);
    sceneItem(2);
    // Both support tests name their mesh alike.
    EXPECT_EQ(count("testtrisupport"), 2);
    const std::size_t before = allMeshes().size();
    // Rows 10 and 11 are create circle and create Rect; unlike the mouse pick items further down
    // the menu they place their shape at once, one mesh each.
    sceneItem(10);
    sceneItem(11);
    EXPECT_EQ(allMeshes().size(), before + 2);
}

TEST_F(WorkbenchGlTest, AxisItemsAddCoordinatesAndFileItemsImportTheirFixture)
{
    const auto nodes = [&] {
        // Coordinate nodes are meshes of their own type in the same tree, so they are counted by a
        // cast rather than by name.
        int n = 0;
        for (Mesh *mesh : allMeshes())
            n += dynamic_cast<AxisNodeMesh *>(mesh) ? 1 : 0;
        return n;
    };
    const int before = nodes();
    click(menuCentre("Axis"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the Axis menu did not open";
    // Camera ToHome, show label, add coord.
    click(itemCentre(2));
    EXPECT_EQ(nodes(), before + 1);

    // A developer's fixture in the workbench folder.
    const QString folder = appData.appDataDir() + QStringLiteral("/workbench");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile obj(folder + QStringLiteral("/monkeyhead.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    // One triangle is the smallest model that gives the importer something to add.
    obj.write("v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n");
    // Closed before the click, so that the text is on disk when the item reads it.
    obj.close();
    const std::size_t meshes = allMeshes().size();
    click(menuCentre("File"));
    ASSERT_FALSE(GImGui->OpenPopupStack.empty()) << "the File menu did not open";
    click(itemCentre(5));
    EXPECT_GT(allMeshes().size(), meshes);
}

// The rotary job on the selected cube: a stage mesh and its record in the design item, the
// show switch on both, the export of what is shown and the hand-over to the tri-dexel window.
TEST_F(WorkbenchGlTest, Toolpath4DRoughStageBecomesAMeshARecordAProgramAndASimulation)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    project.emCurMachiningAngle = 0;
    // The angle is 0 and the item is stored under 0, so this becomes the current design item, the
    // one that receives the stage's record.
    project.designItems[0] = std::make_unique<DesignItem>();
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    ASSERT_NE(item, nullptr);
    Mesh *cube = allMeshes().back();
    scene()->selectMesh(cube, true);
    workbench::Toolpath4DPanelState &panel = workbench::toolpath4DPanel();
    panel.roughDiameter = 6.0f;
    panel.middleDiameter = 6.0f;

    workbench::startToolpath4DGeneration(0);
    // A start that is refused leaves its reason in the message, so an empty message means that the
    // job is under way.
    ASSERT_TRUE(panel.message.empty()) << panel.message;
    fouraxis::ToolpathExport &jobs = workbench::toolpath4DJobs();
    // The job runs apart from this thread, so its status and its preview are final only after the
    // wait.
    jobs.waitForJob();
    const fouraxis::FourAxisJobStatus status = jobs.status();
    ASSERT_TRUE(status.succeeded) << status.statusText;
    std::vector<fouraxis::PreviewSegment> segments;
    ASSERT_TRUE(jobs.takePreview(segments));
    // The job yields only line segments; this call makes the mesh and the record from them, so
    // nothing is in the scene before it.
    workbench::applyToolpath4DResult(segments);

    ASSERT_FALSE(panel.stageMeshIds[0].empty());
    Mesh *rough = scene()->findMeshRecursive(panel.stageMeshIds[0]);
    ASSERT_NE(rough, nullptr);
    EXPECT_EQ(rough->name, "Toolpath4D Rough");
    EXPECT_EQ(rough->kind, MeshKind::Toolpath);
    RotationVReliefPath *record = workbench::findToolpath4DOperation(item, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getType(), 15);
    EXPECT_EQ(record->getPathName().toStdString(), "Toolpath4D Rough");
    EXPECT_EQ(record->getSelectedMeshes(), std::vector<std::string>{cube->id});
    // The record refers to its mesh by id, so the two must agree for the show switch and the
    // export to find the mesh.
    EXPECT_EQ(record->getGcodeMeshUuidMap().at(0), std::vector<std::string>{rough->id});
    ASSERT_EQ(record->getTools().size(), 1);
    EXPECT_EQ(record->getTools().front()->getToolType(), 1);
    EXPECT_DOUBLE_EQ(record->getTools().front()->getStepDown(), 3.0);
    EXPECT_EQ(workbench::findToolpath4DOperation(item, 1), nullptr);
    // Two ways of counting meet here: the panel's arrays and the record look-up number the rough
    // stage 0, while the lists for visibility, export and simulation number it 1.
    EXPECT_EQ(workbench::visibleToolpath4DStages(status), std::vector<std::int32_t>{1});
    // The window beside the stage it made.
    workbench::settings().toolpath4DWindow = true;
    frame();
    shot(frame(), "workbench-toolpath4d-rough");
    workbench::settings().toolpath4DWindow = false;

    // A new result of the same stage replaces its mesh and keeps one record.
    const std::string firstId = rough->id;
    workbench::applyToolpath4DResult(segments);
    EXPECT_NE(panel.stageMeshIds[0], firstId);
    EXPECT_EQ(scene()->findMeshRecursive(firstId), nullptr);
    EXPECT_EQ(item->getPathList().size(), 1);

    // The switch works on the mesh and the record together, and the list of visible stages follows
    // it, although the job's status still counts the stage as made.
    workbench::setToolpath4DStageVisible(0, false);
    EXPECT_FALSE(scene()->findMeshRecursive(panel.stageMeshIds[0])->isVisible());
    EXPECT_FALSE(record->getShowState());
    EXPECT_TRUE(workbench::visibleToolpath4DStages(status).empty());
    workbench::setToolpath4DStageVisible(0, true);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("rotary.nc")).toStdString();
    // Takes the place of the save dialog and hands back a fixed path. It refers to a local
    // variable, so it is cleared again once the export is done.
    workbench::settings().saveFileName = [&](const std::string &title, const std::string &,
                                             const std::string &) {
        EXPECT_EQ(title, "Export Toolpath4D GCode");
        return path;
    };
    // The flag is up while an export is running and falls when it ends, which is what the wait
    // below watches. The message is read only after that.
    panel.exportPending = true;
    workbench::exportToolpath4DGcode({1});
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !panel.exportPending; }));
    EXPECT_EQ(panel.message, "Exported: " + path);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    workbench::settings().saveFileName = nullptr;

    workbench::launchToolpath4DTriDexel({1}, 1.0f);
    workbench::TriDexelPanelState &dexel = workbench::triDexelPanel();
    EXPECT_TRUE(dexel.windowOpen);
    EXPECT_FLOAT_EQ(dexel.appliedCell, 1.0f);
    // The hand-over hides the model and the toolpath, so that they do not cover the simulated
    // stock.
    EXPECT_FALSE(cube->isVisible());
    EXPECT_FALSE(panel.stageVisible[0]);
    frame();
    dexel.windowOpen = false;
    // The simulation belongs to the shared panel state and would outlive the test, so it is
    // destroyed by hand after its frame has been drawn.
    tridexel::destroyTriDexelSimulation(dexel.simulation);
    // Only the rough stage was made, so stage 2 has nothing to simulate, and the request ends in a
    // message.
    workbench::launchToolpath4DTriDexel({2}, 1.0f);
    EXPECT_EQ(panel.message, "TriDexel: No visible generated toolpath is available for export.");
    // The project is shared by the process, so the item goes, and its record with it; item and
    // record must not be used after this.
    project.designItems.clear();
}


// Returns the first match in the order of the list, or null, so with several meshes of one name
// the result depends on how the list was walked.
Mesh *findNamed(const std::vector<Mesh *> &meshes, const std::string &name)
{
    for (Mesh *mesh : meshes)
        if (mesh->name == name)
            return mesh;
    return nullptr;
}

TEST_F(WorkbenchGlTest, ManualTransformItemsMoveTurnAndStretchTheSelection)
{
    Mesh *cube = setUpCube();
    ASSERT_NE(cube, nullptr);
    scene()->selectMesh(cube, true);
    // The box is kept by value, as the items below change the cube it was taken from.
    const Box3 start = cube->worldBoundingBox();
    // Scene: togglepick, two supports, then move, rotate and scale.
    chooseItem("Scene", 3);
    const Box3 moved = cube->worldBoundingBox();
    EXPECT_NEAR(moved.center().x - start.center().x, 5.0f, 1e-3f);
    EXPECT_NEAR(moved.center().y, start.center().y, 1e-3f);
    chooseItem("Scene", 4);
    // A 50 mm square turned by 30 degrees about Z spans 50 (cos 30 + sin 30).
    EXPECT_NEAR(cube->worldBoundingBox().size().x, 50.0f * (0.8660254f + 0.5f), 0.05f);
    // The moved cube stands 5 off the origin in x, so an unchanged centre shows that it turned
    // about itself and not about the origin.
    EXPECT_NEAR(cube->worldBoundingBox().center().x, moved.center().x, 1e-2f);
    const Box3 turned = cube->worldBoundingBox();
    chooseItem("Scene", 5);
    // The stretch leaves the height alone and widens the cube in x by more than a fifth.
    EXPECT_NEAR(cube->worldBoundingBox().size().z, turned.size().z, 1e-2f);
    EXPECT_GT(cube->worldBoundingBox().size().x, turned.size().x * 1.2f);
}

TEST_F(WorkbenchGlTest, MousePickItemsPlaceOneShapePerClickAtEachGridPick)
{
    const std::size_t before = allMeshes().size();
    // Scene: ... create circle (10), create Rect (11), create Mouse pick Rect (12).
    chooseItem("Scene", 12);
    chooseItem("Scene", 12);
    // Registering places nothing yet.
    EXPECT_EQ(allMeshes().size(), before);
    EXPECT_EQ(widget->app()->placementMode, 1);
    const std::vector<Mesh *> old = allMeshes();
    // A point a little below the middle of the 1000 x 700 view, clear of the menu bar.
    click(QPoint(500, 420));
    std::vector<Mesh *> added;
    // Meshes without geometry are left out, so the count holds only shapes that can be seen.
    for (Mesh *mesh : allMeshes())
        if (mesh->geometry && std::find(old.begin(), old.end(), mesh) == old.end())
            added.push_back(mesh);
    ASSERT_EQ(added.size(), 2u) << "two registrations, one pick: two rectangles";
    const Box3 a = added[0]->worldBoundingBox(), b = added[1]->worldBoundingBox();
    EXPECT_NEAR(glm::distance(a.center(), b.center()), 0.0f, 1e-3f);
    EXPECT_NEAR(a.size().x, 20.0f, 1e-3f);
    EXPECT_NEAR(a.size().y, 20.0f, 1e-3f);
    // On the grid, not at the origin the plain "create Rect" uses.
    const Box3 grid = widget->app()->gridBoundingBox();
    EXPECT_GE(a.center().x, grid.min.x);
    EXPECT_LE(a.center().x, grid.max.x);
    shot(frame(), "workbench-mouse-pick-rect");
}

TEST_F(WorkbenchGlTest, FrustumItemsDrawTheViewAndSelectWhatLiesInItsMiddleHalf)
{
    // Attaching a mesh needs a current coordinate node, so one is added at the origin if there is
    // none.
    if (!scene()->currentAxisNode())
        scene()->addUserCoordinate(glm::vec3(0.0f), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    ASSERT_NE(scene()->currentAxisNode(), nullptr);
    const Camera &camera = *widget->app()->camera;
    Mesh *small = scene()->createCubeMesh(camera.target, 1.0f, 1.0f, 1.0f);
    small->name = "small";
    ASSERT_NE(scene()->attachToAxisNode(small), nullptr);
    // Centred on the target like the small cube, but reaching 1000 to either side and so out of
    // the view. A test for mere contact would select it, a test for lying wholly inside will not.
    Mesh *wide = scene()->createCubeMesh(camera.target, 2000.0f, 1.0f, 1.0f);
    wide->name = "wide";
    ASSERT_NE(scene()->attachToAxisNode(wide), nullptr);
    // Starts from an empty selection, so that what is found later was put there by the item.
    scene()->selectMeshes({}, true);
    frame();

    chooseItem("Camera", 0);
    Mesh *whole = findNamed(allMeshes(), "frustum");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->geometry->position.values.size(), 24u) << "twelve edges";

    chooseItem("Camera", 1);
    int frusta = 0;
    for (Mesh *mesh : allMeshes())
        frusta += mesh->name == "frustum" ? 1 : 0;
    // The half frustum carries the same name as the whole one and is added beside it, hence two
    // meshes and not a replacement.
    EXPECT_EQ(frusta, 2);
    const std::vector<Mesh *> &selected = scene()->selection;
    EXPECT_NE(std::find(selected.begin(), selected.end(), small), selected.end());
    EXPECT_EQ(std::find(selected.begin(), selected.end(), wide), selected.end());
    shot(frame(), "workbench-half-frustum");
}

TEST_F(WorkbenchGlTest, ToHomeRestoresTheHomePoseAndLooksFromTheSavedSide)
{
    Camera &camera = *widget->app()->camera;
    for (const bool above : {false, true}) {
        camera.homeAbove = above;
        const glm::vec3 home = camera.homeTarget;
        // Target and eye are both moved away, the eye to the Y side, so the item has to restore
        // the position as well as the direction.
        camera.target = home + glm::vec3(300.0f, 0.0f, 0.0f);
        camera.eye = camera.target + glm::vec3(0.0f, 40.0f, 0.0f);
        chooseItem("Camera", 2);
        EXPECT_NEAR(glm::distance(camera.target, home), 0.0f, 1e-3f);
        const glm::vec3 offset = camera.eye - camera.target;
        EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
        EXPECT_NEAR(offset.y, 0.0f, 1e-3f);
        // The sign of z must follow homeAbove: below the target in the first round and above it in
        // the second.
        EXPECT_EQ(offset.z > 0.0f, above);
        EXPECT_GE(std::fabs(offset.z), 100.0f);
        EXPECT_LE(std::fabs(offset.z), 500.0f);
    }
}

TEST_F(WorkbenchGlTest, AxisCameraToHomeLooksAlongTheCurrentNode)
{
    // Camera: ToX first, so the eye leaves the Z axis.
    chooseItem("Camera", 3);
    const Camera &camera = *widget->app()->camera;
    chooseItem("Axis", 0);
    AxisNodeMesh *node = scene()->currentAxisNode();
    const glm::mat4 world = node ? node->worldMatrix : glm::mat4(1.0f);
    // glm indexes by column first, so this picks the third row of the rotation. For an unturned
    // node, or none at all, it is (0, 0, 1).
    const glm::vec3 z = glm::normalize(glm::vec3(world[0].z, world[1].z, world[2].z));
    const glm::vec3 offset = camera.eye - camera.target;
    // The absolute value accepts a view from either end of the axis.
    EXPECT_GT(std::fabs(glm::dot(glm::normalize(offset), z)), 0.999f);
    EXPECT_GE(glm::length(offset), 100.0f - 1e-2f);
    EXPECT_LE(glm::length(offset), 500.0f + 1e-2f);
}

TEST_F(WorkbenchGlTest, VoxelSimulationItemsBuildTheGridOnceAndFlipTheirSwitches)
{
    workbench::VoxelSimulationState &state = workbench::voxelSimulation();
    // The state is shared by the process, so it is set back to its defaults here and again at the
    // end, which also drops the grid and the engine.
    state = workbench::VoxelSimulationState();
    // Init sizes the grid by the machine's: gigabytes of voxel memory to zero for the whole
    // travel, where a tenth of it builds the same kind of grid.
    Mesh *machineGrid = scene()->findMesh("grid");
    ASSERT_NE(machineGrid, nullptr);
    // The matrix and its transform record are both saved, as setting the scale may change either.
    const glm::mat4 machineMatrix = machineGrid->localMatrix;
    const TransformRecord machineTransform = machineGrid->localTransform;
    machineGrid->setScale(glm::vec3(0.1f), false);
    // Init, visible, toggle play, add tool, setbackcolor black.
    testing::internal::CaptureStderr();
    chooseItem("VoxelSimulation", 0);
    const std::string initMessages = testing::internal::GetCapturedStderr();
    // Measured while the grid is still scaled down, so a failure shows the size that Init worked
    // with.
    const glm::vec3 gridSize = widget->app()->gridBoundingBox().size();
    // The matrix and the record go back together and the world matrix is worked out again;
    // restoring one alone would leave the two at odds.
    machineGrid->localMatrix = machineMatrix;
    machineGrid->localTransform = machineTransform;
    machineGrid->updateMatrixWorld();
    machineGrid->markDirty();
    ASSERT_TRUE(state.initialised) << "grid " << gridSize.x << " x " << gridSize.y << " x " << gridSize.z;
    const workbench::VoxelGrid *grid = state.grid.get();
    ASSERT_NE(grid, nullptr);
    // The grid points at the tool inside the state, so that tool must stay in place as long as the
    // grid is in use.
    EXPECT_EQ(grid->tool, &state.tool);
    EXPECT_FLOAT_EQ(state.tool.radius, 1.0f);
    EXPECT_TRUE(state.visible);
    // Without any OpenCL platform (the vendors folder empty) Init says so and keeps the host grid.
    const QByteArray vendors = qgetenv("OCL_ICD_VENDORS");
    if (!vendors.isEmpty() && QDir(QString::fromLocal8Bit(vendors)).isEmpty()) {
        EXPECT_EQ(state.engine, nullptr);
        EXPECT_NE(initMessages.find("No OpenCL platforms found.\n"), std::string::npos)
            << initMessages;
        EXPECT_FALSE(grid->cells.empty());
    }
    // With a device the grid is mirrored on it, its cells and pool unchanged by the copy.
    if (simulation::openClAvailable()) {
        ASSERT_TRUE(state.engine && state.engine->ready());
        EXPECT_FLOAT_EQ(state.engine->scale, 0.1f);
        // Reading back into a copy keeps the host grid as it was, so there is something to compare
        // with.
        workbench::VoxelGrid copy(*state.grid);
        ASSERT_TRUE(state.engine->readBack(copy));
        EXPECT_EQ(copy.usedBricks, state.grid->usedBricks);
        // Compared byte by byte, as the cells should come back just as they were sent.
        EXPECT_EQ(std::memcmp(copy.cells.data(), state.grid->cells.data(),
                              copy.cells.size() * sizeof(workbench::Cell)),
                  0);
    }
    chooseItem("VoxelSimulation", 0);
    EXPECT_EQ(state.grid.get(), grid) << "a second Init built another grid";
    chooseItem("VoxelSimulation", 1);
    EXPECT_FALSE(state.visible);
    chooseItem("VoxelSimulation", 2);
    EXPECT_TRUE(state.playing);
    const std::size_t meshes = allMeshes().size();
    chooseItem("VoxelSimulation", 3);
    EXPECT_EQ(allMeshes().size(), meshes + 1);
    chooseItem("VoxelSimulation", 4);
    EXPECT_EQ(widget->app()->clearColor, glm::vec3(0.0f));
    shot(frame(), "workbench-voxel-black");
    state = workbench::VoxelSimulationState();
}

TEST_F(WorkbenchGlTest, VoxelToolSwitchTurnsItsMarkersOnlyWhenTheToolMeshIsThere)
{
    workbench::VoxelSimulationState &state = workbench::voxelSimulation();
    state = workbench::VoxelSimulationState();
    auto addMarker = [&](const char *name) {
        Mesh *mesh = scene()->createCubeMesh({0.0f, 0.0f, 5.0f}, 2.0f, 2.0f, 10.0f);
        mesh->name = name;
        scene()->add(mesh);
        EXPECT_EQ(scene()->findMesh(name), mesh);
        return mesh;
    };
    // Neither marker: only the flag changes.
    workbench::setVoxelToolVisible(true);
    EXPECT_TRUE(state.visible);
    // The cylinder alone is left as it is: it follows the tool mesh.
    Mesh *cylinder = addMarker("voxel_tool_cylinder");
    cylinder->setVisible(true);
    workbench::setVoxelToolVisible(false);
    EXPECT_FALSE(state.visible);
    EXPECT_TRUE(cylinder->isVisible());
    // With the tool mesh both take the switch, from the menu's "visible" as well.
    Mesh *tool = addMarker("voxel_tool");
    workbench::setVoxelToolVisible(false);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_FALSE(cylinder->isVisible());
    // The flag is false at this point, so the first choice turns the flag and both markers on, and
    // the second turns them off again.
    chooseItem("VoxelSimulation", 1);
    EXPECT_TRUE(state.visible);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(cylinder->isVisible());
    chooseItem("VoxelSimulation", 1);
    EXPECT_FALSE(state.visible);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_FALSE(cylinder->isVisible());
    // The tool mesh alone takes it too.
    scene()->removeMesh(cylinder);
    workbench::setVoxelToolVisible(true);
    EXPECT_TRUE(tool->isVisible());
    scene()->removeMesh(tool);
    state = workbench::VoxelSimulationState();
}

TEST_F(WorkbenchGlTest, SimulationDisplayBuildsThePreviewThatShowsAPlayedGroove)
{
    auto *preview = dynamic_cast<VoxelPreviewRenderer *>(widget->app()->heightMapPreview.get());
    ASSERT_NE(preview, nullptr);
    // The whole travel at 0.1 mm is 16 M cells: an eighth of the machine's grid (50 mm, room
    // for the 3 mm groove below) draws the same kind of block, and each of the case's some fifty
    // software-GL frames of it costs a fraction.
    Mesh *machineGrid = scene()->findMesh("grid");
    ASSERT_NE(machineGrid, nullptr);
    const glm::mat4 machineMatrix = machineGrid->localMatrix;
    const TransformRecord machineTransform = machineGrid->localTransform;
    // The scale has to be set before the display item is chosen, as the height map takes its size
    // from the grid's box when it is built.
    machineGrid->setScale(glm::vec3(0.125f), false);
    widget->app()->fitAll();
    // Axis menu: Camera ToHome, nine coordinate items, show, hide, the two mouse-point
    // items, then simulation display, simulation wireframe and save heightmap.
    chooseItem("Axis", 15);
    ASSERT_TRUE(preview->heightMap) << "simulation display built no grid";
    const glm::vec3 box = widget->app()->gridBoundingBox().size();
    // A cell is 0.1 mm and the count is cut to a whole number, so a side of 50 mm gives about 500
    // columns.
    EXPECT_EQ(preview->heightMap->columns, int(box.x / 0.1f));
    EXPECT_EQ(preview->heightMap->rows, int(box.y / 0.1f));
    shot(frame(), "workbench-voxel-preview");

    // A 3 mm flat end across the middle of the block, 1 mm deep.
    voxelpreview::PreviewTool flat;
    // The tool is measured in cells of 0.1 mm, so 30 means 3 mm, while the path points below are
    // in millimetres.
    flat.diameter = 30;
    preview->tools = {flat};
    std::vector<HeightMapPlayback::PathPoint> path;
    for (int i = 0; i <= 40; ++i) {
        HeightMapPlayback::PathPoint p;
        // The 41 points run from 0.3 to 0.7 of the width at half the depth, so the groove passes
        // through the middle cell that is read later.
        p.x = box.x * 0.3 + box.x * 0.4 * i / 40.0;
        p.y = box.y * 0.5;
        p.z = -1.0;
        path.push_back(p);
    }
    preview->play(path);
    // The limit of 400 frames turns a playback that never ends into a failure instead of a hang.
    for (int i = 0; i < 400 && preview->playing; ++i)
        frame();
    EXPECT_FALSE(preview->playing);
    const auto &map = *preview->heightMap;
    // Heights are in cells too, with the top of the block at 0: a cut of 1 mm reads as -10.
    EXPECT_EQ(map.at(float(map.columns / 2), float(map.rows / 2)), -10.0f);
    shot(frame(), "workbench-voxel-groove");

    chooseItem("Axis", 16);
    EXPECT_TRUE(preview->wireframe);
    chooseItem("Axis", 16);
    EXPECT_FALSE(preview->wireframe);
    const QString cwdFile = QDir::current().filePath(QStringLiteral("floattexture.raw"));
    QFile::remove(cwdFile);
    chooseItem("Axis", 17);
    const QFileInfo saved(appData.appDataDir() + QStringLiteral("/workbench/floattexture.raw"));
    ASSERT_TRUE(saved.exists());
    // Four bytes a cell and nothing more: the file has no header. A map of 500 x 500 cells would
    // make 1000000 bytes.
    EXPECT_EQ(saved.size(), qint64(map.columns) * map.rows * 4);
    EXPECT_FALSE(QFileInfo::exists(cwdFile));
    machineGrid->localMatrix = machineMatrix;
    machineGrid->localTransform = machineTransform;
    machineGrid->updateMatrixWorld();
    machineGrid->markDirty();
}

TEST_F(WorkbenchGlTest, SliceItemsCutTheSelectionAcrossTheirAxisInWorldPlace)
{
    Mesh *cube = setUpCube();
    ASSERT_NE(cube, nullptr);
    scene()->selectMesh(cube, true);
    const Box3 box = cube->worldBoundingBox();
    const struct
    {
        int row;
        const char *name;
        int axis;
    } cases[] = {{4, "test_slice_x", 0}, {5, "test_slice_y", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chooseItem("Image", c.row);
        Mesh *lines = findNamed(allMeshes(), c.name);
        ASSERT_NE(lines, nullptr);
        const std::vector<glm::vec3> &points = lines->geometry->position.values;
        ASSERT_GE(points.size(), 2u);
        // The cuts are loose segments, two points for each, so the number of points has to be even
        // for the walk in pairs below.
        ASSERT_EQ(points.size() % 2, 0u);
        std::vector<float> layers;
        for (std::size_t i = 0; i < points.size(); i += 2) {
            // Each cut lies in a plane across the axis, inside the cube.
            EXPECT_NEAR(points[i][c.axis], points[i + 1][c.axis], 1e-3f);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(points[i][k], box.min[k] - 1e-3f);
                EXPECT_LE(points[i][k], box.max[k] + 1e-3f);
            }
            layers.push_back(points[i][c.axis]);
        }
        // unique merges only neighbours, so the positions are sorted first. Cuts less than 0.001
        // apart then count as one layer.
        std::sort(layers.begin(), layers.end());
        layers.erase(std::unique(layers.begin(), layers.end(),
                                 [](float a, float b) { return std::fabs(a - b) < 1e-3f; }),
                     layers.end());
        // 1 mm layers through 50 mm.
        EXPECT_GE(layers.size(), 45u);
        EXPECT_LE(layers.size(), 52u);
    }
    shot(frame(), "workbench-slice");
}

TEST_F(WorkbenchGlTest, MousePointMarkerFollowsTheCursorOverAModelWhileShown)
{
    Mesh *marker = scene()->findMesh("mousepoint");
    ASSERT_NE(marker, nullptr);
    Mesh *cube = setUpCube();
    ASSERT_NE(cube, nullptr);
    const QPoint overCube(500, 350);
    const auto moveOver = [&] {
        hover(overCube);
        // Sent as well as the ImGui hover, so that the view's own mouse handling learns the
        // position. The ten frames after it give a marker that drifts time to leave the cube.
        QMouseEvent move(QEvent::MouseMove, overCube, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &move);
        for (int i = 0; i < 10; ++i)
            frame();
    };
    moveOver();
    EXPECT_FALSE(marker->isVisible()) << "shown before ShowMousePoint";
    // Axis: ... show (11), hide (12), ShowMousePoint (13), HideMousePoint (14).
    chooseItem("Axis", 13);
    EXPECT_TRUE(widget->app()->showMousePoint);
    moveOver();
    // The depth under the cursor is not read back on every GL stack; where it is, the marker
    // stands on the cube, and stays there: it does not walk towards the eye frame by frame.
    if (widget->app()->mouseWorldPointValid) {
        EXPECT_TRUE(marker->isVisible());
        const Box3 box = cube->worldBoundingBox();
        const glm::vec3 at(marker->worldMatrix[3]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(at[k], box.min[k] - 0.5f);
            EXPECT_LE(at[k], box.max[k] + 0.5f);
        }
    } else {
        // With no depth to read the marker stays hidden, so it is shown by hand to give
        // HideMousePoint something to hide.
        marker->setVisible(true);
    }
    shot(frame(), "workbench-mouse-point");
    chooseItem("Axis", 14);
    EXPECT_FALSE(widget->app()->showMousePoint);
    EXPECT_FALSE(marker->isVisible());
    // Moving again proves that the marker stays away, not just that it was hidden once.
    moveOver();
    EXPECT_FALSE(marker->isVisible());
}

TEST_F(WorkbenchGlTest, TogglePickStopsAndRestoresPickingInTheView)
{
    if (!scene()->currentAxisNode())
        scene()->addUserCoordinate(glm::vec3(0.0f), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    Mesh *part = scene()->createCubeMesh(glm::vec3(0.0f), 5.0f, 5.0f, 5.0f);
    ASSERT_NE(scene()->attachToAxisNode(part), nullptr);
    // What a rubber band over the whole view would take.
    const auto regionHasPart = [&] {
        // The predicate accepts any point, so the region itself cannot leave the part out; a
        // change in the answer comes from the picking switch.
        const std::vector<Mesh *> found = scene()->meshesInRegion([](const glm::vec3 &) { return true; }, false);
        return std::find(found.begin(), found.end(), part) != found.end();
    };
    ASSERT_TRUE(regionHasPart());
    chooseItem("Scene", 0);
    EXPECT_FALSE(scene()->pickingEnabled);
    EXPECT_FALSE(regionHasPart()) << "picked with picking off";
    chooseItem("Scene", 0);
    EXPECT_TRUE(scene()->pickingEnabled);
    EXPECT_TRUE(regionHasPart()) << "not picked with picking back on";
}

// The GCODEController items on the workbench's player with a clock the test moves: a fixture
// program from the workbench folder is loaded and played, paced by the speed items, shown
// whole, rewound and run to its end.
TEST_F(WorkbenchGlTest, GcodeControllerLoadsPlaysAndPacesTheFixtureProgram)
{
    double now = 0.0;
    // The player asks this lambda for the time, so playback advances only when the test changes
    // now, whatever the speed of the machine.
    auto owned = std::make_unique<workbench::WorkbenchGcodePlayer>([&now] { return now; });
    // Ownership moves to the view below, so a plain pointer is kept for the checks; it is good
    // only while the view keeps this player.
    workbench::WorkbenchGcodePlayer *player = owned.get();
    ASSERT_NE(dynamic_cast<workbench::WorkbenchGcodePlayer *>(widget->app()->gcodeViewer.get()), nullptr)
        << "the workbench plugs its player into a view without a G-code viewer";
    widget->app()->gcodeViewer = std::move(owned);

    QFile fixture(QString::fromStdString(workbench::outputPath("vase.gcode")));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write("G21\nG90\nT1 M6\nG0 X0 Y0 Z5\n");
    // A helix of 200 moves with radius 20, rising 0.1 a move. The rapid move before it may count
    // as well, so the check below asks for at least 200.
    for (int i = 0; i < 200; ++i)
        fixture.write(QStringLiteral("G1 X%1 Y%2 Z%3 F600\n")
                          .arg(20.0 * std::cos(i * 0.2))
                          .arg(20.0 * std::sin(i * 0.2))
                          .arg(i * 0.1)
                          .toUtf8());
    fixture.write("M30\n");
    fixture.close();

    // Load GCode 3axis, Load GCode 4 axis, Play, Reset, ShowAll, faster, slower, offset to origin.
    chooseItem("GCODEController", 0);
    ASSERT_TRUE(player->loaded());
    const int moves = player->moveCount();
    EXPECT_GE(moves, 200);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(widget->app()->isAnimating()) << "a running player keeps the view drawing";
    EXPECT_FLOAT_EQ(player->progress(), 0.0f);
    EXPECT_EQ(player->moveSpeed(), 100);

    // The speed is in moves a second: 100 for half a second makes 50 moves.
    now += 0.5;
    frame();
    EXPECT_NEAR(player->progress(), 50.0f / float(moves), 1e-4f);

    chooseItem("GCODEController", 5);
    EXPECT_EQ(player->moveSpeed(), 200);
    struct Case
    {
        float from;
        int to;
    };
    // Slower halves the speed but does not go below 100: 200 becomes 100, 150 would become 75 and
    // is held at 100, and 1000 becomes 500.
    for (const Case c : {Case{200.0f, 100}, Case{150.0f, 100}, Case{1000.0f, 500}}) {
        player->setMoveSpeed(c.from);
        chooseItem("GCODEController", 6);
        EXPECT_EQ(player->moveSpeed(), c.to) << "slower from " << c.from;
    }

    chooseItem("GCODEController", 4);
    EXPECT_FLOAT_EQ(player->progress(), 1.0f);
    chooseItem("GCODEController", 3);
    EXPECT_FLOAT_EQ(player->progress(), 0.0f);
    chooseItem("GCODEController", 7);
    const glm::vec3 grid = widget->app()->gridBoundingBox().size();
    ASSERT_NE(player->drawing().renderer(), nullptr);
    // The offset shifts by half the grid's size, back in x and y and up in z.
    EXPECT_EQ(player->drawing().renderer()->offset, grid * glm::vec3(-0.5f, -0.5f, 0.5f));
    chooseItem("GCODEController", 2);
    // The last case above left the speed at 500, so a quarter of a second makes 125 moves, counted
    // from the rewound start.
    now += 0.25;
    frame();
    EXPECT_NEAR(player->progress(), 125.0f / float(moves), 1e-4f);
    shot(frame(), "workbench-gcode-playing");

    // Far longer than the program lasts, so progress has to stop at 1 and not run past the last
    // move.
    now += 1000.0;
    frame();
    EXPECT_FLOAT_EQ(player->progress(), 1.0f);
    EXPECT_FALSE(player->isPlaying()) << "the player stops at the last move";

    // A fixture that is not there leaves nothing loaded and nothing running.
    chooseItem("GCODEController", 1);
    EXPECT_FALSE(player->loaded());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->moveSpeed(), 0);
    QFile::remove(fixture.fileName());
}

// "test image contour" from the menu: the workbench folder's fixture through the contour
// detector, in a window "contour" that a key closes and that does not hold the view up.
TEST_F(WorkbenchGlTest, ImageContourTestShowsItsPictureUntilAKey)
{
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter has its own block because it must be finished before the picture it paints
        // on is saved.
        QPainter painter(&picture);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPoint(80, 60), 40, 30);
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(workbench::outputPath("test.png"))));
    chooseItem("Image", 2);
    QWidget *window = nullptr;
    // The item does not wait for the window, so the window is looked for until it turns up among
    // the visible top-level ones.
    ASSERT_TRUE(fenrik::test::waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QStringLiteral("contour"))
                window = top;
        return window != nullptr;
    }));
    const QImage shown = window->grab().toImage();
    shot(shown, "workbench-image-contour");
    EXPECT_EQ(shown.size(), QSize(160, 120));
    // Drawn while the window is open, to show that the view is not held up by it.
    frame();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Sent straight to the window, so the test does not depend on keyboard focus.
    QApplication::sendEvent(window, &key);
    // Searched for by title again rather than through the pointer kept above, since closing may
    // have destroyed that window.
    EXPECT_TRUE(fenrik::test::waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QStringLiteral("contour"))
                return false;
        return true;
    }));
}

// "get centerline" cuts the selection across X: the cube's centre line runs along X through
// the middle of its Y-Z extent, in world place.
TEST_F(WorkbenchGlTest, CentreLineRunsThroughTheSelectionAlongX)
{
    Mesh *cube = setUpCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(workbench::selectionCentreLine({}).empty());
    const Box3 box = cube->worldBoundingBox();
    const std::vector<glm::vec3> centres = workbench::selectionCentreLine({cube});
    // About one centre for each millimetre, less two for layers lost at the end faces: at least 48
    // for the 50 mm cube.
    ASSERT_GE(centres.size(), std::size_t(box.size().x) - 2);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_GE(centres[i].x, box.min.x - 1e-3f);
        EXPECT_LE(centres[i].x, box.max.x + 1e-3f);
        EXPECT_NEAR(centres[i].y, box.center().y, 1e-3f);
        EXPECT_NEAR(centres[i].z, box.center().z, 1e-3f);
        if (i > 0) {
            // Strictly rising x means that the line runs one way, with no point doubled.
            EXPECT_GT(centres[i].x, centres[i - 1].x);
        }
    }
    // The item itself, with and without a selection, leaves the scene as it was.
    const std::size_t meshes = allMeshes().size();
    // Nothing is selected yet, so this first choice covers the empty case and the second the case
    // with the cube.
    chooseItem("Image", 7);
    scene()->selectMesh(cube, true);
    chooseItem("Image", 7);
    EXPECT_EQ(allMeshes().size(), meshes);
}

// The tri-dexel button's Chinese letters came out as "??": the overlay's font had Latin
// letters only.
TEST_F(WorkbenchGlTest, TheWorkbenchFontDrawsItsChineseLabel)
{
    if (!QFile::exists(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")))
        GTEST_SKIP() << "no CJK system font";
    frame();
    ImFont *font = ImGui::GetFont();
    ASSERT_NE(font, nullptr);
    // This look-up returns null for a letter the font lacks; the ordinary one would hand back the
    // substitute glyph and hide the gap.
    for (const ImWchar letter : {ImWchar(0x6A21), ImWchar(0x62DF)})
        EXPECT_NE(font->FindGlyphNoFallback(letter), nullptr) << std::hex << letter;
    // Merging in the second font must not cost the Latin letters.
    EXPECT_NE(font->FindGlyphNoFallback(ImWchar('A')), nullptr);
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr) << "the merged atlas was uploaded";
}

} // namespace
