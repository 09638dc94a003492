#include "internal/Path4dConnector.h"

#include "internal/LayerTransfers.h"
#include "../layer_planner/internal/PoseInterpolation.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fouraxis::layerplanner {

namespace {

void appendRebased(Path4d &path, Path4d piece)
{
    if (!path.empty())
        rebasePath4d(piece, path.back().angle_unwrapped);
    path.insert(path.end(), piece.begin(), piece.end());
}

// The link's emitted poses, each leg between them clear at the tool step: the moves the
// program makes, not only the line they were sampled from.
bool linkLegsClear(const ToolPose &from, const Path4d &link, const ToolPose &to,
                   const std::vector<const ContourAtom *> &atoms, const SlicePlannerParams &params)
{
    const ToolPose *previous = &from;
    for (const ToolPose &p : link) {
        if (!isStraightMoveClearAtToolStep(*previous, p, atoms, params))
            return false;
        previous = &p;
    }
    return isStraightMoveClearAtToolStep(*previous, to, atoms, params);
}

struct Joined
{
    TransferMotion motion;
    Path4d candidate;
};

// The safe transfer from the path's end to the oriented chain re-based onto it.
Joined transferTo(const AtomLayer &layer, const Path4d &path, Path4d candidate,
                  const std::vector<const ContourAtom *> &atoms, const SlicePlannerParams &params)
{
    rebasePath4d(candidate, path.back().angle_unwrapped);
    Joined j;
    j.motion = planSafeTransfer(path.back(), candidate.front(),
                                collectObstacleAtoms(layer, path.back(), params),
                                collectObstacleAtoms(layer, candidate.front(), params), atoms,
                                params);
    j.candidate = std::move(candidate);
    return j;
}

void appendJoined(Path4d &path, Joined &j)
{
    path.insert(path.end(), j.motion.poses.begin(), j.motion.poses.end());
    j.candidate.front().motion = PoseMotion::Transfer;
    j.candidate.front().direct_link = false;
    path.insert(path.end(), j.candidate.begin(), j.candidate.end());
}

Path4d searchChainOrder(const AtomLayer &layer, const std::vector<Path4d> &chains,
                        const std::vector<const ContourAtom *> &atoms,
                        const SlicePlannerParams &params, UnjoinedCuts *unjoined)
{
    const std::size_t n = chains.size();
    std::vector<float> cut(n);
    for (std::size_t j = 0; j < n; ++j)
        cut[j] = pathCutLength(chains[j]);
    // A whole join beats any partial one; among partial ones the most cut, then the shortest.
    bool bestWhole = false;
    float bestCut = -1.0f;
    float bestTotal = std::numeric_limits<float>::infinity();
    Path4d best;
    std::vector<bool> bestVisited;
    for (std::size_t s = 0; s < n; ++s)
        for (int so = 0; so < 2; ++so) {
            Path4d current = so == 0 ? chains[s] : reversePath4d(chains[s]);
            std::vector<bool> visited(n, false);
            visited[s] = true;
            float total = 0.0f;
            bool failed = false;
            for (std::size_t placed = 1; placed < n; ++placed) {
                float stepBest = std::numeric_limits<float>::infinity();
                std::size_t chosen = n;
                Joined kept;
                for (std::size_t j = 0; j < n; ++j) {
                    if (visited[j])
                        continue;
                    for (int o = 0; o < 2; ++o) {
                        Joined c = transferTo(layer, current,
                                              o == 0 ? chains[j] : reversePath4d(chains[j]),
                                              atoms, params);
                        if (c.motion.ok && c.motion.length_mm < stepBest) {
                            stepBest = c.motion.length_mm;
                            chosen = j;
                            kept = std::move(c);
                        }
                    }
                }
                if (chosen == n) {
                    failed = true;
                    break;
                }
                appendJoined(current, kept);
                visited[chosen] = true;
                total += stepBest;
            }
            if (!failed) {
                if (!bestWhole || total < bestTotal) {
                    bestWhole = true;
                    bestTotal = total;
                    best = std::move(current);
                    bestVisited = visited;
                }
                continue;
            }
            if (bestWhole || !unjoined)
                continue;
            float taken = 0.0f;
            for (std::size_t j = 0; j < n; ++j)
                taken += visited[j] ? cut[j] : 0.0f;
            if (taken > bestCut || (taken == bestCut && total < bestTotal)) {
                bestCut = taken;
                bestTotal = total;
                best = std::move(current);
                bestVisited = visited;
            }
        }
    if (!bestWhole && !unjoined)
        throw std::runtime_error("Unable to connect Path4d components safely in layer " +
                                 std::to_string(layer.slice_index));
    for (std::size_t j = 0; j < n && unjoined; ++j)
        if (!bestVisited[j]) {
            ++unjoined->components;
            unjoined->cut_length_mm += cut[j];
        }
    return best;
}

Path4d joinChainsInOrder(const AtomLayer &layer, const std::vector<Path4d> &chains,
                         const std::vector<const ContourAtom *> &atoms,
                         const SlicePlannerParams &params, UnjoinedCuts *unjoined)
{
    Path4d result = chains[0];
    for (std::size_t j = 1; j < chains.size(); ++j) {
        if (chains[j].empty())
            continue;
        std::optional<Joined> kept;
        for (int o = 0; o < 2; ++o) {
            Joined c = transferTo(layer, result, o == 0 ? chains[j] : reversePath4d(chains[j]),
                                  atoms, params);
            if (c.motion.ok && (!kept || c.motion.length_mm < kept->motion.length_mm))
                kept = std::move(c);
        }
        if (!kept) {
            if (!unjoined)
                throw std::runtime_error(
                    "Unable to safely transfer between intra-contour toolpath components in "
                    "layer " +
                    std::to_string(layer.slice_index));
            ++unjoined->components;
            unjoined->cut_length_mm += pathCutLength(chains[j]);
            continue;
        }
        appendJoined(result, *kept);
    }
    return result;
}

} // namespace

float pathCutLength(const Path4d &path)
{
    double length = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i].motion == PoseMotion::Cut) {
            const Vec3f &a = path[i - 1].cl, &b = path[i].cl;
            length += std::sqrt(double(b[0] - a[0]) * (b[0] - a[0]) +
                                double(b[1] - a[1]) * (b[1] - a[1]) +
                                double(b[2] - a[2]) * (b[2] - a[2]));
        }
    return float(length);
}

std::string unjoinedNote(const UnjoinedCuts &unjoined)
{
    if (unjoined.components == 0)
        return {};
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "; " << unjoined.components << " piece" << (unjoined.components == 1 ? "" : "s")
        << " left out, no safe transfer reaches " << (unjoined.components == 1 ? "it" : "them")
        << " (" << std::fixed << std::setprecision(3) << unjoined.cut_length_mm
        << " mm of cut)";
    return out.str();
}

Path4d joinComponentsSafely(const AtomLayer &layer, const std::vector<Path4d> &components,
                            const std::vector<const ContourAtom *> &atoms,
                            const SlicePlannerParams &params, bool reorder,
                            UnjoinedCuts *unjoined)
{
    if (components.empty())
        return {};
    if (components.size() == 1)
        return components.front();
    return reorder ? searchChainOrder(layer, components, atoms, params, unjoined)
                   : joinChainsInOrder(layer, components, atoms, params, unjoined);
}

void rebasePath4d(Path4d &piece, float reference)
{
    if (piece.empty())
        return;
    const float shift =
        unwrapAngleNear(piece.front().angle, reference) - piece.front().angle_unwrapped;
    for (ToolPose &p : piece)
        p.angle_unwrapped += shift;
}

Path4d traceComponentChain(std::int32_t entry, const std::vector<ComponentPaths> &paths,
                           const std::vector<Path4dEndpoint> &endpoints,
                           const std::vector<std::int32_t> &pairing, std::vector<bool> &used,
                           const std::vector<const ContourAtom *> &atoms,
                           const SlicePlannerParams &params, bool pcStrategy)
{
    Path4d chain;
    bool incomingCut = false;
    std::int32_t e = entry;
    for (;;) {
        const Path4dEndpoint &at = endpoints[std::size_t(e)];
        const std::size_t s = std::size_t(at.segment);
        if (used[s])
            return chain;
        Path4d piece = at.is_start ? paths[s].forward : paths[s].reversed;
        if (!piece.empty()) {
            piece.front().motion = incomingCut ? PoseMotion::Cut : PoseMotion::Transfer;
            piece.front().direct_link = incomingCut;
        }
        appendRebased(chain, std::move(piece));
        used[s] = true;
        const std::int32_t x = at.is_start ? std::int32_t(2 * s + 1) : std::int32_t(2 * s);
        const std::int32_t partner = pairing[std::size_t(x)];
        if (partner < 0 || chain.empty())
            return chain;
        const Path4dEndpoint &t = endpoints[std::size_t(partner)];
        ToolPose target = endpointPose(t, paths);
        target.angle_unwrapped = unwrapAngleNear(target.angle, chain.back().angle_unwrapped);
        Path4d link;
        if (pcStrategy) {
            appendInterpolatedPoses(link, chain.back(), target, PoseMotion::Cut, params, false);
            if (!linkLegsClear(chain.back(), link, target, atoms, params))
                return chain;
        } else {
            const auto m = planEndpointTransfer(chain.back(), target, atoms, params);
            if (!m || !m->ok || m->kind != TransferKind::Direct ||
                !isStraightMoveClear(chain.back(), target, atoms, params, params.atomic_spacing_mm))
                return chain;
            link = m->poses;
        }
        const auto label = [&](ToolPose &p) {
            p.motion = t.crosses_filtered ? PoseMotion::Transfer : PoseMotion::Cut;
            p.direct_link = !t.crosses_filtered;
        };
        for (ToolPose &p : link)
            label(p);
        chain.insert(chain.end(), link.begin(), link.end());
        if (used[std::size_t(t.segment)]) {
            label(target);
            chain.push_back(target);
            return chain;
        }
        incomingCut = !t.crosses_filtered;
        e = partner;
    }
}

Path4d connectLayerPath4d(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                          const SlicePlannerParams &params, bool reorderComponents,
                          UnjoinedCuts *unjoined)
{
    if (segments.empty())
        return {};
    const std::vector<const ContourAtom *> atoms = collectLayerAtoms(layer);
    std::vector<ComponentPaths> paths = buildComponentPaths(layer, segments, params);
    std::vector<Path4dEndpoint> endpoints = buildPath4dEndpoints(layer, segments);
    std::vector<std::int32_t> pairing =
        pairPath4dEndpoints(layer, segments, endpoints, paths, atoms, params, reorderComponents);
    choosePath4dConnectorDirections(layer, segments, endpoints, pairing, paths, params);
    const bool pc = params.connection_strategy == LayerConnectionStrategy::PcPath4dClosedContours;
    if (params.connection_strategy == LayerConnectionStrategy::Path4dClosedContours)
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            const std::int32_t p = pairing[i];
            if (p > std::int32_t(i) &&
                !hasDirectCuttingConnection(endpoints[i], endpoints[std::size_t(p)], paths, atoms,
                                            params)) {
                pairing[i] = -1;
                pairing[std::size_t(p)] = -1;
            }
        }

    const std::size_t n = segments.size();
    std::vector<bool> used(n, false);
    std::vector<Path4d> chains;
    for (;;) {
        std::int32_t entry = -1, loopEntry = -1;
        for (std::size_t k = 0; k < n && entry < 0; ++k) {
            if (used[k])
                continue;
            if (loopEntry < 0)
                loopEntry = std::int32_t(2 * k);
            if (pairing[2 * k] < 0)
                entry = std::int32_t(2 * k);
            else if (pairing[2 * k + 1] < 0)
                entry = std::int32_t(2 * k + 1);
        }
        if (loopEntry < 0)
            break;
        Path4d chain = traceComponentChain(entry >= 0 ? entry : loopEntry, paths, endpoints,
                                           pairing, used, atoms, params, pc);
        if (!chain.empty())
            chains.push_back(std::move(chain));
    }
    return joinComponentsSafely(layer, chains, atoms, params, reorderComponents, unjoined);
}

} // namespace fouraxis::layerplanner
