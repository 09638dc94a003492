// The generation run of a guided project's scheme: the records its steps made are generated
// one after another and, when all of them are (or, for a run that keeps what it made, when
// one fails after others were made), replace the face's operations.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <operations/KnifePathControl.h>
#include <operations/OperationCatalogue.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <slicer/AreaSlicer.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QMessageBox>
#include <QProgressDialog>
#include <QStackedWidget>

#include <memory>
#include <utility>

namespace {

const char *const kWarning = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Warning");
const char *const kRunFailed = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Generate Toolpath Failed!");
const char *const kNothingToGenerate = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "There is nothing to generate: add an operation first, then generate again.");
const char *const kItemFailed = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "Toolpath generation failed at item %1/%2 (%3).\nPlease check the tool, selected objects, "
    "and parameters for this step, then try again.");
const char *const kItemFailedKept = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "Toolpath generation failed at item %1/%2 (%3).\nThe toolpaths made before it are kept in "
    "the operations list and can be exported. Please check the tool, selected objects, and "
    "parameters of the failed item, then calculate it again.");
const char *const kToolpath = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Toolpath");

// The answers of a 3D pocket or contour that ran and found nothing its tool fits, as against
// one that could not run.
bool foundNothing(const Paths &record, std::int32_t answer)
{
    if (record.getType() == PathType::kContour3D)
        return answer == DesignAreaController::kNothingGenerated;
    if (record.getType() != PathType::kPocket3D)
        return false;
    switch (answer) {
    case AreaSlicer::kNothingToMachine:
    case AreaSlicer::kNoPasses:
    case AreaSlicer::kRegionAboveStart:
    case AreaSlicer::kEveryRegionSkipped:
        return true;
    default:
        return false;
    }
}

} // namespace

QString CutterPathDesignArea::pathTypeName(int type)
{
    const QString name = OperationCatalogue::displayName(type);
    return name.isEmpty() ? tr(kToolpath) : name;
}

QString CutterPathDesignArea::generationFailedMessage(int index, int count, const QString &name)
{
    if (index < 0 || count < 1 || name.isEmpty())
        return tr(kRunFailed);
    return tr(kItemFailed).arg(index + 1).arg(count).arg(name);
}

QString CutterPathDesignArea::generationFailedKeptMessage(int index, int count,
                                                          const QString &name)
{
    if (index < 0 || count < 1 || name.isEmpty())
        return tr(kRunFailed);
    return tr(kItemFailedKept).arg(index + 1).arg(count).arg(name);
}

QString CutterPathDesignArea::nothingToGenerateMessage()
{
    return tr(kNothingToGenerate);
}

SchemeType CutterPathDesignArea::customKindOf(SchemeType kind)
{
    switch (kind) {
    case Scheme4DRelief:
        return SchemeCustom4D;
    case Scheme2DCNC:
    case Scheme2DLaser:
    case Scheme3DRelief:
    case Scheme3DCNC:
    case SchemePCB:
        return SchemeCustom3D;
    default:
        return kind;
    }
}

struct CutterPathDesignArea::SchemeRun
{
    QList<Paths *> records;
    // Records the run drops shift the list; the caller knows the failing one by its place
    // among those it gave.
    QList<Paths *> given;
    SchemeRunHooks hooks;
    std::function<void(const SchemeRunResult &)> done;
    // The item under way and how many there are left in the list.
    int at = 0;
    int count = 0;
    int failed = -1;
    // The run holds the page's calculation guard.
    bool guarded = false;

    SchemeRun() = default;
    SchemeRun(const SchemeRun &) = delete;
    SchemeRun &operator=(const SchemeRun &) = delete;
    // The page went while a job ran: the records it had not handed over are freed.
    ~SchemeRun() { qDeleteAll(records); }
};

void CutterPathDesignArea::generateSchemePaths(QList<Paths *> records,
                                               const SchemeRunHooks &hooks,
                                               std::function<void(const SchemeRunResult &)> done)
{
    auto run = std::make_shared<SchemeRun>();
    run->given = records;
    run->records = std::move(records);
    run->hooks = hooks;
    run->done = std::move(done);
    if (m_bGenerating) {
        tellUser(tr(kWarning), tr(kRunFailed));
        // The calculation under way keeps its meshes, its progress and its batch: only the
        // records given go.
        for (Paths *record : std::exchange(run->records, {})) {
            DesignAreaController::instance()->removeOperationMeshes(record);
            delete record;
        }
        SchemeRunResult refused;
        refused.answer = kGenerationBusy;
        if (run->done)
            run->done(refused);
        return;
    }
    // Keeps the progress dialog between the items; cleared on every way out, so that a later
    // calculation closes its dialog.
    m_bBatchGenerating = true;
    if (run->records.isEmpty()) {
        qCDebug(lcWorkarea) << "pPathInfo->getSelectedMeshesUuid().empty()";
        // Nothing was made, so nothing is rolled back: the box only acknowledges.
        tellUser(tr(kWarning),
                 hooks.emptyReason.isEmpty() ? nothingToGenerateMessage() : hooks.emptyReason,
                 QMessageBox::Yes);
        rollBackSchemeRun(*run, kCheckRefused);
        return;
    }
    // From the first contour made until the records are handed over no auto-save may write a
    // half-built project, nor may anything delete what the run works on.
    m_calculation.emplace(m_bGenerating, m_project);
    run->guarded = true;
    if (hooks.contoursFromBodies) {
        QString why;
        if (!m_schemePrep.prepareTopClearance(run->records, hooks, run->failed, why) ||
            !m_schemePrep.prepareHoleContours(run->records, hooks, run->failed, why)) {
            tellUser(tr(kWarning), why);
            rollBackSchemeRun(*run, kCheckRefused);
            return;
        }
        if (run->records.isEmpty()) {
            tellUser(tr(kWarning), tr(kRunFailed));
            rollBackSchemeRun(*run, kCheckRefused);
            return;
        }
    }
    // Only now has every record its tools: the top-clearance pockets got theirs above.
    if (hooks.numberTools)
        hooks.numberTools(run->records);
    run->count = run->records.size();
    runSchemeItems(run);
}

void CutterPathDesignArea::runSchemeItems(const std::shared_ptr<SchemeRun> &run)
{
    const SchemeRunHooks &hooks = run->hooks;
    while (run->at < run->count) {
        Paths *record = run->records[run->at];
        std::int32_t answer = kCheckRefused;
        if (hooks.accept && !hooks.accept(record)) {
            answer = kCheckRefused;
        } else if (record->getSelectObjCount() < 1) {
            qCDebug(lcWorkarea) << "pPathInfo->getSelectedMeshesUuid().empty()";
            answer = kCheckRefused;
        } else {
            // The next item starts from this one's end.
            const auto ended = [this, run](std::int32_t code) {
                if (schemeItemAnswered(run, code))
                    runSchemeItems(run);
            };
            answer = hooks.contoursFromBodies && record->getType() == PathType::kContour3D
                         ? m_schemePrep.generateContour3D(*record, ended)
                         : generateToolpath(record, ended);
            if (answer == DesignAreaController::kJobStarted)
                return;
        }
        if (!schemeItemAnswered(run, answer))
            return;
    }
    finishSchemeRun(run, 0);
}

bool CutterPathDesignArea::schemeItemAnswered(const std::shared_ptr<SchemeRun> &run,
                                              std::int32_t answer)
{
    const int a = run->at;
    Paths *record = run->records[a];
    if (answer == 0) {
        ++run->at;
        return true;
    }
    const SchemeRunHooks &hooks = run->hooks;
    if (hooks.mayFindNothing && foundNothing(*record, answer) && hooks.mayFindNothing(record) &&
        run->count > 1) {
        qCInfo(lcWorkarea) << "Scheme item" << a << "of" << run->count
                           << "found nothing its tool can machine; left out";
        DesignAreaController::instance()->removeOperationMeshes(record);
        run->records.removeAt(a);
        delete record;
        --run->count;
        return true;
    }
    run->failed = a;
    qCWarning(lcWorkarea) << "Scheme item" << a << "of" << run->count << "failed with" << answer;
    finishSchemeRun(run, answer);
    return false;
}

void CutterPathDesignArea::rollBackSchemeRun(SchemeRun &run, std::int32_t answer)
{
    if (std::exchange(run.guarded, false))
        m_calculation.reset();
    DesignAreaController *controller = DesignAreaController::instance();
    int failed = run.failed;
    if (failed >= 0 && failed < run.records.size())
        failed = run.given.indexOf(run.records[failed]);
    for (Paths *record : std::exchange(run.records, {})) {
        controller->removeOperationMeshes(record);
        delete record;
    }
    controller->clearTemporaryMeshes();
    m_bBatchGenerating = false;
    m_view->requestFrame();
    if (m_pProgressDlg)
        m_pProgressDlg->hide();
    SchemeRunResult result;
    result.answer = answer;
    result.failedIndex = failed;
    if (run.done)
        std::exchange(run.done, nullptr)(result);
}

void CutterPathDesignArea::finishSchemeRun(const std::shared_ptr<SchemeRun> &run,
                                           std::int32_t answer)
{
    // The hand-over below deletes the face's old operations, which a running calculation
    // refuses.
    if (std::exchange(run->guarded, false))
        m_calculation.reset();
    const SchemeRunHooks &hooks = run->hooks;
    QList<Paths *> &records = run->records;
    const int failed = run->failed;
    const int count = run->count;
    ProjectManager *manager = &m_project;
    // What a failing item leaves: the toolpaths made before it stay when the run keeps them.
    const bool keep = answer != 0 && hooks.keepMadeOnFailure && !hooks.commit && failed > 0;
    if (answer != 0) {
        const QString reason = answer == kCheckRefused || answer == kUnsupportedPath
                                   ? QString()
                                   : jobAnswerText(records[failed]->getType(), answer);
        if (!reason.isEmpty())
            tellUser(tr(kWarning), reason);
        // A Stop is the user's own: the run says it was stopped and names no failure.
        if (answer != toolpath::kGenerationStopped) {
            const QString name = pathTypeName(records[failed]->getType());
            tellUser(tr(kWarning), keep ? generationFailedKeptMessage(failed, count, name)
                                        : generationFailedMessage(failed, count, name));
        }
        if (!keep) {
            rollBackSchemeRun(*run, answer);
            return;
        }
    }
    // Made, failed, or (after a failed item) not calculated.
    for (int a = 0; a < records.size(); ++a)
        records[a]->setPathState(!keep || a < failed ? 1 : a == failed ? 2 : 0);
    SchemeRunResult result;
    if (keep) {
        qCInfo(lcWorkarea) << "Scheme run kept" << failed << "made toolpaths of" << count;
        result.answer = answer;
        result.keptToolpaths = failed;
        result.failedIndex = run->given.indexOf(records[failed]);
    }
    if (hooks.commit) {
        if (!hooks.commit(records)) {
            tellUser(tr(kWarning), tr(kRunFailed));
            rollBackSchemeRun(*run, kCheckRefused);
            return;
        }
    } else {
        ProjectData &faces = manager->projectData();
        // A face the models were placed on without any operation yet has no item, as when
        // the first operation is added by hand.
        if (!manager->currentDesignItem())
            faces.designItems[faces.emCurMachiningAngle] = std::make_unique<DesignItem>();
        DesignItem *item = manager->currentDesignItem();
        // The old operations go only now, so that a failed run leaves them as they were.
        while (!item->getPathList().isEmpty())
            sltDeleteToolPath(item->getPathList().first()->getId());
        item->setPathList(records);
    }
    records.clear();
    ProjectData &project = manager->projectData();
    project.bCurSchemeWidget = false;
    project.emSchemeType = customKindOf(static_cast<SchemeType>(project.emSchemeType));
    m_bBatchGenerating = false;
    m_view->requestFrame();
    if (m_pathControl) {
        m_pathControl->setNeedPreview(true);
        m_pathControl->rebuildPathCards();
        // The steps that made them are still open: the list offers the way back.
        m_pathControl->setReturnButtonVisible(true);
    }
    sltBackToPathList(nullptr);
    if (m_pProgressDlg)
        m_pProgressDlg->hide();
    manager->setProjectModified(true);
    if (!hooks.doneNotice.isEmpty())
        tellUser(tr(kWarning), hooks.doneNotice);
    if (run->done)
        std::exchange(run->done, nullptr)(result);
}
