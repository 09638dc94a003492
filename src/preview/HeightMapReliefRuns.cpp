// The relief runs of the height-map preview builder: per region of the chosen boundary, each
// tool's boundary (or parallel lines), its tool map and its passes, one preview per tool.

#include "HeightMapPreviewBuilder.h"
#include "internal/ReliefTargets.h"

#include "internal/PartMeshBvh.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/fitting/ToolHeights.h>
#include <toolpath/heightmap/FBVH.h>

#include <QString>

#include <algorithm>
#include <cmath>

namespace preview {

namespace {

constexpr float kTolerance = cam::kReliefZTolerance;

QString stageText(int k, std::size_t n)
{
    return QStringLiteral("%1/%2").arg(k).arg(n);
}

} // namespace

bool HeightMapPreviewBuilder::toolUsable(const toolpath::PathGenParams &t)
{
    return cam::reliefToolUsable(t);
}

bool HeightMapPreviewBuilder::buildToolMap(const toolpath::PathGenParams &t, float sideWidth)
{
    // Without a generator the test stops at the first operand, so the answer is false and nothing
    // is dereferenced.
    return generator && buildGeneratorToolMap(*generator, t, sideWidth);
}

bool HeightMapPreviewBuilder::buildGeneratorToolMap(fbvh::FBVH &g, const toolpath::PathGenParams &t,
                                                    float sideWidth)
{
    return cam::buildReliefToolMap(g, t, sideWidth);
}

// The generator is made on first use and kept for later runs. Additional tools are passed with the
// request settings because the containment diameter depends on them. With handParts false the
// caller loads the part itself, as mesh roughing does.
void HeightMapPreviewBuilder::setUpGenerator(const toolpath::PathGenParams &q,
                                             const std::vector<Mesh *> &parts, bool handParts)
{
    if (!generator)
        generator = std::make_shared<fbvh::FBVH>();
    copyRequestSettings(*generator, q, toolRequests);
    applyMainSettings(q);
    if (handParts && scene)
        preview::setPartMesh(*generator, *scene, parts);
}

void HeightMapPreviewBuilder::copyRequestSettings(fbvh::FBVH &g, const toolpath::PathGenParams &q,
                                                  const std::vector<toolpath::PathGenParams> &tools)
{
    cam::copyReliefRequestSettings(g, q, tools);
}

void HeightMapPreviewBuilder::applyFloor(const toolpath::PathGenParams &t)
{
    // With the last layer on, a finish step of 5 puts the floor at -5. Otherwise the floor is the
    // region's bottom, so regionBottomZ must be current before a tool's settings are applied.
    generator->bottomZ = t.enableLastLayer ? -t.finishStepDown : regionBottomZ;
}

void HeightMapPreviewBuilder::applyMainSettings(const toolpath::PathGenParams &q)
{
    // Before every pass of the main tool: a region after the first must not run it with the
    // last additional tool's steps.
    fbvh::FBVH &g = *generator;
    g.stepDown = q.stepDown;
    g.stepOver = static_cast<float>(toolStepDistance(q));
    // Depths count downwards from zero: a start depth of 2 gives a top of -2.
    g.topZ = -q.startDepth;
    applyFloor(q);
}

void HeightMapPreviewBuilder::applyAdditionalSettings(const toolpath::PathGenParams &u)
{
    fbvh::FBVH &g = *generator;
    g.stepDown = u.stepDown;
    g.stepOver = static_cast<float>(toolStepDistance(u));
    // Unlike the main tool, an additional one starts from the top of the region and not from its
    // own start depth.
    g.topZ = regionTopZ;
    applyFloor(u);
}

bool HeightMapPreviewBuilder::boundaryOf(const toolpath::PathGenParams &t, const FlaggedContour &c)
{
    // The list is replaced for each tool. An empty one tells the caller to leave out this tool's
    // passes.
    boundaries = queries->reliefBoundaryPasses(c, t);
    return !boundaries.empty();
}

bool HeightMapPreviewBuilder::linesOf(const toolpath::PathGenParams &t, const FlaggedContour &c)
{
    // Reset first because the query receives it to fill in; a contour from the previous tool must
    // not survive.
    lineBoundary = FlaggedContour();
    lines = queries->reliefBoundaryPassLines(c, t, lineBoundary);
    // The line steps read no layer boundary: none is left over from another tool or run.
    boundaries.clear();
    return !lines.empty();
}

// Advances by twice the given step, the same amount the caller adds when it skips a tool without a
// boundary.
void HeightMapPreviewBuilder::layerPassesAndMesh(const toolpath::PathGenParams &t, std::uint32_t by)
{
    generator->zTolerance = kTolerance;
    generator->emitLayerPaths(boundaries, t.finishing, false);
    step(by);
    addPassMesh(t);
    step(by);
}

void HeightMapPreviewBuilder::pathPassesAndMesh(const toolpath::PathGenParams &t, bool segmentPairs)
{
    generator->zTolerance = kTolerance;
    generator->emitPaths(boundaries, lineBoundary.points, lines, t.finishing, false, segmentPairs);
    step(1);
    addPassMesh(t);
    step(1);
}

// Differs from the ordinary path passes in handing over the whole request and the remaining stock,
// so restStock must be in place before this is called.
void HeightMapPreviewBuilder::restPassesAndMesh(const toolpath::PathGenParams &t, bool segmentPairs)
{
    generator->zTolerance = kTolerance;
    generator->emitRestPaths(t, restStock, boundaries, lineBoundary.points, lines, t.finishing,
                             false, segmentPairs);
    step(1);
    addPassMesh(t);
    step(1);
}

void HeightMapPreviewBuilder::roughPassesAndMesh(const toolpath::PathGenParams &t,
                                                 bool useFinishing)
{
    generator->zTolerance = kTolerance;
    // The passes cover the generator's whole bounds. The tool's finishing flag counts only where
    // the caller allows it, which for the main tool means that it is alone.
    generator->roughingPasses(generator->bounds(), t.reliefDirection, useFinishing && t.finishing);
    step(1);
    addPassMesh(t);
    step(1);
}

bool HeightMapPreviewBuilder::setBoundaryFromLineMesh(Mesh *vector)
{
    // The contour is read in the work frame. A false answer makes the callers skip this line mesh.
    return queries->setReliefBoundary(*generator, lineMeshContour(vector, true));
}

std::int32_t HeightMapPreviewBuilder::runOffsetStrategy(const toolpath::PathGenParams &request)
{
    return runStrategy(request, RunShape{RunShape::OffsetRun});
}

std::int32_t HeightMapPreviewBuilder::runParallelStrategy(const toolpath::PathGenParams &request)
{
    return runStrategy(request, RunShape{RunShape::ParallelRun});
}

// Checks the tools, sets up the generator, then runs every tool over each region the bounding mode
// gives. Regions and tools come in order, and one refused tool map ends the whole run; build then
// removes what was already made.
std::int32_t HeightMapPreviewBuilder::runStrategy(const toolpath::PathGenParams &q,
                                                  const RunShape &shape)
{
    if (!scene)
        return toolpath::kGenerationDone;
    if (!toolUsable(q))
        return cam::kReliefToolRefused;
    for (const toolpath::PathGenParams &u : toolRequests)
        if (!toolUsable(u))
            return cam::kReliefToolRefused;
    // A rest run does not set up the generator here, so it must exist and hold its part before
    // this call, because the tool settings below dereference it.
    if (shape.kind != RunShape::RestRun)
        setUpGenerator(q, collectPartMeshes(), true);
    const std::vector<Mesh *> targets = resolveTargetMeshes();
    const std::size_t e = toolRequests.size();
    // A stage starts at 1 and adds 1 for its region, 4 for the main tool and 3 for each additional
    // one. With one additional tool that is 1 + 1 + 4 + 3 = 9, exactly the maximum.
    const std::int32_t unitMaximum = static_cast<std::int32_t>(3 * e + 6);
    // Roughing of a parallel run cuts along lines; finishing, and every offset run, in layers.
    // A rest run cuts along lines, finishing too, as the operation job's does.
    const bool alongLines = shape.kind == RunShape::RestRun ||
                            (shape.kind != RunShape::OffsetRun && !q.finishing);

    // Every tool over one region contour; the key of a tool's previews is its place in the
    // operation's tool list.
    const auto toolsOver = [&](const FlaggedContour &c, std::uint32_t by) {
        // Index 0 is the request itself and i its additional tool i - 1, so previews filed under
        // key 2 belong to toolRequests[1].
        for (std::size_t i = 0; i <= e; ++i) {
            const toolpath::PathGenParams &t = i == 0 ? q : toolRequests[i - 1];
            toolIndex = static_cast<std::int32_t>(i);
            // The answer is kept instead of skipping at once, because the settings, the tool map
            // and the progress steps still follow for a tool without a boundary.
            const bool region = alongLines ? linesOf(t, c) : boundaryOf(t, c);
            step(by);
            if (i == 0)
                applyMainSettings(q);
            else
                applyAdditionalSettings(t);
            // The map must be built before any passes are emitted, and again for each region.
            // False here means a refused tool, not an empty region.
            if (!buildToolMap(t, 2.0f * q.sideAllowance))
                return false;
            if (i == 0)
                step(by);
            if (!region) {
                // Stands in for the two steps of the pass helpers, so progress does not fall
                // behind.
                step(2 * by);
                continue;
            }
            // Only the main tool of a rest run cuts against the remaining stock; its additional
            // tools take the ordinary line passes. Segment pairs are off only for a main tool with
            // the offset path kind.
            if (!alongLines)
                layerPassesAndMesh(t, by);
            else if (shape.kind == RunShape::RestRun && i == 0)
                restPassesAndMesh(t, q.pathKind != toolpath::Offset);
            else
                pathPassesAndMesh(t, i == 0 ? q.pathKind != toolpath::Offset : true);
        }
        return true;
    };

    // Bounding 0 takes each model's outlines, 1 the grid rectangle, 2 each line mesh. Another
    // value makes no passes, which build reports as nothing made.
    switch (q.bounding) {
    case 0: {
        int k = 0;
        for (Mesh *m : targets) {
            if (!m || m->kind == MeshKind::Shape)
                continue;
            Box3 box;
            const std::vector<FlaggedContour> regions = modelOutlines({m}, box);
            if (regions.empty() || box.isEmpty())
                continue;
            // This stage runs on a scale of 100: it starts at 10, reaches 35 with the step below,
            // and leaves 65 to share among the tools.
            stage(stageText(++k, targets.size()), 100, 10);
            // Both heights must be set before the tools run, since applyFloor and the additional
            // tools' settings read them.
            regionBottomZ = box.min.z;
            regionTopZ = box.max.z;
            step(25);
            // In layers, each region takes 3e + 4 steps. With one additional tool and two regions,
            // 65 / 7 / 2 is about 4.6, rounded up to 5 per step.
            const double share = 65.0 / double(3 * e + 4) / double(regions.size());
            progressStep = std::max(1, static_cast<int>(std::ceil(share)));
            for (const FlaggedContour &c : regions)
                if (!toolsOver(c, static_cast<std::uint32_t>(progressStep)))
                    return cam::kReliefToolRefused;
        }
        break;
    }
    case 1: {
        stage(QStringLiteral("1/1"), unitMaximum, 1);
        const FlaggedContour c = gridContour();
        updateZRange(targets);
        step(1);
        // Without a grid or an axis node the contour is empty, and the run ends normally with no
        // passes.
        if (c.points.empty())
            break;
        if (!toolsOver(c, 1))
            return cam::kReliefToolRefused;
        break;
    }
    case 2: {
        preview::splitVectorBoundedTargets(targets, vectorMeshes, modelMeshes,
                                           shape.kind == RunShape::ParallelRun);
        int k = 0;
        for (Mesh *v : vectorMeshes) {
            // The boundary goes into the generator anew for each line mesh, so the tools of one
            // line do not cut within the previous one's boundary.
            if (!setBoundaryFromLineMesh(v))
                continue;
            stage(stageText(++k, vectorMeshes.size()), unitMaximum, 1);
            const FlaggedContour c = lineMeshContour(v, true);
            // The heights come from the models; the line supplies only the outline. Without models
            // the earlier heights stay in force.
            updateZRange(modelMeshes);
            step(1);
            if (!toolsOver(c, 1))
                return cam::kReliefToolRefused;
        }
        break;
    }
    default:
        break;
    }
    return toolpath::kGenerationDone;
}

} // namespace preview
