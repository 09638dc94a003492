/*
 * Builds the 3D chamfer parameter dialog, which places one clearance field of its own between the
 * shared strategy and safety sections and takes its first values from a default-constructed
 * record.
 */
#include "internal/Chamfer3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>

#include <memory>

Chamfer3DPathWgt::Chamfer3DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kChamfer3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addStrategySection();
    addSection(tr("Clearance"),
               {numberField(QStringLiteral("doubleSpinBox_clearance"), tr("Chamfer Clearance"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_MEMBER(Chamfer3DPath, chamferClearance))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Chamfer3DPath>());
}

void Chamfer3DPathWgt::initTitle()
{
    setTitleText(tr("3D Chamfer"));
}

// A null record or one of another type makes the cast yield null, so nothing is loaded and the
// dialog stays as it was.
void Chamfer3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Chamfer3DPath *>(record))
        loadPathInfo(record);
}

int Chamfer3DPathWgt::pathType() const
{
    return PathType::kChamfer3D;
}
