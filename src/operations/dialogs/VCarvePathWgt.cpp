#include "VCarvePathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/VCarvePath.h>
#include <sections/PathToolWidget.h>
#include <sections/VCarveDepth.h>

#include <memory>

VCarvePathWgt::VCarvePathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kVCarve;
    s.frameless = true;
    s.prefix = NamePrefix::AllTools;
    s.tools = ToolUse::Several;
    s.loadDefaults = true;
    setup(s);
    // The carving depth follows the V-bit; the record keeps where carving starts and ends.
    addSection(tr("Depth"),
               {numberField(QStringLiteral("dspbStartDepth"), tr("Start Depth"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_DEPTH(getStartDepth, setStartDepth)),
                numberField(QStringLiteral("dspbEndDepth"), tr("End Depth"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_DEPTH(getEndDepth, setEndDepth))});
    addSection(tr("Clearance Strategy"),
               {switchField(QStringLiteral("checkBox_use_clearance_tools"), tr("Use Clearance Tools"),
                    OP_ACCESS(VCarvePath, getEnableClear, setEnableClear)),
                choiceField(QStringLiteral("comboBox_strategy"), tr("Path Strategy"), {tr("Offset"), tr("Parallel")},
                    OP_ACCESS(VCarvePath, getPocketStrategy, setPocketStrategy)),
                choiceField(QStringLiteral("comboBox_passDirection"), tr("Direction"), {tr("Front To Back"), tr("Back To Front"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(VCarvePath, getDirection, setDirection)),
                numberField(QStringLiteral("lineEdit_angle"), tr("Angle"), QStringLiteral("°"), -360, 360, 2,
                    OP_ACCESS(VCarvePath, getParallelAngle, setParallelAngle)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(VCarvePath, getPathDirection, setPathDirection)),
                numberField(QStringLiteral("lineEdit_offest"), tr("Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(VCarvePath, getPositionOffset, setPositionOffset)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Auto"), tr("Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(VCarvePath, getPathOrder, setPathOrder))});
    addSection(tr("Ramping Strategy"),
               {switchField(QStringLiteral("checkBox_ramping_clearn"), tr("Ramping"),
                    OP_SUB(VCarvePath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Angle"), {tr("Fixed Angle"), tr("Auto Angle")},
                    OP_SUB(VCarvePath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("lineEdit_fixed_clearn"), tr("Fixed Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(VCarvePath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("lineEdit_ramping_z_clearn"), tr("Start Z Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(VCarvePath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("lineEdit_ramping_distance_clearn"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(VCarvePath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSection(tr("Safe Position"),
               {numberField(QStringLiteral("dspbSafeZ"), tr("Safe Height"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_SAFE(getSafeZ, setSafeZ)),
                numberField(QStringLiteral("dspbStartX"), tr("Start X"), QStringLiteral("mm"), -100000, 100000, 3,
                    OP_SAFE(getStartX, setStartX)),
                numberField(QStringLiteral("dspbStartY"), tr("Start Y"), QStringLiteral("mm"), -100000, 100000, 3,
                    OP_SAFE(getStartY, setStartY)),
                numberField(QStringLiteral("dspbStartZ"), tr("Start Z"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_SAFE(getStartZ, setStartZ))});
    initTitle();
    loadDefaults(std::make_unique<VCarvePath>());
}

void VCarvePathWgt::initTitle()
{
    setTitleText(tr("2D Vcarve"));
}

void VCarvePathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<VCarvePath *>(record))
        loadPathInfo(record);
}

int VCarvePathWgt::pathType() const
{
    return PathType::kVCarve;
}

QString VCarvePathWgt::checkValues() const
{
    if (!ProjectManager::instance()->currentDesignItem())
        return tr("There is no design to hold the V-carve operation.");
    if (toolSection() && !toolSection()->tools().isEmpty()) {
        if (toolSection()->tools().first().getToolType() != 2)
            return tr("The first tool must be a V-bit.");
        const VCarveDepth depth = vCarveMaxDepth(toolSection()->tools().first(), false, 0.0);
        if (!depth.ok())
            return depth.error;
    }
    return QString();
}

void VCarvePathWgt::saveOwnValues(Paths *record)
{
    auto *vcarve = dynamic_cast<VCarvePath *>(record);
    if (!vcarve)
        return;
    if (toolSection() && !toolSection()->tools().isEmpty())
        vcarve->maxDepth = vCarveMaxDepth(toolSection()->tools().first(), false, 0.0).maxDepth;
    // What was calculated last is what the next V-carve starts from.
    vcarve->writeDefaultParamFile(vcarve->toJson());
}
