/*
 * Holds two function-local static lists, returned by reference, so callers' edits persist.
 */
#include "internal/ToolGroupLists.h"

QList<ToolGroup> &officialGroupList()
{
    static QList<ToolGroup> list;
    return list;
}

QList<ToolGroup> &customGroupList()
{
    static QList<ToolGroup> list;
    return list;
}
