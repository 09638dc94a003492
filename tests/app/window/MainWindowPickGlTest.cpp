// Picking in the main window's 3D view on the X screen, as a new user meets it in a 2D project:
// a click on a drawing's line, inside a closed outline or on an SVG circle selects it; a rubber
// band ends where it is released, over the view cube too; an operation card shows what is
// really chosen; the status bar starts a new project without the last one's mouse read-out;
// and closing a scheme item's Select Objects panel after a project change does not crash.
// Pictures of a click-selected line and outline go to the screens folder.

#include "RoadTestSupport.h"
#include "WindowTestSupport.h"

#include "../../workarea/WorkAreaViewProbe.h"

#include <i18n/Translator.h>
#include <operations/AddKnifeTypeDlg.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/MouseTrackRect.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeItemFrame.h>
#include <schemeui/SchemeSetUpPage.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace fenrik::test {
namespace {

// Drawings of the Debian packages librecad-data and openscad-testing-data.
const char *const kPartDrawing = "/usr/share/librecad/library/misc/t-part.dxf";
const char *const kBoxWithHoles = "/usr/share/openscad/testdata/svg/box-w-holes.svg";
const char *const kSvgCircle = "/usr/share/openscad/testdata/svg/svg-spec/spec-shapes-circle01.svg";

struct PickLanguage
{
    int language;
    const char *suffix;
};

void PrintTo(const PickLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

const PickLanguage kPickLanguages[] = {{0, ""}, {1, "_zh_CN"}};

using Segment = std::array<glm::vec2, 2>;

// A pixel of the view where no drawing of these tests shows.
const QPoint kEmptyCorner(4, 4);

float distanceToSegment(const glm::vec2 &p, const Segment &s)
{
    const glm::vec2 d = s[1] - s[0];
    const float length2 = glm::dot(d, d);
    const float t = length2 > 0.0f ? std::clamp(glm::dot(p - s[0], d) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (s[0] + t * d));
}

class MainWindowPick : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        for (const char *file : {kPartDrawing, kBoxWithHoles, kSvgCircle})
            if (!QFile::exists(QLatin1String(file)))
                GTEST_SKIP() << file << " is not installed";
        WindowTest::SetUp();
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(startDrawingProject());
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

    // A new 2D project from the mode chooser, as the window starts one.
    bool startDrawingProject()
    {
        area = startProject(ModeVector2D);
        if (!area)
            return false;
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        view = area->view();
        pointer = ViewMouse(view);
        // Frames are driven by the grabs below, not by the repaint timer.
        view->windowActive = [] { return false; };
        frame();
        return true;
    }

    QImage frame() { return view->grabFramebuffer(); }
    Application *app() const { return view->app(); }
    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    void importThroughDialog(const char *file)
    {
        ModalDriver driver({QLatin1String(file)});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
        frame();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        pointer.send(type, at, button);
    }

    void click(QPoint at) { pointer.click(at); }

    glm::vec2 pixelOf(const glm::vec3 &world) const { return viewPixelOf(view, world); }

    static QPoint at(const glm::vec2 &p) { return viewPoint(p); }

    // The drawing's line meshes under the coordinate node.
    std::vector<Mesh *> lineShapes() const
    {
        std::vector<Mesh *> found;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *m) {
                if (m->kind == MeshKind::Shape && m->geometry &&
                    m->geometry->position.values.size() >= 2)
                    found.push_back(m);
            });
        return found;
    }

    // A shape's segments as widget pixels.
    std::vector<Segment> screenSegments(const Mesh *m) const
    {
        const std::vector<glm::vec3> &p = m->geometry->position.values;
        std::vector<std::uint32_t> corners = m->geometry->indices.values;
        if (corners.empty())
            for (std::uint32_t k = 0; k < p.size(); ++k)
                corners.push_back(k);
        std::vector<Segment> segments;
        for (std::size_t k = 0; k + 1 < corners.size(); k += 2)
            segments.push_back(
                {pixelOf(glm::vec3(m->worldMatrix * glm::vec4(p[corners[k]], 1.0f))),
                 pixelOf(glm::vec3(m->worldMatrix * glm::vec4(p[corners[k + 1]], 1.0f)))});
        return segments;
    }

    // An open line with a segment at least 30 pixels long whose middle has no other line
    // within 16 pixels, away from the view cube: its mesh, the middle and the unit normal on
    // screen towards a side where 12 pixels off no line is nearer than 8 pixels.
    struct LoneLine
    {
        Mesh *mesh = nullptr;
        glm::vec2 middle{0.0f};
        glm::vec2 normal{0.0f};
    };
    LoneLine loneLine() const
    {
        const std::vector<Mesh *> shapes = lineShapes();
        std::vector<std::vector<Segment>> onScreen;
        for (const Mesh *m : shapes)
            onScreen.push_back(screenSegments(m));
        const QRect inner = view->rect().adjusted(40, 40, -200, -40);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i]->isClosedPolyline())
                continue;
            for (const Segment &s : onScreen[i]) {
                const glm::vec2 d = s[1] - s[0];
                if (glm::length(d) < 30.0f)
                    continue;
                const glm::vec2 middle = 0.5f * (s[0] + s[1]);
                if (!inner.contains(at(middle)))
                    continue;
                const auto clearance = [&](const glm::vec2 &p, bool ownToo) {
                    float nearest = std::numeric_limits<float>::max();
                    for (std::size_t j = 0; j < shapes.size(); ++j)
                        if (ownToo || j != i)
                            for (const Segment &other : onScreen[j])
                                nearest = std::min(nearest, distanceToSegment(p, other));
                    return nearest;
                };
                if (clearance(middle, false) < 16.0f)
                    continue;
                for (const float side : {1.0f, -1.0f}) {
                    const glm::vec2 normal = side * glm::vec2(-d.y, d.x) / glm::length(d);
                    if (clearance(middle + 12.0f * normal, true) >= 8.0f)
                        return {shapes[i], middle, normal};
                }
            }
        }
        return {};
    }

    std::vector<Mesh *> closedOutlinesSmallestFirst() const
    {
        std::vector<Mesh *> closed;
        for (Mesh *m : lineShapes())
            if (m->isClosedPolyline())
                closed.push_back(m);
        std::sort(closed.begin(), closed.end(), [](Mesh *a, Mesh *b) {
            return a->worldBoundingBox().size().x < b->worldBoundingBox().size().x;
        });
        return closed;
    }

    // The window as the X screen shows it, into the screens folder.
    void grabWindow(const QString &name)
    {
        frame();
        QCoreApplication::processEvents();
        saveScreenshot(window->screen()->grabWindow(0, window->x(), window->y(),
                                                    window->frameGeometry().width(),
                                                    window->frameGeometry().height()),
                       name);
    }

    QString statusText(const char *name) const
    {
        auto *label = area->findChild<QLabel *>(QLatin1String(name));
        return label ? label->property("fullText").toString() : QStringLiteral("<no label>");
    }

    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
    ViewMouse pointer{nullptr};
};

class MainWindowPickShown : public MainWindowPick,
                            public ::testing::WithParamInterface<PickLanguage>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        MainWindowPick::SetUp();
    }
    void TearDown() override
    {
        MainWindowPick::TearDown();
        translator.setLanguage(0);
    }

    QString shot(const char *name) const
    {
        return QLatin1String(name) + QLatin1String(GetParam().suffix);
    }

    Translator translator{QCoreApplication::applicationDirPath()};
};

// A click on a drawing's line selected nothing: the drawing hung under a coordinate node that
// was never flagged current, and the pick pass drew only its models. A click within a few
// pixels of a line picks it at every zoom; one well beside it does not.
TEST_P(MainWindowPickShown, AClickNearALinePicksItAtEveryZoom)
{
    importThroughDialog(kPartDrawing);
    const int zooms[] = {0, 3, -2};
    for (const int zoom : zooms) {
        SCOPED_TRACE(zoom);
        for (int k = 0; k < std::abs(zoom); ++k)
            app()->onWheel(zoom > 0 ? 1 : -1);
        frame();
        const LoneLine line = loneLine();
        ASSERT_NE(line.mesh, nullptr) << "no line stands alone in the view";
        const struct
        {
            float offset;
            bool picked;
        } cases[] = {{0.0f, true}, {2.0f, true}, {-2.0f, true}, {12.0f, false}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.offset);
            // A click on nothing first: the selected line's gizmo would take the next press.
            click(kEmptyCorner);
            ASSERT_TRUE(scene()->selection.empty());
            click(at(line.middle + c.offset * line.normal));
            const std::vector<Mesh *> &chosen = scene()->selection;
            if (c.picked)
                EXPECT_EQ(chosen, std::vector<Mesh *>{line.mesh});
            else
                EXPECT_EQ(std::count(chosen.begin(), chosen.end(), line.mesh), 0)
                    << chosen.size() << " selected, the line group " << line.mesh->groupIndex;
        }
        if (zoom == 0) {
            click(kEmptyCorner);
            click(at(line.middle));
            grabWindow(shot("pick_line"));
        }
    }
}

// Outlines draw only their lines, so a click inside one picked nothing. It picks the innermost
// outline holding the pointer: a hole of the plate inside its square, the square between the
// holes, nothing outside.
TEST_P(MainWindowPickShown, AClickInsideAnOutlinePicksTheInnermost)
{
    importThroughDialog(kBoxWithHoles);
    const std::vector<Mesh *> outlines = closedOutlinesSmallestFirst();
    ASSERT_EQ(outlines.size(), 5u) << "the square and its four holes";
    Mesh *square = outlines.back();
    const Box3 box = square->worldBoundingBox();
    for (std::size_t k = 0; k + 1 < outlines.size(); ++k) {
        SCOPED_TRACE(k);
        click(kEmptyCorner);
        ASSERT_TRUE(scene()->selection.empty());
        click(at(pixelOf(outlines[k]->worldBoundingBox().center())));
        EXPECT_EQ(scene()->selection, std::vector<Mesh *>{outlines[k]});
    }
    click(kEmptyCorner);
    click(at(pixelOf(box.center())));
    EXPECT_EQ(scene()->selection, std::vector<Mesh *>{square});
    grabWindow(shot("pick_outline"));
    click(kEmptyCorner);
    click(at(pixelOf(box.min - glm::vec3(5.0f, 5.0f, 0.0f))));
    EXPECT_TRUE(scene()->selection.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowPickShown, ::testing::ValuesIn(kPickLanguages));

// An SVG circle is an outline like any other: a click inside it or on it picks it.
TEST_F(MainWindowPick, AClickOnOrInsideAnSvgCirclePicksIt)
{
    importThroughDialog(kSvgCircle);
    const std::vector<Mesh *> outlines = closedOutlinesSmallestFirst();
    ASSERT_EQ(outlines.size(), 1u);
    Mesh *circle = outlines.front();
    const Box3 box = circle->worldBoundingBox();
    const glm::vec3 rim(box.max.x, box.center().y, box.center().z);
    for (const glm::vec3 &point : {box.center(), rim}) {
        click(kEmptyCorner);
        EXPECT_TRUE(scene()->selection.empty());
        click(at(pixelOf(point)));
        EXPECT_EQ(scene()->selection, std::vector<Mesh *>{circle});
    }
}

// A rubber band released over the view cube was never finished: the cube took the release,
// and the band went on following the pointer. It ends where it is released and selects what it
// covers.
TEST_F(MainWindowPick, ARubberBandReleasedOverTheViewCubeEnds)
{
    importThroughDialog(kBoxWithHoles);
    // The middle of the cube's corner of the view (its viewport has its origin bottom left).
    const Camera &camera = *app()->camera;
    const glm::vec4 &c = camera.cubeViewport;
    const QPoint cube(int(c.x + c.z / 2.0f), int(camera.height - 1.0f - (c.y + c.w / 2.0f)));
    ASSERT_TRUE(view->rect().contains(cube));
    const QPoint from(8, 8);
    mouse(QEvent::MouseMove, from, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    frame();
    for (int i = 1; i <= 4; ++i) {
        mouse(QEvent::MouseMove, from + (cube - from) * i / 4, Qt::NoButton);
        frame();
    }
    mouse(QEvent::MouseButtonRelease, cube, Qt::LeftButton);
    frame();
    frame();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app()->rubberBand->active);
    const glm::vec3 end = app()->rubberBand->end;
    mouse(QEvent::MouseMove, QPoint(view->width() / 2, view->height() / 3), Qt::NoButton);
    frame();
    EXPECT_EQ(app()->rubberBand->end, end) << "the band follows the pointer after its release";
    EXPECT_FALSE(scene()->selection.empty()) << "the band over the drawing selected nothing";
}

// The mouse read-out under the view kept the closed project's point in the next project.
TEST_F(MainWindowPick, ANewProjectStartsWithoutTheLastMouseReadOut)
{
    importThroughDialog(kBoxWithHoles);
    const Box3 box = closedOutlinesSmallestFirst().back()->worldBoundingBox();
    const glm::vec2 corner = pixelOf(box.min);
    // The read-out shows the point under the mouse once the pointer rests on a line.
    bool shown = false;
    for (int dx = -2; dx <= 2 && !shown; ++dx)
        for (int dy = -2; dy <= 2 && !shown; ++dy) {
            mouse(QEvent::MouseMove, at(corner) + QPoint(dx, dy), Qt::NoButton);
            for (int k = 0; k < 4 && !shown; ++k) {
                frame();
                QCoreApplication::processEvents();
                shown = !statusText("lblMousePos").isEmpty();
            }
        }
    ASSERT_TRUE(shown) << "no mouse read-out over the drawing";

    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(startDrawingProject());
    QCoreApplication::processEvents();
    EXPECT_EQ(statusText("lblMousePos"), QString());
}

// A new operation's card showed the chosen tick with nothing chosen, and took the objects
// that were selected when the Add dialog opened even when the user had cleared them before
// choosing the type: "1 Objects" on a card with nothing chosen. It shows what is chosen.
TEST_F(MainWindowPick, AnOperationCardShowsWhatIsReallyChosen)
{
    importThroughDialog(kBoxWithHoles);
    Mesh *square = closedOutlinesSmallestFirst().back();
    const QPoint inside = at(pixelOf(square->worldBoundingBox().center()));
    const QPoint outside(4, 4);
    KnifePathControl *list = area->pathControl();
    const auto addPocket = [&](const QPoint &pickedWhileOpen) {
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        AddKnifeTypeDlg *add = area->addPathDialog();
        EXPECT_TRUE(add->isVisible());
        click(pickedWhileOpen);
        add->typeButton(PathType::kPocket2D)->click();
        return list->cards().last();
    };
    const struct
    {
        QPoint before;
        QPoint whileOpen;
        std::vector<std::string> chosen;
        const char *text;
    } cases[] = {
        {inside, outside, {}, "Select"},
        {outside, inside, {square->id}, "1 Objects"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        click(c.before);
        KnifePathDragWdg *card = addPocket(c.whileOpen);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->pathInfo()->getSelectedMeshes(), c.chosen);
        auto *button = card->chooser()->findChild<QPushButton *>(QStringLiteral("btnChooseObj"));
        EXPECT_EQ(button->text(), QLatin1String(c.text));
        // The tick only on a card with objects.
        EXPECT_EQ(button->styleSheet().contains(QLatin1String("btnChooseHaveObjSucc")),
                  !c.chosen.empty());
    }
}

// The project's current record was left pointing at a record freed with the last project. A
// scheme item's chooser, which has no record of its own, started its choice on the freed
// record and closing its Select Objects panel with nothing selected crashed.
TEST_F(MainWindowPick, ClosingAnEmptyChoiceAfterANewProjectKeepsTheWindow)
{
    importThroughDialog(kBoxWithHoles);
    KnifePathControl *list = area->pathControl();
    list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    area->addPathDialog()->typeButton(PathType::kPocket2D)->click();
    ASSERT_EQ(list->cards().size(), 1);
    ChooseObjBtnWgt *chooser = list->cards().first()->chooser();
    chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
    ASSERT_NE(chooser->popup(), nullptr);
    chooser->popup()->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    ASSERT_NE(ProjectManager::instance()->currentPath(), nullptr);

    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(startDrawingProject());
    EXPECT_EQ(ProjectManager::instance()->currentPath(), nullptr)
        << "the freed operation is still the current record";
    importThroughDialog(kBoxWithHoles);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    SchemeStepWidget *step = SchemeStepsPage::existing(area)->currentStep();
    ASSERT_NE(step, nullptr);
    step->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    QCoreApplication::processEvents();
    SchemeItemFrame *item = step->itemAt(0);
    ASSERT_NE(item, nullptr);
    auto *itemChooser = item->chooser()->findChild<ChooseObjBtnWgt *>();
    ASSERT_NE(itemChooser, nullptr);
    itemChooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
    ASSERT_NE(itemChooser->popup(), nullptr);
    ASSERT_TRUE(itemChooser->popup()->isVisible());
    itemChooser->popup()->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_EQ(itemChooser->chosenCount(), 0);
    frame();
}

} // namespace
} // namespace fenrik::test
