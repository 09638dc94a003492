/*
 * Turns the cards of the 2D CNC scheme into tool paths and sets up the scheme's four steps.
 * buildPaths() goes through pockets, threads, drills and contours in that order. Each path gets
 * its tools, then its name, selection and depths, and is then handed to registerPath(). Tool
 * numbers are settled at the end over the whole list, and a record that cannot be made ends the
 * build early.
 */
#include "internal/CNC2DStrategy.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Thread2DPath.h>

#include <QCoreApplication>

namespace {

void setSelection(Paths &path, const BaseScheme &entry)
{
    path.setSelectedMeshes(entry.lstSelectMashID);
    path.setSelectObjCount(entry.nSelectObjCount);
}

void setDepths(Paths &path, double start, double end)
{
    path.depth().setStartDepth(start);
    path.depth().setEndDepth(end);
}

} // namespace

void CNC2DStrategy::addSteps(ISchemeContext *context)
{
    if (!context)
        return;
    // The same order in which buildPaths() goes through the scheme's lists.
    for (int type :
         {PathType::kPocket2D, PathType::kThread2D, PathType::kDrill2D, PathType::kContour2D})
        context->addSchemeStep(SchemeStepConfig{Scheme2DCNC, type, false, {}, 0});
}

// Restoring adds just the steps; the guided setup with model files belongs to applyScheme().
void CNC2DStrategy::restoreSchemeSteps(ISchemeContext *context)
{
    addSteps(context);
}

void CNC2DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    // When the setup fails, no steps are added.
    if (!setUpGuidedTopScheme(context, modelFiles))
        return;
    addSteps(context);
}

// The hole drilled before threading. It takes toolSelectedDrill rather than the thread's own tool,
// but shares the thread's selection and depths. Null when the record cannot be made.
std::unique_ptr<Paths> CNC2DStrategy::buildThreadPilotDrill(const Thread2DScheme &entry, int number)
{
    auto path = newRecord<Drill2DPath>();
    if (!path)
        return nullptr;
    // Tools go in before the name is formed, because formatToolNumbers() is called on this same
    // path to make the prefix.
    setSchemeTool(project().machine, path.get(), entry.toolSelectedDrill, entry.lstTools);
    path->setPathName(
        path->formatToolNumbers() +
        QCoreApplication::translate("CNC2DStrategy", "2D Thread-%1 (Pilot_D)").arg(number));
    setSelection(*path, entry);
    setDepths(*path, entry.startDepth, entry.endDepth);
    return path;
}

// The milled counterpart of the pilot drill: a pocket path with the same tool, selection and
// depths, told apart by (Pilot_M) in its name.
std::unique_ptr<Paths> CNC2DStrategy::buildThreadPilotPocket(const Thread2DScheme &entry,
                                                             int number)
{
    auto path = newRecord<Pocket2DPath>();
    if (!path)
        return nullptr;
    setSchemeTool(project().machine, path.get(), entry.toolSelectedDrill, entry.lstTools);
    path->setPathName(
        path->formatToolNumbers() +
        QCoreApplication::translate("CNC2DStrategy", "2D Thread-%1 (Pilot_M)").arg(number));
    setSelection(*path, entry);
    setDepths(*path, entry.startDepth, entry.endDepth);
    return path;
}

// Copies the thread tool's data into the path. For a tool without a name just guiGe is cleared,
// and the other tool fields keep the values they had; inSide is set in both cases.
void applyThreadToolParameters(Thread2DPath *path, const Thread2DScheme &entry)
{
    if (!path)
        return;
    path->inSide = entry.inSide;
    const Tool &tool = entry.toolSelected;
    if (tool.getToolName().isEmpty()) {
        path->guiGe.clear();
        return;
    }
    path->guiGe = tool.getId();
    path->luoJu = tool.getPitch();
    path->holeScrew = tool.getDrillDiameter();
    path->threadDiameter = tool.getThreadSpecification();
    path->jiaJiao = tool.getThreadAngle();
}

QList<Paths *> CNC2DStrategy::buildPaths(ISchemeContext *)
{
    // Drops what an earlier build left behind, so origins and the error text describe this run
    // alone.
    clearPathOrigins();
    m_lastError.clear();
    QList<Paths *> out;
    const ProjectData &data = project();
    const CNC2DSchemeInfo &scheme = data.cnc2DScheme;

    for (int i = 0; i < static_cast<int>(scheme.lstPocket2DScheme.size()); ++i) {
        const Pocket2DScheme &entry = scheme.lstPocket2DScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Pocket2DPath>();
        // A null record stops the whole build; the paths made so far go to failedOrDone().
        if (!path)
            return failedOrDone(out);
        addNamedToolCopies(project().machine, path.get(), entry.lstTools);
        // Names count from 1 while the registered index counts from 0: the first card is "2D
        // Pocket-1" with index 0.
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("CNC2DStrategy", "2D Pocket-") +
                          QString::number(i + 1));
        setSelection(*path, entry);
        setDepths(*path, entry.startDepth, entry.endDepth);
        // release() gives up ownership, so path is empty after this line and everything must be
        // set on it before.
        registerPath(out, path.release(), PathType::kPocket2D, false, i);
    }

    for (int i = 0; i < static_cast<int>(scheme.lstThread2DScheme.size()); ++i) {
        const Thread2DScheme &entry = scheme.lstThread2DScheme[static_cast<std::size_t>(i)];
        // The pilot is registered before its thread, since the hole must exist before it can be
        // threaded. Both carry the type kThread2D and the index i, which ties them to the same
        // card. A nonzero openingMethod mills the hole, zero drills it.
        if (entry.isSetUpToolPath) {
            std::unique_ptr<Paths> pilot = entry.openingMethod
                                               ? buildThreadPilotPocket(entry, i + 1)
                                               : buildThreadPilotDrill(entry, i + 1);
            if (!pilot)
                return failedOrDone(out);
            registerPath(out, pilot.release(), PathType::kThread2D, false, i);
        }
        auto path = newRecord<Thread2DPath>();
        if (!path)
            return failedOrDone(out);
        setSchemeTool(project().machine, path.get(), entry.toolSelected, entry.lstTools);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("CNC2DStrategy", "2D Thread-") +
                          QString::number(i + 1));
        setSelection(*path, entry);
        setDepths(*path, entry.startDepth, entry.endDepth);
        applyThreadToolParameters(path.get(), entry);
        registerPath(out, path.release(), PathType::kThread2D, false, i);
    }

    for (int i = 0; i < static_cast<int>(scheme.lstDrill2DScheme.size()); ++i) {
        const Drill2DScheme &entry = scheme.lstDrill2DScheme[static_cast<std::size_t>(i)];
        std::unique_ptr<Paths> path;
        QString text;
        if (entry.machiningModel == 0) {
            path = newRecord<Drill2DPath>();
            text =
                QCoreApplication::translate("CNC2DStrategy", "2D Drill-") + QString::number(i + 1);
        } else if (entry.machiningModel == 1) {
            // Milled, it is still the drilling card's operation: named after that card, not
            // after a pocket card it would share a number with.
            path = newRecord<Pocket2DPath>();
            text = QCoreApplication::translate("CNC2DStrategy", "2D Drill-") +
                   QString::number(i + 1) +
                   QCoreApplication::translate("CNC2DStrategy", "(Drill Milling)");
        } else {
            // Other models produce no path, but the numbering still follows the card's position:
            // models 0, 2, 0 give "2D Drill-1" and "2D Drill-3".
            continue;
        }
        // One check serves both branches, as either may have got no record.
        if (!path)
            return failedOrDone(out);
        setSchemeTool(project().machine, path.get(), entry.toolSelected, entry.lstTools);
        path->setPathName(path->formatToolNumbers() + text);
        setSelection(*path, entry);
        // Drill cards run from depth 0 down to tipDepth, unlike the other cards, which bring their
        // own start depth.
        setDepths(*path, 0.0, entry.tipDepth);
        // Registered as kDrill2D even when the record is a pocket path, so a milled hole stays
        // with its drill card.
        registerPath(out, path.release(), PathType::kDrill2D, false, i);
    }

    // The material is the same for all contours, so it is looked up once, before the loop.
    const bool metal = isMetalMaterial(data);
    for (int i = 0; i < static_cast<int>(scheme.lstContour2DScheme.size()); ++i) {
        const Contour2DScheme &entry = scheme.lstContour2DScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Contour2DPath>();
        if (!path)
            return failedOrDone(out);
        addNamedToolCopies(project().machine, path.get(), entry.lstTools);
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("CNC2DStrategy", "2D Contour-") +
                          QString::number(i + 1));
        setSelection(*path, entry);
        // Cutting through replaces the card's end depth by the stock height: with stock 18 high
        // and an end depth of 5, the path ends at 18.
        setDepths(*path, entry.startDepth,
                  entry.cutThrough ? data.stStockInfo.height : entry.endDepth);
        path->setContourPosition(entry.contourPosition);
        path->setTabs(makeContourTabs(entry.enableTab, metal, path->getTabs()));
        registerPath(out, path.release(), PathType::kContour2D, false, i);
    }

    // Needs the complete list, so it comes after the last path is registered.
    renumberTools(out);
    return out;
}
