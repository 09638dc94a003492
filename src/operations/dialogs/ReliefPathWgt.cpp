#include "ReliefPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Relief3DPath.h>
#include <sections/PathToolWidget.h>

#include <memory>

ReliefPathWgt::ReliefPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kRelief3D;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = false;
    setup(s);
    addDepthSection();
    addSection(tr("Allowance"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(Relief3DPath, getFinishing, setFinishing))});
    addSection(tr("Strategy"),
               {choiceField(QStringLiteral("comboBox_strategy"), tr("Clearing Strategy"), {tr("Offset"), tr("Parallel")},
                    OP_ACCESS(Relief3DPath, getPocketStrategy, setPocketStrategy)),
                choiceField(QStringLiteral("comboBox_passDirection"), tr("Pass Direction"), {tr("Front to Back"), tr("Back to Front"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Relief3DPath, getDirection, setDirection)),
                numberField(QStringLiteral("doubleSpinBox_angle"), tr("Angle"), QStringLiteral("°"), -360, 360, 2,
                    OP_ACCESS(Relief3DPath, getParallelAngle, setParallelAngle)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Relief3DPath, getPathDirection, setPathDirection)),
                choiceField(QStringLiteral("comboBox_containment"), tr("Tool Containment"), {tr("Inside"), tr("Outside"), tr("On the Line")},
                    OP_ACCESS(Relief3DPath, getToolContainment, setToolContainment)),
                choiceField(QStringLiteral("comboBox_bounding"), tr("Boundary"), {tr("Model Boundary"), tr("Material Boundary"), tr("Selected Vectors")},
                    OP_ACCESS(Relief3DPath, getBounding, setBounding)),
                numberField(QStringLiteral("doubleSpinBox_boundOffset"), tr("Boundary Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(Relief3DPath, getBoundOffset, setBoundOffset)),
                choiceField(QStringLiteral("comboBox_reliefDirection"), tr("Carving Direction"), {tr("Horizontal"), tr("Vertical")},
                    OP_ACCESS(Relief3DPath, getReliefDirection, setReliefDirection)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Relief3DPath, getEnableStartPosition, setEnableStartPosition))});
    addSection(tr("Ramping"),
               {switchField(QStringLiteral("checkBox_ramping"), tr("Ramping"),
                    OP_SUB(Relief3DPath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Type"), {tr("Line"), tr("Zigzag")},
                    OP_SUB(Relief3DPath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("doubleSpinBox_rampAngle"), tr("Ramping Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(Relief3DPath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("doubleSpinBox_rampZ"), tr("Ramping Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Relief3DPath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("doubleSpinBox_rampDistance"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Relief3DPath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSafeSection();
    initTitle();
}

void ReliefPathWgt::initTitle()
{
    setTitleText(tr("3D Relief"));
}

void ReliefPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Relief3DPath *>(record))
        loadPathInfo(record);
}

int ReliefPathWgt::pathType() const
{
    return PathType::kRelief3D;
}

// The allowances are the tool section's rows; the record keeps them as one-layer lists.
void ReliefPathWgt::loadOwnValues(Paths *record)
{
    const auto *path = static_cast<const Relief3DPath *>(record);
    const QList<double> side = path->getSideAllowance();
    const QList<double> bottom = path->getMachiningAllowance();
    toolSection()->setSideAllowance(side.isEmpty() ? 0.0 : double(side.first()));
    toolSection()->setBottomAllowance(bottom.isEmpty() ? 0.0 : double(bottom.first()));
}

void ReliefPathWgt::saveOwnValues(Paths *record)
{
    auto *path = static_cast<Relief3DPath *>(record);
    path->setSideAllowance({static_cast<double>(toolSection()->sideAllowance())});
    path->setMachiningAllowance({static_cast<double>(toolSection()->bottomAllowance())});
}
