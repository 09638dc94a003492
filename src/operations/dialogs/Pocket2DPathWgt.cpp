#include "Pocket2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <memory>

Pocket2DPathWgt::Pocket2DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kPocket2D;
    s.frameless = true;
    s.prefix = NamePrefix::AllTools;
    s.tools = ToolUse::Several;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addSection(tr("Strategy"),
               {choiceField(QStringLiteral("comboBox_strategy"), tr("Clearing Strategy"), {tr("Offset"), tr("Parallel")},
                    OP_ACCESS(Pocket2DPath, getPocketStrategy, setPocketStrategy)),
                choiceField(QStringLiteral("comboBox_passDirection"), tr("Pass Direction"), {tr("Front to Back"), tr("Back to Front"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Pocket2DPath, getDirection, setDirection)),
                numberField(QStringLiteral("doubleSpinBox_angle"), tr("Angle"), QStringLiteral("°"), -360, 360, 2,
                    OP_ACCESS(Pocket2DPath, getParallelAngle, setParallelAngle)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Pocket2DPath, getPathDirection, setPathDirection)),
                numberField(QStringLiteral("doubleSpinBox_positionOffset"), tr("Position Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(Pocket2DPath, getPositionOffset, setPositionOffset)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Pocket2DPath, getPathOrder, setPathOrder)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Pocket2DPath, getEnableStartPosition, setEnableStartPosition))});
    addSection(tr("Ramping"),
               {switchField(QStringLiteral("checkBox_ramping"), tr("Ramping"),
                    OP_SUB(Pocket2DPath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Type"), {tr("Line"), tr("Zigzag")},
                    OP_SUB(Pocket2DPath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("doubleSpinBox_rampAngle"), tr("Ramping Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(Pocket2DPath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("doubleSpinBox_rampZ"), tr("Ramping Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Pocket2DPath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("doubleSpinBox_rampDistance"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Pocket2DPath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Pocket2DPath>());
}

void Pocket2DPathWgt::initTitle()
{
    setTitleText(tr("2D Pocket"));
}

void Pocket2DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Pocket2DPath *>(record))
        loadPathInfo(record);
}

int Pocket2DPathWgt::pathType() const
{
    return PathType::kPocket2D;
}
