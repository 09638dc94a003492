/*
 * Copies what the G-code export reads out of the project, operation and tool records into plain
 * values. exportProject covers what holds for the whole program, while exportOperation takes one
 * record with its stored toolpaths and calls exportTool for each tool. Common fields come through
 * the base class, and those of one operation type through dynamic_cast. A type that the casts do
 * not name leaves its special fields at the snapshot's defaults, so a new operation type with such
 * fields needs a branch here.
 */
#include "ExportSnapshots.h"

#include "RecordRequests.h"

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/RotationV4DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>

namespace cam {

namespace {

// A null and an empty QString both give an empty string.
std::string utf8Text(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The start-position switch under the key the record's type keeps it (Contour3D keeps it
// under "bEnableStartPosition" without a getter).
bool startPositionOf(const Paths &record)
{
    // A failed cast only means another type. The order of the tests would matter if one of these
    // classes derived from another, as the first match returns.
    if (const auto *r = dynamic_cast<const Pocket2DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Contour2DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Drill2DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Drill3DPath *>(&record))
        return r->enablestartposition;
    if (const auto *r = dynamic_cast<const Relief3DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const RotationReliefPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Contour3DPath *>(&record))
        return r->bEnableStartPosition;
    if (const auto *r = dynamic_cast<const Chamfer2DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Chamfer3DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Pocket3DPath *>(&record))
        return r->getEnableStartPosition();
    if (const auto *r = dynamic_cast<const Thread2DPath *>(&record))
        return r->setStartXYZ;
    if (const auto *r = dynamic_cast<const Thread3DPath *>(&record))
        return r->setStartXYZ;
    // A type not tested above counts as switched off.
    return false;
}

// Fills at most one of the two settings; for other records both keep their defaults.
void laserSettingsOf(const Paths &record, gcode::ExportOperation &o)
{
    if (const auto *r = dynamic_cast<const LaserImagePath *>(&record))
        o.imageSettings = imageEngravingSettings(*r);
    else if (const auto *v = dynamic_cast<const LaserVectorPath *>(&record))
        o.vectorSettings = vectorEngravingSettings(*v);
}

} // namespace

gcode::ExportProject exportProject(const ProjectData &pd, const Box3 &gridBox,
                                   const std::string &camVersion)
{
    gcode::ExportProject p;
    p.machineId = utf8Text(pd.machine.g_ID);
    p.machineName = utf8Text(pd.machine.model);
    const StockInfo &stock = pd.stStockInfo;
    // Shape 0 is the round bar and every other value counts as a cuboid. cuboidStock below is the
    // same test reversed, so the two must change together.
    const bool bar = stock.StockShape == 0;
    // A board's size preset left on a round bar names no stock of it: the bar is of the
    // user's own size.
    const MaterialStockSize size =
        bar && stock.materialspec.shape == QLatin1String("R") ? MaterialStockSize::other()
                                                              : stock.materialspec;
    p.materialId = utf8Text(size.gId);
    p.materialName3 = utf8Text(size.materialName);
    // Read from the stock's own material and not from size, so a bar whose preset was dropped
    // above still names its material.
    p.materialName1 = utf8Text(stock.material.name);
    p.materialName2 = utf8Text(stock.materialobj.materialSubcategoryName);
    p.materialUuid1 = utf8Text(stock.material.id);
    p.cuboidStock = stock.StockShape != 0;
    p.stockLength = stock.length;
    // A bar's box across its axis is its diameter both ways, whatever a board left behind.
    p.stockWidth = bar ? stock.diameter : stock.width;
    // A bar 200 long and 40 across goes out as 200 by 40 by 40.
    p.stockHeight = bar ? stock.diameter : stock.height;
    p.stockDiameter = stock.diameter;
    // The origin of the side being machined; the project's own without such a design item.
    const auto item = pd.designItems.find(pd.emCurMachiningAngle);
    // A side that is in the map with a null item counts as missing too.
    p.originId = item != pd.designItems.end() && item->second ? item->second->getOriginPoint()
                                                              : pd.emOriginPoint;
    p.camVersion = camVersion;
    p.maxFeedRate = pd.machine.maxFeedRate;
    p.arcFitting = pd.bEnableArcFit;
    if (!gridBox.isEmpty())
        p.gridSize = gridBox.size();
    // A three-axis side's work origin lies on the face machined, which faces the tool: the
    // program's zero is the stock's top, as the header's origin tells the machine. A rotary
    // stock turns about its axis, and its heights are radii.
    if (!pd.b4DType && p.originId >= 0 && p.originId <= 9)
        p.stockTop = 0.0;
    // For a 4D project, or an origin id outside 0 to 9, stockTop leaves with the default it was
    // built with.
    return p;
}

gcode::ExportOperation exportOperation(const Paths &record, const ProjectData &pd,
                                       const StoredLayers &toolpaths)
{
    gcode::ExportOperation o;
    o.type = record.getType();
    o.name = utf8Text(record.getPathName());
    // Null tools are skipped, so a position in o.tools need not match the position in the record's
    // list.
    for (const Tool *tool : record.getTools())
        if (tool)
            o.tools.push_back(exportTool(*tool, pd.machine));
    o.processingTime = record.getProcessingTime();
    o.pathAngle = record.getPathAngle();
    const PathDepth &depth = record.depth();
    // The casts narrow to the snapshot's floats, which hold about seven significant digits.
    o.startDepth = static_cast<float>(depth.getStartDepth());
    o.endDepth = static_cast<float>(depth.getEndDepth());
    o.finishStepDown = static_cast<float>(depth.getFinishStepDown());
    const PathSafePosition safe = record.getSafePosition();
    o.safeZ = static_cast<float>(safe.getSafeZ());
    o.startX = static_cast<float>(safe.getStartX());
    o.startY = static_cast<float>(safe.getStartY());
    o.startZ = static_cast<float>(safe.getStartZ());
    // The start coordinates above are copied whether or not the switch is on, so their values
    // alone do not show that a start position is in use.
    o.enableStartPosition = startPositionOf(record);
    o.pathState = record.getPathState();
    // At most one branch runs, and the fields of the other branches keep their defaults.
    if (const auto *contour = dynamic_cast<const Contour2DPath *>(&record)) {
        o.tabHeight = static_cast<float>(contour->getTabs().getTabsHeight());
        const PathRamping ramping = contour->getRamping();
        o.rampDistance = static_cast<float>(ramping.getRampingdistance());
        // Degrees in the record, radians in the snapshot: 90 becomes about 1.5708. pathAngle above
        // is copied without conversion.
        o.rampAngle = static_cast<float>(ramping.getAngle() * 3.14159265359 / 180.0);
    } else if (const auto *relief = dynamic_cast<const Relief3DPath *>(&record)) {
        // Entry 0 alone decides, and a record without one counts as not finishing.
        o.finishing = relief->getFinishing().value(0, false);
    } else if (const auto *thread = dynamic_cast<const Thread2DPath *>(&record)) {
        o.threadPitch = thread->luoJu;
    } else if (const auto *thread3 = dynamic_cast<const Thread3DPath *>(&record)) {
        o.threadPitch = thread3->luoJu;
    } else if (const auto *job = dynamic_cast<const RotationV4DPath *>(&record)) {
        // Set by the record's type alone, whatever program the next line yields.
        o.fourAxisJob = true;
        o.fourAxisProgram = job->programForCurrentTools();
    }
    laserSettingsOf(record, o);

    for (const auto &[key, stored] : toolpaths) {
        // The entry is made before any toolpath is looked at, so a key whose toolpaths are all
        // skipped still appears, with an empty list.
        std::vector<gcode::ExportToolpath> &meshes = o.toolpaths[key];
        for (const cam::StoredToolpath &t : stored)
            if (t.present)
                meshes.push_back(t.value);
    }
    return o;
}

gcode::ExportTool exportTool(const Tool &tool, const MachineInfo &machine)
{
    // The values are copied as the tool gives them, apart from the spindle speed and the coolant.
    gcode::ExportTool t;
    t.number = tool.getToolNumber();
    t.id = utf8Text(tool.getgID());
    t.name = utf8Text(tool.getToolName());
    t.type = tool.getToolType();
    t.handleDiameter = tool.getHandleDiameter();
    t.stickoutLength = tool.getStickoutLength();
    t.shoulderLength = tool.getShoulderLength();
    t.fluteLength = tool.getFluteLength();
    t.diameter = tool.getDiameter();
    t.tipDiameter = tool.getTipDiameter();
    t.cornerRadius = tool.getCornerRadius();
    t.angle = tool.getAngle();
    // Copied on its own, not worked out from the angle above.
    t.halfAngle = tool.getHalfAngle();
    t.stepDown = tool.getStepDown();
    t.stepOver = tool.getStepOver();
    // The speed the tool section shows: held to what the project's machine runs.
    t.spindleSpeed = machine.spindleSpeedWithin(tool.getSpindleSpeed());
    t.feedRate = tool.getFeedrate();
    t.plungeFeedRate = tool.getPlungeFeedrate();
    // The tool keeps a number here; any value but 0 means on.
    t.coolant = tool.getCoolant() != 0;
    return t;
}

} // namespace cam
