#include "ShapeRun.h"

#include "Chamfer2DGenerator.h"
#include "MoveSegments.h"
#include "PassRules.h"
#include "Profile2DGenerator.h"
#include "ShapeGroups.h"
#include "SupportLevels.h"
#include "internal/Log.h"
#include "internal/SerialJob.h"

#include <geometry/RingLevelStop.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/SideTask.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace cam {

using namespace toolpath;

namespace {

using Groups = std::vector<std::vector<const LineShape *>>;

// The moves from which a group's time is summed on a worker beside its preview's pieces.
constexpr std::size_t kMovesTimedAside = 4096;

// A region thinner than this on average (a thousandth of a millimetre) is what the union of a
// board's copper leaves between outlines that meet, not a place a tool could enter: ekf2's
// layer leaves over seven thousand, which buried the few hundred real ones in the list.
constexpr double kSliverWidth = 0.001;

// Whether the contours bound a region thinner than kSliverWidth on average: twice its area
// over the length of its boundary, the largest ring outer and the others its holes. An open
// line bounds nothing and is never one.
bool isSliver(const std::vector<polygon> &contours)
{
    double sum = 0.0, largest = 0.0, length = 0.0;
    for (const polygon &c : contours) {
        const std::vector<glm::dvec2> &p = c.points;
        if (!c.closed)
            return false;
        if (p.size() < 3)
            continue;
        const double area = std::fabs(polygonArea(p));
        sum += area;
        largest = std::max(largest, area);
        for (std::size_t i = 0; i < p.size(); ++i)
            length += glm::distance(p[i], p[(i + 1) % p.size()]);
    }
    const double area = largest - (sum - largest);
    return length > 0.0 && 2.0 * area < kSliverWidth * length;
}

// What one group's cut adds to the run, joined in the groups' order.
struct GroupCut
{
    // Whether the group reached its passes (its request is then kept).
    bool stored = false;
    PathGenParams params;
    std::shared_ptr<const Toolpath> passes;
    double time = 0.0;
    // What the group's tool leaves for the next one.
    std::vector<LineShape> regions;
    std::vector<std::string> uncut;
    // Whether the uncut group is thinner than kSliverWidth.
    bool sliver = false;
    // Whether the group's tool cut anywhere, and of a later tool's group the first tool's
    // uncut groups its regions came from (their indices in the run's list of them).
    bool cuts = false;
    std::vector<std::uint32_t> origins;
    // A group cut side by side keeps its failure, thrown in the groups' order.
    std::exception_ptr failure;
};

// What a group is cut with: its work object, made on first use with firstRun, and its
// contours; step is told each pass done (passes done, the group's passes).
struct GroupWork
{
    std::shared_ptr<PathHelper> &helper;
    bool firstRun = true;
    std::vector<polygon> contours;
    std::function<void(std::int32_t, std::int32_t)> step;
    // Whether the work object is read after the group (the run hands its last one out): its
    // moves are then copied into the passes, else taken.
    bool kept = true;
};

class ShapeRun
{
public:
    ShapeRun(const ShapeRunInput &input, JobContext &job, const StepObserver *observer,
             bool handsOut)
        : m_in(input), m_job(job), m_observer(observer), m_frame(input.workFrame),
          m_primary(*input.primary), m_tools(*input.furtherTools), m_handsOut(handsOut),
          m_sideBySide(input.groupsSideBySide && !handsOut && !observer)
    {
    }

    OperationResult run();
    std::shared_ptr<PathHelper> lastWork() const { return m_helper; }

private:
    Groups groupShapes(const std::vector<const LineShape *> &shapes) const;
    void orderGroups(Groups &groups, const PathGenParams &params) const;
    void joinNearOutsideGroups(Groups &groups, const PathGenParams &params) const;
    // The shapes one by one in machining order, for cuts along each line.
    Groups lineGroups(const std::vector<const LineShape *> &shapes,
                      const PathGenParams &params) const;
    // Sets the group's depths into params (and, with withTools, into every further tool's)
    // by the run's rule; false when the group is to be skipped.
    bool applyGroupDepths(const std::vector<const LineShape *> &group, PathGenParams &params,
                          bool withTools);
    // The depths of the group's shapes into params and, when given, into every tool of tools.
    void setDepths(const std::vector<const LineShape *> &group, PathGenParams &params,
                   bool endFromTop, bool startFromTop, bool raisedStart,
                   std::vector<PathGenParams> *tools) const;
    std::int32_t objectTopTotal(const Groups &groups) const;
    // Each group whose depths let it be cut, with params as the depths leave it, one after
    // another or side by side; what they give joined in their order either way.
    void cutGroups(const Groups &groups, PathGenParams &params, bool withTools, float rest);
    void cutGroupsSideBySide(const Groups &groups, PathGenParams &params, bool withTools,
                             float rest);
    void joinCut(GroupCut &cut);
    void generateGroup(const std::vector<const LineShape *> &group, const PathGenParams &params,
                       float nextToolRadius, GroupWork &work, GroupCut &cut) const;
    // The levels of the group's contours with the one-layer pass generator.
    void cutOneLayerLevels(const PathGenParams &params, const PassPattern &pattern,
                           const DepthLevels &levels, float nextToolRadius, GroupWork &work) const;
    // The regions the rest rings bound, kept in cut for the next tool.
    void keepRegionsForNextTool(Polylines rings, PathHelper &helper, GroupCut &cut) const;
    // Run after noteUncut: the moves of a work object not kept are taken.
    void storePasses(const PathGenParams &params, PathHelper *helper, bool kept,
                     GroupCut &cut) const;
    // The group's shapes among the uncut ones when the first tool cut nothing of it.
    void noteUncut(const std::vector<const LineShape *> &group,
                   const std::vector<polygon> &contours, const PathHelper *helper,
                   GroupCut &cut) const;
    std::int32_t runFurtherTools(std::int32_t total);
    // Leaves out of the uncut outlines those of groups a later tool cut in, and slivers
    // unless nothing was cut.
    void keepUncutByEveryTool();
    void startProgress(std::size_t tool, std::int32_t totalSteps, std::size_t groups);
    // One pass done of the current group's passes.
    void stepProgress(std::int32_t passesDone, std::int32_t groupPasses);

    const ShapeRunInput &m_in;
    JobContext &m_job;
    const StepObserver *m_observer;
    glm::mat4 m_frame;
    // The requests as the group depths leave them: a group's depths stay for the next group
    // whose shapes give none.
    PathGenParams m_primary;
    std::vector<PathGenParams> m_tools;
    OperationResult m_out;
    std::shared_ptr<PathHelper> m_helper;
    // What the current tool leaves for the next, and the shapes the next one cuts.
    std::vector<LineShape> m_regions;
    std::vector<LineShape> m_work;
    // Beside each of m_regions, then of m_work: the first tool's uncut groups it lies in.
    std::vector<std::vector<std::uint32_t>> m_regionOrigins;
    std::vector<std::vector<std::uint32_t>> m_workOrigins;
    // The groups the first tool cut nowhere: their outlines in m_out.uncutShapes, and whether
    // a later tool cut in what they left. A board's first tool fits in few of its regions;
    // what its further tools cut there is not uncut.
    struct FirstUncut
    {
        std::size_t begin;
        std::size_t end;
        bool sliver = false;
        bool laterCut = false;
    };
    std::vector<FirstUncut> m_firstUncut;
    // Whether any group of any tool cut: slivers are named only when nothing was.
    bool m_anyCut = false;
    std::int32_t m_layer = 0;
    std::size_t m_tool = 0;
    // Tools the run reports: a contour kind runs the first tool alone.
    std::size_t m_toolCount = 1;
    std::int32_t m_steps = 0;
    // The groups of the current tool and the one being cut, for the fraction of the whole.
    std::size_t m_groups = 1;
    std::size_t m_group = 0;
    // "tool/tools", with every report: a report may replace the one before unseen.
    QString m_stage;
    // Whether the run's last work object is handed out: only then are its moves read after
    // the passes are stored.
    bool m_handsOut = false;
    // Groups are cut on the shared workers: no observer counts their steps in order.
    bool m_sideBySide = false;
};

Groups ShapeRun::groupShapes(const std::vector<const LineShape *> &shapes) const
{
    // A board's thousands of regions are moved into the frame on the shared workers, each
    // into its own slot.
    std::vector<NestingOutline> outlines(shapes.size());
    geometry::eachIndexInPieces(
        geometry::ThreadPool::lasting(), shapes.size(), 256,
        [&](std::size_t i) { outlines[i] = shapes[i]->nestingOutline(m_frame); });
    Groups groups;
    for (const std::vector<std::size_t> &indices : groupOutlinesByNesting(outlines)) {
        std::vector<const LineShape *> group;
        for (std::size_t i : indices)
            group.push_back(shapes[i]);
        groups.push_back(std::move(group));
    }
    return groups;
}

void ShapeRun::orderGroups(Groups &groups, const PathGenParams &params) const
{
    if (groups.size() < 2)
        return;
    if (params.pathOrder == 0) {
        std::vector<glm::dvec2> starts;
        starts.reserve(groups.size());
        for (const std::vector<const LineShape *> &group : groups) {
            if (group.empty() || group.front()->positions.empty())
                throw std::out_of_range("group order: a group without a first position");
            starts.push_back(group.front()->endPoint(m_frame, false));
        }
        applyOrder(groups,
                   chainOrderFrom(glm::dvec2(params.startX, params.startY), starts, starts));
    } else if (params.pathOrder == 2 || params.pathOrder == 3) {
        // Single precision, as the view measures its selection.
        const glm::vec4 centre = m_frame * glm::vec4(m_in.selectionCentre, 1.0f);
        std::vector<glm::vec2> starts;
        starts.reserve(groups.size());
        for (const std::vector<const LineShape *> &group : groups) {
            if (group.empty() || !group.front() || group.front()->positions.empty())
                throw std::out_of_range("mesh start point: the group has no first mesh");
            const LineShape &shape = *group.front();
            const glm::vec4 p(shape.positions.front(), 1.0f);
            const glm::vec3 start(m_frame * (shape.worldMatrix * p));
            starts.emplace_back(start.x, start.y);
        }
        applyOrder(groups,
                   distanceOrder(starts, glm::vec2(centre.x, centre.y), params.pathOrder == 3));
    }
}

void ShapeRun::joinNearOutsideGroups(Groups &groups, const PathGenParams &params) const
{
    if (params.pathKind != OnPathOutside || groups.size() < 2)
        return;
    // Rings a hair apart still join: the tool would pass between them touching both.
    const double reach = std::max(0.0, passPatternForRequest(params).sideOffset) + 0.01;
    std::vector<Box3> boxes;
    boxes.reserve(groups.size());
    for (const std::vector<const LineShape *> &group : groups) {
        Box3 box;
        for (const LineShape *shape : group)
            box.unionWith(transformedBox(shape->worldBox, m_frame));
        boxes.push_back(box);
    }
    joinNearGroups(groups, boxes, reach);
}

void ShapeRun::startProgress(std::size_t tool, std::int32_t totalSteps, std::size_t groups)
{
    m_tool = tool;
    m_groups = std::max<std::size_t>(groups, 1);
    m_group = 0;
    m_steps = 1;
    const std::string stage = std::to_string(tool + 1) + "/" + std::to_string(m_toolCount);
    if (m_observer && m_observer->started)
        m_observer->started(stage, totalSteps);
    m_stage = QString::fromStdString(stage);
    m_job.progress(double(tool) / double(m_toolCount), m_stage);
}

void ShapeRun::stepProgress(std::int32_t passesDone, std::int32_t groupPasses)
{
    ++m_steps;
    if (m_observer && m_observer->stepped)
        m_observer->stepped(m_steps);
    // The passes of a group are known once its rings are: each group is an equal share of
    // its tool's run, each tool of the whole.
    const double inGroup =
        groupPasses > 0 ? std::min(1.0, double(passesDone) / double(groupPasses)) : 1.0;
    const double inTool = (double(m_group) + inGroup) / double(m_groups);
    m_job.progress((double(m_tool) + inTool) / double(m_toolCount), m_stage);
    m_job.throwIfCancelled();
}

Groups ShapeRun::lineGroups(const std::vector<const LineShape *> &shapes,
                            const PathGenParams &params) const
{
    // Shapes without positions give no passes; they wait at the end.
    std::vector<const LineShape *> ordered = shapes;
    const auto usable = std::stable_partition(
        ordered.begin(), ordered.end(), [](const LineShape *s) { return !s->positions.empty(); });
    const std::size_t count = std::size_t(usable - ordered.begin());
    if (count >= 2 && params.pathOrder == 0) {
        // Each line from where the one before ended.
        std::vector<glm::dvec2> entries;
        std::vector<glm::dvec2> exits;
        for (std::size_t i = 0; i < count; ++i) {
            entries.push_back(ordered[i]->endPoint(m_frame, false));
            exits.push_back(ordered[i]->endPoint(m_frame, m_in.levels != LevelPasses::OneLayer));
        }
        std::vector<const LineShape *> head(ordered.begin(), usable);
        applyOrder(head, chainOrderFrom(glm::dvec2(params.startX, params.startY), entries, exits));
        std::copy(head.begin(), head.end(), ordered.begin());
    }
    Groups groups;
    groups.reserve(ordered.size());
    for (const LineShape *shape : ordered)
        groups.push_back({shape});
    if (count >= 2 && (params.pathOrder == 2 || params.pathOrder == 3)) {
        Groups head(groups.begin(), groups.begin() + std::ptrdiff_t(count));
        orderGroups(head, params);
        std::copy(head.begin(), head.end(), groups.begin());
    }
    return groups;
}

void ShapeRun::setDepths(const std::vector<const LineShape *> &group, PathGenParams &params,
                         bool endFromTop, bool startFromTop, bool raisedStart,
                         std::vector<PathGenParams> *tools) const
{
    auto apply = [&](PathGenParams &p, double low, double height) {
        if (endFromTop)
            p.endDepth = static_cast<float>(p.objectEndDepth - low);
        if (startFromTop)
            p.startDepth =
                static_cast<float>(p.chamferTipOffset - low + (raisedStart ? height : 0.0));
    };
    for (const LineShape *shape : group) {
        // All corners: a turned or mirrored coordinate node changes which one is lowest.
        const Box3 own = transformedBox(shape->worldBox, m_frame);
        if (own.isEmpty())
            continue;
        const double low = own.min.z;
        const double high = own.max.z;
        apply(params, low, high - low);
        if (tools)
            for (PathGenParams &tool : *tools)
                apply(tool, low, high - low);
    }
}

bool ShapeRun::applyGroupDepths(const std::vector<const LineShape *> &group, PathGenParams &params,
                                bool withTools)
{
    switch (m_in.depths) {
    case GroupDepths::Request:
        return true;
    case GroupDepths::ShapeTop:
        if (withTools)
            setDepths(group, m_primary, true, false, false, &m_tools);
        else
            setDepths(group, m_primary, true, m_primary.alreadyChamfered, true, nullptr);
        break;
    case GroupDepths::ObjectTop:
        setDepths(group, m_primary, m_in.endFromTop, m_in.startFromTop, false,
                  withTools ? &m_tools : nullptr);
        break;
    }
    return params.endDepth > params.startDepth;
}

std::int32_t ShapeRun::objectTopTotal(const Groups &groups) const
{
    std::int32_t total = 0;
    for (const std::vector<const LineShape *> &group : groups) {
        PathGenParams probe = m_primary;
        setDepths(group, probe, m_in.endFromTop, m_in.startFromTop, false, nullptr);
        total += supportLevelCount(probe);
    }
    return total;
}

void ShapeRun::generateGroup(const std::vector<const LineShape *> &group,
                             const PathGenParams &params, float nextToolRadius, GroupWork &work,
                             GroupCut &cut) const
{
    if (group.empty())
        return;
    const bool oneLayer = m_in.levels == LevelPasses::OneLayer;
    std::vector<polygon> &contours = work.contours;
    contours.clear();
    for (polygon &contour : shapeContours(group, m_frame))
        if (!oneLayer || !contour.points.empty())
            contours.push_back(std::move(contour));
    if (oneLayer && contours.empty())
        return;
    std::shared_ptr<PathHelper> &helper = work.helper;
    if (helper) {
        SupportPathProcessor::clear(*helper);
    } else {
        helper = makePathHelper();
        helper->firstRun = work.firstRun;
    }

    DepthLevels levels;
    if (!depthLevels(params, levels))
        return;
    const PassPattern pattern = passPatternForRequest(params);
    if (m_in.tabs && !m_in.tabs->empty()) {
        std::vector<std::string> ids;
        ids.reserve(group.size());
        for (const LineShape *shape : group)
            ids.push_back(shape->id);
        addTabSupports(*helper, params, *m_in.tabs, m_frame, ids, pattern.sideOffset);
    }
    if (oneLayer) {
        cutOneLayerLevels(params, pattern, levels, nextToolRadius, work);
        noteUncut(group, contours, helper.get(), cut);
        storePasses(params, helper.get(), work.kept, cut);
        return;
    }
    const SupportLevelPlan plan = supportLevelPlan(params, pattern, levels, nextToolRadius);
    const bool keep = nextToolRadius > 0.0f && (pattern.pattern == kZigZagFillPass ||
                                                pattern.pattern == kOffsetClearingPass);
    helper->offsetPaths.clear();
    generateSupportAwareLevels(*helper, contours, params, plan, work.step);
    if (keep)
        keepRegionsForNextTool(std::move(helper->offsetPaths), *helper, cut);
    noteUncut(group, contours, helper.get(), cut);
    storePasses(params, helper.get(), work.kept, cut);
}

void ShapeRun::noteUncut(const std::vector<const LineShape *> &group,
                         const std::vector<polygon> &contours, const PathHelper *helper,
                         GroupCut &cut) const
{
    const bool cuts =
        helper && std::any_of(helper->moves.begin(), helper->moves.end(),
                              [](const PathMove &m) { return m.kind == gcode::kCutMoveKind; });
    cut.cuts = cuts;
    // The later tools cut what the first left, not the chosen outlines: a later group stands
    // for the uncut groups its regions came from.
    if (m_layer != 0) {
        const LineShape *first = m_work.data();
        const LineShape *past = first + std::min(m_work.size(), m_workOrigins.size());
        for (const LineShape *shape : group) {
            if (std::less<>()(shape, first) || !std::less<>()(shape, past))
                continue;
            const std::vector<std::uint32_t> &from = m_workOrigins[std::size_t(shape - first)];
            cut.origins.insert(cut.origins.end(), from.begin(), from.end());
        }
        std::sort(cut.origins.begin(), cut.origins.end());
        cut.origins.erase(std::unique(cut.origins.begin(), cut.origins.end()), cut.origins.end());
        return;
    }
    if (cuts)
        return;
    for (const LineShape *shape : group)
        cut.uncut.push_back(shape->id);
    cut.sliver = isSliver(contours);
}

void ShapeRun::cutOneLayerLevels(const PathGenParams &params, const PassPattern &pattern,
                                 const DepthLevels &levels, float nextToolRadius,
                                 GroupWork &work) const
{
    PassRequest request = passRequestFor(params, pattern, levels.step, nextToolRadius);
    // Line fills need a spacing; a kind that has none (one-way fill) fills nothing.
    const bool cutsNothing = request.mode != kOffsetClearingPass && request.mode != kContourPass &&
                             !(request.fillStep > 0.0);
    const std::int32_t passes = levels.total();
    std::int32_t done = 0;
    auto level = [&] {
        if (!cutsNothing)
            work.helper->generateSupportedPaths(work.contours, request);
        ++done;
        work.step(done, passes);
    };
    forEachPassLevel(levels, params, request, level);
}

void ShapeRun::keepRegionsForNextTool(Polylines rings, PathHelper &helper, GroupCut &cut) const
{
    helper.offsetPaths = std::move(rings);
    // Kept as closed drawings placed back in the world, as the next tool's shapes are read.
    const glm::mat4 toWorld = glm::inverse(m_frame);
    cut.regions = regionShapes(helper.offsetPaths, toWorld);
}

void ShapeRun::storePasses(const PathGenParams &params, PathHelper *helper, bool kept,
                           GroupCut &cut) const
{
    // The request itself is kept by the caller, which may hand it over.
    cut.stored = true;
    if (!helper)
        return;
    // A whole board's millions of moves, copied, took longer than the rest of the store.
    auto merged = std::make_shared<const std::vector<PathMove>>(
        kept ? mergeRepeatedTravels(helper->moves)
             : mergeRepeatedTravels(std::move(helper->moves)));
    if (merged->empty())
        return;
    // The time is summed beside the preview's pieces; on a short list whoever asks first runs it.
    // A small region's is summed here: handed to a worker (a copy of the request, the queue's
    // lock, a wake-up) for each of a board's thousands of regions, it cost more than the sum.
    geometry::SideTask<double> time;
    if (merged->size() >= kMovesTimedAside)
        time = geometry::SideTask<double>(std::function<double()>(
            [merged, params] { return estimateMachiningTime(*merged, params); }));
    cut.passes = std::make_shared<const Toolpath>(previewSegments(*merged));
    cut.time = time.valid() ? time.result() : estimateMachiningTime(*merged, params);
}

void ShapeRun::joinCut(GroupCut &cut)
{
    if (!cut.stored)
        return;
    // What the group's regions stand for: a first-tool group cut nowhere, or the groups a
    // later group did not cut either.
    std::vector<std::uint32_t> origins;
    m_anyCut = m_anyCut || cut.cuts;
    if (m_layer == 0) {
        if (!cut.uncut.empty()) {
            origins.push_back(std::uint32_t(m_firstUncut.size()));
            const std::size_t begin = m_out.uncutShapes.size();
            m_firstUncut.push_back({begin, begin + cut.uncut.size(), cut.sliver});
        }
    } else if (cut.cuts) {
        for (const std::uint32_t o : cut.origins)
            m_firstUncut[o].laterCut = true;
    } else {
        origins = std::move(cut.origins);
    }
    m_regionOrigins.insert(m_regionOrigins.end(), cut.regions.size(), origins);
    m_out.passParams.push_back(std::move(cut.params));
    if (cut.passes) {
        m_out.passes[m_layer].push_back(std::move(cut.passes));
        m_out.processingTime += cut.time;
    }
    m_regions.insert(m_regions.end(), std::make_move_iterator(cut.regions.begin()),
                     std::make_move_iterator(cut.regions.end()));
    m_out.uncutShapes.insert(m_out.uncutShapes.end(), std::make_move_iterator(cut.uncut.begin()),
                             std::make_move_iterator(cut.uncut.end()));
}

void ShapeRun::cutGroups(const Groups &groups, PathGenParams &params, bool withTools, float rest)
{
    if (m_sideBySide && groups.size() >= 2) {
        cutGroupsSideBySide(groups, params, withTools, rest);
        return;
    }
    GroupWork work{m_helper,
                   true,
                   {},
                   [this](std::int32_t done, std::int32_t passes) { stepProgress(done, passes); },
                   m_handsOut};
    for (const std::vector<const LineShape *> &group : groups) {
        if (applyGroupDepths(group, params, withTools)) {
            GroupCut cut;
            generateGroup(group, params, rest, work, cut);
            if (cut.stored)
                cut.params = params;
            joinCut(cut);
        }
        ++m_group;
    }
}

void ShapeRun::cutGroupsSideBySide(const Groups &groups, PathGenParams &params, bool withTools,
                                   float rest)
{
    // The depths carry from group to group: each group's request is taken in order first.
    std::vector<std::size_t> cutting;
    std::vector<PathGenParams> requests;
    cutting.reserve(groups.size());
    requests.reserve(groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k)
        if (applyGroupDepths(groups[k], params, withTools)) {
            cutting.push_back(k);
            requests.push_back(params);
        }
    // Each group's work object is its own, as the one work object was between groups.
    const bool firstRun = m_helper ? m_helper->firstRun : true;
    std::vector<GroupCut> cuts(cutting.size());
    std::atomic<bool> made{false};
    SerialJob serial(m_job);
    // Each group is an equal share of its tool's run, as one after another: the shares done of
    // every group, summed, reach the whole only with the last pass of the last group.
    const double share = 1.0 / double(std::max<std::size_t>(cutting.size(), 1));
    // Thousands of small groups tell their passes from every lane: only a report takes the
    // lock, so that the lanes do not queue on it for each pass.
    std::mutex telling;
    std::atomic<double> groupsDone{0.0};
    std::atomic<std::size_t> groupsEnded{0};
    std::atomic<double> told{-1.0};
    const auto runAt = [&] {
        const double inTool = std::min(1.0, groupsDone.load() * share);
        return (double(m_tool) + inTool) / double(m_toolCount);
    };
    const auto advance = [&](double &mine, double inGroup) {
        bool last = false;
        if (inGroup > mine) {
            const double added = inGroup - mine;
            double done = groupsDone.load();
            while (!groupsDone.compare_exchange_weak(done, done + added)) {
            }
            mine = inGroup;
            last = mine >= 1.0 && groupsEnded.fetch_add(1) + 1 == cutting.size();
        }
        if (!last && runAt() - told.load() < m_in.progressStep)
            return;
        // Told under the lock, which the step makes rare, from the sum as it stands then: the
        // reports keep their order and never go back.
        const std::lock_guard<std::mutex> lock(telling);
        const double at = runAt();
        if (!last && at - told.load() < m_in.progressStep)
            return;
        told.store(at);
        serial.progress(at, m_stage);
    };
    // Handed out largest first, each cut into its own place: a whole board's region beside
    // thousands of pads is the run's longest task, and waited behind the small ones before.
    std::vector<std::size_t> sizes(cutting.size(), 0);
    for (std::size_t i = 0; i < cutting.size(); ++i)
        for (const LineShape *shape : groups[cutting[i]])
            sizes[i] += shape->positions.size() + shape->contourPositions.size();
    const std::vector<std::size_t> order = largestFirst(sizes);
    std::size_t total = 0;
    for (const std::size_t size : sizes)
        total += size;
    // The groups that hold an eighth of the run or more each go as a task of their own, and
    // the rest through half as many lanes as there are workers: the large group's offsets share
    // their columns out, and with every worker on the small groups it ran them alone.
    std::size_t large = 0;
    while (large < order.size() && sizes[order[large]] * 8 >= total)
        ++large;
    const std::size_t lanes =
        large == 0 ? order.size()
                   : std::min(order.size() - large,
                              std::max<std::size_t>(1, geometry::ThreadPool::sharedWorkers() / 2));
    std::atomic<std::size_t> nextSmall{large};
    const auto cutOne = [&](std::size_t i) {
        // Stop reaches into the rings of a large group whichever thread cuts it.
        const Utility::RingLevelJobScope ringStop(serial);
        std::shared_ptr<PathHelper> helper;
        double mine = 0.0;
        GroupWork work{helper,
                       firstRun,
                       {},
                       [&](std::int32_t passesDone, std::int32_t passes) {
                           serial.throwIfCancelled();
                           advance(mine, passes > 0
                                             ? std::min(1.0, double(passesDone) / double(passes))
                                             : 1.0);
                       },
                       false};
        try {
            generateGroup(groups[cutting[i]], requests[i], rest, work, cuts[i]);
            // Each group's request is its own: the cut takes it over.
            if (cuts[i].stored)
                cuts[i].params = std::move(requests[i]);
        } catch (const JobCancelled &) {
            throw;
        } catch (...) {
            cuts[i].failure = std::current_exception();
        }
        if (helper)
            made.store(true);
        if (mine < 1.0)
            advance(mine, 1.0);
    };
    geometry::SharedEach each(geometry::ThreadPool::lasting(), large + lanes, [&](std::size_t k) {
        // A large group's thread goes on with the small ones once it is done; without a large
        // group every task is a lane.
        if (k < large)
            cutOne(order[k]);
        // A Stop heard in a lane's group ends the lane there.
        for (std::size_t j = nextSmall++; j < order.size(); j = nextSmall++)
            cutOne(order[j]);
    });
    each.finish([&](double) { serial.throwIfCancelled(); }, 0.0, 1.0);
    // A board's thousands of cuts join lists that would otherwise grow, and move what they
    // hold, many times over.
    std::size_t stored = 0, passes = 0, regions = 0, uncut = 0;
    for (const GroupCut &cut : cuts) {
        stored += cut.stored ? 1 : 0;
        passes += cut.passes ? 1 : 0;
        regions += cut.regions.size();
        uncut += cut.uncut.size();
    }
    m_out.passParams.reserve(m_out.passParams.size() + stored);
    // The layer's list is made only by a cut that has passes.
    if (passes > 0)
        m_out.passes[m_layer].reserve(m_out.passes[m_layer].size() + passes);
    m_regions.reserve(m_regions.size() + regions);
    m_regionOrigins.reserve(m_regionOrigins.size() + regions);
    m_out.uncutShapes.reserve(m_out.uncutShapes.size() + uncut);
    for (GroupCut &cut : cuts) {
        if (cut.failure)
            std::rethrow_exception(cut.failure);
        joinCut(cut);
    }
    m_group = groups.size();
    if (made.load() && !m_helper) {
        m_helper = makePathHelper();
        m_helper->firstRun = firstRun;
    }
}

std::int32_t ShapeRun::runFurtherTools(std::int32_t total)
{
    for (std::size_t j = 0; j < m_tools.size(); ++j) {
        ++m_layer;
        m_work = std::move(m_regions);
        m_regions.clear();
        m_workOrigins = std::move(m_regionOrigins);
        m_regionOrigins.clear();
        if (m_work.empty())
            return kGenerationDone; // the tool before left nothing for this one
        if (m_helper) {
            m_helper->offsetPaths.clear();
            m_helper->firstRun = false;
        }
        std::vector<const LineShape *> shapes;
        for (const LineShape &shape : m_work)
            shapes.push_back(&shape);
        Groups groups = groupShapes(shapes);
        if (groups.empty())
            return kNoRegionLeft;
        orderGroups(groups, m_primary);
        if (m_in.depths == GroupDepths::ObjectTop)
            total = objectTopTotal(groups);
        startProgress(j + 1, total, groups.size());
        const float rest = j + 1 < m_tools.size() ? restRadius(m_tools[j + 1]) : 0.0f;
        cutGroups(groups, m_tools[j], true, rest);
        m_work.clear();
    }
    return kGenerationDone;
}

void ShapeRun::keepUncutByEveryTool()
{
    const auto left = [this](const FirstUncut &g) { return g.laterCut || (g.sliver && m_anyCut); };
    if (std::none_of(m_firstUncut.begin(), m_firstUncut.end(), left))
        return;
    std::vector<std::string> kept;
    for (const FirstUncut &g : m_firstUncut)
        if (!left(g))
            kept.insert(kept.end(), std::make_move_iterator(m_out.uncutShapes.begin() + g.begin),
                        std::make_move_iterator(m_out.uncutShapes.begin() + g.end));
    m_out.uncutShapes = std::move(kept);
}

OperationResult ShapeRun::run()
{
    m_job.throwIfCancelled();
    // The result is handed over, not copied (a board's passes and their requests): a run is
    // run once.
    auto refuse = [this](std::int32_t code) {
        m_out.code = code;
        return std::move(m_out);
    };
    const bool perGroupDepths = m_in.depths != GroupDepths::Request;
    const bool oneLayer = m_in.levels == LevelPasses::OneLayer;
    auto usable = [perGroupDepths, oneLayer](const PathGenParams &p) {
        return oneLayer ? unusableValue(p) == RequestValue::None
                        : supportRequestUsable(p, perGroupDepths);
    };
    if (!usable(m_primary) || !std::all_of(m_tools.begin(), m_tools.end(), usable))
        return refuse(kInvalidRequest);
    const std::int32_t kind = m_primary.pathKind;
    if (kind == Drill)
        return refuse(kInvalidRequest);
    const bool clearing = kind == TwoWay || kind == Offset;
    // The one-layer levels keep no regions for further tools.
    if (oneLayer && clearing)
        return refuse(kInvalidRequest);
    // Along the lines each shape alone; the object-top rule groups lines as regions.
    const bool alongLines = kind == OnLine && m_in.depths != GroupDepths::ObjectTop;
    std::vector<const LineShape *> shapes;
    for (const LineShape &shape : *m_in.shapes) {
        if (kind != OnLine && !shape.closed())
            return refuse(kShapeNotClosed);
        shapes.push_back(&shape);
    }
    Groups groups;
    if (alongLines) {
        groups = lineGroups(shapes, m_primary);
    } else {
        groups = groupShapes(shapes);
        if (groups.empty())
            return refuse(kNoMachinableRegion);
        orderGroups(groups, m_primary);
        // Outlines at their own heights keep their own depths.
        if (!perGroupDepths)
            joinNearOutsideGroups(groups, m_primary);
    }

    m_toolCount = clearing ? m_tools.size() + 1 : 1;
    std::int32_t levelCount = supportLevelCount(m_primary);
    DepthLevels levels;
    if (oneLayer)
        levelCount = depthLevels(m_primary, levels) ? levels.total() : 0;
    const std::int32_t total = m_in.depths == GroupDepths::ObjectTop
                                   ? objectTopTotal(groups)
                                   : progressTotal(levelCount, groups.size());
    startProgress(0, total, groups.size());
    const float rest = clearing && !m_tools.empty() ? restRadius(m_tools[0]) : 0.0f;
    cutGroups(groups, m_primary, clearing, rest);
    m_out.code = clearing ? runFurtherTools(total) : kGenerationDone;
    keepUncutByEveryTool();
    // One line for the run: a board's copper clears thousands of regions, each its own steps.
    std::size_t passes = 0;
    for (const auto &layer : m_out.passes)
        passes += layer.second.size();
    qCDebug(lcCamShapes).nospace()
        << "shape run of kind " << kind << ": " << groups.size() << " regions, " << m_toolCount
        << " tools, " << passes << " passes, " << m_out.uncutShapes.size()
        << " outlines uncut, code " << m_out.code;
    return std::move(m_out);
}

} // namespace

OperationResult runShapes(const ShapeRunInput &input, JobContext &job, const StepObserver *observer,
                          std::shared_ptr<PathHelper> *lastWork)
{
    // A whole board's rings take long between two passes: Stop reaches into their levels.
    const Utility::RingLevelJobScope ringStop(job);
    ShapeRun run(input, job, observer, lastWork != nullptr);
    if (!lastWork)
        return run.run();
    // The work object of a stopped or failed run too: what was made before stays readable.
    struct Hand
    {
        ShapeRun &run;
        std::shared_ptr<PathHelper> *out;
        ~Hand() { *out = run.lastWork(); }
    } hand{run, lastWork};
    return run.run();
}

namespace {

template <class Input> ShapeRunInput oneToolRunOf(const Input &input)
{
    static const std::vector<toolpath::PathGenParams> none;
    ShapeRunInput run;
    run.primary = &input.params;
    run.furtherTools = &none;
    run.shapes = &input.shapes;
    run.workFrame = input.workFrame;
    run.selectionCentre = input.selectionCentre;
    return run;
}

} // namespace

ShapeRunInput oneToolRun(const Profile2DInput &input)
{
    ShapeRunInput run = oneToolRunOf(input);
    run.tabs = &input.tabs;
    return run;
}

ShapeRunInput oneToolRun(const Chamfer2DInput &input)
{
    return oneToolRunOf(input);
}

OperationResult refuseRequestKind(JobContext &job)
{
    job.throwIfCancelled();
    OperationResult refused;
    refused.code = toolpath::kInvalidRequest;
    return refused;
}

bool isContourKind(std::int32_t pathKind)
{
    return pathKind == toolpath::OnPathInside || pathKind == toolpath::OnPathOutside ||
           pathKind == toolpath::OnLine;
}

} // namespace cam
