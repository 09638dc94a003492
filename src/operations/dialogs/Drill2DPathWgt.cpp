/*
 * Builds the 2D drilling parameter dialog from depth, retract and safety sections, with no
 * strategy section and no fields of its own.
 */
#include "internal/Drill2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Drill2DPath.h>

#include <memory>

Drill2DPathWgt::Drill2DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kDrill2D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addRetractSection();
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Drill2DPath>());
}

void Drill2DPathWgt::initTitle()
{
    setTitleText(tr("2D Drilling"));
}

// The cast filters out null and records of other types, so loadPathInfo runs for a Drill2DPath or
// not at all.
void Drill2DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Drill2DPath *>(record))
        loadPathInfo(record);
}

int Drill2DPathWgt::pathType() const
{
    return PathType::kDrill2D;
}
