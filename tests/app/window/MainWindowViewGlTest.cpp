// The main window with the work area's 3D view on the X screen: a new project
// with models imported through the page's Import, orbit, box selection, a
// gizmo drag and a view-cube corner, saved, closed and reopened; then the
// built program opening that project, its screen grabbed from here. Pictures
// are saved beside this program.

#include "WindowTestSupport.h"
#include "startup/ProgramEnvironment.h"

#include "../../preview/LineMeshes.h"
#include "../../workarea/CalculateOnJob.h"
#include "../../workarea/WorkAreaViewProbe.h"

#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/ToolpathGeometry.h>
#include <geometry/mesh/PlaneSlicing.h>
#include <i18n/Translator.h>
#include <platform/Job.h>
#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/ChamferEdgeLoops.h>
#include <cam/Thread2DGenerator.h>
#include <cam/ThreadPathRequest.h>
#include <preview/CamShapes.h>
#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>
#include <slicer/PocketSnapshot.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/VCarvePath.h>
#include <project/SceneStore.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/scene/Sigs.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/view/MainWidget.h>
#include <render/view/ViewCube.h>
#include <render/core/Camera.h>
#include <render/scene/CameraFit.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <QAction>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace fenrik::test {
namespace {

constexpr int kProgramLimitMs = 60000;

QString programPath()
{
    return builtFile(FENRIK_STUDIO_PROGRAM);
}

void savePicture(const QImage &image, const QString &name)
{
    image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
}

// Pixels of lit, shaded model faces: the matcap's neutral greys well below the view's
// background, left of the view cube and its buttons in the right-hand strip. An unlit
// model is a flat near-white silhouette and has hardly any.
int shadedModelPixels(const QImage &view)
{
    int n = 0;
    const QImage rgb = view.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width() - 160; ++x) {
            const QColor p = rgb.pixelColor(x, y);
            if (std::abs(p.red() - p.green()) <= 2 && std::abs(p.green() - p.blue()) <= 2 &&
                p.value() > 60 && p.value() < 200)
                ++n;
        }
    return n;
}

// A drawing far from the origin, as drawings often are: a frame round the text "FENRIK".
void writeDrawingWithText(const QString &path)
{
    QByteArray dxf("0\nSECTION\n2\nENTITIES\n");
    const auto line = [&dxf](double x0, double y0, double x1, double y1) {
        dxf += QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n30\n0\n11\n%3\n21\n%4\n31\n0\n")
                   .arg(x0)
                   .arg(y0)
                   .arg(x1)
                   .arg(y1)
                   .toLatin1();
    };
    line(600, 450, 780, 450);
    line(780, 450, 780, 520);
    line(780, 520, 600, 520);
    line(600, 520, 600, 450);
    dxf += "0\nTEXT\n8\n0\n10\n615\n20\n470\n30\n0\n40\n30\n1\nFENRIK\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(dxf), dxf.size());
}

// Where the models' box lands in the view: the largest normalised coordinate of its corners
// (inside the view up to 1), and whether the table's X axis turns counter-clockwise into its
// Y axis on the screen (a drawing reads as drawn).
struct Framing
{
    float reach = 0.0f;
    bool readsAsDrawn = false;
};

Framing framingOf(Scene *scene, const Camera &camera)
{
    Framing f;
    const glm::mat4 clipOf = camera.projectionMatrix() * camera.viewMatrix();
    const auto ndc = [&clipOf](const glm::vec3 &p) {
        const glm::vec4 c = clipOf * glm::vec4(p, 1.0f);
        return glm::vec3(c) / c.w;
    };
    const Box3 box = scene->modelsBoundingBox();
    if (box.isEmpty())
        return f;
    for (const glm::vec3 &corner : box.corners()) {
        const glm::vec3 p = ndc(corner);
        f.reach = std::max({f.reach, std::fabs(p.x), std::fabs(p.y)});
    }
    const glm::vec3 o = ndc(box.center());
    const glm::vec3 x = ndc(box.center() + glm::vec3(1, 0, 0)) - o;
    const glm::vec3 y = ndc(box.center() + glm::vec3(0, 1, 0)) - o;
    f.readsAsDrawn = x.x * y.y - x.y * y.x > 0.0f;
    return f;
}

glm::vec3 viewDirection(const Camera &camera)
{
    return glm::normalize(camera.eye - camera.target);
}

constexpr int kLitModel = 2000;

// Pixels of model faces, lit, however they face the view: the neutral greys of the matcap,
// from the shaded sides to the light grey of a face seen straight on, below the view's
// background and an unlit near-white silhouette, left of the view cube's strip.
int modelPixels(const QImage &view)
{
    int n = 0;
    const QImage rgb = view.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width() - 160; ++x) {
            const QColor p = rgb.pixelColor(x, y);
            if (std::abs(p.red() - p.green()) <= 2 && std::abs(p.green() - p.blue()) <= 2 &&
                p.value() > 60 && p.value() < 225)
                ++n;
        }
    return n;
}

// The section outlines of the models at world height z, as line meshes hung under the
// coordinate node the way the page's contour commands hang shapes.
std::vector<Mesh *> addSectionOutlines(Scene *scene, float z)
{
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        return {};
    std::vector<glm::vec3> triangles;
    node->traverse([&](Mesh *mesh) {
            const Geometry *g = mesh->geometry;
            if (mesh->kind != MeshKind::FaceSelectable || !g)
                return;
            for (std::uint32_t i : g->indices.values)
                triangles.emplace_back(mesh->worldMatrix *
                                       glm::vec4(g->position.values.at(i), 1.0f));
        });
    std::vector<std::vector<SlicePolygon>> polygons(1);
    sliceTrianglesAtPlanes(triangles, {z}, 0.0f, polygons);
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    std::vector<Mesh *> outlines;
    for (const SlicePolygon &polygon : polygons[0]) {
        if (!polygon.isClosed())
            continue;
        std::vector<glm::vec2> outline;
        float height = 0.0f;
        for (std::size_t i = 0; i + 1 < polygon.points.size(); ++i) {
            const glm::vec3 p(toNode * glm::vec4(polygon.points[i], 1.0f));
            outline.emplace_back(p.x, p.y);
            height = p.z;
        }
        Mesh *mesh = preview::test::makeLineMesh(outline, height).release();
        node->add(mesh);
        mesh->updateMatrixWorld();
        outlines.push_back(mesh);
    }
    return outlines;
}

// The holed plate imported through the window with its section outlines at mid height placed
// as shapes; the work frame and the part's top in it (the work origin sits at the part's foot).
struct PlateSection
{
    std::vector<Mesh *> outlines;
    glm::mat4 toWork{1.0f};
    float top = 0.0f;
};

// The view's scene store, except that a scene read, once it has shown progress, waits for
// Stop while `hold` is set: the test takes its pictures with events running, and a read let
// go on would end by itself before Stop is pressed.
class HeldSceneStore : public SceneStore
{
public:
    explicit HeldSceneStore(SceneStore &real) : m_real(real) {}

    std::atomic<bool> hold{true};

    bool saveScene(const QString &path, QString &error) override
    {
        return m_real.saveScene(path, error);
    }
    bool loadScene(const QString &path, QString &error) override
    {
        return m_real.loadScene(path, error);
    }
    std::shared_ptr<PreparedScene> prepareScene(const QString &path, JobContext &job,
                                                QString &error) override
    {
        Held held(job, hold);
        return m_real.prepareScene(path, held, error);
    }
    bool adoptScene(PreparedScene &scene, QString &error) override
    {
        return m_real.adoptScene(scene, error);
    }
    void renderThumbnail(const QString &path) override { m_real.renderThumbnail(path); }

private:
    class Held : public JobContext
    {
    public:
        Held(JobContext &whole, const std::atomic<bool> &hold) : m_whole(whole), m_hold(hold) {}
        bool cancelled() const override { return m_whole.cancelled(); }
        void progress(double fraction, const QString &stage) override
        {
            m_whole.progress(fraction, stage);
            if (fraction <= 0.0)
                return;
            while (m_hold.load() && !m_whole.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

    private:
        JobContext &m_whole;
        const std::atomic<bool> &m_hold;
    };

    SceneStore &m_real;
};

class MainWindowView : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        // The real scene store: the archive holds the view's scene.
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1100, 760);
        window->show();
        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        view = area->view();
        // Frames are driven by the grabs below, not by the repaint timer.
        view->windowActive = [] { return false; };
        empty = frame();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
    }

    void TearDown() override
    {
        if (window && area) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }

    QImage frame() { return view->grabFramebuffer(); }
    Application *app() const { return view->app(); }
    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    void trigger(const char *action)
    {
        auto *found = area->findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    static constexpr std::size_t kLargePartVertices = 8u << 20;

    // A model of kLargePartVertices vertices added to the scene, as an import places one: its
    // scene takes a while to read back.
    Mesh *addLargePart()
    {
        auto *big = new Mesh("large part", nullptr, MeshKind::Ordinary);
        auto *geometry = new Geometry();
        geometry->position.setData(std::vector<glm::vec3>(kLargePartVertices, glm::vec3(0.0f)));
        big->material = new Material();
        big->setGeometry(geometry);
        // As an import does: the models hang under the machine's coordinate node.
        if (!scene()->currentAxisNode())
            scene()->setCurrentAxisNode(scene()->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                             glm::vec3(0, 0, 1), std::string()));
        if (!scene()->currentAxisNode()) {
            delete big;
            return nullptr;
        }
        scene()->currentAxisNode()->add(big);
        return big;
    }

    // The Stop of a read the window has just started (an open or a recovery) once its progress
    // shows, as stopOfRunningRead; checks its text in `shown` and grabs the window from the X
    // screen into the picture of `shown`.
    QPushButton *stopOfRunningWindowRead(const EventLoopPulse &pulse, const ImportLanguage &shown)
    {
        QPushButton *stop = stopOfRunningRead(
            window->openProgressDialog(), [this] { return window->isOpeningProject(); }, pulse);
        if (!stop)
            return nullptr;
        EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
        grabWindow(shown.picture);
        return stop;
    }

    // The page reads model files on a worker: waits until it has placed them.
    bool importDone()
    {
        return waitUntil([this] { return !area->isImporting(); }, 60000);
    }

    // Imports one file through the page's Import, its file dialog answered.
    void importThroughDialog(const QString &file)
    {
        ModalDriver driver({file});
        trigger("actionImport");
        EXPECT_TRUE(importDone());
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }

    void importModels()
    {
        importThroughDialog(testDataPath(QStringLiteral("render/step_block.stl")));
        importThroughDialog(testDataPath(QStringLiteral("render/holed_plate.step")));
    }

    // The window as the X screen shows it, saved as `name`.
    void grabWindow(const QString &name)
    {
        frame();
        // A language just set reaches the widgets as posted events, and the texts they take are
        // painted by the repaints those ask for: both come before the screen is read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        window->repaint();
        QCoreApplication::processEvents();
        window->screen()
            ->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                         window->frameGeometry().height())
            .save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? heldButtons
                                                                         : button;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        heldButtons = held;
    }

    // A left-button drag through the view's own mouse handling, a frame per step.
    void drag(QPoint from, QPoint to, int steps = 5)
    {
        mouse(QEvent::MouseMove, from, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        frame();
        for (int i = 1; i <= steps; ++i) {
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton);
            frame();
        }
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    }

    QString saveAs(const QString &baseName)
    {
        ModalDriver driver({files.filePath(baseName)});
        window->on_actionSaveAs_triggered();
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
        return files.filePath(baseName + QStringLiteral(".fks"));
    }

    // Runs work and presses the Stop of the calculation's progress dialog once it has shown,
    // its text checked against shown and the window grabbed into shown's picture first;
    // whether Stop was pressed.
    bool runAndStop(const ImportLanguage &shown, const std::function<void()> &work)
    {
        return runPressingStop(
            *area,
            [&](QProgressDialog *, QPushButton *stop) {
                EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
                grabWindow(shown.picture);
            },
            work);
    }

    // The holed plate through Import, its section outlines placed as the page's contour
    // commands place shapes.
    void importPlateSection(PlateSection &plate)
    {
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        importThroughDialog(testDataPath(QStringLiteral("render/holed_plate.step")));
        const Box3 part = scene()->modelsBoundingBox();
        ASSERT_FALSE(part.isEmpty());
        plate.outlines = addSectionOutlines(scene(), 0.5f * (part.min.z + part.max.z));
        ASSERT_GE(plate.outlines.size(), 2u) << "the plate's outline and at least one hole";
        plate.toWork = glm::inverse(scene()->currentAxisNode()->worldMatrix);
        plate.top = std::max(glm::vec3(plate.toWork * glm::vec4(part.max, 1.0f)).z,
                             glm::vec3(plate.toWork * glm::vec4(part.min, 1.0f)).z);
    }

    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
    QImage empty;
    Qt::MouseButtons heldButtons;
};

// A model file opened from outside starts a new project in the chosen mode;
// the outcome is reported once the work area has imported it.
TEST_F(MainWindowView, AModelFileOpenedFromOutsideReportsItsImport)
{
    struct Case
    {
        QString name;
        QByteArray content; // empty: the real test model
        QString shown;      // empty: no warning expected
    };
    QFile model(testDataPath(QStringLiteral("render/step_block.stl")));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray stl = model.readAll();
    const QByteArray noFacets("solid x\nendsolid x\n");
    const Case cases[] = {
        {QStringLiteral("block.STL"), stl, QString()},
        {QStringLiteral("part.STL"), noFacets, QStringLiteral("part.STL")},
        // Shown as is, the direction isolate and override would reorder the name.
        {QStringLiteral("part\u2067\u202Etrap.STL"), noFacets,
         QStringLiteral("part\uFFFD\uFFFDtrap.STL")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.shown.isEmpty() ? " (model)" : " (empty)"));
        const QString path = files.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();

        ProjectManager::instance()->setProjectModified(false);
        window->sltOpenProject(path);
        ModeSelectorWidget *selector = window->findChild<ModeSelectorWidget *>();
        ASSERT_NE(selector, nullptr);
        ModalDriver driver;
        emit selector->sigModeSelector(Mode3AxisRelief);
        ASSERT_TRUE(importDone());
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(modelCount(scene()), 1u);
            EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
        } else {
            EXPECT_EQ(driver.seen, QStringList({"Open Model Failed|No model could be imported from: "
                                                + c.shown}));
            // The importer's reason is shown below the message.
            EXPECT_EQ(driver.informative, QStringList({"The file holds no triangles."}));
            EXPECT_EQ(modelCount(scene()), 0u);
            EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
        }
        EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
    }
}

// A file that takes a while to read, imported through the window: the window keeps serving
// while its progress shows over the page, and Stop leaves the project as it was. The window is
// grabbed from the X screen in English and in Simplified Chinese.
TEST_F(MainWindowView, ALargeImportShowsItsProgressOverTheWindowAndStops)
{
    // The set-up chose the mode by its signal; a click would have closed the chooser.
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("large.obj"));
    writeLargeModel(big, 200000);
    const std::size_t modelsBefore = modelCount(scene());
    EventLoopPulse pulse;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_import_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        ModalDriver driver({big});
        HeldModelRead held(*area);
        trigger("actionImport");
        QPushButton *stop = stopOfRunningImport(*area, pulse);
        ASSERT_NE(stop, nullptr);
        QProgressDialog *dialog = importDialogOf(*area);
        EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
        grabWindow(shown.picture);

        stop->click();
        held.release();
        ASSERT_TRUE(waitUntil([&] { return !area->isImporting(); }, 60000));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(modelCount(scene()), modelsBefore);
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }
    translator.setLanguage(0);
}

// A DXF spline stored by its fit points and SVG text used to vanish without a word (issue 34).
// Both are drawn now, and what the files still hold that is not drawn is named in one warning
// once they are placed. The view and the warning are pictured in English and in Simplified
// Chinese.
TEST_F(MainWindowView, ImportedDrawingsNameWhatTheyLeaveOut)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dxf = dir.filePath(QStringLiteral("wave.dxf"));
    const QString svg = dir.filePath(QStringLiteral("label.svg"));
    {
        QFile file(dxf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray spline("0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n0\n73\n0\n"
                          "74\n5\n");
        for (const char *point :
             {"0\n21\n0", "25\n21\n30", "50\n21\n0", "75\n21\n30", "100\n21\n0"})
            spline += QByteArray("11\n") + point + "\n31\n0\n";
        file.write(spline + "0\nMTEXT\n8\n0\n10\n0\n20\n0\n1\nnote\n0\nENDSEC\n0\nEOF\n");
    }
    {
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="40mm" )"
                   R"(viewBox="0 0 100 40"><text x="50" y="30" text-anchor="middle" )"
                   R"(font-family="DejaVu Sans" font-size="24">CNC</text>)"
                   R"(<path id="p" d="M0 38 H100"/><text font-size="5"><textPath href="#p">)"
                   R"(along</textPath></text></svg>)");
    }

    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_import_notes"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        const std::size_t modelsBefore = modelCount(scene());
        // The warning is grabbed as it shows, then closed.
        OwnModalHandling ownBoxes;
        QString title;
        QString text;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !title.isEmpty())
                return;
            title = box->windowTitle();
            text = box->text();
            savePicture(box->grab().toImage(), shown.picture);
            box->close();
        });
        poll.start(5);
        area->importModelFiles({dxf, svg});
        ASSERT_TRUE(importDone());
        ASSERT_TRUE(waitUntil([&] { return !title.isEmpty(); }, 60000)) << "no warning shown";
        EXPECT_EQ(modelCount(scene()), modelsBefore + 2);
        EXPECT_TRUE(text.contains(QStringLiteral("wave.dxf"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("MTEXT (1)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("label.svg"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<textPath> (1)"))) << text.toStdString();
        if (shown.language == 0)
            EXPECT_EQ(title, QStringLiteral("Import Incomplete"));
        else
            EXPECT_EQ(title, QStringLiteral("\u5bfc\u5165\u4e0d\u5b8c\u6574"));
        // Pictured from above, over the two drawings' 100 mm width.
        Camera &camera = *app()->camera;
        camera.animating = false;
        camera.target = glm::vec3(50.0f, 20.0f, 0.0f);
        camera.eye = glm::vec3(50.0f, 20.0f, 160.0f);
        camera.up = glm::vec3(0.0f, 1.0f, 0.0f);
        QString drawings = shown.picture;
        drawings.replace(QStringLiteral("_notes"), QStringLiteral("_drawings"));
        savePicture(frame(), drawings);
    }
    translator.setLanguage(0);
}

// A project whose scene holds millions of vertices used to be read on the GUI thread, the
// window frozen until it was done. The read runs on a worker with its progress over the
// window; Stop leaves the open project as it was, and an open let run replaces it.
TEST_F(MainWindowView, ALargeProjectOpensWithProgressAndStopKeepsTheOpenProject)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    Mesh *big = addLargePart();
    ASSERT_NE(big, nullptr);
    const QString project = saveAs(QStringLiteral("large"));
    ASSERT_TRUE(QFileInfo::exists(project));
    const std::size_t modelsBefore = modelCount(scene());
    const QString titleBefore = window->windowTitle();
    HeldSceneStore held(*DesignAreaController::instance());
    ProjectManager::instance()->setSceneStore(&held);
    const auto storeBack = qScopeGuard(
        [] { ProjectManager::instance()->setSceneStore(DesignAreaController::instance()); });

    EventLoopPulse pulse;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_open_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        ModalDriver driver;
        window->sltOpenProject(project);
        QProgressDialog *dialog = window->openProgressDialog();
        QPushButton *stop = stopOfRunningWindowRead(pulse, shown);
        ASSERT_NE(stop, nullptr);

        stop->click();
        ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }, 60000));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
        EXPECT_EQ(window->windowTitle(), titleBefore);
        EXPECT_EQ(modelCount(scene()), modelsBefore);
        EXPECT_NE(std::find(scene()->currentAxisNode()->children.begin(),
                            scene()->currentAxisNode()->children.end(), big),
                  scene()->currentAxisNode()->children.end());
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join('\n').toStdString();
    }
    translator.setLanguage(0);

    // Let run, the open replaces the project's scene by the one read.
    held.hold = false;
    bool opened = false;
    QObject::connect(&*window, &MainWindow::sigProjectOpenEnded, &*window,
                     [&](bool ok) { opened = ok; });
    window->sltOpenProject(project);
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }, 120000));
    EXPECT_TRUE(opened);
    EXPECT_EQ(modelCount(scene()), modelsBefore);
    ASSERT_TRUE(scene()->currentAxisNode());
    bool found = false;
    for (Mesh *m : scene()->currentAxisNode()->children)
        if (m->name == "large part") {
            found = true;
            EXPECT_NE(m, big);
            ASSERT_NE(m->geometry, nullptr);
            EXPECT_EQ(m->geometry->position.values.size(), kLargePartVertices);
        }
    EXPECT_TRUE(found);
}

// Restoring a large auto-saved scene after a crash used to read it on the GUI thread. It reads
// as an open does: progress over the window, which keeps serving; Stop keeps the auto-save for
// the next start and the empty window as it was, and a recovery let run restores the scene.
TEST_F(MainWindowView, ALargeRecoveryShowsProgressAndStopKeepsTheAutoSave)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    ASSERT_NE(addLargePart(), nullptr);
    ProjectManager *manager = ProjectManager::instance();
    manager->setProjectModified(true);
    manager->sltAutoSaveProject();
    ASSERT_TRUE(manager->hasAutoSaveProject());
    // As at a start after a crash: no project open.
    manager->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    ASSERT_FALSE(manager->isProjectOpen());
    const QString titleBefore = window->windowTitle();
    const std::size_t modelsBefore = modelCount(scene());
    HeldSceneStore held(*DesignAreaController::instance());
    manager->setSceneStore(&held);
    const auto storeBack =
        qScopeGuard([manager] { manager->setSceneStore(DesignAreaController::instance()); });

    EventLoopPulse pulse;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_recover_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        // The question's Yes, in the language shown.
        ModalDriver driver({QCoreApplication::translate("MyMessageBox", "Yes")});
        window->runRecoveryCheck();
        QProgressDialog *dialog = window->openProgressDialog();
        QPushButton *stop = stopOfRunningWindowRead(pulse, shown);
        ASSERT_NE(stop, nullptr);

        stop->click();
        ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }, 60000));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(manager->hasAutoSaveProject());
        EXPECT_FALSE(manager->isProjectOpen());
        EXPECT_FALSE(manager->isProjectModified());
        EXPECT_EQ(window->windowTitle(), titleBefore);
        EXPECT_EQ(modelCount(scene()), modelsBefore);
        EXPECT_EQ(driver.seen.size(), 1) << driver.seen.join('\n').toStdString();
    }
    translator.setLanguage(0);

    // Let run, the auto-saved scene is restored and the auto-save removed.
    held.hold = false;
    ModalDriver driver({QStringLiteral("Yes")});
    window->runRecoveryCheck();
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }, 120000));
    EXPECT_EQ(driver.seen.size(), 1) << driver.seen.join('\n').toStdString();
    EXPECT_TRUE(manager->isProjectOpen());
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_FALSE(manager->hasAutoSaveProject());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
    ASSERT_TRUE(scene()->currentAxisNode());
    bool found = false;
    for (Mesh *m : scene()->currentAxisNode()->children)
        if (m->name == "large part") {
            found = true;
            ASSERT_NE(m->geometry, nullptr);
            EXPECT_EQ(m->geometry->position.values.size(), kLargePartVertices);
        }
    EXPECT_TRUE(found);
}

// A new project's model file whose import was stopped is no longer awaited: a later Import of
// the same file that brings nothing is reported by the page alone, not taken for the project's.
TEST_F(MainWindowView, AStoppedNewProjectImportIsNotReportedLater)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("part.obj"));
    writeLargeModel(path, 200000);
    EventLoopPulse pulse;
    HeldModelRead held(*area);
    window->sltOpenProject(path);
    auto *selector = window->findChild<ModeSelectorWidget *>();
    ASSERT_NE(selector, nullptr);
    emit selector->sigModeSelector(Mode3AxisRelief);
    selector->hide();
    QPushButton *stop = stopOfRunningImport(*area, pulse);
    ASSERT_NE(stop, nullptr);
    stop->click();
    held.release();
    ASSERT_TRUE(importDone());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("solid x\nendsolid x\n");
    file.close();
    ModalDriver driver({path});
    trigger("actionImport");
    ASSERT_TRUE(importDone());
    ASSERT_TRUE(waitUntil([&] { return driver.seen.size() >= 2; }));
    EXPECT_EQ(driver.seen.size(), 2) << driver.seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(driver.seen.front(), QStringLiteral("file dialog"));
    EXPECT_TRUE(driver.seen.back().startsWith(QStringLiteral("Import Failed|")))
        << driver.seen.back().toStdString();
}

TEST_F(MainWindowView, ImportsOrbitsSelectsDragsSavesAndReopensTheModels)
{
    importModels();
    ASSERT_EQ(modelCount(scene()), 2u);
    // Both sit on the middle of the stock, which the new project shows straight from above:
    // the user fits them into the view from its home side.
    trigger("actionFitAll");
    const QImage models = frame();
    savePicture(models, QStringLiteral("workarea_window_models.png"));
    EXPECT_GT(changedPixels(models, empty), 200);
    EXPECT_GT(shadedModelPixels(models), kLitModel);

    const int w = view->width(), h = view->height();
    trigger("actionTurn");
    ASSERT_EQ(app()->leftButtonMode, 5);
    const glm::vec3 eyeBefore = app()->camera->eye;
    drag({w / 2, h / 2}, {w / 2 + 60, h / 2 + 24});
    const QImage orbited = frame();
    savePicture(orbited, QStringLiteral("workarea_window_orbit.png"));
    EXPECT_GT(glm::length(app()->camera->eye - eyeBefore), 1.0f);
    EXPECT_GT(changedPixels(orbited, models), 100);

    trigger("actionSelect");
    ASSERT_EQ(app()->leftButtonMode, 0);
    drag({2, 2}, {w - 3, h - 3}, 2);
    savePicture(frame(), QStringLiteral("workarea_window_selected.png"));
    EXPECT_EQ(selectedModels(scene()).size(), 2u);
    ASSERT_TRUE(app()->gizmoController->visible);

    const std::map<std::string, glm::mat4> beforeDrag = modelMatrices(scene());
    const QPoint handle = gizmoHandlePixel(*app(), w, h);
    ASSERT_GE(handle.x(), 0) << "no gizmo handle found";
    drag(handle, handle + QPoint(30, 20));
    savePicture(frame(), QStringLiteral("workarea_window_gizmo_drag.png"));
    const std::map<std::string, glm::mat4> moved = modelMatrices(scene());
    EXPECT_NE(moved, beforeDrag);

    Camera &cam = *app()->camera;
    const QPoint corner = viewCubePartPixel(cam, 15, glm::vec3(0.2f, 0.3f, 1.0f));
    const QImage beforeTurn = frame();
    mouse(QEvent::MouseMove, corner, Qt::NoButton);
    frame();
    mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, corner, Qt::LeftButton);
    frame();
    const QImage cornerView = frame();
    savePicture(cornerView, QStringLiteral("workarea_window_view_cube_corner.png"));
    EXPECT_NEAR(glm::distance(glm::normalize(cam.eye - cam.target),
                              glm::normalize(CustomCubeGizmo::partCentre(15))),
                0.0f, 1e-4);
    EXPECT_GT(changedPixels(cornerView, beforeTurn), 100);

    const QString project = saveAs(QStringLiteral("models"));
    ASSERT_TRUE(QFileInfo::exists(project)) << project.toStdString();
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    ModalDriver noPrompt;
    ASSERT_TRUE(window->confirmCloseProject());
    EXPECT_TRUE(noPrompt.seen.isEmpty()) << noPrompt.seen.join('\n').toStdString();
    EXPECT_EQ(modelCount(scene()), 0u);

    window->sltOpenProject(project);
    ASSERT_TRUE(waitUntil([this] { return !window->isOpeningProject(); }, 60000));
    EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
    EXPECT_TRUE(sameMatrices(modelMatrices(scene()), moved));
    const QImage reopened = frame();
    savePicture(reopened, QStringLiteral("workarea_window_reopened.png"));
    // Back on the set-up page it was saved on, the models are seen from above and framed as an
    // import frames them: they fill the view, not a corner of the whole work area.
    EXPECT_GT(modelPixels(reopened), reopened.width() * reopened.height() / 4);
    // From the home side their faces are lit and shaded.
    trigger("actionFitAll");
    const QImage home = frame();
    savePicture(home, QStringLiteral("workarea_window_reopened_home.png"));
    EXPECT_GT(shadedModelPixels(home), kLitModel);
}

// The view used to start below the table (a drawing read mirrored), left an import wherever it
// fell, and its Home went back to a zoomed-in top view with the models off the screen. It looks
// from above, frames every import and fits every model on Home, on the view cube's home button
// and on a middle double-click. The window is grabbed in English and Simplified Chinese.
TEST_F(MainWindowView, TheViewLooksFromAboveFramesImportsAndFitsAllOnHome)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    Camera &cam = *app()->camera;
    EXPECT_GT(viewDirection(cam).z, 0.3f) << "the first view looks from below";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawing = dir.filePath(QStringLiteral("sign.dxf"));
    writeDrawingWithText(drawing);
    importThroughDialog(drawing);
    ASSERT_EQ(modelCount(scene()), 1u);
    Framing f = framingOf(scene(), cam);
    EXPECT_LE(f.reach, 1.0f) << "the drawing lies outside the view";
    EXPECT_GT(f.reach, 0.4f) << "the drawing is a speck";
    EXPECT_TRUE(f.readsAsDrawn) << "the drawing shows mirrored";
    EXPECT_GT(viewDirection(cam).z, 0.3f);
    const QImage drawn = frame();
    EXPECT_GT(changedPixels(drawn, empty), 100);

    Translator translator(QCoreApplication::applicationDirPath());
    const auto grabInBothLanguages = [&](const QString &name) {
        for (const ImportLanguage &shown : importLanguages(name)) {
            translator.setLanguage(shown.language);
            grabWindow(shown.picture);
        }
        translator.setLanguage(0);
    };
    grabInBothLanguages(QStringLiteral("workarea_view_drawing_imported"));

    importThroughDialog(testDataPath(QStringLiteral("render/step_block.stl")));
    ASSERT_EQ(modelCount(scene()), 2u);
    f = framingOf(scene(), cam);
    EXPECT_LE(f.reach, 1.0f) << "the models lie outside the view";
    EXPECT_GT(f.reach, 0.4f);
    grabInBothLanguages(QStringLiteral("workarea_view_models_imported"));

    // Lost: zoomed far into a corner and turned below the table.
    const int w = view->width(), h = view->height();
    const auto lose = [&] {
        CustomCubeGizmo::setViewDirection(cam, glm::normalize(glm::vec3(-1, 1, -1)));
        for (int i = 0; i < 12; ++i) {
            mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton);
            app()->onWheel(120);
        }
        frame();
        ASSERT_GT(framingOf(scene(), cam).reach, 1.0f) << "the models are still in view";
    };
    const auto expectFitAll = [&](const char *how) {
        SCOPED_TRACE(how);
        const Framing fit = framingOf(scene(), cam);
        EXPECT_LE(fit.reach, 1.0f) << "the models lie outside the view";
        EXPECT_GT(fit.reach, 0.4f);
        EXPECT_TRUE(fit.readsAsDrawn);
        EXPECT_NEAR(glm::dot(viewDirection(cam), kHomeViewDirection), 1.0f, 1e-4f);
    };

    lose();
    trigger("actionFitAll");
    expectFitAll("Fit All");
    grabInBothLanguages(QStringLiteral("workarea_view_fit_all"));
    auto *fitAll = area->findChild<QAction *>(QStringLiteral("actionFitAll"));
    ASSERT_NE(fitAll, nullptr);
    EXPECT_TRUE(fitAll->shortcuts().contains(QKeySequence(Qt::Key_Home)));
    EXPECT_TRUE(fitAll->shortcuts().contains(QKeySequence(Qt::Key_F)));
    EXPECT_TRUE(fitAll->toolTip().contains(QStringLiteral("Home")));

    lose();
    const glm::vec4 &c = cam.cubeViewport;
    const QPoint home(static_cast<int>(c.x + 0.11f * c.z),
                      static_cast<int>(cam.height - 1.0f - (c.y + 0.11f * c.w)));
    mouse(QEvent::MouseMove, home, Qt::NoButton);
    EXPECT_EQ(view->toolTip(), fitAll->toolTip());
    frame();
    mouse(QEvent::MouseButtonPress, home, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, home, Qt::LeftButton);
    frame();
    expectFitAll("the view cube's home button");

    mouse(QEvent::MouseMove, {w / 2, h / 2}, Qt::NoButton);
    EXPECT_TRUE(view->toolTip().isEmpty());
    lose();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(w / 2, h / 2), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &twice);
    expectFitAll("a middle double-click");
}

// A right-button drag turns the view about the models; a right click leaves the view as it was.
TEST_F(MainWindowView, ARightDragOrbitsTheView)
{
    importModels();
    ASSERT_EQ(modelCount(scene()), 2u);
    // From straight above the models' middle a turn about the vertical would leave the eye
    // where it is: the view starts from its home side.
    trigger("actionFitAll");
    const int w = view->width(), h = view->height();
    Camera &cam = *app()->camera;
    const glm::vec3 before = cam.eye;
    mouse(QEvent::MouseMove, {w / 2, h / 2}, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, {w / 2, h / 2}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {w / 2, h / 2}, Qt::RightButton);
    EXPECT_EQ(cam.eye, before);

    mouse(QEvent::MouseButtonPress, {w / 2, h / 2}, Qt::RightButton);
    for (int i = 1; i <= 5; ++i) {
        mouse(QEvent::MouseMove, {w / 2 + 12 * i, h / 2}, Qt::NoButton);
        frame();
    }
    mouse(QEvent::MouseButtonRelease, {w / 2 + 60, h / 2}, Qt::RightButton);
    EXPECT_GT(glm::length(cam.eye - before), 1.0f) << "the right drag did not turn the view";
    // Turned about the models, not away from them.
    EXPECT_LE(framingOf(scene(), cam).reach, 1.2f);
    savePicture(frame(), QStringLiteral("workarea_view_right_drag.png"));
    // Moves after the release turn nothing.
    const glm::vec3 after = cam.eye;
    mouse(QEvent::MouseMove, {w / 2, h / 2 + 30}, Qt::NoButton);
    EXPECT_EQ(cam.eye, after);
}

// The view cube from a few sides: its labels read upright and unmirrored. Pictures of the cube
// corner are saved for a look.
TEST_F(MainWindowView, TheViewCubeIsDrawnFromSeveralSides)
{
    importModels();
    Camera &cam = *app()->camera;
    const struct
    {
        const char *name;
        glm::vec3 from;
    } sides[] = {{"home", kHomeViewDirection}, {"back_left", {-1, 1, 0.6f}},
                 {"front", {0, -1, 0.15f}},    {"left", {-1, 0, 0.15f}},
                 {"top", {0, 0, 1}},           {"below", {1, -1, -1}}};
    const glm::vec4 &c = cam.cubeViewport;
    const QRect cube(static_cast<int>(c.x), static_cast<int>(cam.height - c.y - c.w),
                     static_cast<int>(c.z), static_cast<int>(c.w));
    QImage previous;
    for (const auto &side : sides) {
        SCOPED_TRACE(side.name);
        CustomCubeGizmo::setViewDirection(cam, glm::normalize(side.from));
        frame();
        const QImage shot = frame().copy(cube);
        savePicture(shot, QStringLiteral("workarea_view_cube_%1.png").arg(side.name));
        if (!previous.isNull()) {
            EXPECT_GT(changedPixels(shot, previous), 50);
        }
        previous = shot;
    }
}

// The work area idled at three times the start page's processor time, redrawing its still view
// on a timer. With models on the page and nothing changing it draws nothing; an edit and an
// undo draw again.
TEST_F(MainWindowView, TheWorkAreaDrawsNothingWhileIdle)
{
    importModels();
    ASSERT_EQ(modelCount(scene()), 2u);
    ASSERT_TRUE(waitUntil([this] { return !view->frameScheduled(); }, 30000))
        << "the view keeps drawing";
    // Paints the window system still owes the page (its expose) come first.
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_FALSE(view->frameScheduled());
    const int idle = view->framesDrawn();
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(view->framesDrawn(), idle);
    EXPECT_FALSE(view->frameScheduled());

    // A move of the selected models by the numbers, then its undo.
    scene()->selectMeshes(scene()->currentAxisNode()->children, true);
    scene()->moveSelection(10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(view->frameScheduled());
    ASSERT_TRUE(waitUntil([&] { return view->framesDrawn() > idle; }));
}

// A new stock size came into the still view only when the mouse next passed over it: the set-up
// page's edit draws it at once.
TEST_F(MainWindowView, AStockChangeIsDrawnAtOnce)
{
    ASSERT_TRUE(waitUntil([this] { return !view->frameScheduled(); }, 30000))
        << "the view keeps drawing";
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_FALSE(view->frameScheduled());
    const int idle = view->framesDrawn();
    area->sltStockSizeChanged(120.0, 80.0, 12.0, 50.0, 1);
    EXPECT_TRUE(view->frameScheduled());
    ASSERT_TRUE(waitUntil([&] { return view->framesDrawn() > idle; }));
}

TEST_F(MainWindowView, TheBuiltProgramOpensTheSavedProjectAndDrawsTheModels)
{
    importModels();
    ASSERT_EQ(modelCount(scene()), 2u);
    const QString project = saveAs(QStringLiteral("program"));
    ASSERT_TRUE(QFileInfo::exists(project));
    // Off the screen the program draws on.
    for (QWidget *shown : QApplication::topLevelWidgets())
        shown->hide();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString report = root.filePath(QStringLiteral("report.txt"));
    QProcessEnvironment env = programEnvironment(root.path(), report);
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(root.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(programPath(), {project});
    ASSERT_TRUE(program.waitForStarted(guardMs(10000))) << programPath().toStdString();

    static const QRegularExpression opened(
        QStringLiteral("^project pid=\\d+ open=(\\w+) view=(-?\\d+),(-?\\d+),(\\d+),(\\d+)$"));
    QRegularExpressionMatch match;
    const auto reportLine = [&] {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            match = opened.match(line);
            if (match.hasMatch())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(reportLine, kProgramLimitMs)) << "the project was never opened";
    EXPECT_EQ(match.captured(1), QStringLiteral("yes"));
    const QRect viewRect(match.captured(2).toInt(), match.captured(3).toInt(),
                         match.captured(4).toInt(), match.captured(5).toInt());

    // The view paints on its own timer: wait until the models are on the screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QImage grabbed;
    const bool drawn = waitUntil(
        [&] {
            grabbed = screen->grabWindow(0).toImage();
            // Framed from above, as the set-up page shows a project.
            return modelPixels(grabbed.copy(viewRect)) > kLitModel;
        },
        kProgramLimitMs);
    savePicture(grabbed, QStringLiteral("workarea_program_screen.png"));
    savePicture(grabbed.copy(viewRect), QStringLiteral("workarea_program_view.png"));
    EXPECT_TRUE(drawn) << "no model on the screen; see workarea_program_screen.png";

    program.terminate();
    if (!program.waitForFinished(guardMs(20000)))
        program.kill();
}

// The program a preview's toolpath (segment pairs) gives through the milling writer, read back.
std::vector<GcodePathPoint> programOfPreview(Mesh *preview, const toolpath::PathGenParams &params)
{
    auto *geometry = dynamic_cast<GCodeGeometry *>(preview->geometry);
    if (!geometry || !geometry->sourceToolpath)
        return {};
    gcode::GcodeWriter writer;
    const std::string text =
        writer.writeMillingPath(gcode::ToolpathGeometry(*geometry->sourceToolpath), params, true);
    GcodeMotionParser parser;
    std::istringstream in(text);
    EXPECT_TRUE(parser.parseProgram(in));
    EXPECT_TRUE(parser.notes.empty()) << parser.notes.front();
    return parser.points;
}

// Distance in the plane from p to the segment ab, with the heights compared at the nearest
// point.
double distanceToSegment(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b)
{
    const glm::dvec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

// Writes a preview's toolpath through the milling writer, reads the program back and checks that
// both ways round the program and the generated path are one: every horizontal cut read back
// lies on the path (the plunges are the writer's own approach), and every cutting vertex of the
// path lies on the program's cuts, within the writer's rounding to 0.01 mm, in the work frame the
// program speaks. With deepestZ the lowest cut is that height.
void expectProgramOnPath(Mesh *preview, const toolpath::PathGenParams &params,
                         std::optional<double> deepestZ)
{
    auto *geometry = dynamic_cast<GCodeGeometry *>(preview->geometry);
    ASSERT_TRUE(geometry && geometry->sourceToolpath);
    const toolpath::Toolpath &path = *geometry->sourceToolpath;
    const std::vector<GcodePathPoint> read = programOfPreview(preview, params);
    ASSERT_FALSE(read.empty());
    constexpr double kRounding = 0.01;
    double deepest = 1e30;
    const auto nearestOnPath = [&path](const glm::dvec3 &p) {
        double nearest = 1e30;
        for (std::size_t i = 1; i < path.size(); ++i)
            nearest = std::min(nearest, distanceToSegment(p, glm::dvec3(path.positions[i - 1]),
                                                          glm::dvec3(path.positions[i])));
        return nearest;
    };
    for (std::size_t k = 1; k < read.size(); ++k) {
        const GcodePathPoint &p = read[k];
        if (p.cutting <= 0.0f)
            continue;
        deepest = std::min(deepest, p.z);
        if (std::abs(p.z - read[k - 1].z) > 1e-6)
            continue;
        EXPECT_LT(nearestOnPath(glm::dvec3(p.x, p.y, p.z)), kRounding)
            << p.x << ' ' << p.y << ' ' << p.z;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path.kinds[i] != toolpath::MoveKind::Cut)
            continue;
        const glm::dvec3 v(path.positions[i]);
        double nearest = 1e30;
        for (std::size_t k = 1; k < read.size(); ++k)
            if (read[k].cutting > 0.0f)
                nearest = std::min(nearest,
                                   distanceToSegment(v, glm::dvec3(read[k - 1].x, read[k - 1].y,
                                                                   read[k - 1].z),
                                                     glm::dvec3(read[k].x, read[k].y, read[k].z)));
        EXPECT_LT(nearest, kRounding) << v.x << ' ' << v.y << ' ' << v.z;
    }
    if (deepestZ) {
        EXPECT_NEAR(deepest, *deepestZ, 1e-3);
    }
}

// A real part imported through the window, its section outlines placed as shapes, and the
// window's toolpath builder cutting a contour inside them: a generation of many levels shows its
// progress over the window, serves events and ends at Stop; the full run draws
// its passes in the 3D view, and each pass written as G-code reads back on the same path. The
// window is grabbed in English and in Simplified Chinese.
TEST_F(MainWindowView, ToolpathsOfAnImportedPartAreDrawnAndALongGenerationStops)
{
    PlateSection plate;
    importPlateSection(plate);
    if (HasFatalFailure())
        return;
    const std::vector<Mesh *> &outlines = plate.outlines;
    const float top = plate.top;
    preview::ToolpathBuilder *builder = DesignAreaController::instance()->pathBuilder();
    ASSERT_NE(builder, nullptr);

    // Depths count down from the work origin, which sits at the part's foot: the passes go into
    // the top 3 mm of the part.
    toolpath::PathGenParams params;
    params.pathKind = toolpath::OnPathInside;
    params.toolRadius = 1.5f;
    params.toolName = "3 Flat";
    params.toolType = 1;
    params.startDepth = -top;
    params.endDepth = 3.0f - top;
    params.startZ = top + 5.0f;
    params.safeZ = top + 15.0f;
    params.feedRate = 800.0f;
    params.plungeFeedRate = 300.0f;
    params.spindleSpeed = 12000.0f;

    // The progress dialog is window-modal: this test answers it.
    const OwnModalHandling ownModal;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_toolpath_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        // Many thin levels: long enough for the progress to show.
        params.stepDown = 0.002f;
        builder->setInputMeshes(outlines);
        builder->setMeshNameMap({});
        std::int32_t result = 0;
        preview::MeshNameMap names;
        const bool stopped = runAndStop(shown, [&] {
            names = builder->generateForWorkArea(params, result, false, false);
        });
        EXPECT_TRUE(stopped) << "the run served no event after its progress showed";
        EXPECT_EQ(result, toolpath::kGenerationStopped);
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
        // What was placed before the Stop goes with the next run.
        builder->setMeshNameMap(names);
    }
    translator.setLanguage(0);

    // The passes lie inside the part, under its top face: the part is hidden for the picture,
    // its section outlines stay.
    for (Mesh *model : scene()->currentAxisNode()->children)
        if (std::find(outlines.begin(), outlines.end(), model) == outlines.end() &&
            model->name != "dgmesh")
            model->visible = false;
    const QImage before = frame();
    params.stepDown = 1.0f;
    std::int32_t result = 0;
    const preview::MeshNameMap names = builder->generateForWorkArea(params, result, false, false);
    ASSERT_EQ(result, toolpath::kGenerationDone);
    // A finished calculation's dialog goes without asking the next one to stop.
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    EXPECT_FALSE(Sigs::instance()->calculationStopRequested);
    std::vector<Mesh *> previews;
    for (const auto &entry : names)
        for (const std::string &id : entry.second)
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                previews.push_back(mesh);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.size(), names.at(0).size()) << "only this run's previews are left";
    EXPECT_GT(changedPixels(before, frame()), 200) << "the passes are drawn";
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_toolpaths"))) {
        translator.setLanguage(shown.language);
        grabWindow(shown.picture);
    }
    translator.setLanguage(0);

    for (Mesh *preview : previews)
        expectProgramOnPath(preview, params, -params.endDepth);
}

// A drawing of one line of text (DXF TEXT, drawn as glyph outlines by the import), letters
// height mm high.
void writeTextDrawing(const QString &path, const QByteArray &text, double height)
{
    QByteArray dxf("0\nSECTION\n2\nENTITIES\n");
    dxf += QStringLiteral("0\nTEXT\n8\n0\n10\n20\n20\n30\n30\n0\n40\n%1\n1\n")
               .arg(height)
               .toLatin1();
    dxf += text + "\n0\nENDSEC\n0\nEOF\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(dxf), dxf.size());
}

// The closed line meshes (kind 2) under the scene's current axis node.
std::vector<Mesh *> lineMeshesOf(Scene *scene)
{
    std::vector<Mesh *> found;
    if (AxisNodeMesh *node = scene->currentAxisNode())
        node->traverse([&found](Mesh *mesh) {
            if (mesh->kind == MeshKind::Shape && mesh->geometry &&
                mesh->geometry->position.values.size() > 2)
                found.push_back(mesh);
        });
    return found;
}

// Text imported through the window and carved as the work area carves a V-carve, on the
// controller's operation job: a run over many letters shows its progress over the window,
// serves events and ends at Stop without a preview; the full run draws its cuts in the 3D
// view, and each tool's preview written as G-code reads back on the same path. Grabbed in
// English and Simplified Chinese.
TEST_F(MainWindowView, VCarvedTextIsDrawnAndALongCarveStops)
{
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawing = dir.filePath(QStringLiteral("vcarve.dxf"));
    writeTextDrawing(drawing, "FENRIK SIGNS", 12.0);
    importThroughDialog(drawing);
    const std::vector<Mesh *> outlines = lineMeshesOf(scene());
    ASSERT_GE(outlines.size(), 11u) << "the letters' outlines and their holes";

    VCarvePath record;
    record.setPathName(QStringLiteral("Sign"));
    std::vector<std::string> chosen;
    for (const Mesh *mesh : outlines)
        chosen.push_back(mesh->id);
    record.setSelectedMeshes(chosen);
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(5.0);
    depth.setFinishStepDown(0.0);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    auto vbit = std::make_unique<Tool>();
    vbit->setId(QStringLiteral("tool-60v"));
    vbit->setgID(QStringLiteral("g-60v"));
    vbit->setToolName(QStringLiteral("60 V"));
    vbit->setToolNumber(1);
    vbit->setToolType(2);
    vbit->setAngle(60.0);
    vbit->setDiameter(6.0);
    vbit->setHandleDiameter(6.0);
    // Sharp: the letters' strokes are narrower than the default tip.
    vbit->setTipDiameter(0.0);
    vbit->setFeedrate(800);
    vbit->setPlungeFeedrate(300);
    vbit->setSpindleSpeed(16000);
    vbit->setStickoutLength(20.0);
    vbit->setShoulderLength(15.0);
    vbit->setFluteLength(12.0);
    // Many thin layers in every letter: long enough for the progress to show.
    vbit->setStepDown(0.01);
    record.addTool(vbit.release());

    const OwnModalHandling ownModal;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown : importLanguages(QStringLiteral("vcarve_window_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        std::int32_t result = 0;
        const bool stopped = runAndStop(shown, [&] { result = controllertest::generateInArea(*area, &record); });
        EXPECT_TRUE(stopped) << "the run served no event after its progress showed";
        EXPECT_EQ(result, toolpath::kGenerationStopped);
        EXPECT_TRUE(record.getGcodeMeshUuidMap().empty()) << "a stopped carve leaves no preview";
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
    translator.setLanguage(0);

    const QImage before = frame();
    // One layer: the program read back is checked against every preview point.
    record.getTools().front()->setStepDown(2.0);
    ASSERT_EQ(controllertest::generateInArea(*area, &record), 0);
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    ASSERT_NE(DesignAreaController::instance()->jobs().operationJob(), nullptr);
    EXPECT_FALSE(DesignAreaController::instance()->jobs().operationJob()->isRunning());
    EXPECT_GT(record.getProcessingTime(), 0.0);
    std::vector<Mesh *> previews;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        for (const std::string &id : entry.second)
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                previews.push_back(mesh);
    ASSERT_FALSE(previews.empty());
    EXPECT_GT(changedPixels(before, frame()), 200) << "the cuts are drawn";
    for (const ImportLanguage &shown : importLanguages(QStringLiteral("vcarve_window"))) {
        translator.setLanguage(shown.language);
        grabWindow(shown.picture);
    }
    translator.setLanguage(0);

    // The job carved with the record's requests: its V-bit's writes the program.
    std::vector<toolpath::PathGenParams> requests;
    ASSERT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests), 0);
    ASSERT_FALSE(requests.empty());
    for (Mesh *preview : previews)
        expectProgramOnPath(preview, requests.back(), std::nullopt);
    // The record goes before the view: its previews with it.
    DesignAreaController::instance()->removeOperationMeshes(&record);
}

// The face model (kind 1024) of the imported part.
Mesh *faceModelOf(Scene *scene)
{
    Mesh *found = nullptr;
    if (AxisNodeMesh *node = scene->currentAxisNode())
        node->traverse([&found](Mesh *mesh) {
            if (!found && mesh->kind == MeshKind::FaceSelectable && mesh->geometry)
                found = mesh;
        });
    return found;
}

// Ids of the faces of the model whose every corner, in the work frame, passes the test.
std::vector<int> facesWhere(Mesh *model, const glm::mat4 &toWork,
                            const std::function<bool(const glm::vec3 &)> &test)
{
    std::map<int, bool> all;
    const Geometry *g = model->geometry;
    const glm::mat4 m = toWork * model->worldMatrix;
    for (std::size_t i = 0; i < g->position.values.size() && i < g->face_id.values.size(); ++i) {
        const int id = static_cast<int>(g->face_id.values[i]);
        const bool ok = test(glm::vec3(m * glm::vec4(g->position.values[i], 1.0f)));
        auto [it, fresh] = all.emplace(id, ok);
        if (!fresh)
            it->second = it->second && ok;
    }
    std::vector<int> ids;
    for (const auto &[id, ok] : all)
        if (ok && id > 0)
            ids.push_back(id);
    return ids;
}

// The imported part machined through the window's toolpath builder with each operation a user
// sets up on it: a contour and a pocket inside its section, 2D drilling of its hole's outline,
// 3D drilling of the hole's faces (as its job drills them), a chamfer along the outline of its
// top face and a thread in its hole (as its job mills it). Each run leaves its previews drawn in the 3D view and its
// program, written by the milling writer, reads back on its path. The window is grabbed with
// all of them, in English and in Simplified Chinese.
TEST_F(MainWindowView, EveryOperationOfAnImportedPartIsDrawnAndWritten)
{
    PlateSection plate;
    importPlateSection(plate);
    if (HasFatalFailure())
        return;
    const std::vector<Mesh *> &outlines = plate.outlines;
    const glm::mat4 &toWork = plate.toWork;
    const float top = plate.top;
    // The hole's outline is the smallest one; its centre and radius in the work frame.
    Mesh *holeOutline = *std::min_element(outlines.begin(), outlines.end(), [](Mesh *a, Mesh *b) {
        return a->worldBoundingBox().size().x < b->worldBoundingBox().size().x;
    });
    const Box3 holeBox = holeOutline->worldBoundingBox();
    const glm::vec3 holeCentre(toWork * glm::vec4(holeBox.center(), 1.0f));
    const float holeRadius = 0.5f * holeBox.size().x;
    Mesh *model = faceModelOf(scene());
    ASSERT_NE(model, nullptr);
    const std::vector<int> holeFaces = facesWhere(model, toWork, [&](const glm::vec3 &p) {
        return std::abs(glm::distance(glm::vec2(p), glm::vec2(holeCentre)) - holeRadius) < 0.05f;
    });
    ASSERT_FALSE(holeFaces.empty());
    const std::vector<int> topFaces =
        facesWhere(model, toWork, [&](const glm::vec3 &p) { return std::abs(p.z - top) < 1e-3f; });
    ASSERT_EQ(topFaces.size(), 1u);

    preview::ToolpathBuilder *builder = DesignAreaController::instance()->pathBuilder();
    ASSERT_NE(builder, nullptr);
    // The progress dialog is window-modal: this test lets it come and go.
    const OwnModalHandling ownModal;
    toolpath::PathGenParams base;
    base.toolRadius = 1.0f;
    base.toolName = "2 Flat";
    base.toolType = 1;
    base.stepOver = 40.0;
    base.startDepth = -top;
    base.endDepth = 2.0f - top;
    base.stepDown = 1.0f;
    base.startZ = top + 5.0f;
    base.safeZ = top + 15.0f;
    base.feedRate = 800.0f;
    base.plungeFeedRate = 300.0f;
    base.spindleSpeed = 12000.0f;

    std::vector<Mesh *> drawn;
    const auto ran = [&](const char *what, std::int32_t result,
                         const preview::MeshNameMap &names) -> std::vector<Mesh *> {
        EXPECT_EQ(result, 0) << what;
        std::vector<Mesh *> previews;
        for (const auto &entry : names)
            for (const std::string &id : entry.second)
                if (Mesh *mesh = scene()->findMeshRecursive(id);
                    mesh && mesh->kind == MeshKind::Toolpath)
                    previews.push_back(mesh);
        EXPECT_FALSE(previews.empty()) << what;
        drawn.insert(drawn.end(), previews.begin(), previews.end());
        return previews;
    };
    // The previews an operation's job places, by layer, as the window names them.
    const auto placedNames = [&](const cam::OperationResult &made) {
        preview::MeshNameMap names;
        for (const preview::PlacedPreview &placed : preview::placeOperationPreviews(*scene(), made))
            names[placed.layer].push_back(placed.id);
        return names;
    };
    const auto plain = [&](toolpath::PathGenParams params, std::vector<Mesh *> inputs,
                           bool supportAware) {
        builder->setInputMeshes(std::move(inputs));
        builder->setMeshNameMap({});
        std::int32_t result = 99;
        const preview::MeshNameMap names =
            builder->generateForWorkArea(params, result, supportAware, false);
        return std::make_pair(result, names);
    };

    {
        SCOPED_TRACE("contour");
        toolpath::PathGenParams p = base;
        p.pathKind = toolpath::OnPathOutside;
        const auto [result, names] = plain(p, {holeOutline}, true);
        for (Mesh *preview : ran("contour", result, names))
            expectProgramOnPath(preview, p, -p.endDepth);
    }
    {
        SCOPED_TRACE("pocket");
        toolpath::PathGenParams p = base;
        p.pathKind = toolpath::TwoWay;
        const auto [result, names] = plain(p, outlines, true);
        for (Mesh *preview : ran("pocket", result, names))
            expectProgramOnPath(preview, p, -p.endDepth);
    }
    {
        SCOPED_TRACE("2D drilling");
        toolpath::PathGenParams p = base;
        p.pathKind = toolpath::Drill;
        p.toolRadius = 0.5f * holeRadius;
        p.endDepth = 4.0f - top;
        const auto [result, names] = plain(p, {holeOutline}, false);
        for (Mesh *preview : ran("2D drilling", result, names))
            expectProgramOnPath(preview, p, -p.endDepth);
    }
    {
        SCOPED_TRACE("3D drilling");
        toolpath::PathGenParams p = base;
        p.pathKind = toolpath::Drill;
        p.toolRadius = 0.5f * holeRadius;
        model->selectedFaces = holeFaces;
        // As the operation's job: the holes found on the models' copy, drilled there, then
        // drawn in the view.
        cam::Drill3DInput holes;
        std::int32_t result =
            cam::drill3DHoles(slicer::drill3DModelsOf(scene(), {model}), p, holes);
        preview::MeshNameMap names;
        if (result == toolpath::kGenerationDone) {
            InlineJobContext job;
            const cam::OperationResult made = cam::generateDrill3D(holes, job);
            result = made.code;
            names = placedNames(made);
            EXPECT_EQ(made.drillMarks.size(), 1u);
        }
        model->selectedFaces.clear();
        for (Mesh *preview : ran("3D drilling", result, names))
            expectProgramOnPath(preview, p, std::nullopt);
    }
    {
        SCOPED_TRACE("chamfer along the top face's outline");
        toolpath::PathGenParams p = base;
        p.pathKind = toolpath::OnPathOutside;
        p.fromEdges = true;
        p.isChamfer = true;
        p.chamferTipOffset = 0.0f;
        p.objectEndDepth = 1.0f;
        // The chamfer follows the selected faces of the selected models. As the operation's
        // job: the models copied, their edges found on the copy, chamfered there, then drawn
        // in the view.
        model->selectedFaces = topFaces;
        scene()->selection = {model};
        cam::Chamfer3DEdgesInput edges;
        edges.params = p;
        edges.workFrame = preview::workFrameOf(*scene());
        edges.edges = cam::chamferEdgesOf(preview::chamferFaceModelsOf(*scene()));
        model->selectedFaces.clear();
        scene()->selection.clear();
        EXPECT_FALSE(edges.edges.empty()) << "the outlines of the selected face";
        InlineJobContext job;
        const cam::OperationResult made = cam::generateChamfer3DEdges(edges, job);
        for (Mesh *preview : ran("chamfer", made.code, placedNames(made)))
            expectProgramOnPath(preview, p, std::nullopt);
    }
    {
        SCOPED_TRACE("thread");
        toolpath::Thread2DPathRequest request;
        request.params = base;
        request.params.toolRadius = 0.3f * holeRadius;
        request.params.endDepth = 3.0f - top;
        request.dDrillDiameter = 2.0 * holeRadius;
        request.dThreadDiameter = 2.0 * holeRadius + 1.0;
        request.dPitch = 1.0;
        request.bInside = true;
        // As the operation's job: the circle taken into the work frame, threaded there, then
        // drawn in the view.
        cam::Thread2DInput input;
        input.request = request;
        input.workFrame = preview::workFrameOf(*scene());
        input.circles = {preview::lineShapeOf(*holeOutline)};
        InlineJobContext job;
        const cam::OperationResult made = cam::generateThread2D(input, job);
        for (Mesh *preview : ran("thread", made.code, placedNames(made)))
            expectProgramOnPath(preview, request.params, std::nullopt);
    }

    // Every preview is still in the scene and drawn; the part is hidden for the picture, since
    // the passes lie inside it.
    for (Mesh *preview : drawn)
        EXPECT_NE(scene()->findMeshRecursive(preview->id), nullptr);
    for (Mesh *child : scene()->currentAxisNode()->children)
        if (child->kind != MeshKind::Toolpath && child->name != "dgmesh" &&
            std::find(outlines.begin(), outlines.end(), child) == outlines.end())
            child->visible = false;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_window_operations"))) {
        translator.setLanguage(shown.language);
        grabWindow(shown.picture);
    }
    translator.setLanguage(0);
}

// An operation's objects are chosen in the view from its card: the card's chooser opens the
// selection card over the window, a box selection picks the models, and confirming stores them
// in the operation.
TEST_F(MainWindowView, AnOperationsObjectsAreChosenInTheViewFromItsCard)
{
    importModels();
    ASSERT_EQ(modelCount(scene()), 2u);
    KnifePathControl *list = area->pathControl();
    ProjectData &project = ProjectManager::instance()->projectData();
    auto &face = project.designItems[project.emCurMachiningAngle];
    if (!face)
        face = std::make_unique<DesignItem>();
    DesignItem *item = face.get();
    Paths *record = Paths::createForType(PathType::kRelief3D).release();
    QList<Paths *> paths = item->getPathList();
    paths << record;
    item->setPathList(paths);
    list->rebuildPathCards();
    ASSERT_EQ(list->cards().size(), 1);
    ChooseObjBtnWgt *chooser = list->cards().first()->chooser();
    auto *choose = chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"));
    ASSERT_NE(choose, nullptr);
    choose->click();
    ASSERT_TRUE(area->isChoosingObj());
    EXPECT_TRUE(area->isMenuLocked());
    ASSERT_NE(chooser->popup(), nullptr);
    EXPECT_TRUE(chooser->popup()->isPopupShown());

    trigger("actionSelect");
    const int w = view->width(), h = view->height();
    drag({2, 2}, {w - 3, h - 3}, 2);
    frame(); // the box's picks are read back with the next frame
    QCoreApplication::processEvents();
    ASSERT_FALSE(DesignAreaController::instance()->selectedMeshes().empty());
    EXPECT_EQ(chooser->popup()->findChild<ChooseObjBtnWgt *>()->chosenCount(), 2)
        << "the picks reach the choosing row as they are made";

    savePicture(frame(), QStringLiteral("workarea_window_choosing.png"));

    QAbstractButton *ok = shownButton(chooser->popup(), QStringLiteral("btnImgOkObj"));
    ASSERT_NE(ok, nullptr) << "the chooser offers no confirm while choosing";
    ok->click();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    EXPECT_FALSE(record->getSelectedMeshes().empty());
    EXPECT_EQ(record->getSelectObjCount(), 2) << "two models, each counted once";
    EXPECT_EQ(chooser->chosenCount(), 2);
}

} // namespace
} // namespace fenrik::test
