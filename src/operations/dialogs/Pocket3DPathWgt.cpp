#include "Pocket3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Pocket3DPath.h>
#include <sections/PathToolWidget.h>

#include <memory>

Pocket3DPathWgt::Pocket3DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kPocket3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addSection(tr("Allowance"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(Pocket3DPath, getFinishing, setFinishing))});
    addSection(tr("Strategy"),
               {choiceField(QStringLiteral("comboBox_strategy"), tr("Clearing Strategy"), {tr("Offset"), tr("Parallel")},
                    OP_ACCESS(Pocket3DPath, getPocketStrategy, setPocketStrategy)),
                choiceField(QStringLiteral("comboBox_passDirection"), tr("Pass Direction"), {tr("Front to Back"), tr("Back to Front"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Pocket3DPath, getDirection, setDirection)),
                numberField(QStringLiteral("doubleSpinBox_angle"), tr("Angle"), QStringLiteral("°"), -360, 360, 2,
                    OP_ACCESS(Pocket3DPath, getParallelAngle, setParallelAngle)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Pocket3DPath, getPathDirection, setPathDirection)),
                numberField(QStringLiteral("doubleSpinBox_positionOffset"), tr("Position Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(Pocket3DPath, getPositionOffset, setPositionOffset)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Pocket3DPath, getPathOrder, setPathOrder)),
                choiceField(QStringLiteral("comboBox_containment"), tr("Tool Containment"), {tr("Inside"), tr("Outside"), tr("On the Line")},
                    OP_ACCESS(Pocket3DPath, getToolContainment, setToolContainment)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Pocket3DPath, getEnableStartPosition, setEnableStartPosition))});
    addSection(tr("Ramping"),
               {switchField(QStringLiteral("checkBox_ramping"), tr("Ramping"),
                    OP_SUB(Pocket3DPath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Type"), {tr("Line"), tr("Zigzag")},
                    OP_SUB(Pocket3DPath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("doubleSpinBox_rampAngle"), tr("Ramping Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(Pocket3DPath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("doubleSpinBox_rampZ"), tr("Ramping Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Pocket3DPath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("doubleSpinBox_rampDistance"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Pocket3DPath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Pocket3DPath>());
}

void Pocket3DPathWgt::initTitle()
{
    setTitleText(tr("3D Pocket"));
}

void Pocket3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Pocket3DPath *>(record))
        loadPathInfo(record);
}

int Pocket3DPathWgt::pathType() const
{
    return PathType::kPocket3D;
}

// The allowances are the tool section's rows; the record keeps them as one-layer lists.
void Pocket3DPathWgt::loadOwnValues(Paths *record)
{
    const auto *path = static_cast<const Pocket3DPath *>(record);
    const QList<float> side = path->getRadialAllowance();
    const QList<float> bottom = path->getAxialAllowance();
    toolSection()->setSideAllowance(side.isEmpty() ? 0.0 : double(side.first()));
    toolSection()->setBottomAllowance(bottom.isEmpty() ? 0.0 : double(bottom.first()));
}

void Pocket3DPathWgt::saveOwnValues(Paths *record)
{
    auto *path = static_cast<Pocket3DPath *>(record);
    path->setRadialAllowance({static_cast<float>(toolSection()->sideAllowance())});
    path->setAxialAllowance({static_cast<float>(toolSection()->bottomAllowance())});
}
