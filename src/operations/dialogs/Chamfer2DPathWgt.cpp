/*
 * Builds the 2D chamfer parameter dialog from sections supplied by the base class, fills it from a
 * default-constructed record, and later accepts Chamfer2DPath records alone.
 */
#include "internal/Chamfer2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>

#include <memory>

Chamfer2DPathWgt::Chamfer2DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kChamfer2D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addStrategySection();
    addSafeSection();
    initTitle();
    // Comes after the sections so that their controls exist when the default values are loaded;
    // the unique_ptr hands over ownership of the record.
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
