/*
 * Turns the relief settings stored in the project into lists of path records, one strategy for
 * flat 3D relief and one for rotary relief. Applying or restoring a scheme prepares the steps or
 * the page through the context; buildPaths later reads the settings back from the project data.
 * There each record is held by a unique_ptr until it is complete and is then released into the
 * result list, so an early return drops just the unfinished one. Tools are renumbered once, after
 * the whole list exists.
 */
#include "internal/ReliefStrategies.h"

#include "Relief4DSchemeWgt.h"
#include "internal/Log.h"

#include <project/PathType.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Roughing, and finishing except the last of several.
QList<double> leaveAllowance(bool metal)
{
    // Stock left for a later pass: 0.1 for metal, 0.4 for other materials, as a list with a single
    // value.
    return {metal ? 0.1 : 0.4};
}

// Adds roughing, finishing and contour in that order. The two relief steps share scheme and path
// type, so the flag alone tells them apart.
void addSchemeSteps(ISchemeContext *context, const std::vector<std::string> &ids, int count)
{
    context->addSchemeStep(
        SchemeStepConfig{Scheme3DRelief, PathType::kRelief3D, false, ids, count});
    context->addSchemeStep(SchemeStepConfig{Scheme3DRelief, PathType::kRelief3D, true, ids, count});
    context->addSchemeStep(
        SchemeStepConfig{Scheme3DRelief, PathType::kContour3D, true, ids, count});
}

} // namespace

void Relief3DStrategy::restoreSchemeSteps(ISchemeContext *context)
{
    // Restored steps start with no objects, unlike applyScheme, which passes on the objects it has
    // chosen.
    if (context)
        addSchemeSteps(context, {}, 0);
}

void Relief3DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    // Objects are chosen after the setup has succeeded; if it fails, no steps are added.
    if (!setUpGuidedTopScheme(context, modelFiles))
        return;
    std::vector<std::string> ids;
    int count = 0;
    context->chooseAllObjects(ids, count);
    addSchemeSteps(context, ids, count);
}

QList<Paths *> Relief3DStrategy::buildPaths(ISchemeContext *)
{
    // An error from an earlier run must not be reported for this one.
    m_lastError.clear();
    QList<Paths *> out;
    const ProjectData &data = project();
    const Relief3DSchemeInfo &scheme = data.relief3DScheme;
    const double stockHeight = data.stStockInfo.height;
    const double cutDepth = data.stModelInfo.requiredCutDepth;
    qCDebug(lcScheme) << "Relief stock height" << stockHeight << "required cut depth" << cutDepth;
    const bool metal = isMetalMaterial(data);

    // An entry whose rows are all unnamed would be cut with no tool at all.
    const auto failWithoutTool = [this](const Paths &path, QList<Paths *> &done) {
        // The message quotes the path name, so callers set the name before they test for tools.
        // The failing path is not in the list handed on and is freed with its unique_ptr.
        m_lastError = QCoreApplication::translate("ReliefStrategies",
                                                  "%1: Recommended tool is required.")
                          .arg(path.getPathName());
        return failedOrDone(done);
    };
    // True when there is a contour entry and the relief reaches the bottom of the stock, give or
    // take 0.1. With stock 20, a depth of 19.95 or 25 counts and 18 does not.
    const bool cutThrough = !scheme.lstContourScheme.empty() &&
                            (std::abs(stockHeight - cutDepth) <= 0.1 || stockHeight < cutDepth);
    // Built from default tabs to learn their height before any contour path exists.
    const PathTabs tabs = makeContourTabs(true, metal, PathTabs());
    const auto setCutThroughDepth = [&](Paths &path) {
        if (!cutThrough)
            return;
        path.depth().setEnablelastlayer(true);
        // Stops above the bottom by the height of the tabs: stock 20 with tabs 3 high gives 17.
        path.depth().setFinishStepDown(stockHeight - tabs.getTabsHeight());
    };

    for (int i = 0; i < static_cast<int>(scheme.lstRoughScheme.size()); ++i) {
        const BaseScheme &entry = scheme.lstRoughScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Relief3DPath>();
        if (!path)
            return failedOrDone(out);
        // Unnamed rows are left out: a default tool would become a phantom end mill.
        addNamedToolCopies(project().machine, path.get(), entry.lstTools);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("ReliefStrategies", "3D Relief Roughing-") +
                          QString::number(i + 1));
        if (path->getTools().isEmpty())
            return failWithoutTool(*path, out);
        path->setFinishing({false});
        path->setMachiningAllowance(leaveAllowance(metal));
        path->setSideAllowance(leaveAllowance(metal));
        path->setSelectedMeshes(entry.lstSelectMashID);
        path->setSelectObjCount(entry.nSelectObjCount);
        setCutThroughDepth(*path);
        // Ownership leaves the unique_ptr here; from now on the list holds the raw pointer.
        out.append(path.release());
    }

    const int fineCount = static_cast<int>(scheme.lstFineScheme.size());
    for (int i = 0; i < fineCount; ++i) {
        const BaseScheme &entry = scheme.lstFineScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Relief3DPath>();
        if (!path)
            return failedOrDone(out);
        // The last entry cuts to size and the earlier ones leave an allowance: three entries in
        // metal leave 0.1, 0.1 and 0. A single entry is the last one and leaves nothing.
        const bool last = i == fineCount - 1;
        for (const Tool &tool : entry.lstTools) {
            Tool checked;
            // Tools without a name and tools that schemeToolForRecord turns down are skipped. If
            // that leaves none, the check after the loop reports it.
            if (tool.getToolName().isEmpty() ||
                !schemeToolForRecord(project().machine, tool, checked))
                continue;
            auto copy = new Tool(checked);
            // Changes the copy, so the step-over stored in the project stays as the user set it.
            if (!last && metal)
                setStepOverMM(*copy, 0.3);
            path->addTool(copy);
        }
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("ReliefStrategies", "3D Relief Finishing-") +
                          QString::number(i + 1));
        if (path->getTools().isEmpty())
            return failWithoutTool(*path, out);
        path->setFinishing({true});
        path->setMachiningAllowance(last ? QList<double>{0.0} : leaveAllowance(metal));
        path->setSideAllowance(last ? QList<double>{0.0} : leaveAllowance(metal));
        setCutThroughDepth(*path);
        path->setSelectedMeshes(entry.lstSelectMashID);
        path->setSelectObjCount(entry.nSelectObjCount);
        out.append(path.release());
    }

    for (int i = 0; i < static_cast<int>(scheme.lstContourScheme.size()); ++i) {
        const BaseScheme &entry = scheme.lstContourScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Contour3DPath>();
        if (!path)
            return failedOrDone(out);
        addNamedToolCopies(project().machine, path.get(), entry.lstTools);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("ReliefStrategies", "3D Contour-") +
                          QString::number(i + 1));
        if (path->getTools().isEmpty())
            return failWithoutTool(*path, out);
        path->setContourPosition(0);
        path->setSelectedMeshes(entry.lstSelectMashID);
        path->setSelectObjCount(entry.nSelectObjCount);
        path->outerContourOnly = true;
        path->innerContourOnly = false;
        // Starts from the path's own tabs, whereas the tabs above served just to work out the
        // depth.
        path->setTabs(makeContourTabs(true, metal, path->getTabs()));
        out.append(path.release());
    }

    // Runs on the complete list, so roughing, finishing and contour tools are numbered together.
    renumberTools(out);
    return out;
}

std::function<QWidget *(ProjectManager &)> &Relief4DStrategy::pageFactory()
{
    // Created on first use and returned by reference, so a caller can put another factory in its
    // place; restoreSchemeSteps uses whatever is stored at that time. The default page is filled
    // from the project record before it is handed over.
    static std::function<QWidget *(ProjectManager &)> factory = [](ProjectManager &project) {
        auto *page = new Relief4DSchemeWgt(project);
        page->loadFromProject(true);
        return static_cast<QWidget *>(page);
    };
    return factory;
}

void Relief4DStrategy::restoreSchemeSteps(ISchemeContext *context)
{
    // Without a context no page is created, as nothing would take it over.
    if (context)
        context->addSchemePage(pageFactory()(manager()), true);
}

void Relief4DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    restoreSchemeSteps(context);
    // Both flags are set even without a context, so the project is marked as rotary before the
    // early return.
    project().b4DType = true;
    project().bCurSchemeWidget = true;
    if (!context)
        return;
    context->editCoordinate(true, true, 11);
    context->importModelFiles(modelFiles);
    // These receive the output of chooseAllObjects and are not read afterwards.
    std::vector<std::string> ids;
    int count = 0;
    context->chooseAllObjects(ids, count);
}

// With no named tool in either list the result is empty and no error text is set here.
QList<Paths *> Relief4DStrategy::buildPaths(ISchemeContext *context)
{
    m_lastError.clear();
    QList<Paths *> out;
    const ProjectData &data = project();
    const Relief4DSchemeInfo &scheme = data.relief4DScheme;
    const bool metal = isMetalMaterial(data);
    const bool square = data.stStockInfo.StockShape == 1;

    // Roughing works on the chosen models plus the support meshes, each id once: models a, b and
    // supports b, s give a, b, s. It is a copy, so the project's selection does not gain the
    // supports, and without a context it holds the models alone.
    std::vector<std::string> roughIds = scheme.lstSelectMashID;
    if (context) {
        for (const std::string &id : context->supportMeshIds()) {
            if (std::find(roughIds.begin(), roughIds.end(), id) == roughIds.end())
                roughIds.push_back(id);
        }
    }

    // One counter serves roughing and finishing: one roughing and two finishing tools are numbered
    // 1, 2 and 3.
    int number = 0;
    const auto makeRecord = [&](const Tool &tool) -> std::unique_ptr<RotationReliefPath> {
        auto path = newRecord<RotationReliefPath>();
        if (!path)
            return nullptr;
        Tool checked;
        if (schemeToolForRecord(project().machine, tool, checked))
            path->addTool(new Tool(checked));
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("ReliefStrategies", "Rotary Carving-") +
                          QString::number(++number));
        path->setHaveTailTop(scheme.bEnableTailstock);
        path->setIsSquareStockShape(square);
        return path;
    };

    // Unnamed rows make no carving: a default tool would become a phantom end mill.
    const auto named = [](const QList<Tool> &tools) {
        QList<Tool> kept;
        for (const Tool &tool : tools)
            if (!tool.getToolName().isEmpty())
                kept << tool;
        return kept;
    };
    const QList<Tool> roughTools = named(scheme.lstRoughTools);
    const QList<Tool> fineTools = named(scheme.lstFineTools);
    for (const Tool &tool : roughTools) {
        auto path = makeRecord(tool);
        if (!path)
            return failedOrDone(out);
        path->setFinishing({false});
        path->setMachiningAllowance({metal ? 0.1 : 0.4});
        path->setSideAllowance({0.1});
        path->setSelectedMeshes(roughIds);
        // The count comes from the merged list, since the stored one does not include the
        // supports.
        path->setSelectObjCount(static_cast<int>(roughIds.size()));
        out.append(path.release());
    }
    for (int i = 0; i < fineTools.size(); ++i) {
        auto path = makeRecord(fineTools.at(i));
        if (!path)
            return failedOrDone(out);
        path->setFinishing({true});
        path->setMachiningAllowance({0.0});
        path->setSideAllowance({0.0});
        // Finishing takes the stored selection without the support meshes.
        path->setSelectedMeshes(scheme.lstSelectMashID);
        path->setSelectObjCount(scheme.nSelectObjCount);
        // The last finishing tool gets direction 1 and those before it 0; a single tool gets 1.
        path->setReliefDirection(i == fineTools.size() - 1 ? 1 : 0);
        out.append(path.release());
    }

    renumberTools(out);
    return out;
}
