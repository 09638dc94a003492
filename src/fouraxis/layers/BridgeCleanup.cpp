/*
 * Tests candidate bridges across a layer against that layer's own contours and turns what survives
 * into pieces of poses in the combined result. cleanupArtificialBridges derives the plane frame
 * and lengths once and gathers the contours by layer index. cleanOne then runs per bridge in
 * parallel, reading that shared data and filling its own result slot. A serial pass in input order
 * drops repeats, counts outcomes and appends the pieces, so the outcome does not hang on thread
 * timing. The layer pointers reach into mds.layers, which must not be resized in between.
 */
#include "internal/BridgeCleanup.h"

#include "internal/PlaneFrame.h"
#include "internal/SliceKernel.h"

#include "../internal/ParallelItems.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace fouraxis {

namespace bridgecleanup {

// NoLayerData is the default an early return leaves behind; it is counted as a clearance skip.
enum Kind
{
    NoLayerData = 0,
    TooShort = 1,
    NoClearRun = 2,
    NoClearDirection = 3,
    Accepted = 4,
};

struct LayerEntry
{
    MdsLayer *layer = nullptr;
    std::vector<PlanePolygon> contours;
};

// a and b are the projected ends before trimming, since repeats are recognised by them; target is
// written through in the serial pass, not by cleanOne.
struct RecordResult
{
    int kind = NoLayerData;
    std::int32_t layer = 0;
    PlanePoint a{}, b{};
    MdsLayer *target = nullptr;
    std::vector<std::vector<MdsPose>> pieces;
};

struct Setting
{
    PlaneFrame frame;
    Vec3 n{};
    PlanePoint axisPoint{};
    // k is the clearance radius, d the upper limit of the sample step, m the shortest run worth
    // keeping and q the reach of the tool from its position.
    float k = 0, kSq = 0, d = 0, m = 0, q = 0;
};

float dist(const PlanePoint &a, const PlanePoint &b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

// Tests a disc of radius k about p. The inside of a loop counts as solid, nested loops too, and a
// distance of exactly k passes.
bool sampleClear(const PlanePoint &p, const std::vector<PlanePolygon> &contours, float kSq)
{
    for (const PlanePolygon &c : contours) {
        if (pointInPolygon(p, c))
            return false;
        for (std::size_t i = 0; i < c.size(); ++i)
            if (pointSegmentDistanceSq(p, c[i], c[(i + 1) % c.size()]) < kSq)
                return false;
    }
    return true;
}

bool toolClear(const PlanePoint &p, const PlanePoint &top,
               const std::vector<PlanePolygon> &contours, float kSq)
{
    for (const PlanePolygon &c : contours) {
        if (pointInPolygon(p, c) || pointInPolygon(top, c))
            return false;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const PlanePoint &e0 = c[i];
            const PlanePoint &e1 = c[(i + 1) % c.size()];
            // Crossing has to be ruled out first: two long segments can cross with their four ends
            // far apart. Without a crossing the shortest distance lies at one of the four ends, so
            // the four distances below are enough.
            if (classifySegmentPair(p, top, e0, e1) != 0)
                return false;
            const float d =
                std::min({pointSegmentDistanceSq(p, e0, e1), pointSegmentDistanceSq(top, e0, e1),
                          pointSegmentDistanceSq(e0, p, top), pointSegmentDistanceSq(e1, p, top)});
            if (d < kSq)
                return false;
        }
    }
    return true;
}

RecordResult cleanOne(const ArtificialBridge &record, const Setting &s,
                      const std::unordered_map<std::int32_t, LayerEntry> &lookup)
{
    RecordResult r;
    r.layer = record.layer;
    const auto it = lookup.find(record.layer);
    if (it == lookup.end() || !it->second.layer || it->second.contours.empty())
        return r;
    const std::vector<PlanePolygon> &contours = it->second.contours;
    const auto &u = s.frame.u;
    const auto &v = s.frame.v;
    auto plane = [&](const Vec3 &p) {
        return PlanePoint{u[0] * p[0] + u[1] * p[1] + u[2] * p[2],
                          v[0] * p[0] + v[1] * p[1] + v[2] * p[2]};
    };
    PlanePoint A = plane(record.a), B = plane(record.b);
    r.a = A;
    r.b = B;
    r.target = it->second.layer;
    const float L = dist(A, B);
    // With k = 1.01 and m = 0.05 a bridge up to 2.07 long stops here. Past this test L is above
    // zero for the division, and more than m is left once both ends are trimmed by k.
    if (L <= 2 * s.k + s.m) {
        r.kind = TooShort;
        return r;
    }
    const PlanePoint dir{(B[0] - A[0]) / L, (B[1] - A[1]) / L};
    A = {A[0] + s.k * dir[0], A[1] + s.k * dir[1]};
    B = {B[0] - s.k * dir[0], B[1] - s.k * dir[1]};
    // A trimmed length of 0.25 with d = 0.1 gives N = 3: four samples about 0.083 apart, both ends
    // included.
    int N = int(std::ceil(dist(A, B) / s.d));
    if (N < 2)
        N = 1;
    std::vector<PlanePoint> P(std::size_t(N) + 1);
    std::vector<bool> clear(P.size());
    for (int i = 0; i <= N; ++i) {
        const float t = float(i) / float(N);
        P[std::size_t(i)] = {(1 - t) * A[0] + t * B[0], (1 - t) * A[1] + t * B[1]};
        clear[std::size_t(i)] = sampleClear(P[std::size_t(i)], contours, s.kSq);
    }
    PlanePoint mid{(A[0] + B[0]) / 2 - s.axisPoint[0], (A[1] + B[1]) / 2 - s.axisPoint[1]};
    // The search starts at the direction from the rotary axis out to the middle of the bridge; a
    // middle on the axis has none and takes the first plane axis.
    if (mid[0] * mid[0] + mid[1] * mid[1] <= 1e-12f)
        mid = {1, 0};
    const float phi = std::atan2(mid[1], mid[0]);
    // The poses are put at the height of end a; the height of b is not read.
    const float h = s.n[0] * record.a[0] + s.n[1] * record.a[1] + s.n[2] * record.a[2];
    bool usable = false;
    for (std::size_t j = 0; j < P.size();) {
        if (!clear[j]) {
            ++j;
            continue;
        }
        std::size_t e = j;
        while (e + 1 < P.size() && clear[e + 1])
            ++e;
        const std::size_t next = e + 1;
        if (e > j && dist(P[j], P[e]) >= s.m) {
            usable = true;
            std::vector<std::pair<std::size_t, std::size_t>> stack{{j, e}};
            while (!stack.empty()) {
                const auto [i0, i1] = stack.back();
                stack.pop_back();
                bool found = false;
                float theta = 0;
                for (int tryIndex = 0; tryIndex < 72 && !found; ++tryIndex) {
                    // Tries fan out from phi in 5-degree steps, 0, +1, -1, +2, -2 up to +36, so 72
                    // tries cover the turn once and the clear direction nearest phi wins.
                    const int o =
                        tryIndex == 0 ? 0 : (tryIndex % 2 ? (tryIndex + 1) / 2 : -tryIndex / 2);
                    theta = phi + float(o) * 6.2831855f / 72;
                    const PlanePoint reach{s.q * std::cos(theta), s.q * std::sin(theta)};
                    found = true;
                    for (std::size_t i = i0; i <= i1 && found; ++i)
                        found = toolClear(P[i], {P[i][0] + reach[0], P[i][1] + reach[1]}, contours,
                                          s.kSq);
                }
                if (found) {
                    Vec3 axisDir{};
                    for (std::size_t c = 0; c < 3; ++c)
                        axisDir[c] = std::cos(theta) * u[c] + std::sin(theta) * v[c];
                    axisDir = normalizeWithFallback(axisDir, s.n, {0, 0, 1});
                    std::vector<MdsPose> piece;
                    for (std::size_t i = i0; i <= i1; ++i) {
                        MdsPose pose;
                        for (std::size_t c = 0; c < 3; ++c)
                            pose.position[c] = P[i][0] * u[c] + P[i][1] * v[c] + h * s.n[c];
                        pose.direction = axisDir;
                        // The search saw this layer's contours alone, so the poses still ask for
                        // the check; their normal and masks stay zero.
                        pose.checkNeeded = 1;
                        piece.push_back(pose);
                    }
                    r.pieces.push_back(std::move(piece));
                } else if (i1 > i0 + 1) {
                    // Both halves keep the middle sample, so neighbouring pieces meet there:
                    // samples 0 to 5 split into 0 to 2 and 2 to 5. The stack takes the later half
                    // first, so the pieces of a split run come out from the b side towards a. A
                    // half shorter than m is dropped, as is a blocked run of two samples.
                    const std::size_t half = i0 + (i1 - i0) / 2;
                    if (dist(P[half], P[i0]) >= s.m)
                        stack.emplace_back(i0, half);
                    if (dist(P[i1], P[half]) >= s.m)
                        stack.emplace_back(half, i1);
                }
            }
        }
        j = next;
    }
    // One piece is enough for acceptance, even when other parts of the bridge found no direction.
    r.kind = !r.pieces.empty() ? Accepted : usable ? NoClearDirection : NoClearRun;
    return r;
}

} // namespace bridgecleanup

BridgeCleanupCounts cleanupArtificialBridges(CombinedMds &mds,
                                             const std::vector<ArtificialBridge> &bridges,
                                             const LayerContourMap &sliceContours,
                                             const std::array<float, 3> &axis, float atomicSpacing,
                                             float toolRadius, float toolLength)
{
    using namespace bridgecleanup;
    BridgeCleanupCounts counts;
    counts.candidates = bridges.size();
    if (bridges.empty() || mds.layers.empty())
        return counts;
    Setting s;
    s.frame = planeFrameFromAxis(axis);
    s.n = normalisedSliceAxis(axis);
    // The planning origin, a point of the rotary axis, in model coordinates; mds must hold its
    // frame before this call.
    const Vec3 c = toModelFrame(mds, {0, 0, 0});
    s.axisPoint = {s.frame.u[0] * c[0] + s.frame.u[1] * c[1] + s.frame.u[2] * c[2],
                   s.frame.v[0] * c[0] + s.frame.v[1] * c[1] + s.frame.v[2] * c[2]};
    const float r = std::max(toolRadius, 0.001f);
    s.k = r + 0.01f;
    s.kSq = s.k * s.k;
    const float spacing = std::max(atomicSpacing, 0.025f);
    // A tool radius of 1 and a spacing of 0.4 give k = 1.01, d = min(0.1, 0.4, 0.5) = 0.1 and m =
    // 0.1. The lower limits keep step and lengths above zero for zero or negative input.
    s.d = std::max(std::min({0.1f, spacing, r / 2}), 0.025f);
    s.m = std::max(spacing / 4, 0.05f);
    s.q = std::max(toolLength, 0.001f);

    std::unordered_map<std::int32_t, LayerEntry> lookup;
    for (MdsLayer &layer : mds.layers)
        lookup[layer.layerIndex].layer = &layer;
    for (const auto &[k, loops] : sliceContours) {
        const auto it = lookup.find(k);
        if (it == lookup.end())
            continue;
        for (const SectionLoop &loop : loops) {
            if (loop.size() <= 2)
                continue;
            PlanePolygon poly;
            for (const SectionPoint &p : loop)
                poly.push_back({s.frame.u[0] * p[0] + s.frame.u[1] * p[1] + s.frame.u[2] * p[2],
                                s.frame.v[0] * p[0] + s.frame.v[1] * p[1] + s.frame.v[2] * p[2]});
            it->second.contours.push_back(std::move(poly));
        }
    }

    std::vector<RecordResult> results(bridges.size());
    detail::parallelItems(
        bridges.size(), nullptr, 1,
        [&](std::size_t i) { results[i] = cleanOne(bridges[i], s, lookup); },
        detail::AfterFailure::RunRest);

    struct AcceptedBridge
    {
        std::int32_t layer;
        PlanePoint a, b;
    };
    std::vector<AcceptedBridge> accepted;
    auto near = [](const PlanePoint &x, const PlanePoint &y) {
        const float dx = x[0] - y[0], dy = x[1] - y[1];
        return dx * dx + dy * dy <= 4e-4f;
    };
    for (RecordResult &res : results) {
        if (res.kind == NoLayerData) {
            ++counts.skippedClearance;
            continue;
        }
        bool duplicate = false;
        // A repeat is matched in either direction, but against accepted bridges only; a repeat of
        // a refused bridge is judged and counted for itself.
        for (const AcceptedBridge &a : accepted)
            duplicate =
                duplicate || (a.layer == res.layer && ((near(a.a, res.a) && near(a.b, res.b)) ||
                                                       (near(a.a, res.b) && near(a.b, res.a))));
        // Dropped repeats raise no counter, so the outcomes can add up to less than candidates.
        if (duplicate)
            continue;
        switch (res.kind) {
        case TooShort:
            ++counts.skippedShort;
            break;
        case NoClearRun:
            ++counts.skippedClearance;
            break;
        case NoClearDirection:
            ++counts.skippedDirection;
            break;
        default:
            // Lists shorter than the pieces are padded first (0 reads as no tag), so the -1
            // lands on the new piece and not on an older one.
            res.target->pieceTags.resize(
                std::max(res.target->pieceTags.size(), res.target->pieces.size()), 0);
            res.target->pieceFlags.resize(
                std::max(res.target->pieceFlags.size(), res.target->pieces.size()), false);
            for (std::vector<MdsPose> &piece : res.pieces) {
                res.target->pieces.push_back(std::move(piece));
                res.target->pieceTags.push_back(-1);
                res.target->pieceFlags.push_back(false);
            }
            accepted.push_back({res.layer, res.a, res.b});
            ++counts.accepted;
        }
    }
    return counts;
}

} // namespace fouraxis
