/*
 * Sets up the dialog for RotationV4DPath records, which adds a note on tool order to the base
 * setup and reports any tool count but three.
 */
#include "internal/Relief4AxisPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/RotationV4DPath.h>
#include <sections/PathToolWidget.h>

#include <memory>

Relief4AxisPathWgt::Relief4AxisPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kRotation4D;
    s.frameless = false;
    s.prefix = NamePrefix::None;
    s.tools = ToolUse::Several;
    s.loadDefaults = false;
    setup(s);
    addNote(tr("Top to bottom: Rough, Middle, Finish."));
    initTitle();
}

void Relief4AxisPathWgt::initTitle()
{
    setTitleText(tr("4-Axis Rough / Middle / Finish"));
}

void Relief4AxisPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<RotationV4DPath *>(record))
        loadPathInfo(record);
}

int Relief4AxisPathWgt::pathType() const
{
    return PathType::kRotation4D;
}

QString Relief4AxisPathWgt::checkValues() const
{
    // The count alone is tested; the order is left to the note added in the constructor. Two or
    // four tools give the message, three an empty string.
    if (toolSection()->tools().size() != 3)
        return tr("Select exactly three tools in Rough, Middle, Finish order.");
    return QString();
}
