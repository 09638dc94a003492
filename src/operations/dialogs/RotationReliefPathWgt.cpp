/*
 * Sets up the dialog for RotationReliefPath records. Its strategy rows are listed here instead of
 * coming from addStrategySection, while the depth, ramping and safe sections are the shared ones.
 * The constructor loads no default record; a record comes in through setPathInfo. The side and
 * bottom allowances travel separately, through loadOwnValues and saveOwnValues, because their
 * inputs sit in the tool section.
 */
#include "internal/RotationReliefPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/RotationReliefPath.h>
#include <sections/PathToolWidget.h>

#include <memory>

RotationReliefPathWgt::RotationReliefPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kRotationRelief;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = false;
    setup(s);
    addDepthSection();
    // The boundary offset accepts both signs, from -1000 to 1000 mm.
    addSection(tr("Strategy"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(RotationReliefPath, getFinishing, setFinishing)),
                choiceField(QStringLiteral("comboBox_bounding"), tr("Boundary"), {tr("Model Boundary"), tr("Material Boundary"), tr("Selected Vectors")},
                    OP_ACCESS(RotationReliefPath, getBounding, setBounding)),
                numberField(QStringLiteral("doubleSpinBox_boundOffset"), tr("Boundary Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(RotationReliefPath, getBoundOffset, setBoundOffset)),
                choiceField(QStringLiteral("comboBox_reliefDirection"), tr("Cutting Direction"), {tr("Horizontal"), tr("Vertical")},
                    OP_ACCESS(RotationReliefPath, getReliefDirection, setReliefDirection)),
                switchField(QStringLiteral("checkBox_enable_tailstock"), tr("Use Tailstock"),
                    OP_ACCESS(RotationReliefPath, getHaveTailTop, setHaveTailTop))});
    addRampingSection();
    addSafeSection();
    initTitle();
}

void RotationReliefPathWgt::initTitle()
{
    setTitleText(tr("Rotary Carving"));
}

void RotationReliefPathWgt::setPathInfo(Paths *record)
{
    // Null and records of another type fail the cast and leave the dialog as it is, which the
    // static casts below count on.
    if (dynamic_cast<RotationReliefPath *>(record))
        loadPathInfo(record);
}

int RotationReliefPathWgt::pathType() const
{
    return PathType::kRotationRelief;
}

// The allowances are the tool section's rows; the record keeps them as one-layer lists.
void RotationReliefPathWgt::loadOwnValues(Paths *record)
{
    const auto *path = static_cast<const RotationReliefPath *>(record);
    const QList<double> side = path->getSideAllowance();
    const QList<double> bottom = path->getMachiningAllowance();
    // A record with no entry shows 0.0, and saving then writes it back as {0.0}.
    toolSection()->setSideAllowance(side.isEmpty() ? 0.0 : double(side.first()));
    toolSection()->setBottomAllowance(bottom.isEmpty() ? 0.0 : double(bottom.first()));
}

void RotationReliefPathWgt::saveOwnValues(Paths *record)
{
    auto *path = static_cast<RotationReliefPath *>(record);
    // A list of several entries shrinks to the one value shown in the row.
    path->setSideAllowance({static_cast<double>(toolSection()->sideAllowance())});
    path->setMachiningAllowance({static_cast<double>(toolSection()->bottomAllowance())});
}
