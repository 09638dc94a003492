#pragma once

#include <project/ToolGroup.h>

#include <QList>

// The two process-wide tool group lists behind CutterLibWgt, read from the
// library database; every reader sees the same ones. GUI thread only.
QList<ToolGroup> &officialGroupList();
QList<ToolGroup> &customGroupList();
