/*
 * Sets up the dialog for Pocket3DPath records: the constructor adds the shared sections and then
 * loads a default record. The side and bottom allowances have no field of their own here;
 * loadOwnValues and saveOwnValues carry them between the record and the tool section. setPathInfo
 * lets only a Pocket3DPath through, which the unchecked casts in those two methods rely on.
 */
#include "internal/Pocket3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Pocket3DPath.h>
#include <sections/PathToolWidget.h>

#include <memory>

Pocket3DPathWgt::Pocket3DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kPocket3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addStrategySection();
    addRampingSection();
    addSection(tr("Allowance"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(Pocket3DPath, getFinishing, setFinishing))});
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
    // An empty list reads as 0.0, and with several entries just the first is shown.
    toolSection()->setSideAllowance(side.isEmpty() ? 0.0 : double(side.first()));
    toolSection()->setBottomAllowance(bottom.isEmpty() ? 0.0 : double(bottom.first()));
}

void Pocket3DPathWgt::saveOwnValues(Paths *record)
{
    auto *path = static_cast<Pocket3DPath *>(record);
    // Replaces the whole list, so 0.5 in the row is stored as the one-element list {0.5}.
    path->setRadialAllowance({static_cast<float>(toolSection()->sideAllowance())});
    path->setAxialAllowance({static_cast<float>(toolSection()->bottomAllowance())});
}
