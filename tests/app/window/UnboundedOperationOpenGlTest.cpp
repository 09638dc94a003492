// A saved project whose operation asks for work without bound (a step-over or a tool of a
// nanometre), opened in the main window on the X screen: the regeneration at the open refuses
// that operation, naming the value, while the window keeps answering; the rest of the project
// opens as it was saved.

#include "WindowTestSupport.h"

#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <i18n/Translator.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/MainWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <workarea/DesignAreaController.h>

#include <QAction>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <tuple>

namespace fenrik::test {
namespace {

// Generous: a loaded machine reads and regenerates slowly.
constexpr int kLimitMs = 60000;

// A closed 40 x 30 mm rectangle.
const char kRectangleDxf[] = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                             "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                             "0\nENDSEC\n0\nEOF\n";

// One kind of damage to a saved tool, with the words the refusal must then contain. The test body
// reads the same case for both languages.
struct UnboundedCase
{
    const char *name;
    // Edits the pocket's own tool in place. It runs after the calculation and before the save, so
    // the operation is first calculated with ordinary values.
    std::function<void(Tool &)> change;
    // In the refusal the user reads, in English and in Simplified Chinese.
    const char *parameter;
    const char *parameterZh;
    const char *shot;
};

// 0 English, 1 Simplified Chinese.
using UnboundedParam = std::tuple<UnboundedCase, int>;

// GoogleTest finds this by argument lookup and prints the case's name in a failing test's
// parameter; without it the struct would come out as raw bytes.
void PrintTo(const UnboundedCase &c, std::ostream *out)
{
    *out << c.name;
}

// Takes one operation list through calculate, damage, save, close and reopen. Unlike the base
// fixture's, its scene store is the real work area's, so the reopened project has real geometry to
// regenerate from.
class UnboundedOperationOpen : public ShownWindowTest,
                               public ::testing::WithParamInterface<UnboundedParam>
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, and window is still null then.
        if (IsSkipped())
            return;
        // Replaces the fake store the base SetUp installed. It must stand before the project is
        // started; the base TearDown clears it again.
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        area->view()->windowActive = [] { return false; };
        // The grab makes the view draw once, before app() is asked whether there is anything to
        // draw with.
        area->view()->grabFramebuffer();
        if (!area->view()->app())
            GTEST_SKIP() << "no GL context";
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        translator.setLanguage(std::get<1>(GetParam()));
        // The window is the connection's context, so the connection ends with it in TearDown,
        // while the fixture's list still exists.
        QObject::connect(window, &MainWindow::sigProjectOpenEnded, window,
                         [this](bool opened) { openEnded << opened; });
    }

    // Runs after a skipped SetUp too, hence the check of window. The project closes before the
    // base TearDown deletes the window.
    void TearDown() override
    {
        translator.setLanguage(0);
        // The tool chooser put in by calculated() is process-wide and would otherwise stay for
        // later tests.
        SectionModals::reset();
        if (window) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        ShownWindowTest::TearDown();
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    QList<Paths *> operations() const
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }

    // Records are looked up by id since the reopened project is searched for operations created
    // before it was closed. Null when no record has the id.
    Paths *find(const std::string &id) const
    {
        for (Paths *record : operations())
            if (record->getId() == id)
                return record;
        return nullptr;
    }

    // Imports the rectangle through the page's own action and returns the first closed shape
    // outline in the scene, or null when the file, the import or the search fails.
    Mesh *importRectangle()
    {
        const QString path = files.filePath(QStringLiteral("rectangle.dxf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kRectangleDxf) <= 0)
            return nullptr;
        // Flushes the text to disk before the import reads it.
        file.close();
        {
            // The driver must live before the trigger, as it picks the path in the file dialog
            // that comes up. The import itself may run on afterwards, so its end is awaited below.
            ModalDriver driver({path});
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        }
        if (!waitUntil([this] { return !area->isImporting(); }, kLimitMs))
            return nullptr;
        Mesh *found = nullptr;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *mesh) {
                if (!found && mesh->kind == MeshKind::Shape && mesh->isClosedPolyline())
                    found = mesh;
            });
        return found;
    }

    // An operation of `type` on `outline` with `tool`, calculated from its dialog.
    Paths *calculated(int type, Mesh *outline, const Tool &tool)
    {
        // The outline is selected before the button is clicked, so the new operation finds it, and
        // the selection is emptied once the operation is added.
        scene()->selection = {outline};
        KnifePathControl *list = area->pathControl();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        if (AddKnifeTypeDlg *add = area->addPathDialog(); add->isVisible())
            add->typeButton(type)->click();
        scene()->selection.clear();
        if (operations().isEmpty())
            return nullptr;
        Paths *record = operations().last();
        KnifePathDragWdg *card = list->findPathCard(record->getId());
        if (!card)
            return nullptr;
        card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
        BasePathWgt *dialog = area->pathDialog();
        if (!dialog)
            return nullptr;
        // Stands in for the tool chooser's box. The tool is captured by value because the handler
        // stays installed after this call returns.
        SectionModals::chooseTool() = [tool](QWidget *, const Tool *, Tool &chosen) {
            chosen = tool;
            return true;
        };
        dialog->toolSection()->chooseTool();
        dialog->calculate();
        // Calculate returns while its job still runs; the record's state is final only after this
        // wait.
        EXPECT_TRUE(fenrik::test::calculationsEnded());
        record = dialog->pathInfo();
        dialog->closeDialog();
        return record;
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    QStringList warnings;
    QList<bool> openEnded;
};

TEST_P(UnboundedOperationOpen, IsRefusedByNameWhileTheWindowAnswers)
{
    // The calculations' progress is window-modal; nothing answers it but their end.
    const OwnModalHandling ownModal;
    Mesh *outline = importRectangle();
    ASSERT_NE(outline, nullptr);
    Tool mill;
    mill.setId(QStringLiteral("mill"));
    mill.setToolName(QStringLiteral("Mill 3 mm"));
    mill.setToolType(1);
    mill.setDiameter(3.0);
    // The two step-overs agree: 40 percent of the 3.0 diameter is 1.2.
    mill.setStepOver(40.0);
    mill.setStepOverMM(1.2);
    mill.setStepDown(1.0);
    Paths *pocket = calculated(PathType::kPocket2D, outline, mill);
    ASSERT_NE(pocket, nullptr);
    Paths *contour = calculated(PathType::kContour2D, outline, mill);
    ASSERT_NE(contour, nullptr);
    // Both start as calculated, so a state of 2 after the reopening can only come from the open.
    ASSERT_EQ(pocket->getPathState(), 1) << warnings.join('\n').toStdString();
    ASSERT_EQ(contour->getPathState(), 1) << warnings.join('\n').toStdString();
    SectionModals::reset();

    // The values as a hand-edited or damaged file carries them.
    ASSERT_EQ(pocket->getTools().size(), 1);
    std::get<0>(GetParam()).change(*pocket->getTools().first());
    // Ids are copied out here, as the record pointers are not to be used once the project closes.
    const std::string pocketId = pocket->getId();
    const std::string contourId = contour->getId();
    // Taken after the damage, so the comparison at the end expects the damaged values back, not
    // the ordinary ones.
    const QJsonObject pocketSaved = pocket->toJson();
    const QString saved = files.filePath(QStringLiteral("unbounded.fks"));
    QString error;
    ASSERT_TRUE(ProjectManager::instance()->saveProjectFile(saved, error)) << error.toStdString();
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    warnings.clear();

    // The user's road from here: the refusal comes in the program's own box, which the test
    // grabs and closes.
    area->showWarning = nullptr;
    const UnboundedCase &shown = std::get<0>(GetParam());
    const bool chinese = std::get<1>(GetParam()) == 1;
    // Only the boxes: the regeneration's own progress may show on a slow machine, and closing
    // it would stop that regeneration.
    const QString shot =
        QStringLiteral("unbounded_open_%1%2")
            .arg(QLatin1String(shown.shot), chinese ? QStringLiteral("_zh_CN") : QString());
    QStringList boxes;
    QTimer answer;
    // The timer also fires inside a modal box's own event loop, which is how a box that blocks its
    // caller gets read and closed.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes << box->windowTitle() + QLatin1Char('|') + box->text();
        if (boxes.size() == 1)
            saveScreenshot(box->grab(), shot);
        box->close();
    });
    answer.start(10);

    // The window's pulse: it beats only while the window's thread takes events.
    int beats = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&beats] { ++beats; });
    pulse.start(20);
    window->openProject(saved);
    // Counted after openProject returns, so beats during that call don't help. With 5 by then, the
    // wait needs a ninth, about 80 ms more of a responsive window.
    const int beatsAtStart = beats;
    ASSERT_TRUE(
        waitUntil([&] { return !openEnded.isEmpty() && beats > beatsAtStart + 3; }, kLimitMs))
        << "the window stopped answering";
    EXPECT_TRUE(openEnded.first());
    warnings = boxes;

    ASSERT_EQ(operations().size(), 2);
    Paths *refused = find(pocketId);
    Paths *kept = find(contourId);
    ASSERT_NE(refused, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(refused->getPathState(), 2) << "marked as not calculated";
    // Exactly one box: the contour must raise none, and the pocket must not be reported twice.
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(
        warnings.first().contains(QString::fromUtf8(chinese ? shown.parameterZh : shown.parameter)))
        << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Mill 3 mm")));
    // Its values are the user's to mend: nothing of them changed.
    QJsonObject opened = refused->toJson();
    QJsonObject before = pocketSaved;
    // The state is the one field meant to differ, 1 when saved and 2 now, so it is left out on
    // both sides.
    opened.remove(QStringLiteral("emPathState"));
    before.remove(QStringLiteral("emPathState"));
    EXPECT_EQ(opened, before);
    // The contour is the control: it was saved with its ordinary tool and must come through the
    // same open calculated.
    EXPECT_EQ(kept->getPathState(), 1);
    EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*kept));
    // Marking the pocket as refused must not count as an edit by the user.
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
}

// The first case changes both step-over fields so they still agree: 1e-9 / 3.0 * 100 is about
// 3.3e-8 percent. The second changes the diameter alone, leaving the step-overs at 40 and 1.2.
const UnboundedCase kUnbounded[] = {
    {"step-over of a nanometre",
     [](Tool &t) {
         t.setStepOverMM(1e-9);
         t.setStepOver(1e-9 / t.getDiameter() * 100.0);
     },
     "step-over", "\u6b65\u8ddd", "stepover"},
    {"tool diameter of a nanometre", [](Tool &t) { t.setDiameter(1e-9); }, "tool diameter",
     "\u76f4\u5f84", "diameter"},
};

// Two cases in two languages make four tests; the number goes to the translator and picks which
// parameter word is looked for.
INSTANTIATE_TEST_SUITE_P(Values, UnboundedOperationOpen,
                         ::testing::Combine(::testing::ValuesIn(kUnbounded),
                                            ::testing::Values(0, 1)));

} // namespace
} // namespace fenrik::test
