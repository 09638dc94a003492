/*
 * Reads the copper line drawings and the board edge of one side from the scene, unites the
 * drawings into one copper region and feeds it to the clearance, tool suitability, coverage and
 * recommendation analyses. The reading step needs the project and the scene and ends in a
 * snapshot; the building step works from that snapshot alone, so it can run on a job. Built copper
 * is kept in a shared memo keyed by the segments read, so repeated analyses of an unchanged side
 * skip the uniting. Cheap checks of the request come before the geometry is read, and a refusal
 * travels back as a message text.
 */
#include "internal/PCBCopperAnalysis.h"

#include "PCBBoardGeneration.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerGeometry.h"
#include "internal/PCBOutlineContours.h"
#include "internal/PCBOutlineDatums.h"
#include "PCBOutlineFilter.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbOutlineFilter.h>
#include <pcb/PcbOutlineState.h>
#include <pcb/RecentResults.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

// The first matching strategy wins. Null means the side has no copper strategy; the callers then
// go on with an empty source list or empty parameters instead of failing.
const PcbLayerStrategy *copperStrategyOfSide(const ProjectData &project, int side)
{
    for (const PcbLayerStrategy &strategy : project.pcbProject.layerStrategies)
        if (strategy.layerType == PcbLayerType::Copper &&
            static_cast<int>(strategy.executionSide) == side)
            return &strategy;
    return nullptr;
}

using CopperObject = PcbSideCopperSnapshot::Object;

} // namespace

// The placement counts as well as the points: a mesh that was moved as a whole has the same xyz
// but another world, and must not match copper built at the old place.
bool PcbSideCopperSnapshot::Object::operator==(const Object &other) const
{
    return sameBits(world, other.world) && sameBits(xyz, other.xyz);
}

namespace {

// The line leaves of the meshes, each once, as the outline filter walks them.
std::vector<std::string> lineLeaves(const std::vector<std::string> &ids, Scene *scene)
{
    std::vector<std::string> leaves;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        std::vector<Mesh *> lines;
        // An id missing from the scene is passed over here, while readMeshes refuses the whole
        // side for it.
        if (Mesh *mesh = scene->findMeshRecursive(id))
            collectLineMeshes(mesh, lines);
        // Two listed meshes can lead to the same line, for instance a group and its own child.
        // Taking it twice would count its contours twice.
        for (Mesh *line : lines)
            if (seen.insert(line->id).second)
                leaves.push_back(line->id);
    }
    return leaves;
}

// Stops at the first mesh that is gone or holds no lines. Objects read before that stay in the
// list, so the caller must drop it on false. The message pointer may be null.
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
// The merge's nesting of the copper goes with it, for the board's split of that copper alone.
struct CopperMemo
{
    // The region behind the pointer is const, so the memo and its readers on several threads share
    // one copy without locking it.
    PcbSharedCopper copper;
    // Counted before the uniting, so it cannot be worked out again from the merged region and has
    // to be kept beside it.
    std::int32_t contourCount = 0;
};

// The segments read and the outline taken out of them.
struct CopperMemoKey
{
    // One entry per source, in the order read. The same sources in another order make a different
    // key and so a new build.
    std::vector<std::vector<CopperObject>> drawings;
    // Part of the key because the same drawings less another outline give other copper.
    std::vector<PcbOutlineContour> filtered;

    bool operator==(const CopperMemoKey &other) const
    {
        if (drawings != other.drawings || filtered.size() != other.filtered.size())
            return false;
        for (std::size_t k = 0; k < filtered.size(); ++k) {
            const std::vector<PcbContourPoint> &a = filtered[k].points;
            const std::vector<PcbContourPoint> &b = other.filtered[k].points;
            // The empty test keeps memcmp from being called on the data pointer of an empty
            // vector, which may be null. Comparing bits can only err towards a rebuild: 0.0 and
            // -0.0 count as different.
            if (a.size() != b.size() ||
                (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) != 0))
                return false;
        }
        return true;
    }
};

// Both sides of a board are kept, shared by the window thread's checks and the page's
// analysis job.
using CopperMemos = SharedRecentResults<CopperMemoKey, CopperMemo, 2>;

// A local static is made on first use, and the language guards that first use against two threads
// arriving together.
CopperMemos &copperMemos()
{
    static CopperMemos memos;
    return memos;
}

// Goes up when a build starts, so a build that then fails counts too, and an answer from the memo
// does not. Being per thread, it shows nothing of the builds done by a job elsewhere.
thread_local int copperBuildsHere = 0;

// The objects less the segments of the outline's loops, as filterOutlineFromMachiningMeshes
// leaves them to be machined: an object with none as it is, one that is all outline dropped,
// the others as the world points kept.
void takeOutlineOut(std::vector<std::vector<CopperObject>> &drawings,
                    const std::vector<PcbOutlineContour> &outline)
{
    if (outline.empty())
        return;
    // Sets entries 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix, and leaves the rest zero.
    PcbPlacementMatrix identity{};
    for (int k = 0; k < 4; ++k)
        identity[std::size_t(k * 5)] = 1.0f;
    for (std::vector<CopperObject> &drawing : drawings) {
        std::vector<CopperObject> kept;
        for (CopperObject &object : drawing) {
            // The kept points come back in world coordinates, hence the identity placement below:
            // with the object's own world matrix they would be placed twice.
            PcbFilteredLines filtered = pcbFilterOutlineSegments(object.xyz, object.world, outline);
            if (filtered.removed.empty())
                kept.push_back(std::move(object));
            else if (!filtered.fullyRemoved && !filtered.kept.empty())
                kept.push_back(CopperObject{std::move(filtered.kept), identity});
        }
        // A drawing that was all outline stays as an empty entry and later adds nothing to the
        // contour count.
        drawing = std::move(kept);
    }
}

// Answers from the memo or builds and remembers. Success does not mean there is copper: a count of
// zero is returned as true with an empty region, and is remembered like the others.
bool buildCopper(CopperMemoKey key, PcbSharedCopper &copper, std::int32_t &contourCount,
                 QString *message)
{
    std::uint64_t since = 0;
    if (std::optional<CopperMemo> kept = copperMemos().find(key, since)) {
        copper = std::move(kept->copper);
        contourCount = kept->contourCount;
        return true;
    }
    ++copperBuildsHere;
    // The outline is taken out of a copy, because the key is stored at the end and must still hold
    // the segments as read, or the next lookup would not match it.
    std::vector<std::vector<CopperObject>> drawings = key.drawings;
    takeOutlineOut(drawings, key.filtered);
    std::vector<Clip::PathsD> contours;
    contourCount = 0;
    for (const std::vector<CopperObject> &drawing : drawings) {
        Clip::PathsD paths;
        // A failure leaves before anything is kept, so the next call tries again and can report
        // its message again.
        for (const CopperObject &object : drawing)
            if (!reconstructPcbContours(object.xyz, object.world, PcbContourLayerKind::Copper,
                                        paths, message))
                return false;
        // Adds up the contours of the separate drawings: 3 in one and 5 in another give 8, even if
        // they overlap and unite into fewer.
        contourCount += static_cast<std::int32_t>(paths.size());
        contours.push_back(std::move(paths));
    }
    // Nothing to unite leaves no copper, which the caller refuses.
    copper = std::make_shared<const PcbCopperRegion>(
        contourCount > 0 ? pcbMergeObjectContours(contours) : PcbCopperRegion());
    // The key is moved away here, so nothing after this line may read it. The copper is shared
    // with the memo, not handed over.
    copperMemos().keep(std::move(key), CopperMemo{copper, contourCount}, since);
    return true;
}

// The board's own contours: the edge the copper pocket is bounded by, so that the analyses
// measure the board that is machined. A double line stands for the centreline between its two
// lines, a drawn edge line for its outer side: the two sides of either would make the board a
// ring with the copper outside it.
std::vector<PcbOutlineContour> boardOutlineContours(ProjectManager &manager, int side, Scene *scene)
{
    const ProjectData &project = manager.projectData();
    std::vector<PcbOutlineContour> edge;
    // Marked edge meshes come first. One that yields no loop is skipped, and the other ways of
    // finding the edge are tried when none yields any.
    for (const QString &id : boardEdgeMeshIds(manager, side, scene)) {
        PcbOutlineContour contour;
        if (boardLoopContour(scene->findMeshRecursive(id.toStdString()), contour))
            edge.push_back(std::move(contour));
    }
    if (!edge.empty())
        return edge;
    const PcbProjectState &state = project.pcbProject;
    const PcbOutlineFallback *fallback =
        pcbFindOutlineFallback(state, pcbEffectiveOutlineSide(state));
    // This branch is final: if the double line cannot be built, the empty result makes the caller
    // refuse the side, and the side's outline contours below are not tried in its place.
    if (fallback && fallback->enabled && fallback->contourMode == PcbContourMode::DoubleLine) {
        const PcbOutlineBuildResult built =
            generateFallbackOutline(manager, *fallback, side, scene);
        Mesh *mesh = built.ok ? scene->findMeshRecursive(built.objectId.toStdString()) : nullptr;
        return mesh ? extractClosedContours(mesh) : std::vector<PcbOutlineContour>();
    }
    return sideOutlineContours(manager, side, scene);
}

} // namespace

// An unknown source and a null scene both give an empty list, which looks the same as a source
// without meshes.
std::vector<std::string> copperSourceMeshIds(const ProjectData &project, const QString &sourceId,
                                             Scene *scene)
{
    std::vector<std::string> ids;
    const PcbSource *source = project.pcbProject.findSource(sourceId);
    if (!source || !scene)
        return ids;
    for (const QString &id : sourceGeometryMeshIds(project, *source, 0, scene))
        ids.push_back(id.toStdString());
    return ids;
}

// Needs the live project and scene, so it has to run where those may be read. On false the
// snapshot may be partly filled and must not be built from.
bool readPcbSideCopperSnapshot(ProjectManager &manager, int side, const QStringList &sourceIds,
                               Scene *scene, PcbSideCopperSnapshot &snapshot, QString *message)
{
    const ProjectData &project = manager.projectData();
    snapshot = PcbSideCopperSnapshot();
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
    // An empty list stands for the whole project. The test in the loop below then narrows it to
    // the copper sources of this side.
    QStringList ids = sourceIds;
    if (ids.isEmpty())
        for (const PcbSource &source : project.pcbProject.sources)
            ids << source.sourceId;
    // The outline is taken out of the copper on the job, as the generation takes it out of
    // the meshes it machines.
    snapshot.filtered = sideOutlineContours(manager, side, scene);
    std::set<QString> used;
    for (const QString &id : ids) {
        const PcbSource *source = project.pcbProject.findSource(id);
        // Unknown, repeated, non-copper, other-side and unready sources are skipped without a
        // message. With ids A, B, A, where B lies on the other side, a single drawing remains.
        if (!source || !used.insert(id).second || source->layerType != PcbLayerType::Copper ||
            static_cast<int>(source->executionSide) != side || !source->isReadyForMachining())
            continue;
        std::vector<std::string> meshIds = copperSourceMeshIds(project, id, scene);
        // With an outline to take out, meshes are split into their single lines, so that an edge
        // line can be dropped without its neighbours. Without one, the listed meshes are read as
        // they stand.
        if (!snapshot.filtered.empty())
            meshIds = lineLeaves(meshIds, scene);
        std::vector<CopperObject> objects;
        if (!readMeshes(meshIds, scene, objects, message))
            return false;
        // A source without meshes still adds an empty drawing. It passes the test below and is
        // refused in the building step, where the contour count is zero.
        snapshot.drawings.push_back(std::move(objects));
    }
    if (snapshot.drawings.empty()) {
        if (message)
            *message = pcbClearanceNoCopperText(side);
        return false;
    }
    // This edge bounds the analyses and may differ from the contours in filtered, which are the
    // ones cut out of the copper.
    for (const PcbOutlineContour &contour : boardOutlineContours(manager, side, scene)) {
        Clip::PathD path;
        for (const PcbContourPoint &p : contour.points)
            path.push_back({p.x, p.y});
        snapshot.outline.push_back(std::move(path));
    }
    if (snapshot.outline.empty()) {
        if (message)
            *message = pcbClearanceNoOutlineText(side);
        return false;
    }
    return true;
}

// Touches neither project nor scene. The snapshot comes by value, so a caller that is done with it
// can move it in and spare a copy of the segments.
bool buildPcbSideCopperGeometry(PcbSideCopperSnapshot snapshot, PcbSideCopperGeometry &geometry,
                                QString *message)
{
    geometry = PcbSideCopperGeometry();
    if (!buildCopper(CopperMemoKey{std::move(snapshot.drawings), std::move(snapshot.filtered)},
                     geometry.copper, geometry.copperContourCount, message))
        return false;
    // The outline was not part of what moved into the key, so it is still whole here.
    geometry.outline = std::move(snapshot.outline);
    geometry.outlineContourCount = static_cast<std::int32_t>(geometry.outline.size());
    // On this refusal the geometry is already filled in, so callers must go by the return value.
    if (geometry.copperContourCount == 0) {
        if (message)
            *message = pcbClearanceNoUsableContoursText();
        return false;
    }
    return true;
}

// Both steps in one call on the calling thread. The build is not started when the reading fails,
// so the message is that of the step that stopped.
bool readPcbSideCopperGeometry(ProjectManager &manager, int side, const QStringList &sourceIds,
                               Scene *scene, PcbSideCopperGeometry &geometry, QString *message)
{
    geometry = PcbSideCopperGeometry();
    PcbSideCopperSnapshot snapshot;
    return readPcbSideCopperSnapshot(manager, side, sourceIds, scene, snapshot, message) &&
           buildPcbSideCopperGeometry(std::move(snapshot), geometry, message);
}

int pcbCopperGeometryBuilds()
{
    return copperBuildsHere;
}

// Drops the remembered copper together with the reference loops and tool suitability kept
// elsewhere. Later calls build anew; results already handed out stay alive through their shared
// pointers.
void forgetPcbBoardMemos()
{
    copperMemos().forget();
    forgetReferenceLoops();
    pcbForgetCopperSuitability();
}

std::size_t pcbBoardMemoEntries()
{
    return copperMemos().size() + pcbReferenceLoopsKept() + pcbRememberedCopperSuitability() +
           pcbRememberedCoverageReaches();
}

namespace {

// Without a strategy the list is empty, which the snapshot takes as every ready copper source of
// the side.
QStringList strategySources(const ProjectData &project, int side)
{
    const PcbLayerStrategy *strategy = copperStrategyOfSide(project, side);
    return strategy ? strategy->sourceIds : QStringList();
}

} // namespace

PcbClearanceResult analyzeCopperClearance(ProjectManager &manager, int side,
                                          double maximumRelevantWidth, double triggerWidth,
                                          Scene *scene)
{
    const ProjectData &project = manager.projectData();
    PcbClearanceResult result;
    // The widths are set before the check, so that a refused result still tells what was asked.
    result.maximumRelevantWidth = maximumRelevantWidth;
    result.triggerWidth = triggerWidth;
    if (!validateClearanceRequest(side, maximumRelevantWidth, triggerWidth, result.message))
        return result;
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(manager, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    // The moves empty the copper and the outline alone. The two counts are separate members, so
    // the order in which the arguments are evaluated does not matter.
    return pcbContourAnalyses(std::move(geometry.copper), std::move(geometry.outline), side,
                              geometry.copperContourCount, geometry.outlineContourCount)
        .clearance(maximumRelevantWidth, triggerWidth);
}

PcbToolSuitabilityResult analyzeCopperToolSuitability(ProjectManager &manager, int side,
                                                      const std::vector<double> &widths,
                                                      double coverageToolDiameter, Scene *scene,
                                                      const PcbPercentProgress &progress)
{
    const ProjectData &project = manager.projectData();
    PcbToolSuitabilityResult result;
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(manager, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return analyzeToolSuitability(std::move(geometry.copper), geometry.outline, side, widths,
                                  coverageToolDiameter, progress, geometry.copperContourCount,
                                  geometry.outlineContourCount);
}

PcbCoverageResult analyzeCopperCoverage(ProjectManager &manager, int side, double toolDiameter,
                                        Scene *scene)
{
    const ProjectData &project = manager.projectData();
    PcbCoverageResult result;
    result.toolDiameter = toolDiameter;
    // The snapshot checks the side too, but with the clearance wording. Checking here first gives
    // a coverage message.
    if (side != 1 && side != 2) {
        result.message = pcbCoverageNoSideText();
        return result;
    }
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(manager, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    // A successful read leaves copper set, from the memo or from a new build, so it can be
    // dereferenced without a test.
    return measureCopperCoverage(geometry.copper->rings, geometry.outline, side, toolDiameter,
                                 geometry.copperContourCount, geometry.outlineContourCount);
}

PcbCopperToolRecommendation recommendCopperToolsForSide(ProjectManager &manager, int side,
                                                        const QList<ToolGroup> &libraryGroups,
                                                        bool outlineConfirmed, Scene *scene,
                                                        const PcbPercentProgress &progress)
{
    const ProjectData &project = manager.projectData();
    PcbCopperToolRecommendation result;
    // With an unconfirmed outline no geometry is read: the recommendation is asked with depth 0
    // and empty analyses, and words the answer itself.
    if (!outlineConfirmed)
        return recommendCopperTools(libraryGroups, false, 0.0, {}, progress);
    const PcbLayerStrategy *strategy = copperStrategyOfSide(project, side);
    // The depth is checked against the stock height before the geometry is read, so a bad depth is
    // reported without the cost of building the copper.
    double depth = kPcbDefaultCopperDepthMm;
    if (!readPcbCopperDepth(strategy ? strategy->parameters : QJsonObject(),
                            project.stStockInfo.height, depth, &result.message))
        return result;
    PcbSideCopperGeometry geometry;
    if (!readPcbSideCopperGeometry(manager, side, strategySources(project, side), scene, geometry,
                                   &result.message))
        return result;
    return recommendCopperTools(
        libraryGroups, true, depth,
        pcbContourAnalyses(std::move(geometry.copper), std::move(geometry.outline), side,
                           geometry.copperContourCount, geometry.outlineContourCount),
        progress);
}
