#include "Chamfer2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>

#include <memory>

Chamfer2DPathWgt::Chamfer2DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kChamfer2D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection(tr("Start Depth"), tr("Chamfer Depth"));
    addSection(tr("Strategy"),
               {numberField(QStringLiteral("doubleSpinBox_tipOffset"), tr("Tip Depth Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Chamfer2DPath, chamferTipOffset)),
                choiceField(QStringLiteral("comboBox_position"), tr("Position"), {tr("Outside"), tr("Inside")},
                    OP_ACCESS(Chamfer2DPath, getContourPosition, setContourPosition)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Chamfer2DPath, getWorkDirection, setWorkDirection)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Chamfer2DPath, getPathOrder, setPathOrder)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Chamfer2DPath, getEnableStartPosition, setEnableStartPosition))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Chamfer2DPath>());
}

void Chamfer2DPathWgt::initTitle()
{
    setTitleText(tr("2D Chamfer"));
}

void Chamfer2DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Chamfer2DPath *>(record))
        loadPathInfo(record);
}

int Chamfer2DPathWgt::pathType() const
{
    return PathType::kChamfer2D;
}
