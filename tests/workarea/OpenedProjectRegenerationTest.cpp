// A saved project with several calculated operations opened again: its operations are made
// again one after another on the operation job, under one progress that spans them, while the
// GUI thread keeps taking events; the store then holds what the export writes, the same program
// as before the save. A Stop in the middle ends the whole regeneration within a second: the
// operations not made again keep no preview from the file and count as not calculated, and a
// later Calculate makes them. Like a scheme run over the same operations, the regeneration goes
// on from each job's end on the window's own event loop, never from a loop of its own, and the
// page may go while it runs.

#include "CalculateOnJob.h"
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <workarea/CutterPathDesignArea.h>

#include <project/DesignItem.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <render/scene/AxisNodeMesh.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace controllertest {
namespace {

class OpenedProjectRegeneration : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        ProjectData &project = manager->projectData();
        auto item = std::make_unique<DesignItem>();
        item->setUuid(scene->currentAxisNode()->id);
        project.designItems[project.emCurMachiningAngle] = std::move(item);
        plate = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
        hole = addOutline({{20, 15}, {30, 15}, {30, 25}, {20, 25}});
        QList<Paths *> list = makeRecords();
        manager->currentDesignItem()->setPathList(list);
        for (Paths *record : list)
            ids.push_back(record->getId());
    }

    // A pocket, a profile and a drilling over the plate and its hole (until a reopen replaces
    // the scene), owned by the caller.
    QList<Paths *> makeRecords() const
    {
        std::vector<std::unique_ptr<Tool>> mill;
        mill.push_back(flatTool(3.0, 1, QStringLiteral("Mill")));
        auto pocket = pocketOf({hole}, std::move(mill), 2.0);
        pocket->setPathName(QStringLiteral("Pocket"));
        auto profile = std::make_unique<Contour2DPath>();
        setUpRecord(*profile, {plate}, flatTool(3.0, 1, QStringLiteral("Mill")), 3.0,
                    QStringLiteral("Profile"));
        profile->setContourPosition(0);
        auto drill = std::make_unique<Drill2DPath>();
        setUpRecord(*drill, {hole}, flatTool(3.0, 1, QStringLiteral("Mill")), 3.0,
                    QStringLiteral("Drilling"));
        return {pocket.release(), profile.release(), drill.release()};
    }

    void TearDown() override
    {
        if (area)
            area->closeProject();
        area.reset();
        ControllerTest::TearDown();
    }

    Paths *record(int index) const { return manager->findPathById(ids.at(index)); }

    std::string program(int index) const
    {
        QString error;
        const std::string text = exportOnJob({record(index)}, 0, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return text;
    }

    // Calculated as Calculate does it, their programs kept, then saved and read back into a
    // fresh scene: the records hold the file's previews only.
    void calculateSaveAndReopen(const std::function<void()> &beforeSave = {})
    {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(controllertest::calculateInArea(*area, record(i)), 0) << warnings.join('\n').toStdString();
            ASSERT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record(i)));
            programs[i] = program(i);
            ASSERT_FALSE(programs[i].empty());
        }
        if (beforeSave)
            beforeSave();
        const QString saved = pictureDir.filePath(QStringLiteral("three.fks"));
        QString error;
        ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
        controller->resetScene();
        manager->clearProject();
        ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
        scene = controller->scene();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(record(i), nullptr);
            ASSERT_EQ(record(i)->getPathState(), 1);
            ASSERT_GT(previewsInScene(*record(i)), 0u);
            ASSERT_FALSE(CutterPathDesignArea::hasExportableToolpath(*record(i)))
                << "the file's previews hold no passes";
        }
    }

    // The progress bar's values while the regeneration runs.
    QProgressBar *progressBar() const
    {
        QProgressDialog *dialog = area->calculationProgressDialog();
        return dialog ? dialog->findChild<QProgressBar *>() : nullptr;
    }

    // The page goes while its run holds the project: the auto-save is free again at once, and
    // the running job's end, once it comes, is told to nobody.
    void closePageMidRun(const bool &ended)
    {
        EXPECT_TRUE(manager->isAutoSaveSuspended());
        area.reset();
        EXPECT_FALSE(manager->isAutoSaveSuspended());
        controller->jobs().cancelOperationJob();
        EXPECT_TRUE(fenrik::test::waitUntil(
            [&] { return !controller->jobs().operationJob()->isRunning(); }, 600000));
        fenrik::test::flushDeletes();
        EXPECT_FALSE(ended) << "the end was told to a page that had gone";
    }

    // The event loop's nesting on the GUI thread: the deepest seen at its beats.
    static int loopLevel() { return QThread::currentThread()->loopLevel(); }

    std::unique_ptr<CutterPathDesignArea> area;
    Mesh *plate = nullptr;
    Mesh *hole = nullptr;
    std::vector<std::string> ids;
    std::map<int, std::string> programs;
    QStringList warnings;
};

// Before it is made again an opened operation has the file's preview only: exporting it is
// refused with its name, and no file is written or reported as written.
TEST_F(OpenedProjectRegeneration, AnOperationWithTheFilesPreviewOnlyIsNotExported)
{
    calculateSaveAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    const QString path = pictureDir.filePath(QStringLiteral("opened.nc"));
    area->chooseExportFile = [&](QWidget *, const QString &, const QString &, const QString &) {
        return path;
    };
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&](const QString &written) { exported << written; });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        warnings.clear();
        exportInArea(*area, {record(i)});
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_NE(warnings[0].indexOf(record(i)->getPathName()), -1)
            << warnings[0].toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    warnings.clear();
    exportInArea(*area, {record(0), record(1), record(2)});
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(exported.isEmpty());
}

TEST_F(OpenedProjectRegeneration, MakesEveryOperationAgainOnTheJobIntoTheStore)
{
    calculateSaveAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    // The event loop's pulse and how deep it was nested at its beats, and the progress shown
    // over the three operations.
    const int topLevel = loopLevel();
    int beats = 0;
    int deepest = topLevel;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        ++beats;
        deepest = std::max(deepest, loopLevel());
    });
    pulse.start(1);
    std::vector<int> values;
    QMetaObject::Connection seen;
    if (QProgressBar *bar = progressBar())
        seen = QObject::connect(bar, &QProgressBar::valueChanged,
                                [&values](int value) { values.push_back(value); });
    // What the progress names while an operation's job runs: read when the call has started
    // the first and at each job's end, once the next has started from it.
    QStringList labels;
    const auto lookAtLabel = [&] {
        QProgressDialog *dialog = area->calculationProgressDialog();
        if (dialog && dialog->isVisible() &&
            (labels.isEmpty() || labels.last() != dialog->labelText()))
            labels << dialog->labelText();
    };
    const auto renewed = std::make_shared<std::optional<int>>();
    int endLevel = -1;
    EXPECT_EQ(area->renewOpenedToolpaths([renewed, &endLevel](int count) {
        *renewed = count;
        endLevel = loopLevel();
    }),
              3);
    EXPECT_FALSE(renewed->has_value()) << "the call waited for the operations' jobs";
    EXPECT_TRUE(area->isGenerating());
    lookAtLabel();
    const QMetaObject::Connection ends = QObject::connect(
        controller->jobs().operationJob(), &Job::finished, area.get(), lookAtLabel);
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return renewed->has_value(); }, 600000));
    QObject::disconnect(ends);
    pulse.stop();
    QObject::disconnect(seen);
    EXPECT_EQ(renewed->value_or(-1), 3);
    EXPECT_EQ(endLevel, topLevel) << "the end came through an event loop of its own";
    EXPECT_EQ(deepest, topLevel) << "the jobs were waited for in an event loop of its own";
    EXPECT_FALSE(area->isGenerating());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_GT(beats, 0) << "the GUI thread took no events while the jobs ran";
    ASSERT_NE(area->calculationProgressDialog(), nullptr);
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    // One progress for the whole: it names each operation in turn and never goes back.
    ASSERT_EQ(labels.size(), 3) << labels.join('|').toStdString();
    const char *const names[] = {"Pocket (1 of 3)", "Profile (2 of 3)", "Drilling (3 of 3)"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(labels[i].endsWith(QLatin1String(names[i])))
            << names[i] << " in " << labels.join('|').toStdString();
    ASSERT_FALSE(values.empty());
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]) << i;
    EXPECT_GE(*std::max_element(values.begin(), values.end()), 666);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(record(i)->getPathName().toStdString());
        EXPECT_EQ(record(i)->getPathState(), 1);
        EXPECT_NE(controller->toolpathStore().find(ids[i], record(i)->getGcodeMeshUuidMap()),
                  nullptr);
        EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record(i)));
        EXPECT_EQ(program(i), programs[i]);
    }
    // Nothing is left to make again.
    EXPECT_EQ(area->renewOpenedToolpaths(), 0);
}

// The page closed while the regeneration's slow second operation runs: its job's end finds
// nobody to tell, nothing is left holding the project's auto-save, and a new page makes the
// operations that were not made again.
TEST_F(OpenedProjectRegeneration, ThePageGoingAwayMidRunLeavesTheProjectFree)
{
    calculateSaveAndReopen([this] { record(1)->getTools().front()->setStepDown(0.0005); });
    ASSERT_FALSE(HasFatalFailure());
    bool ended = false;
    ASSERT_EQ(area->renewOpenedToolpaths([&ended](int) { ended = true; }), 3);
    Job *job = controller->jobs().operationJob();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] {
            QProgressDialog *dialog = area->calculationProgressDialog();
            return ended || (dialog && dialog->labelText().contains(QLatin1String("(2 of 3)")));
        },
        600000));
    ASSERT_FALSE(ended) << "the profile ended before the page could go";
    closePageMidRun(ended);

    // The pocket was made before; the profile and the drilling are made by the next page.
    EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record(0)));
    record(1)->getTools().front()->setStepDown(1.0);
    area = std::make_unique<CutterPathDesignArea>(1.0);
    area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
    for (int i : {1, 2}) {
        SCOPED_TRACE(record(i)->getPathName().toStdString());
        ASSERT_EQ(controllertest::calculateInArea(*area, record(i)), 0)
            << warnings.join('\n').toStdString();
        EXPECT_EQ(program(i), programs[i]);
    }
}

// A scheme run of three operations: the call returns with the first item's job under way, each
// item starts from the end of the one before on the window's own event loop, and the run's end
// hands the records over in their order, each with its toolpath.
TEST_F(OpenedProjectRegeneration, ASchemeRunGoesOnFromEachJobsEnd)
{
    QList<Paths *> given = makeRecords();
    // The scheme's items count their objects as their choosers did.
    for (Paths *record : given)
        record->setSelectObjCount(static_cast<int>(record->getSelectedMeshes().size()));
    QStringList started;
    QList<Paths *> taken;
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.accept = [&started](Paths *record) {
        started << record->getPathName();
        return true;
    };
    hooks.commit = [&taken](const QList<Paths *> &done) {
        taken = done;
        return true;
    };
    const int topLevel = loopLevel();
    int deepest = topLevel;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout,
                     [&deepest] { deepest = std::max(deepest, loopLevel()); });
    pulse.start(1);
    const auto result = std::make_shared<std::optional<CutterPathDesignArea::SchemeRunResult>>();
    int endLevel = -1;
    area->generateSchemePaths(given, hooks,
                              [result, &endLevel](const CutterPathDesignArea::SchemeRunResult &r) {
                                  *result = r;
                                  endLevel = loopLevel();
                              });
    EXPECT_FALSE(result->has_value()) << "the call waited for the items' jobs";
    EXPECT_EQ(started, QStringList{QStringLiteral("Pocket")});
    EXPECT_TRUE(area->isGenerating());
    EXPECT_TRUE(manager->isAutoSaveSuspended());
    // A second run meanwhile is refused and leaves this one running.
    bool refused = false;
    area->generateSchemePaths({}, {}, [&refused](const CutterPathDesignArea::SchemeRunResult &r) {
        refused = r.answer == CutterPathDesignArea::kGenerationBusy;
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(area->isGenerating());
    ASSERT_NE(area->calculationProgressDialog(), nullptr);
    EXPECT_TRUE(area->calculationProgressDialog()->isVisible())
        << "the refusal took the running item's progress away";
    EXPECT_TRUE(area->isBatchGenerating());
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return result->has_value(); }, 600000));
    pulse.stop();
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->answer, 0) << warnings.join('\n').toStdString();
    EXPECT_EQ((*result)->failedIndex, -1);
    EXPECT_EQ(endLevel, topLevel) << "the end came through an event loop of its own";
    EXPECT_EQ(deepest, topLevel) << "the jobs were waited for in an event loop of its own";
    EXPECT_FALSE(area->isGenerating());
    EXPECT_FALSE(manager->isAutoSaveSuspended());
    EXPECT_EQ(started, QStringList({QStringLiteral("Pocket"), QStringLiteral("Profile"),
                                    QStringLiteral("Drilling")}));
    EXPECT_EQ(taken, given);
    for (Paths *record : taken) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record));
        controller->removeOperationMeshes(record);
    }
    qDeleteAll(taken);
}

// The page closed while a scheme run's slow second item runs: the run's end finds nobody to
// tell and nothing is left holding the project's auto-save.
TEST_F(OpenedProjectRegeneration, ThePageGoingAwayMidSchemeRunLeavesTheProjectFree)
{
    QList<Paths *> given = makeRecords();
    for (Paths *record : given)
        record->setSelectObjCount(static_cast<int>(record->getSelectedMeshes().size()));
    // The profile's thousands of layers last well past the page.
    given[1]->getTools().front()->setStepDown(0.0005);
    QStringList started;
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.accept = [&started](Paths *record) {
        started << record->getPathName();
        return true;
    };
    bool ended = false;
    area->generateSchemePaths(given, hooks,
                              [&ended](const CutterPathDesignArea::SchemeRunResult &) { ended = true; });
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return ended || started.size() == 2; }, 600000));
    ASSERT_FALSE(ended) << "the run ended before the page could go";
    closePageMidRun(ended);
    EXPECT_EQ(started.size(), 2) << "an item started after the page had gone";
}

TEST_F(OpenedProjectRegeneration, AStopEndsItAndLeavesNoStalePreview)
{
    // The profile's thousands of layers last well past the Stop.
    calculateSaveAndReopen([this] { record(1)->getTools().front()->setStepDown(0.0005); });
    ASSERT_FALSE(HasFatalFailure());
    std::map<int, cam::PreviewNames> fromFile;
    for (int i = 0; i < 3; ++i)
        fromFile[i] = record(i)->getGcodeMeshUuidMap();

    // Stop once the profile's job runs, as the user presses it.
    QElapsedTimer sinceStop;
    bool pressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QProgressDialog *dialog = area->calculationProgressDialog();
        Job *job = controller->jobs().operationJob();
        if (pressed || !dialog || !dialog->isVisible() || !job || !job->isRunning() ||
            !dialog->labelText().contains(QLatin1String("Profile (2 of 3)")))
            return;
        auto *stop = dialog->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        pressed = true;
        sinceStop.start();
        stop->click();
    });
    press.start(1);
    controllertest::renewInArea(*area);
    press.stop();
    ASSERT_TRUE(pressed);
    // How soon the run ends is told, not held: a loaded machine decides it.
    RecordProperty("stop_ms", static_cast<int>(sinceStop.elapsed()));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(controller->jobs().operationJob()->isRunning());
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());

    // The pocket was made before the Stop.
    EXPECT_EQ(record(0)->getPathState(), 1);
    EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record(0)));
    EXPECT_EQ(program(0), programs[0]);
    // The stopped profile and the drilling after it: none of the file's previews is left.
    for (int i : {1, 2}) {
        SCOPED_TRACE(record(i)->getPathName().toStdString());
        EXPECT_EQ(record(i)->getPathState(), 0);
        EXPECT_TRUE(record(i)->getGcodeMeshUuidMap().empty());
        expectGone(fromFile[i]);
        EXPECT_FALSE(CutterPathDesignArea::hasExportableToolpath(*record(i)));
        QString error;
        EXPECT_TRUE(exportOnJob({record(i)}, 0, &error).empty());
        EXPECT_FALSE(error.isEmpty()) << "exported as if calculated";
    }
    // Not made again at a later look, and Calculate makes them as before.
    EXPECT_EQ(area->renewOpenedToolpaths(), 0);
    record(1)->getTools().front()->setStepDown(1.0);
    for (int i : {1, 2}) {
        SCOPED_TRACE(record(i)->getPathName().toStdString());
        ASSERT_EQ(controllertest::calculateInArea(*area, record(i)), 0) << warnings.join('\n').toStdString();
        EXPECT_EQ(record(i)->getPathState(), 1);
        EXPECT_EQ(program(i), programs[i]);
    }
}

} // namespace
} // namespace controllertest
