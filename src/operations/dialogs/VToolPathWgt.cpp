/*
 * Sets up the shared BasePathWgt panel for VToolPath records: the constructor applies the setup,
 * adds the sections and then loads default values into them.
 */
#include "internal/VToolPathWgt.h"

#include <project/PathType.h>
#include <project/operation/VToolPath.h>

#include <memory>

VToolPathWgt::VToolPathWgt(ProjectManager &project, QWidget *parent) : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kVTool;
    s.frameless = true;
    s.prefix = NamePrefix::AllTools;
    s.tools = ToolUse::Several;
    s.loadDefaults = true;
    s.depthBeforeToolCheck = true;
    setup(s);
    addDepthSection();
    addSafeSection();
    addStrategySection();
    initTitle();
    loadDefaults(std::make_unique<VToolPath>());
}

void VToolPathWgt::initTitle()
{
    setTitleText(tr("VToolPath"));
}

void VToolPathWgt::setPathInfo(Paths *record)
{
    // A null record or one of another operation fails the cast, and the panel stays unchanged.
    if (dynamic_cast<VToolPath *>(record))
        loadPathInfo(record);
}

int VToolPathWgt::pathType() const
{
    return PathType::kVTool;
}
