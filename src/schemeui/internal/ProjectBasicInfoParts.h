#pragma once

// What the parts of the project's basic information page share: the library lists and the
// shape a stock size stands for. GUI thread only.

#include "../ProjectBasicInfoWidget.h"

#include <project/LibraryLists.h>
#include <project/MaterialStockSize.h>

#include <QLatin1String>

namespace schemeui_internal {

inline LibraryLists &library()
{
    return LibraryLists::instance();
}

inline int shapeOfStockSize(const MaterialStockSize &size)
{
    return size.shape == QLatin1String("R") ? StockBlock : StockRoundBar;
}

} // namespace schemeui_internal
