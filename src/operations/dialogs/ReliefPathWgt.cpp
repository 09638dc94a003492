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
    addStrategySection();
    addRampingSection();
    addSection(tr("Allowance"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(Relief3DPath, getFinishing, setFinishing)),
                choiceField(QStringLiteral("comboBox_reliefDirection"), tr("Carving Direction"), {tr("Horizontal"), tr("Vertical")},
                    OP_ACCESS(Relief3DPath, getReliefDirection, setReliefDirection))});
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
