#include "Drill2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Drill2DPath.h>

#include <memory>

Drill2DPathWgt::Drill2DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kDrill2D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection(tr("Drill Tip Start Depth"), tr("Drill Tip End Depth"));
    addSection(tr("Retracting Strategy"),
               {choiceField(QStringLiteral("comboBox_retract"), tr("Retract"), {tr("None"), tr("Fixed Z Height"), tr("Relative Retract Distance")},
                    OP_ACCESS(Drill2DPath, getRetractPosition, setRetractPosition)),
                numberField(QStringLiteral("lineEdit_fixedZ"), tr("Fixed Z Height"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_ACCESS(Drill2DPath, getRetractZ, setRetractZ)),
                numberField(QStringLiteral("lineEdit_relativeZ"), tr("Relative Retract Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_ACCESS(Drill2DPath, getRetractDistance, setRetractDistance)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(Drill2DPath, getEnableStartPosition, setEnableStartPosition))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Drill2DPath>());
}

void Drill2DPathWgt::initTitle()
{
    setTitleText(tr("2D Drilling"));
}

void Drill2DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Drill2DPath *>(record))
        loadPathInfo(record);
}

int Drill2DPathWgt::pathType() const
{
    return PathType::kDrill2D;
}
