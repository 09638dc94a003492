/*
 * Turns the copper drawings of one board side into united copper contours plus the board's
 * outline, and feeds that pair to the clearance, tool suitability, coverage and tool
 * recommendation analyses. The analyses reach it through readPcbSideCopperGeometry, which gathers
 * line meshes source by source, leaves the uniting to buildCopper and reads the outline last.
 * United copper is kept in one shared memo that is looked up by the segments themselves, while the
 * outline is read afresh on each call. A step that fails returns false with a text in message, and
 * the analysis then ends with that text as its result.
 */
#include "internal/PCBCopperAnalysis.h"

#include "PCBBoardGeneration.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerGeometry.h"
#include "internal/PCBOutlineContours.h"
#include "internal/PCBOutlineDatums.h"
#include "internal/RecentResults.h"
#include "PCBOutlineFilter.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbOutlineState.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>
#include <set>

namespace {

// The first copper strategy with this execution side wins; null when the side has none. The
// pointer reaches into the project's own list, so it must not be held across a change to
// layerStrategies.
const PcbLayerStrategy *copperStrategyOfSide(const ProjectData &project, int side)
{
    for (const PcbLayerStrategy &strategy : project.pcbProject.layerStrategies)
        if (strategy.layerType == PcbLayerType::Copper &&
            static_cast<int>(strategy.executionSide) == side)
            return &strategy;
    return nullptr;
}

// One line object of a copper drawing as read from the scene.
struct CopperObject
{
    std::vector<float> xyz;
    PcbPlacementMatrix world{};

    bool operator==(const CopperObject &other) const
    {
        // The matrix goes first: its 16 floats settle the case of a moved object before the long
        // coordinate array is compared.
        return sameBits(world, other.world) && sameBits(xyz, other.xyz);
    }
};

// Adds one object per id, in id order, and stops at the first id that is gone or is not a line
// mesh. Objects read before that stay in the list, so a caller must drop the list on false. An
// empty id list succeeds and adds nothing.
bool readMeshes(const std::vector<std::string> &ids, Scene *scene,
                std::vector<CopperObject> &objects, QString *message)
{
    for (const std::string &id : ids) {
        Mesh *mesh = scene->findMeshRecursive(id);
        if (!mesh) {
            if (message)
                *message = pcbClearanceObjectGoneText();
            return false;
        }
        CopperObject object;
        if (!lineMeshWorldSegments(mesh, object.xyz, object.world)) {
            if (message)
                *message = pcbClearanceNotLinesText();
            return false;
        }
        objects.push_back(std::move(object));
    }
    return true;
}

// The copper of a side as last made from its line objects. Every page visit, recommendation
// and tool check reads the side's copper again; welding and uniting a real board's tens of
// thousands of segments each time is most of what those cost, and the drawings rarely change
// between them. Held by the exact segments read, so a moved or changed object makes it anew.
struct CopperMemo
{
    Clip::PathsD copper;
    std::int32_t contourCount = 0;
};

// Both sides of a board are kept.
using CopperMemos = RecentResults<std::vector<std::vector<CopperObject>>, CopperMemo, 2>;

// Made on first use and alive until the program ends. Returned by reference because the lookup,
// the counters and the clearing below have to work on the same object.
CopperMemos &copperMemos()
{
    static CopperMemos memos;
    return memos;
}

// drawings comes by value because it ends up inside the memo as the key; callers move it in. A
// failing contour returns before keep, so a failure is not remembered and the next call tries the
// drawing again.
bool buildCopper(std::vector<std::vector<CopperObject>> drawings, Clip::PathsD &copper,
                 std::int32_t &contourCount, QString *message)
{
    if (const CopperMemo *kept = copperMemos().find(drawings)) {
        copper = kept->copper;
        contourCount = kept->contourCount;
        return true;
    }
    std::vector<Clip::PathsD> contours;
    contourCount = 0;
    // The objects of one drawing share one paths list, while each drawing gets its own entry in
    // contours, so the merge still sees which paths came from the same source.
    for (const std::vector<CopperObject> &drawing : drawings) {
        Clip::PathsD paths;
        for (const CopperObject &object : drawing)
            if (!reconstructPcbContours(object.xyz, object.world, PcbContourLayerKind::Copper,
                                        paths, message))
                return false;
        // Counted before the drawings are united: two drawings with 3 and 5 paths give 8, however
        // many contours remain after the merge.
        contourCount += static_cast<std::int32_t>(paths.size());
        contours.push_back(std::move(paths));
    }
    // Nothing to unite leaves no copper, which the caller refuses.
    copper = contourCount > 0 ? pcbMergeObjectContours(contours) : Clip::PathsD();
    // copper is copied since the caller needs it too, but drawings can be moved, as the loop above
    // was its last reader.
    copperMemos().keep(std::move(drawings), CopperMemo{copper, contourCount});
    return true;
}

// The board's own contours: the edge the copper pocket is bounded by, so that the analyses
// measure the board that is machined. A double line stands for the centreline between its two
// lines, a drawn edge line for its outer side: the two sides of either would make the board a
// ring with the copper outside it.
std::vector<PcbOutlineContour> boardOutlineContours(const ProjectData &project, int side,
                                                    Scene *scene)
{
    // Three origins are tried in order: the board edge meshes, then an enabled double-line
    // fallback, then the outline contours of the side. An edge mesh that yields no contour is
    // passed over; a single good one is enough to skip the later two.
    std::vector<PcbOutlineContour> edge;
    for (const QString &id : boardEdgeMeshIds(project, side, scene)) {
        PcbOutlineContour contour;
        if (boardLoopContour(scene->findMeshRecursive(id.toStdString()), contour))
            edge.push_back(std::move(contour));
    }
    if (!edge.empty())
        return edge;
    const PcbProjectState &state = project.pcbProject;
    const PcbOutlineFallback *fallback =
        pcbFindOutlineFallback(state, pcbEffectiveOutlineSide(state));
    if (fallback && fallback->enabled && fallback->contourMode == PcbContourMode::DoubleLine) {
        const PcbOutlineBuildResult built = generateFallbackOutline(project, *fallback, side, scene);
        // A double line that cannot be generated ends in an empty list and does not go on to the
        // side's contours below, so the reader refuses the board for lack of an outline.
        Mesh *mesh = built.ok ? scene->findMeshRecursive(built.objectId.toStdString()) : nullptr;
        return mesh ? extractClosedContours(mesh) : std::vector<PcbOutlineContour>();
    }
    return sideOutlineContours(project, side, scene);
}

} // namespace

std::vector<std::string> copperSourceMeshIds(const ProjectData &project, const QString &sourceId,
                                             Scene *scene)
{
    // An unknown source or a null scene gives the same empty list as a source without geometry;
    // callers cannot tell these apart from the result.
    std::vector<std::string> ids;
    const PcbSource *source = project.pcbProject.findSource(sourceId);
    if (!source || !scene)
        return ids;
    for (const QString &id : sourceGeometryMeshIds(project, *source, 0, scene))
        ids.push_back(id.toStdString());
    return ids;
}

bool readPcbSideCopperGeometry(const ProjectData &project, int side, const QStringList &sourceIds,
                               Scene *scene, PcbSideCopperGeometry &geometry, QString *message)
{
    // Cleared before the first check, so no contours of an earlier side survive a refusal. On
    // false the geometry may still be partly filled, with copper but no outline for example, and
    // only the return value says whether it can be used.
    geometry = PcbSideCopperGeometry();
    if (side != 1 && side != 2) {
        if (message)
            *message = pcbClearanceNoSideText();
        return false;
    }
    if (!scene) {
        if (message)
            *message = pcbClearanceNoSceneText();
        return false;
    }
    QStringList ids = sourceIds;
    // An empty request means every source of the project; the loop below then narrows it to ready
    // copper of this side.
    if (ids.isEmpty())
        for (const PcbSource &source : project.pcbProject.sources)
            ids << source.sourceId;
    std::vector<std::vector<CopperObject>> drawings;
    std::set<QString> used;
    for (const QString &id : ids) {
        const PcbSource *source = project.pcbProject.findSource(id);
        // The set drops repeated ids: a request of a, a, b reads a once and gives two drawings at
        // most. Without it the same copper would enter the merge twice and raise the contour
        // count.
        if (!source || !used.insert(id).second || source->layerType != PcbLayerType::Copper ||
            static_cast<int>(source->executionSide) != side || !source->isReadyForMachining())
            continue;
        std::vector<std::string> meshIds = copperSourceMeshIds(project, id, scene);
        // Has to run before the meshes are read, because whatever stays in meshIds is treated as
        // copper.
        filterOutlineFromMachiningMeshes(project, side, meshIds, scene);
        std::vector<CopperObject> objects;
        if (!readMeshes(meshIds, scene, objects, message))
            return false;
        drawings.push_back(std::move(objects));
    }
    // A source whose mesh list is empty still adds an empty drawing, so this refusal means that no
    // source passed the filter above. Drawings without contours are caught by the count at the
    // end.
    if (drawings.empty()) {
        if (message)
            *message = pcbClearanceNoCopperText(side);
        return false;
    }
    if (!buildCopper(std::move(drawings), geometry.copper, geometry.copperContourCount, message))
        return false;
    for (const PcbOutlineContour &contour : boardOutlineContours(project, side, scene)) {
        Clip::PathD path;
        for (const PcbContourPoint &p : contour.points)
            path.push_back({p.x, p.y});
        geometry.outline.push_back(std::move(path));
    }
    geometry.outlineContourCount = static_cast<std::int32_t>(geometry.outline.size());
    // Tested before the copper count, so a board that lacks both is reported as having no outline.
    if (geometry.outline.empty()) {
        if (message)
            *message = pcbClearanceNoOutlineText(side);
        return false;
    }
    if (geometry.copperContourCount == 0) {
        if (message)
            *message = pcbClearanceNoUsableContoursText();
        return false;
    }
    return true;
}

int pcbCopperGeometryBuilds()
{
    // The memo's own tally, which lets a caller see whether a read was served from the memo or
    // built anew.
    return copperMemos().made();
}

void forgetPcbBoardMemos()
{
    // The same three stores are summed in pcbBoardMemoEntries; a store added to one of the two
    // functions belongs in the other as well.
    copperMemos().clear();
    forgetReferenceLoops();
    pcbForgetCopperSuitability();
}

std::size_t pcbBoardMemoEntries()
{
    return copperMemos().size() + pcbReferenceLoopsKept() + pcbRememberedCopperSuitability();
}

namespace {

QStringList strategySources(const ProjectData &project, int side)
{
    // Without a strategy the list is empty, and so it is for a strategy that names no sources.
    // readPcbSideCopperGeometry takes both to mean all ready copper sources of the side.
    const PcbLayerStrategy *strategy = copperStrategyOfSide(project, side);
    return strategy ? strategy->sourceIds : QStringList();
}

} // namespace

PcbClearanceResult analyzeCopperClearance(const ProjectData &project, int side,
                                          double maximumRelevantWidth, double triggerWidth,
                                          Scene *scene)
{
    PcbClearanceResult result;
    // Filled in before validation so that a refused request still carries the widths it was asked
    // for.
    result.maximumRelevantWidth = maximumRelevantWidth;
    result.triggerWidth = triggerWidth;
    if (!validateClearanceRequest(side, maximumRelevantWidth, triggerWidth, result.message))
        return result;
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(project, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return pcbContourAnalyses(geometry.copper, geometry.outline, side, geometry.copperContourCount,
                              geometry.outlineContourCount)
        .clearance(maximumRelevantWidth, triggerWidth);
}

PcbToolSuitabilityResult analyzeCopperToolSuitability(const ProjectData &project, int side,
                                                      const std::vector<double> &widths,
                                                      double coverageToolDiameter, Scene *scene,
                                                      const PcbPercentProgress &progress)
{
    PcbToolSuitabilityResult result;
    PcbSideCopperGeometry geometry;
    // The side is not checked here because the reader refuses anything but 1 and 2 and writes the
    // reason into result.message.
    if (!readPcbSideCopperGeometry(project, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return analyzeToolSuitability(geometry.copper, geometry.outline, side, widths,
                                  coverageToolDiameter, progress, geometry.copperContourCount,
                                  geometry.outlineContourCount);
}

PcbCoverageResult analyzeCopperCoverage(const ProjectData &project, int side,
                                        double toolDiameter, Scene *scene)
{
    PcbCoverageResult result;
    result.toolDiameter = toolDiameter;
    // The reader would refuse a bad side too, but with the clearance text; checking first gives
    // the coverage text.
    if (side != 1 && side != 2) {
        result.message = pcbCoverageNoSideText();
        return result;
    }
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(project, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return measureCopperCoverage(geometry.copper, geometry.outline, side, toolDiameter,
                                 geometry.copperContourCount, geometry.outlineContourCount);
}

PcbCopperToolRecommendation recommendCopperToolsForSide(const ProjectData &project, int side,
                                                        const QList<ToolGroup> &libraryGroups,
                                                        bool outlineConfirmed, Scene *scene,
                                                        const PcbPercentProgress &progress)
{
    PcbCopperToolRecommendation result;
    // Without a confirmed outline no geometry is read at all: the recommendation gets depth 0 and
    // empty analyses, and the false flag tells it why.
    if (!outlineConfirmed)
        return recommendCopperTools(libraryGroups, false, 0.0, {}, progress);
    const PcbLayerStrategy *strategy = copperStrategyOfSide(project, side);
    // The depth is settled before the geometry, so an unusable depth is refused without the cost
    // of reading the copper. A side without a strategy passes an empty parameter object, with the
    // default already in depth.
    double depth = kPcbDefaultCopperDepthMm;
    if (!readPcbCopperDepth(strategy ? strategy->parameters : QJsonObject(),
                            project.stStockInfo.height, depth, &result.message))
        return result;
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(project, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return recommendCopperTools(libraryGroups, true, depth,
                                pcbContourAnalyses(geometry.copper, geometry.outline, side,
                                                   geometry.copperContourCount,
                                                   geometry.outlineContourCount),
                                progress);
}
