#include "Chamfer3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>

#include <memory>

Chamfer3DPathWgt::Chamfer3DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kChamfer3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection(tr("Start Depth"), tr("Chamfer Depth"));
    addSection(tr("Strategy"),
               {numberField(QStringLiteral("doubleSpinBox_tipOffset"), tr("Tip Depth Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Chamfer3DPath, chamferTipOffset)),
                numberField(QStringLiteral("doubleSpinBox_clearance"), tr("Chamfer Clearance"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_MEMBER(Chamfer3DPath, chamferClearance)),
                choiceField(QStringLiteral("comboBox_position"), tr("Position"), {tr("Outside"), tr("Inside")},
                    OP_ACCESS(Chamfer3DPath, getContourPosition, setContourPosition)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Chamfer3DPath, getWorkDirection, setWorkDirection)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Chamfer3DPath, getPathOrder, setPathOrder)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Chamfer3DPath, getEnableStartPosition, setEnableStartPosition))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Chamfer3DPath>());
}

void Chamfer3DPathWgt::initTitle()
{
    setTitleText(tr("3D Chamfer"));
}

void Chamfer3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Chamfer3DPath *>(record))
        loadPathInfo(record);
}

int Chamfer3DPathWgt::pathType() const
{
    return PathType::kChamfer3D;
}
