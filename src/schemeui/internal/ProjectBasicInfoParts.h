#pragma once

// What the parts of the project's basic information page share: the open project, the library
// lists and the shape a stock size stands for. GUI thread only.

#include "../ProjectBasicInfoWidget.h"

#include <project/LibraryLists.h>
#include <project/MaterialStockSize.h>
#include <project/ProjectManager.h>

#include <QLatin1String>

namespace schemeui_internal {

inline ProjectData &project()
{
    return ProjectManager::instance()->projectData();
}

inline LibraryLists &library()
{
    return LibraryLists::instance();
}

inline int shapeOfStockSize(const MaterialStockSize &size)
{
    return size.shape == QLatin1String("R") ? StockBlock : StockRoundBar;
}

} // namespace schemeui_internal
