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

#include <optional>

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

std::int32_t CutterPathDesignArea::generateSchemePaths(QList<Paths *> records,
                                                       const SchemeRunHooks &hooks,
                                                       int *failedIndex)
{
    const auto &commit = hooks.commit;
    int failed = -1;
    // Keeps the progress dialog between the items; cleared on every way out, so that a later
    // calculation closes its dialog.
    m_bBatchGenerating = true;
    DesignAreaController *controller = DesignAreaController::instance();
    // Records the run drops shift the list; the caller knows the failing one by its place
    // among those it gave.
    const QList<Paths *> given = records;
    if (hooks.keptToolpaths)
        *hooks.keptToolpaths = 0;
    const auto rollBack = [&](std::int32_t answer) {
        if (failed >= 0 && failed < records.size())
            failed = given.indexOf(records[failed]);
        for (Paths *record : records) {
            controller->removeOperationMeshes(record);
            delete record;
        }
        controller->clearTemporaryMeshes();
        m_bBatchGenerating = false;
        m_view->requestFrame();
        if (m_pProgressDlg)
            m_pProgressDlg->hide();
        if (failedIndex)
            *failedIndex = failed;
        return answer;
    };
    if (m_bGenerating) {
        tellUser(tr(kWarning), tr(kRunFailed));
        return rollBack(kGenerationBusy);
    }
    ProjectManager *manager = &m_project;
    if (records.isEmpty()) {
        qCDebug(lcWorkarea) << "pPathInfo->getSelectedMeshesUuid().empty()";
        // Nothing was made, so nothing is rolled back: the box only acknowledges.
        tellUser(tr(kWarning),
                 hooks.emptyReason.isEmpty() ? nothingToGenerateMessage() : hooks.emptyReason,
                 QMessageBox::Yes);
        return rollBack(kCheckRefused);
    }
    // From the first contour made until the records are handed over no auto-save may write a
    // half-built project, nor may anything delete what the run works on.
    std::optional<GenerationGuard> running;
    running.emplace(m_bGenerating, m_project);
    if (hooks.contoursFromBodies) {
        QString why;
        if (!prepareSchemeTopClearance(records, hooks, failed, why) ||
            !prepareSchemeHoleContours(records, hooks, failed, why)) {
            tellUser(tr(kWarning), why);
            return rollBack(kCheckRefused);
        }
        if (records.isEmpty()) {
            tellUser(tr(kWarning), tr(kRunFailed));
            return rollBack(kCheckRefused);
        }
    }
    // Only now has every record its tools: the top-clearance pockets got theirs above.
    if (hooks.numberTools)
        hooks.numberTools(records);
    int count = records.size();
    std::int32_t answer = 0;
    {
        for (int a = 0; a < count; ++a) {
            Paths *record = records[a];
            if (hooks.accept && !hooks.accept(record)) {
                answer = kCheckRefused;
            } else if (record->getSelectObjCount() < 1) {
                qCDebug(lcWorkarea) << "pPathInfo->getSelectedMeshesUuid().empty()";
                answer = kCheckRefused;
            } else if (hooks.contoursFromBodies && record->getType() == PathType::kContour3D) {
                answer = generateSchemeContour3D(*record);
            } else {
                answer = generateToolpath(record);
            }
            if (answer == 0)
                continue;
            if (hooks.mayFindNothing && foundNothing(*record, answer) &&
                hooks.mayFindNothing(record) && count > 1) {
                qCInfo(lcWorkarea) << "Scheme item" << a << "of" << count
                                   << "found nothing its tool can machine; left out";
                controller->removeOperationMeshes(record);
                records.removeAt(a);
                delete record;
                --a;
                --count;
                answer = 0;
                continue;
            }
            failed = a;
            qCWarning(lcWorkarea) << "Scheme item" << a << "of" << count << "failed with" << answer;
            break;
        }
    }
    // The hand-over below deletes the face's old operations, which a running calculation
    // refuses.
    running.reset();
    // What a failing item leaves: the toolpaths made before it stay when the run keeps them.
    const bool keep = answer != 0 && hooks.keepMadeOnFailure && !commit && failed > 0;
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
        if (!keep)
            return rollBack(answer);
    }
    // Made, failed, or (after a failed item) not calculated.
    for (int a = 0; a < records.size(); ++a)
        records[a]->setPathState(!keep || a < failed ? 1 : a == failed ? 2 : 0);
    if (keep) {
        qCInfo(lcWorkarea) << "Scheme run kept" << failed << "made toolpaths of" << count;
        if (hooks.keptToolpaths)
            *hooks.keptToolpaths = failed;
        if (failedIndex)
            *failedIndex = given.indexOf(records[failed]);
    }
    if (commit) {
        if (!commit(records)) {
            tellUser(tr(kWarning), tr(kRunFailed));
            return rollBack(kCheckRefused);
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
    if (keep)
        return answer;
    if (failedIndex)
        *failedIndex = -1;
    return 0;
}
