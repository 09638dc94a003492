#pragma once

// The library candidates of the recommendation: the tools that fit the project's chucks and
// carry cutting data for its material, cached per material and chuck set. GUI thread.

#include <project/Tool.h>

#include <QList>
#include <QString>

namespace ToolFilter {

// Shanks match a chuck within this (library values are rounded from inch sizes).
inline constexpr double kShankTolerance = 1e-4;

// "materialId|d1|d2..." with each diameter rounded to 1e-4 mm, in the given order.
QString cacheKey(const QString &materialId, const QList<double> &chuckDiameters);

// Through the installed library, cached by cacheKey until the library's revision moves.
// Empty when either input is empty or no library is installed.
QList<Tool> libraryToolsFor(const QString &materialId, const QList<double> &chuckDiameters);
void clearCache();

// Its diameter when above 0, else its shank diameter.
double effectiveDiameter(const Tool &tool);
// The diameter that cuts: the tip of an engraving tool or of a tool without diameter.
double cuttingDiameter(const Tool &tool);
// Ascending by effective diameter, ties by id, so the same list always sorts the same way.
void sortByEffectiveDiameter(QList<Tool> &tools);

} // namespace ToolFilter
