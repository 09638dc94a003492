/*
 * Looks up tools and their groups in the recommendation library, which is fetched from
 * RecommendationServices on each call and may be absent. The group searches first resolve a tool
 * id to its group id and then walk the official groups. They report success through index, so the
 * caller must pass it in negative for the result to mean that the tool was found.
 */
#include "LibraryToolQueries.h"

#include "RecommendationServices.h"
#include "RecommendationTypes.h"
#include "ToolFilter.h"

#include <algorithm>
#include <cmath>

namespace {

QString groupIdOf(const QString &toolId)
{
    RecommendationLibrary *lib = RecommendationServices::library();
    Tool tool = noTool();
    // A missing library and a tool that fails to load both end in an empty id.
    return lib && lib->loadToolById(toolId, tool) ? tool.getGroupId() : QString();
}

} // namespace

QList<ToolGroup> allToolGroups()
{
    RecommendationLibrary *lib = RecommendationServices::library();
    // Official groups come first, and libraryToolsOfType keeps that order in its result.
    return lib ? lib->officialGroups() + lib->customGroups() : QList<ToolGroup>();
}

QList<Tool> libraryToolsOfType(int toolType)
{
    QList<Tool> out;
    for (const ToolGroup &g : allToolGroups())
        for (const Tool &t : g.getTools())
            if (t.getToolType() == toolType)
                out.append(t);
    return out;
}

bool findOfficialGroupOfTool(const QString &toolId, QList<Tool> &groupTools, int &index)
{
    RecommendationLibrary *lib = RecommendationServices::library();
    if (!lib)
        return index >= 0;
    const QString groupId = groupIdOf(toolId);
    for (const ToolGroup &g : lib->officialGroups()) {
        if (g.getId() != groupId)
            continue;
        // The list is replaced as soon as the group matches, even if the tool then turns out not
        // to be among its members. Without a matching group it stays as passed.
        groupTools = g.getTools();
        for (int i = 0; i < groupTools.size(); ++i)
            if (groupTools[i].getId() == toolId) {
                index = i;
                break;
            }
        break;
    }
    return index >= 0;
}

bool compatibleGroupTools(const QString &toolId, QList<Tool> &tools, int &index)
{
    RecommendationLibrary *lib = RecommendationServices::library();
    if (!lib)
        return index >= 0;
    const ProjectFacts facts = RecommendationServices::project()->facts();
    const QList<double> chucks = RecommendationServices::projectChuckDiameters(facts);
    const QString groupId = groupIdOf(toolId);
    for (const ToolGroup &g : lib->officialGroups()) {
        if (g.getId() != groupId)
            continue;
        const QList<Tool> members = g.getTools();
        for (int i = 0; i < members.size(); ++i) {
            const Tool &t = members[i];
            // One chuck diameter within the shank tolerance is enough. A project without chucks
            // lets no tool through.
            const bool fits = std::any_of(chucks.begin(), chucks.end(), [&](double d) {
                return std::abs(d - t.getHandleDiameter()) <= ToolFilter::kShankTolerance;
            });
            const QList<ToolMaterialProperty> params = t.getMaterialParams();
            const bool hasMaterial =
                std::any_of(params.begin(), params.end(), [&](const ToolMaterialProperty &p) {
                    return p.materialId == facts.materialId;
                });
            // Tools are appended, so entries already in the caller's list remain.
            if (fits && hasMaterial)
                tools.append(t);
            if (t.getId() == toolId)
                index = i;
        }
    }
    return index >= 0;
}

double roundToTenth(double x)
{
    // Negative values and tiny remainders become exactly zero. Above that, 3.14 gives 3.1 and 0.25
    // gives 0.3, as halves round away from zero.
    if (x <= 0.0001)
        return 0.0;
    return std::round(x * 10.0) / 10.0;
}
