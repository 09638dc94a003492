#pragma once

// Small questions about the tool library for the code that builds operations and tool rows:
// all groups, the tools of a type, a tool's official group and the members of that group that
// fit the project. Tools come as stored (no cutting defaults applied). GUI thread.

#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QList>
#include <QString>

QList<ToolGroup> allToolGroups();
QList<Tool> libraryToolsOfType(int toolType);
// index: the tool's position in its official group (callers pass -1); true when found.
bool findOfficialGroupOfTool(const QString &toolId, QList<Tool> &groupTools, int &index);
// tools: the members of the tool's official group whose shank fits a project chuck (within
// 1e-4 mm) and that carry cutting data for the stock material; index as above.
bool compatibleGroupTools(const QString &toolId, QList<Tool> &tools, int &index);
// 0 for 0.0001 and less; otherwise rounded to 0.1 mm, halves away from zero.
double roundToTenth(double x);
