/*
 * Sets up the dialog for Pocket2DPath records from BasePathWgt's shared sections, and fills it
 * from a fresh default record at the end of construction.
 */
#include "internal/Pocket2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <memory>

Pocket2DPathWgt::Pocket2DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kPocket2D;
    s.frameless = true;
    s.prefix = NamePrefix::AllTools;
    s.tools = ToolUse::Several;
    s.loadDefaults = true;
    s.depthBeforeToolCheck = true;
    setup(s);
    addDepthSection();
    PathStrategyWidget *strategy = addStrategySection();
    // The strategy section is built first because the link needs its pointer; the ramping section
    // is created here as the other argument.
    linkRampingToSpiral(addRampingSection(), strategy);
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
