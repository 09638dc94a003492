/*
 * Answers which library tools suit a material and a set of chucks, and supplies the diameter rules
 * used to order them. Answers are kept in one static cache that is valid for a single library at a
 * single revision; a change of either empties it before the next lookup. The cache has no lock, so
 * calls must stay on one thread.
 */
#include "ToolFilter.h"

#include "RecommendationServices.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ToolFilter {

namespace {

struct Cache
{
    std::uint64_t revision = 0;
    const RecommendationLibrary *library = nullptr;
    QHash<QString, QList<Tool>> entries;
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

// With kShankTolerance at 1e-4, 3.17504 becomes 3.1750, so sizes that differ only by rounding
// noise share an entry. The same chucks in another order make a separate entry.
QString cacheKey(const QString &materialId, const QList<double> &chuckDiameters)
{
    QStringList parts{materialId};
    for (double d : chuckDiameters)
        parts << QString::number(std::round(d / kShankTolerance) * kShankTolerance, 'f', 4);
    return parts.join(QLatin1Char('|'));
}

QList<Tool> libraryToolsFor(const QString &materialId, const QList<double> &chuckDiameters)
{
    RecommendationLibrary *library = RecommendationServices::library();
    if (!library || materialId.isEmpty() || chuckDiameters.isEmpty())
        return {};
    Cache &c = cache();
    // A library edit (or another library) makes every cached answer stale.
    if (c.library != library || c.revision != library->revision()) {
        c.entries.clear();
        c.library = library;
        c.revision = library->revision();
    }
    const QString key = cacheKey(materialId, chuckDiameters);
    auto it = c.entries.constFind(key);
    if (it != c.entries.constEnd())
        return it.value();
    const QList<Tool> tools = library->toolsForChucks(chuckDiameters, materialId);
    c.entries.insert(key, tools);
    return tools;
}

// Leaves the library pointer and revision alone; the next lookup simply refills the entries.
void clearCache()
{
    cache().entries.clear();
}

double effectiveDiameter(const Tool &tool)
{
    return tool.getDiameter() > 0 ? tool.getDiameter() : tool.getHandleDiameter();
}

// A tool of type 3 yields its tip diameter even when that is 0, so callers should be ready for a
// result that is not positive.
double cuttingDiameter(const Tool &tool)
{
    if (tool.getToolType() == 3 || (tool.getDiameter() <= 0 && tool.getTipDiameter() > 0))
        return tool.getTipDiameter();
    return tool.getDiameter();
}

void sortByEffectiveDiameter(QList<Tool> &tools)
{
    std::stable_sort(tools.begin(), tools.end(), [](const Tool &a, const Tool &b) {
        const double da = effectiveDiameter(a), db = effectiveDiameter(b);
        if (da != db)
            return da < db;
        return a.getId() < b.getId();
    });
}

} // namespace ToolFilter
