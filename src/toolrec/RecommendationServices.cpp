/*
 * Keeps the installed library, project and selection as plain pointers and derives chuck diameters
 * from project settings. ProjectDataFacts copies the settings record into a ProjectFacts value at
 * each call, so a value already handed out does not follow later changes. Installed objects must
 * outlive their use here or be replaced first.
 */
#include "RecommendationServices.h"

#include <project/ProjectData.h>

RecommendationLibrary::~RecommendationLibrary() = default;
RecommendationProject::~RecommendationProject() = default;
RecommendationSelection::~RecommendationSelection() = default;

ProjectDataFacts::ProjectDataFacts(const ProjectData *project) : m_project(project) {}

ProjectFacts ProjectDataFacts::facts() const
{
    // Default facts carry no material id and no chucks, so callers meet an incomplete project
    // instead of a null pointer.
    if (!m_project)
        return ProjectFacts();
    const ProjectData &p = *m_project;
    ProjectFacts f;
    f.materialId = p.stStockInfo.materialobj.materialId;
    f.materialName = p.stStockInfo.materialobj.materialSubcategoryName;
    f.materialMetalDuty = p.stStockInfo.material.metalDuty;
    f.chuckDiameters = p.lstClamDiameter;
    f.chuckCodes = p.vecClamDiameter;
    f.stockShape = p.stStockInfo.StockShape;
    f.stockLength = p.stStockInfo.length;
    f.stockWidth = p.stStockInfo.width;
    f.stockHeight = p.stStockInfo.height;
    f.stockDiameter = p.stStockInfo.diameter;
    f.modelLength = p.stModelInfo.modelLength;
    f.modelWidth = p.stModelInfo.modelWidth;
    f.modelHeight = p.stModelInfo.modelHeight;
    f.requiredCutDepth = p.stModelInfo.requiredCutDepth;
    return f;
}

namespace {

RecommendationLibrary *g_library = nullptr;
RecommendationProject *g_project = nullptr;
RecommendationSelection *g_selection = nullptr;

} // namespace

namespace RecommendationServices {

void setLibrary(RecommendationLibrary *library) { g_library = library; }
void setProject(RecommendationProject *project) { g_project = project; }
void setSelection(RecommendationSelection *selection) { g_selection = selection; }
RecommendationLibrary *library() { return g_library; }
RecommendationSelection *selection() { return g_selection; }

RecommendationProject *project()
{
    static ProjectDataFacts none(nullptr);
    return g_project ? g_project : &none;
}

double chuckDiameterForCode(int code)
{
    return ProjectData::clampDiameterForCode(code);
}

QList<double> projectChuckDiameters(const ProjectFacts &facts)
{
    // The list wins outright and the codes are not merged into it.
    if (!facts.chuckDiameters.isEmpty())
        return facts.chuckDiameters;
    QList<double> out;
    for (int code : facts.chuckCodes) {
        const double d = chuckDiameterForCode(code);
        // Unknown codes give a negative diameter and are left out: codes 1 and 9 yield only 3.175.
        if (d > 0)
            out.append(d);
    }
    return out;
}

} // namespace RecommendationServices
