// What a step checks before the flow goes on: the items' inputs and tools, the finishing
// passes' coverage of the roughing and the 3D items' depths.

#include "SchemeStepWidget.h"

#include "BasePathItemWgt.h"
#include "internal/Contour2DSchemeItemWgt.h"
#include "internal/Chamfer2DSchemeItemWgt.h"
#include "internal/Chamfer3DSchemeItemWgt.h"
#include "internal/Contour3DSchemeItemWgt.h"
#include "Drill2DSchemeItemWgt.h"
#include "Drill3DSchemeItemWgt.h"
#include "internal/Pocket2DSchemeItemWgt.h"
#include "Pocket3DSchemeItemWgt.h"
#include "SchemeItemFrame.h"
#include "internal/Thread2DSchemeItemWgt.h"
#include "internal/Thread3DSchemeItemWgt.h"
#include "CNC3DSchemeServices.h"

#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/BaseDragDropListWidget.h>

#include <QSet>

namespace {

// Smallest gap, not itself enough, between start and end depth: from a start of 2.0, an end of
// 2.0005 is refused and 2.01 passes. The tests are written as !(end > start + tolerance), so a NaN
// depth is refused too.
constexpr double kDepthTolerance = 0.001;

} // namespace

// Branches on the scheme kind: 3D CNC goes to check3DItems(), kinds other than 2D CNC pass
// untested, and 2D items are tested here in list order. The walk stops at the first failure, so
// the user sees one box per call. An empty list passes.
bool SchemeStepWidget::checkItemsBeforeNext(QWidget *parent)
{
    if (m_kind == Scheme3DCNC)
        return check3DItems(parent);
    if (m_kind != Scheme2DCNC)
        return true;
    for (int i = 0; i < listWidget->count(); ++i) {
        SchemeItemFrame *item = itemAt(i);
        if (!item)
            continue;
        // The fallback number is the row plus one, so an unnamed item in row 0 is called "Toolpath
        // 1". Skipped null rows still count.
        const QString name =
            item->strItemName.isEmpty() ? tr("Toolpath %1").arg(i + 1) : item->strItemName;
        // Holds the message with its "%1" still open; the item's name goes in just before the box
        // is shown. Staying empty means the item passed, which is also the result for an item
        // matching none of the casts below.
        QString failure;
        // The count and the id list are separate fields of the record, so both must show a
        // selection; a count of 2 with an empty list is refused.
        const auto chosen = [](const BaseScheme &record) {
            return record.nSelectObjCount >= 1 && !record.lstSelectMashID.empty();
        };
        if (auto *pocket = qobject_cast<Pocket2DSchemeItemWgt *>(item)) {
            const Pocket2DScheme record = pocket->schemeInfo();
            // One tool with an id is enough; entries without an id may stand beside it in the
            // list.
            const bool anyTool = std::any_of(record.lstTools.begin(), record.lstTools.end(),
                                             [](const Tool &t) { return !t.getId().isEmpty(); });
            // The else-if order sets which problem is reported: objects, then depths, then tools.
            // An item lacking all three shows just the objects message.
            if (!chosen(record))
                failure = tr("%1: Please select objects.");
            else if (!(record.endDepth > record.startDepth + kDepthTolerance))
                failure = tr("%1: Data error, start depth must be less than end depth.");
            else if (!anyTool)
                failure = tr("%1: At least one recommended tool is required.");
        } else if (auto *contour = qobject_cast<Contour2DSchemeItemWgt *>(item)) {
            const Contour2DScheme record = contour->schemeInfo();
            // A cut-through contour ends at the stock height and its own endDepth is ignored. With
            // stock 20 high, start 5 and endDepth 3, the test compares 20 with 5.001 and passes;
            // without cutThrough it would compare 3 and fail.
            const double end =
                record.cutThrough ? m_project.projectData().stStockInfo.height : record.endDepth;
            if (!chosen(record))
                failure = tr("%1: Please select objects.");
            else if (!(end > record.startDepth + kDepthTolerance))
                failure = tr("%1: Data error, start depth must be less than end depth.");
            else if (std::none_of(record.lstTools.begin(), record.lstTools.end(),
                                  [](const Tool &t) { return toolHasName(t); }))
                failure = tr("%1: Recommended tool is required.");
        } else if (auto *thread = qobject_cast<Thread2DSchemeItemWgt *>(item)) {
            // The opening tool is demanded only when inSide is false and isSetUpToolPath is set;
            // otherwise an empty toolSelectedDrill is accepted.
            const Thread2DScheme record = thread->schemeInfo();
            if (!chosen(record))
                failure = tr("%1: Please select objects.");
            else if (!(record.endDepth > record.startDepth + kDepthTolerance))
                failure = tr("%1: Data error, start depth must be less than end depth.");
            else if (!toolHasName(record.toolSelected))
                failure = tr("%1: Recommended thread tool is required.");
            else if (!record.inSide && record.isSetUpToolPath &&
                     !toolHasName(record.toolSelectedDrill))
                failure = tr("%1: Recommended opening tool is required.");
        } else if (auto *chamfer = qobject_cast<Chamfer2DSchemeItemWgt *>(item)) {
            const Chamfer2DScheme record = chamfer->schemeInfo();
            if (!chosen(record))
                failure = tr("%1: Please select objects.");
            else if (!(record.endDepth > record.startDepth + kDepthTolerance))
                failure = tr("%1: Data error, start depth must be less than end depth.");
            else if (!toolHasName(record.toolSelected))
                failure = tr("%1: Recommended tool is required.");
        } else if (auto *drill = qobject_cast<Drill2DSchemeItemWgt *>(item)) {
            // Drill items get no depth comparison here, and their tool is judged by its id where
            // contour, thread and chamfer items use toolHasName().
            const Drill2DScheme record = drill->schemeInfo();
            if (!chosen(record))
                failure = tr("%1: Please select objects.");
            else if (record.toolSelected.getId().isEmpty())
                failure = tr("%1: Recommended tool is required.");
        }
        if (!failure.isEmpty()) {
            SectionModals::warn(parent, tr("Warning"), failure.arg(name));
            return false;
        }
    }
    return true;
}

// Picks the item class from m_type and reduces each record to a count, ids and a cutter id, so one
// set of tests serves all five types. Its messages carry no item name; the failing row is selected
// instead. `message` is written only on failure, so a caller must not read it after true.
bool SchemeStepWidget::checkItemInputs(QString *message)
{
    if (m_kind != Scheme3DCNC)
        return true;
    for (int i = 0; i < listWidget->count(); ++i) {
        SchemeItemFrame *item = itemAt(i);
        int count = 0;
        std::vector<std::string> ids;
        QString toolId;
        QString failure;
        // Generic so that it accepts the differing record types; it relies on each having these
        // three fields. Trimming makes a cutter id of blanks count as no tool.
        const auto take = [&](const auto &record) {
            count = record.nSelectObjCount;
            ids = record.lstSelectMashID;
            toolId = record.cutterID.trimmed();
        };
        // Stays null except for thread items, which switches the opening tool test off for the
        // other types. The record is declared out here because the pointer is used after the
        // branch that fills it has ended.
        const Thread3DScheme *thread = nullptr;
        Thread3DScheme threadRecord;
        if (m_type == 7) {
            auto *pocket = qobject_cast<Pocket3DSchemeItemWgt *>(item);
            // An item of another class than the step's type is passed over, not reported as a
            // failure.
            if (!pocket)
                continue;
            take(pocket->schemeInfo());
        } else if (m_type == 8) {
            auto *contour = qobject_cast<Contour3DSchemeItemWgt *>(item);
            if (!contour)
                continue;
            // The contour choice counts when made, else the models chosen.
            const Contour3DScheme record = contour->schemeInfo();
            take(record);
            // Count and ids fall back independently. With count 0, no ids and two models chosen,
            // the item is judged by count 2 and the model ids; a contour choice that has both
            // keeps its own values.
            if (count < 1)
                count = record.nModelObjCount;
            if (ids.empty())
                ids = record.lstModelMeshID;
        } else if (m_type == 10) {
            auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(item);
            if (!drill)
                continue;
            take(drill->schemeInfo());
        } else if (m_type == 12) {
            auto *threadItem = qobject_cast<Thread3DSchemeItemWgt *>(item);
            if (!threadItem)
                continue;
            threadRecord = threadItem->schemeInfo();
            thread = &threadRecord;
            take(threadRecord);
        } else if (m_type == 14) {
            auto *chamfer = qobject_cast<Chamfer3DSchemeItemWgt *>(item);
            if (!chamfer)
                continue;
            take(chamfer->schemeInfo());
        } else {
            // Step types without a case here pass as a whole at their first item.
            return true;
        }
        if (count < 1 || ids.empty())
            failure = tr("Please select OBJECTS before generating the toolpath.");
        else if (toolId.isEmpty())
            failure = tr("Please select a TOOL before generating the toolpath.");
        else if (thread && thread->bEnableDrilling && thread->drillID.trimmed().isEmpty())
            failure =
                thread->bDrillMethod
                    ? tr("Please select a milling opening tool before generating the thread "
                         "toolpath.")
                    : tr("Please select a drilling tool before generating the thread toolpath.");
        if (!failure.isEmpty()) {
            if (message)
                *message = failure;
            selectItem(i);
            return false;
        }
    }
    return true;
}

// Unlike the input checks, which skip items of a foreign class, a row that is not a
// BasePathItemWgt makes the result false. An empty list gives true, as do the other scheme kinds.
bool SchemeStepWidget::allItemsHaveTools() const
{
    if (m_kind != Scheme3DRelief)
        return true;
    for (int i = 0; i < listWidget->count(); ++i) {
        auto *item = qobject_cast<BasePathItemWgt *>(itemAt(i));
        if (!item)
            return false;
        const QList<Tool> tools = item->appliedTools();
        if (std::none_of(tools.begin(), tools.end(),
                         [](const Tool &t) { return !t.getId().isEmpty(); }))
            return false;
    }
    return true;
}

// Collects the bodies touched by the project's stored roughing pockets, then compares each
// finishing item's bodies with that set. The roughing side is read from the project's list and the
// finishing side from the widgets, so roughing counts only once it is in that list.
bool SchemeStepWidget::confirmFinishingCoverage(QWidget *parent)
{
    if (m_kind != Scheme3DCNC || m_type != 7 || !m_finishing)
        return true;
    CNC3DSchemeServices &services = CNC3DSchemeServices::instance();
    QSet<QString> roughed;
    for (const Pocket3DScheme &rough : m_project.projectData().cnc3DScheme.lstRoughPocket3DScheme) {
        for (const std::string &id : rough.lstSelectMashID) {
            std::vector<std::string> bodies;
            // Meshes are resolved one at a time, so an id that cannot be resolved drops out alone
            // and the record's other meshes still count.
            if (services.bodyIdsOfMeshes({id}, bodies))
                for (const std::string &body : bodies)
                    roughed.insert(QString::fromStdString(body));
        }
    }
    for (int i = 0; i < listWidget->count(); ++i) {
        auto *pocket = qobject_cast<Pocket3DSchemeItemWgt *>(itemAt(i));
        if (!pocket)
            continue;
        const Pocket3DScheme record = pocket->schemeInfo();
        std::vector<std::string> ids;
        // Only meshes with faces actually picked matter: for a map of A with three faces and B
        // with none, ids becomes just A. When no mesh has faces, the item's whole mesh selection
        // is used.
        for (const auto &entry : record.stepmesh_face_selection_map)
            if (!entry.second.empty())
                ids.push_back(entry.first);
        if (ids.empty())
            ids = record.lstSelectMashID;
        std::vector<std::string> bodies;
        // With nothing selected or no bodies found there is nothing to compare, so the item passes
        // without a question.
        if (ids.empty() || !services.bodyIdsOfMeshes(ids, bodies))
            continue;
        // Every body must be roughed: an item on bodies A and B with only A roughed still leads to
        // the question.
        const bool covered = std::all_of(bodies.begin(), bodies.end(), [&](const std::string &b) {
            return roughed.contains(QString::fromStdString(b));
        });
        if (covered)
            continue;
        const QString title = pocket->header() ? pocket->header()->title() : QString();
        const QString name = title.isEmpty() ? tr("Toolpath %1").arg(i + 1) : title;
        // A Yes answers for the whole step: the function returns at once and later uncovered items
        // are not asked about. A No selects this item and holds the flow.
        if (SectionModals::ask(
                parent ? parent : this, tr("Warning"),
                tr("[%1] contains finishing surfaces from a model that is not included "
                   "in 3D Pocket Roughing.\nContinuing may machine stock that has not "
                   "been roughed. Continue to the next step?")
                    .arg(name)))
            return true;
        selectItem(i);
        return false;
    }
    return true;
}

// Runs two passes. The first puts all items through holeItemFailure(), the second handles chamfers
// and the further pocket tests, so a drill without a tool in row 3 is reported before an
// incomplete chamfer in row 1.
bool SchemeStepWidget::check3DItems(QWidget *parent)
{
    for (int i = 0; i < listWidget->count(); ++i) {
        const QString failure = holeItemFailure(itemAt(i));
        if (failure.isEmpty())
            continue;
        // Reading through itemAt(i) is sound here because a null item yields an empty failure and
        // has already been skipped.
        const QString name = itemAt(i)->strItemName.isEmpty() ? tr("Toolpath %1").arg(i + 1)
                                                              : itemAt(i)->strItemName;
        SectionModals::warn(parent, tr("Warning"), failure.arg(name));
        return false;
    }
    for (int i = 0; i < listWidget->count(); ++i) {
        if (auto *chamfer = qobject_cast<Chamfer3DSchemeItemWgt *>(itemAt(i))) {
            const Chamfer3DScheme record = chamfer->schemeInfo();
            QString failure;
            if (record.nSelectObjCount <= 0 || record.lstSelectMashID.empty())
                failure = tr("Please select OBJECTS before generating the toolpath.");
            else if (record.cutterID.trimmed().isEmpty())
                failure = tr("Please select a TOOL before generating the toolpath.");
            if (!failure.isEmpty()) {
                // This message does not name the item, so the row is made active before the box
                // opens to show which one is meant.
                selectItem(i);
                SectionModals::warn(parent, tr("Warning"), failure);
                return false;
            }
            continue;
        }
        auto *pocket = qobject_cast<Pocket3DSchemeItemWgt *>(itemAt(i));
        if (!pocket)
            continue;
        const QString name =
            pocket->strItemName.isEmpty() ? tr("Toolpath %1").arg(i + 1) : pocket->strItemName;
        // The first pass has already ensured a non-blank cutterID, so this catches pockets that
        // have a cutter but still fail the widget's own test.
        if (pocket->lacksLibraryMainTool()) {
            SectionModals::warn(parent, tr("Warning"),
                                tr("%1: Recommended tool is required.").arg(name));
            return false;
        }
        QString message;
        // Reset for each item. An ignorable finding is shown but the loop goes on, so several
        // pockets can each raise a box and the step still passes; any other finding stops it.
        bool ignorable = false;
        if (pocket->checkSmallHoleTool(&message, &ignorable))
            continue;
        // The two-argument arg() fills both places in one pass, so a "%2" inside an item name
        // stays as text; chained calls would replace it with the message.
        SectionModals::warn(parent, tr("Warning"), tr("%1: %2").arg(name, message));
        if (!ignorable)
            return false;
    }
    return true;
}

// Returns the text with "%1" left open for the caller to fill with the name. Besides drill and
// thread items it tests pockets and contours, for a cutter only. Null and other classes, chamfers
// included, give an empty string.
QString SchemeStepWidget::holeItemFailure(SchemeItemFrame *item) const
{
    const auto chosen = [](const BaseScheme &record) {
        return record.nSelectObjCount >= 1 && !record.lstSelectMashID.empty();
    };
    if (auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(item)) {
        const Drill3DScheme record = drill->schemeInfo();
        if (!chosen(record))
            return tr("%1: Please select objects.");
        if (record.cutterID.trimmed().isEmpty())
            return tr("%1: Recommended tool is required.");
    } else if (auto *thread = qobject_cast<Thread3DSchemeItemWgt *>(item)) {
        const Thread3DScheme record = thread->schemeInfo();
        if (!chosen(record))
            return tr("%1: Please select objects.");
        if (record.cutterID.trimmed().isEmpty())
            return tr("%1: Recommended thread tool is required.");
        // bEnableDrilling decides whether an opening tool is needed; bDrillMethod only chooses the
        // wording.
        if (record.bEnableDrilling && record.drillID.trimmed().isEmpty())
            return record.bDrillMethod ? tr("%1: Recommended milling opening tool is required.")
                                       : tr("%1: Recommended opening tool is required.");
    } else if (auto *pocket = qobject_cast<Pocket3DSchemeItemWgt *>(item)) {
        if (pocket->schemeInfo().cutterID.trimmed().isEmpty())
            return tr("%1: Recommended tool is required.");
    } else if (auto *contour = qobject_cast<Contour3DSchemeItemWgt *>(item)) {
        if (contour->schemeInfo().cutterID.trimmed().isEmpty())
            return tr("%1: Recommended tool is required.");
    }
    return QString();
}
