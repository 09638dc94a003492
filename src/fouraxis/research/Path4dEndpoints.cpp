#include "internal/Path4dEndpoints.h"

#include "../layer_planner/internal/AngleHelpers.h"
#include "../layer_planner/internal/AtomToolTests.h"
#include "internal/LayerTransfers.h"
#include "../layer_planner/internal/PoseInterpolation.h"
#include "../layer_planner/internal/SegmentPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace fouraxis::layerplanner {

const char *const kEmptyPath4dSegment = "Path4d connector received an empty path segment";

namespace {

constexpr float kBinAngle = 0.08726647f;
constexpr float kUnreached = std::numeric_limits<float>::infinity();

bool masksShare(const std::array<std::uint64_t, 2> &a, const std::array<std::uint64_t, 2> &b)
{
    return (a[0] & b[0]) != 0 || (a[1] & b[1]) != 0;
}

float dot2(const std::array<float, 2> &a, const std::array<float, 2> &b)
{
    return a[0] * b[0] + a[1] * b[1];
}

float distance2(const std::array<float, 2> &a, const std::array<float, 2> &b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

float distance3(const Vec3f &a, const Vec3f &b)
{
    const float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return std::sqrt(x * x + y * y + z * z);
}

const ContourAtom &segmentAtom(const AtomLayer &layer, const MdsSegment &segment,
                               std::int32_t atom)
{
    if (segment.contour < 0 || std::size_t(segment.contour) >= layer.contours.size())
        throw std::runtime_error("MDS segment references an invalid contour");
    const auto &contour = layer.contours[std::size_t(segment.contour)];
    if (atom < 0 || std::size_t(atom) >= contour.size())
        throw std::runtime_error("MDS segment references an invalid atom");
    return contour[std::size_t(atom)];
}

struct PairCandidate
{
    float cost;
    std::int32_t a, b;
    bool crosses_filtered;
};

// The matching rounds of the tested strategy share the used flags of one pairing.
struct Matching
{
    const AtomLayer &layer;
    const SlicePlannerParams &params;
    const std::vector<ComponentPaths> &paths;
    const std::vector<const ContourAtom *> &atoms;
    std::vector<Path4dEndpoint> &endpoints;
    std::vector<std::int32_t> &pairing;
    std::vector<bool> used;
    std::vector<bool> member;
    std::vector<std::vector<std::int32_t>> adjacency;
    std::vector<PairCandidate> candidates;

    void score(std::int32_t a, std::int32_t b, bool sameContour)
    {
        if (a >= b || !member[std::size_t(a)] || !member[std::size_t(b)] ||
            used[std::size_t(a)] || used[std::size_t(b)])
            return;
        const Path4dEndpoint &ea = endpoints[std::size_t(a)], &eb = endpoints[std::size_t(b)];
        if (sameContour) {
            if (ea.contour != eb.contour || ea.segment == eb.segment || !masksShare(ea.mask, eb.mask))
                return;
        } else if (ea.contour == eb.contour || !(dot2(ea.direction, eb.direction) > 0.0f)) {
            return;
        }
        const float h = params.tool_tip_radius_mm / 2.0f;
        const std::array<float, 2> qa{ea.position[0] + h * ea.normal[0],
                                      ea.position[1] + h * ea.normal[1]};
        const std::array<float, 2> qb{eb.position[0] + h * eb.normal[0],
                                      eb.position[1] + h * eb.normal[1]};
        if (lineCrossesLayerContours(qa, qb, layer))
            return;
        if (!hasDirectCuttingConnection(ea, eb, paths, atoms, params))
            return;
        const float turn = std::acos(std::clamp(dot2(ea.direction, eb.direction), -1.0f, 1.0f));
        const float cost =
            distance2(ea.position, eb.position) + 0.15f * turn +
            0.15f * std::fabs(wrapPi(endpointPose(eb, paths).angle - endpointPose(ea, paths).angle));
        candidates.push_back({cost, a, b, shorterArcHasFilteredAtom(layer, ea, eb)});
    }

    void match(const std::vector<std::int32_t> &list, bool sameContour, bool useAdjacency)
    {
        std::fill(member.begin(), member.end(), false);
        for (std::int32_t e : list)
            member[std::size_t(e)] = true;
        candidates.clear();
        if (useAdjacency) {
            for (std::int32_t a : list)
                for (std::int32_t b : adjacency[std::size_t(a)])
                    score(a, b, sameContour);
        } else {
            for (std::size_t p = 0; p < list.size(); ++p)
                for (std::size_t q = p + 1; q < list.size(); ++q)
                    score(list[p], list[q], sameContour);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PairCandidate &x, const PairCandidate &y) { return x.cost < y.cost; });
        for (const PairCandidate &c : candidates) {
            if (used[std::size_t(c.a)] || used[std::size_t(c.b)])
                continue;
            pairing[std::size_t(c.a)] = c.b;
            pairing[std::size_t(c.b)] = c.a;
            endpoints[std::size_t(c.a)].crosses_filtered = c.crosses_filtered;
            endpoints[std::size_t(c.b)].crosses_filtered = c.crosses_filtered;
            used[std::size_t(c.a)] = used[std::size_t(c.b)] = true;
        }
    }
};

// Endpoints per contour in index order, and each list sorted by atom index.
std::map<std::int32_t, std::vector<std::int32_t>>
endpointsByContour(const std::vector<Path4dEndpoint> &endpoints)
{
    std::map<std::int32_t, std::vector<std::int32_t>> out;
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        out[endpoints[i].contour].push_back(std::int32_t(i));
    return out;
}

} // namespace

std::vector<ComponentPaths> buildComponentPaths(const AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params)
{
    std::vector<ComponentPaths> out;
    out.reserve(segments.size());
    for (const MdsSegment &segment : segments)
        out.push_back({buildSegmentPoses(layer, segment, false, params, false),
                       buildSegmentPoses(layer, segment, true, params, false)});
    return out;
}

std::vector<Path4dEndpoint> buildPath4dEndpoints(const AtomLayer &layer,
                                                 const std::vector<MdsSegment> &segments)
{
    std::vector<Path4dEndpoint> out;
    out.reserve(2 * segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const MdsSegment &segment = segments[k];
        if (segment.atoms.empty() || segment.directions.empty())
            throw std::runtime_error(kEmptyPath4dSegment);
        for (bool start : {true, false}) {
            Path4dEndpoint e;
            e.segment = std::int32_t(k);
            e.contour = segment.contour;
            e.atom = start ? segment.atoms.front() : segment.atoms.back();
            e.is_start = start;
            const ContourAtom &atom = segmentAtom(layer, segment, e.atom);
            e.position = {atom.contact_mid[0], atom.contact_mid[1]};
            const float n2 = atom.normal[0] * atom.normal[0] + atom.normal[1] * atom.normal[1];
            e.normal = {atom.normal[0], atom.normal[1]};
            if (n2 > 1e-12f) {
                const float l = std::sqrt(n2);
                e.normal = {atom.normal[0] / l, atom.normal[1] / l};
            }
            const std::size_t m = segment.directions.size();
            const DirectionInterval &own = start ? segment.directions.front() : segment.directions.back();
            e.mask = own.mask;
            if (m > 1) {
                const DirectionInterval &next = start ? segment.directions[1] : segment.directions[m - 2];
                const std::array<std::uint64_t, 2> both{own.mask[0] & next.mask[0],
                                                        own.mask[1] & next.mask[1]};
                if (both[0] != 0 || both[1] != 0)
                    e.mask = both;
            }
            e.direction = meanSetDirection(e.mask, intervalMidAngle(own));
            out.push_back(e);
        }
    }
    return out;
}

const ToolPose &endpointPose(const Path4dEndpoint &endpoint, const std::vector<ComponentPaths> &paths)
{
    const Path4d &forward = paths[std::size_t(endpoint.segment)].forward;
    if (forward.empty())
        throw std::runtime_error(kEmptyPath4dSegment);
    return endpoint.is_start ? forward.front() : forward.back();
}

bool lineCrossesLayerContours(const std::array<float, 2> &p, const std::array<float, 2> &q,
                              const AtomLayer &layer)
{
    for (const auto &contour : layer.contours)
        for (const ContourAtom &atom : contour)
            if (segmentsIntersect2d(p, q, {atom.contact_start[0], atom.contact_start[1]},
                                    {atom.contact_end[0], atom.contact_end[1]}))
                return true;
    return false;
}

bool shorterArcHasFilteredAtom(const AtomLayer &layer, const Path4dEndpoint &a,
                               const Path4dEndpoint &b)
{
    if (a.contour != b.contour || a.contour < 0 || std::size_t(a.contour) >= layer.contours.size())
        return false;
    const auto &contour = layer.contours[std::size_t(a.contour)];
    const std::int32_t n = std::int32_t(contour.size());
    if (n == 0 || a.atom < 0 || a.atom >= n || b.atom < 0 || b.atom >= n)
        return false;
    const auto walk = [&](int step, float &length) {
        bool flag = false;
        std::int32_t at = a.atom;
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t next = (at + step + n) % n;
            length += distance3(contour[std::size_t(at)].offset_mid, contour[std::size_t(next)].offset_mid);
            at = next;
            if (at == b.atom)
                break;
            flag = flag || contour[std::size_t(at)].short_filtered;
        }
        return flag;
    };
    float backLength = 0.0f, foreLength = 0.0f;
    const bool back = walk(-1, backLength), fore = walk(+1, foreLength);
    if (foreLength > backLength + 1e-5f)
        return back;
    if (backLength > foreLength + 1e-5f)
        return fore;
    return back || fore;
}

bool hasDirectCuttingConnection(const Path4dEndpoint &a, const Path4dEndpoint &b,
                                const std::vector<ComponentPaths> &paths,
                                const std::vector<const ContourAtom *> &atoms,
                                const SlicePlannerParams &params)
{
    const ToolPose &p = endpointPose(a, paths);
    ToolPose q = endpointPose(b, paths);
    q.angle_unwrapped = unwrapAngleNear(q.angle, p.angle_unwrapped);
    const auto m = planEndpointTransfer(p, q, atoms, params);
    return m && m->ok && m->kind == TransferKind::Direct &&
           isStraightMoveClear(p, q, atoms, params, params.atomic_spacing_mm);
}

std::vector<std::int32_t> pairPath4dEndpoints(const AtomLayer &layer,
                                              const std::vector<MdsSegment> &segments,
                                              std::vector<Path4dEndpoint> &endpoints,
                                              const std::vector<ComponentPaths> &paths,
                                              const std::vector<const ContourAtom *> &atoms,
                                              const SlicePlannerParams &params,
                                              bool reorderComponents)
{
    std::vector<std::int32_t> pairing(endpoints.size(), -1);
    const auto byContour = endpointsByContour(endpoints);

    if (params.connection_strategy == LayerConnectionStrategy::PcPath4dClosedContours) {
        std::map<std::int32_t, std::vector<std::int32_t>> groups;
        for (std::size_t k = 0; k < segments.size(); ++k)
            groups[segments[k].contour].push_back(std::int32_t(k));
        for (auto &[contour, g] : groups) {
            std::stable_sort(g.begin(), g.end(), [&](std::int32_t x, std::int32_t y) {
                return segments[std::size_t(x)].atoms.front() < segments[std::size_t(y)].atoms.front();
            });
            const std::size_t m = g.size();
            for (std::size_t i = 0; i < m; ++i) {
                const std::int32_t e = 2 * g[i] + 1, s = 2 * g[(i + 1) % m];
                if (g[i] != g[(i + 1) % m] && pairing[std::size_t(e)] < 0 &&
                    pairing[std::size_t(s)] < 0 &&
                    masksShare(endpoints[std::size_t(e)].mask, endpoints[std::size_t(s)].mask)) {
                    pairing[std::size_t(e)] = s;
                    pairing[std::size_t(s)] = e;
                }
            }
        }
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            if (pairing[i] >= 0)
                continue;
            float best = kUnreached;
            std::int32_t partner = -1;
            for (std::size_t j = 0; j < endpoints.size(); ++j) {
                if (j == i || pairing[j] >= 0 || endpoints[j].contour == endpoints[i].contour ||
                    !(dot2(endpoints[i].direction, endpoints[j].direction) > 0.0f))
                    continue;
                const float d = distance2(endpoints[i].position, endpoints[j].position);
                if (d < best) {
                    best = d;
                    partner = std::int32_t(j);
                }
            }
            if (partner >= 0) {
                pairing[i] = partner;
                pairing[std::size_t(partner)] = std::int32_t(i);
            }
        }
        return pairing;
    }

    Matching matching{layer, params, paths, atoms, endpoints, pairing, {}, {}, {}, {}};
    matching.used.assign(endpoints.size(), false);
    matching.member.assign(endpoints.size(), false);
    matching.adjacency.assign(endpoints.size(), {});
    for (const auto &[contour, members] : byContour) {
        std::vector<std::int32_t> l = members;
        std::stable_sort(l.begin(), l.end(), [&](std::int32_t x, std::int32_t y) {
            return endpoints[std::size_t(x)].atom < endpoints[std::size_t(y)].atom;
        });
        const std::size_t n = l.size();
        if (n < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i)
            for (int side : {-1, +1})
                for (std::size_t j = 1; j < n; ++j) {
                    const std::size_t k = side < 0 ? (i + n - j) % n : (i + j) % n;
                    if (endpoints[std::size_t(l[k])].segment != endpoints[std::size_t(l[i])].segment) {
                        matching.adjacency[std::size_t(l[i])].push_back(l[k]);
                        break;
                    }
                }
    }
    for (const auto &[contour, members] : byContour)
        matching.match(members, true, true);
    for (const auto &[contour, members] : byContour) {
        std::vector<std::int32_t> open;
        for (std::int32_t e : members)
            if (!matching.used[std::size_t(e)])
                open.push_back(e);
        if (open.size() >= 2)
            matching.match(open, true, false);
    }
    if (reorderComponents) {
        std::vector<std::int32_t> open;
        for (std::size_t e = 0; e < endpoints.size(); ++e)
            if (!matching.used[e])
                open.push_back(std::int32_t(e));
        if (!open.empty())
            matching.match(open, false, false);
    }
    return pairing;
}

std::vector<float> solveSegmentDirections(const std::vector<DirectionInterval> &intervals,
                                          const Path4d &forward, std::optional<int> startBin,
                                          std::optional<int> endBin)
{
    const std::size_t n = intervals.size();
    if (n == 0)
        return {};
    const auto unary = [&](std::size_t k, int j) {
        const float d = k < forward.size() ? std::fabs(wrapPi(forward[k].angle - float(j) * kBinAngle)) : 0.0f;
        return 0.001f * d * d;
    };
    if (n == 1 && startBin && endBin && *startBin != *endBin) {
        int chosen = *startBin;
        float best = kUnreached;
        for (int j = 0; j < kDirectionCount; ++j) {
            if (!directionInMask(intervals[0].mask, j))
                continue;
            const float d = std::fabs(wrapPi(float(*endBin - j) * kBinAngle)) +
                            std::fabs(wrapPi(float(*startBin - j) * kBinAngle));
            if (d < best) {
                best = d;
                chosen = j;
            }
        }
        startBin = endBin = chosen;
    }
    std::vector<float> cost(n * kDirectionCount, kUnreached);
    std::vector<int> back(n * kDirectionCount, -1);
    for (int j = 0; j < kDirectionCount; ++j)
        if (directionInMask(intervals[0].mask, j) && (!startBin || j == *startBin) &&
            (n != 1 || !endBin || j == *endBin))
            cost[std::size_t(j)] = unary(0, j);
    for (std::size_t k = 1; k < n; ++k)
        for (int l = 0; l < kDirectionCount; ++l) {
            if (!directionInMask(intervals[k].mask, l) || (k == n - 1 && endBin && l != *endBin))
                continue;
            float &c = cost[k * kDirectionCount + std::size_t(l)];
            for (int m = 0; m < kDirectionCount; ++m) {
                const float previous = cost[(k - 1) * kDirectionCount + std::size_t(m)];
                if (!std::isfinite(previous))
                    continue;
                const float turn = wrapPi(float(l - m) * kBinAngle);
                const float t = turn * turn + previous + unary(k, l);
                if (t < c) {
                    c = t;
                    back[k * kDirectionCount + std::size_t(l)] = m;
                }
            }
        }
    int bin = -1;
    float best = kUnreached;
    for (int j = 0; j < kDirectionCount; ++j)
        if (cost[(n - 1) * kDirectionCount + std::size_t(j)] < best) {
            best = cost[(n - 1) * kDirectionCount + std::size_t(j)];
            bin = j;
        }
    if (bin < 0)
        throw std::runtime_error("Unable to satisfy Path4d endpoint direction constraints");
    std::vector<float> out(n);
    for (std::size_t k = n; k-- > 0;) {
        out[k] = float(bin) * kBinAngle;
        bin = back[k * kDirectionCount + std::size_t(bin)];
    }
    return out;
}

void choosePath4dConnectorDirections(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                     const std::vector<Path4dEndpoint> &endpoints,
                                     const std::vector<std::int32_t> &pairing,
                                     std::vector<ComponentPaths> &paths,
                                     const SlicePlannerParams &params)
{
    std::vector<std::optional<int>> choice(endpoints.size());
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        const std::int32_t a = pairing[i];
        if (a < 0 || std::size_t(a) <= i)
            continue;
        const Path4dEndpoint &ei = endpoints[i], &ea = endpoints[std::size_t(a)];
        const bool sameContour = ei.contour == ea.contour;
        const float ai = std::atan2(ei.direction[1], ei.direction[0]);
        const float aa = std::atan2(ea.direction[1], ea.direction[0]);
        float best = kUnreached;
        int bk = -1, bl = -1;
        for (int k = 0; k < kDirectionCount; ++k) {
            if (!directionInMask(ei.mask, k))
                continue;
            for (int l = 0; l < kDirectionCount; ++l) {
                if (!directionInMask(ea.mask, l))
                    continue;
                if (sameContour ? l != k
                                : std::cos(float(k) * kBinAngle) * std::cos(float(l) * kBinAngle) +
                                          std::sin(float(k) * kBinAngle) * std::sin(float(l) * kBinAngle) <=
                                      0.0f)
                    continue;
                const float d = std::fabs(wrapPi(ai - float(k) * kBinAngle)) +
                                std::fabs(wrapPi(aa - float(l) * kBinAngle));
                if (d < best) {
                    best = d;
                    bk = k;
                    bl = l;
                }
            }
        }
        if (bk < 0)
            throw std::runtime_error("Unable to choose Path4d connector directions");
        choice[i] = bk;
        choice[std::size_t(a)] = bl;
    }
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const MdsSegment &segment = segments[s];
        Path4d &forward = paths[s].forward;
        const std::vector<float> angles =
            solveSegmentDirections(segment.directions, forward, choice[2 * s], choice[2 * s + 1]);
        for (std::size_t e = 0; e < forward.size() && e < angles.size() && e < segment.atoms.size(); ++e) {
            const ToolPose old = forward[e];
            ToolPose turned = makeAtomPose(segmentAtom(layer, segment, segment.atoms[e]),
                                           wrapAngle(angles[e]), old.layer, params);
            turned.motion = old.motion;
            turned.direct_link = old.direct_link;
            forward[e] = turned;
        }
        unwrapPathAngles(forward);
        Path4d reversed(forward.rbegin(), forward.rend());
        for (ToolPose &p : reversed)
            p.motion = PoseMotion::Cut;
        unwrapPathAngles(reversed);
        paths[s].reversed = std::move(reversed);
    }
}

} // namespace fouraxis::layerplanner
