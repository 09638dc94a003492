/*
 * Replaces stretches of a backbone tool path, layer by layer, with detours cut from a safe path.
 * Poses of both paths are located by their position along the layer's envelope, which is how a run
 * in one is matched to poses in the other. Constructing the splicer indexes the backbone,
 * findDetours then collects scored candidates from the safe pieces, and splice comes last,
 * choosing a non-overlapping set and rebuilding the pieces. A layer that lacks a safe counterpart,
 * an envelope or contours keeps its backbone pieces.
 */
#include "internal/DetourSplicing.h"

#include "internal/LayerLoop.h"
#include "internal/PlaneFrame.h"
#include "internal/SliceKernel.h"

#include <algorithm>
#include <cmath>

namespace fouraxis {

namespace splicing {

constexpr float kTwoDegrees = 2 * 3.14159265f / 180;

float dot3(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Lengths derived once from spacing and tool size. A pose within d of the envelope can count as on
// it, clearSq is the squared clearance to the safe outlines, and blockClear is the part of the
// tool axis next to the pose that the crossing test ignores.
struct Params
{
    float L, d, dSq, minRunLength, cell, clearSq, blockClear, window, H;
};

// A detour that could replace the poses start to end, both included, of one backbone piece. Its
// first and last poses are copies of those two backbone poses, and splice relies on that when
// joining.
struct Candidate
{
    std::size_t piece = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    float score = 0;
    std::vector<MdsPose> poses;
};

struct Anchor
{
    float param;
    std::size_t pose;
};

class LayerSplicer
{
public:
    LayerSplicer(const Params &params, const PlaneFrame &frame, const SectionLoop &envelope,
                 const std::vector<SectionLoop> &safeContours, const MdsLayer &backbone)
        : m_p(params), m_frame(frame), m_backbone(backbone)
    {
        m_envelope = buildPlanarContour(envelope, frame, params.cell);
        for (const SectionLoop &c : safeContours) {
            PlanarContour pc = buildPlanarContour(c, frame, params.cell);
            if (pc.points.size() >= 3)
                m_outlines.push_back(std::move(pc));
        }
        m_anchors.resize(backbone.pieces.size());
        m_params.resize(backbone.pieces.size());
        for (std::size_t k = 0; k < backbone.pieces.size(); ++k) {
            for (std::size_t i = 0; i < backbone.pieces[k].size(); ++i) {
                // Far from the envelope the grid finds nothing; a full scan keeps the param
                // a real position instead of 0.
                const float param =
                    projectOntoContour(backbone.pieces[k][i].position, m_envelope, frame, true)
                        .param;
                // The same param goes into two lists: the anchors are sorted for binary search,
                // while m_params stays in pose order so that blockedSegments can walk a range of
                // poses.
                m_anchors[k].push_back({param, i});
                m_params[k].push_back(param);
            }
            std::stable_sort(m_anchors[k].begin(), m_anchors[k].end(),
                             [](const Anchor &a, const Anchor &b) { return a.param < b.param; });
        }
        m_candidates.resize(backbone.pieces.size());
    }

    void findDetours(const std::vector<MdsPose> &piece);
    std::vector<std::vector<MdsPose>> splice();

private:
    PlanePoint plane(const Vec3 &p) const { return {dot3(p, m_frame.u), dot3(p, m_frame.v)}; }
    bool matchAnchor(float param, std::size_t &piece, std::size_t &pose) const;
    std::vector<bool> blockedSegments(const std::vector<MdsPose> &bb, std::size_t s, std::size_t e,
                                      std::size_t k) const;
    bool axisCrossesEnvelope(const Vec3 &position, Vec3 direction,
                             const std::vector<bool> &blocked) const;
    bool clearsEnvelope(const std::vector<MdsPose> &detour, const std::vector<bool> &blocked) const;

    Params m_p;
    PlaneFrame m_frame;
    // Held by reference, so the backbone layer must outlive the splicer.
    const MdsLayer &m_backbone;
    PlanarContour m_envelope;
    std::vector<PlanarContour> m_outlines;
    std::vector<std::vector<Anchor>> m_anchors;
    std::vector<std::vector<float>> m_params;
    std::vector<std::vector<Candidate>> m_candidates;
};

// Picks a backbone pose by envelope position: in each piece it tests the two sorted neighbours of
// param and keeps the closest, the first one on a tie. The outputs may be written even when it
// returns false, so they count only on success.
bool LayerSplicer::matchAnchor(float param, std::size_t &piece, std::size_t &pose) const
{
    float best = 0;
    bool found = false;
    const float total = m_envelope.total;
    // Positions run round a closed contour, so the shorter way counts: with a total of 100, the
    // positions 1 and 99 are 2 apart.
    auto distance = [&](float p) {
        float d = std::fabs(p - param);
        if (total > 0)
            d = std::min(d, total - d);
        return d;
    };
    for (std::size_t k = 0; k < m_anchors.size(); ++k) {
        const std::vector<Anchor> &list = m_anchors[k];
        if (list.empty())
            continue;
        auto it = std::lower_bound(list.begin(), list.end(), param,
                                   [](const Anchor &a, float v) { return a.param < v; });
        const std::size_t at = it == list.end() ? list.size() - 1 : std::size_t(it - list.begin());
        const std::size_t before = at == 0 ? 0 : at - 1;
        for (const std::size_t idx : {at, before}) {
            const float d = distance(list[idx].param);
            if (!found || d < best) {
                best = d;
                piece = k;
                pose = list[idx].pose;
                found = true;
            }
        }
    }
    return found && best <= 2 * m_p.d;
}

// Marks the envelope segments that the tool axis may not cross. A segment is open only if it lies
// near the replaced stretch s..e along the envelope and none of its samples is within the
// clearance of a safe outline. An envelope with practically no length leaves everything blocked.
std::vector<bool> LayerSplicer::blockedSegments(const std::vector<MdsPose> &, std::size_t s,
                                                std::size_t e, std::size_t k) const
{
    const std::size_t n = m_envelope.points.size();
    std::vector<bool> blocked(n, true);
    const float total = m_envelope.total;
    if (n < 1 || !(total > 1e-6f))
        return blocked;
    auto near = [total](float value, float reference) {
        while (value - reference > total / 2)
            value -= total;
        while (reference - value > total / 2)
            value += total;
        return value;
    };
    // Unwrapping from pose to pose keeps a stretch that passes the contour's start in one range:
    // with a total of 100, the params 98, 99, 1, 2 become 98, 99, 101, 102. A segment at 3 is
    // likewise moved to 103 before the window test.
    float previous = m_params[k][s];
    float lo = previous, hi = previous;
    for (std::size_t i = s + 1; i <= e; ++i) {
        previous = near(m_params[k][i], previous);
        lo = std::min(lo, previous);
        hi = std::max(hi, previous);
    }
    const float middle = (lo + hi) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint &a = m_envelope.points[i];
        const PlanePoint &b = m_envelope.points[(i + 1) % n];
        const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const float mid = near(m_envelope.cumulative[i] + len / 2, middle);
        if (mid < lo - m_p.window || mid > hi + m_p.window)
            continue;
        // Samples are at most half a spacing apart, or 0.01 for tiny spacings: with L = 1 a
        // segment of length 2.3 gets 5 steps, hence 6 samples including both ends.
        const int c = std::max(1, int(std::ceil(len / std::max(0.5f * m_p.L, 0.01f))));
        bool close = false;
        for (int j = 0; j <= c && !close; ++j) {
            const float t = float(j) / float(c);
            const PlanePoint q{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
            close = nearestOverContours(q, m_outlines, m_frame).distanceSq <= m_p.clearSq;
        }
        blocked[i] = close;
    }
    return blocked;
}

// Tests the tool axis, drawn from position over the length H and projected into the plane, against
// the blocked segments. A zero direction, an axis perpendicular to the plane and an envelope of
// fewer than three points all count as no crossing.
bool LayerSplicer::axisCrossesEnvelope(const Vec3 &position, Vec3 direction,
                                       const std::vector<bool> &blocked) const
{
    const float sq = dot3(direction, direction);
    if (!(sq > 1e-12f))
        return false;
    const float l = std::sqrt(sq);
    direction = {direction[0] / l, direction[1] / l, direction[2] / l};
    const float h = std::max(0.0f, m_p.H);
    const PlanePoint P = plane(position);
    const PlanePoint Q = plane({position[0] + h * direction[0], position[1] + h * direction[1],
                                position[2] + h * direction[2]});
    const float dx = Q[0] - P[0], dy = Q[1] - P[1];
    const float lenSq = dx * dx + dy * dy;
    const std::size_t n = m_envelope.points.size();
    if (lenSq <= 1e-12f || n < 3)
        return false;
    // Fraction of the projected axis, measured from the pose, in which crossings are ignored. With
    // blockClear 5 and a projected length of 20 it is 0.25; if the projection is shorter than
    // blockClear it is 1, and no crossing can be reported.
    const float f = std::min(1.0f, std::max(0.0f, m_p.blockClear) / std::sqrt(lenSq));
    for (std::size_t i = 0; i < n; ++i) {
        if (!blocked[i])
            continue;
        const PlanePoint &a = m_envelope.points[i];
        const PlanePoint &b = m_envelope.points[(i + 1) % n];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        // Solves P + s * (Q - P) = a + u * (b - a) with cross products; a determinant near zero
        // means the two are parallel or too short, and the segment is skipped.
        const float det = dx * ey - dy * ex;
        if (!(std::fabs(det) > 1e-10f))
            continue;
        const float wx = a[0] - P[0], wy = a[1] - P[1];
        const float s = (wx * ey - wy * ex) / det; // along P -> Q
        const float u = (wx * dy - wy * dx) / det; // along the segment
        if (s > f && s <= 1 && u >= 0 && u <= 1)
            return true;
    }
    return false;
}

// Checks the motion between poses as well as the poses themselves. For k = 0 the pose is paired
// with itself, so even a single pose would be tested.
bool LayerSplicer::clearsEnvelope(const std::vector<MdsPose> &detour,
                                  const std::vector<bool> &blocked) const
{
    for (std::size_t k = 0; k < detour.size(); ++k) {
        const MdsPose &a = detour[k == 0 ? 0 : k - 1];
        const MdsPose &b = detour[k];
        Vec3 da = a.direction, db = b.direction;
        const float la = std::sqrt(dot3(da, da)), lb = std::sqrt(dot3(db, db));
        float angle = 0;
        if (la > 0 && lb > 0)
            angle = std::acos(std::clamp(dot3(da, db) / (la * lb), -1.0f, 1.0f));
        const Vec3 dp{b.position[0] - a.position[0], b.position[1] - a.position[1],
                      b.position[2] - a.position[2]};
        // Enough steps that each turns by at most 2 degrees and moves by at most half a spacing:
        // with L = 1, a turn of 9 degrees over a distance of 1.2 needs max(5, 3) = 5.
        const int steps =
            std::max({1, int(std::ceil(angle / kTwoDegrees)),
                      int(std::ceil(std::sqrt(dot3(dp, dp)) / std::max(0.01f, m_p.L / 2)))});
        for (int j = 0; j <= steps; ++j) {
            const float t = float(j) / float(steps);
            const Vec3 p{a.position[0] + t * dp[0], a.position[1] + t * dp[1],
                         a.position[2] + t * dp[2]};
            if (axisCrossesEnvelope(p, slerpDirection(da, db, t), blocked))
                return false;
        }
    }
    return true;
}

// Finds the runs in which a safe piece leaves the envelope and returns to it, and stores those
// that pass every test below as candidates of the backbone piece they match.
void LayerSplicer::findDetours(const std::vector<MdsPose> &piece)
{
    const std::size_t n = piece.size();
    std::vector<ContourProjection> proj(n);
    std::vector<bool> on(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // The sound form of the envelope query: a pose beyond one cell gets its true distance,
        // never the empty answer that would score a detour at 1.8e19.
        proj[i] = projectOntoContour(piece[i].position, m_envelope, m_frame, true);
        const PlanePoint a = plane(piece[std::min(i + 1, n - 1)].position);
        const PlanePoint b = plane(piece[i == 0 ? 0 : i - 1].position);
        PlanePoint dir{a[0] - b[0], a[1] - b[1]};
        const float dl = std::hypot(dir[0], dir[1]);
        dir = dl > 1e-6f ? PlanePoint{dir[0] / dl, dir[1] / dl} : PlanePoint{0, 0};
        const PlanePoint &tg = proj[i].tangent;
        const bool noDirection = (dir[0] == 0 && dir[1] == 0) || (tg[0] == 0 && tg[1] == 0);
        // A pose is on the envelope when it is within d and travels roughly along it, in either
        // sense because of fabs; 0.819152 is the cosine of 35 degrees. Without a usable direction
        // the distance alone decides.
        on[i] = proj[i].distanceSq <= m_p.dSq &&
                (noDirection || std::fabs(dir[0] * tg[0] + dir[1] * tg[1]) >= 0.819152f);
    }
    std::size_t w = 0;
    for (;;) {
        while (w < n && !on[w])
            ++w;
        if (w >= n || w + 2 >= n)
            break;
        // A run goes from one on pose to the next with off poses between, and w stays at its end,
        // which may start another run: the pattern 1 1 0 0 1 0 1 gives the runs 1..4 and 4..6. A
        // tail that never returns to the envelope gives none.
        const std::size_t a = w;
        ++w;
        float maxSq = 0;
        while (w < n && !on[w]) {
            maxSq = std::max(maxSq, proj[w].distanceSq);
            ++w;
        }
        if (w >= n)
            break;
        const std::size_t b = w;
        if (b == a + 1)
            continue;
        // Length and turning of the run in the plane.
        float length = 0, turning = 0;
        PlanePoint previous{0, 0};
        bool havePrevious = false;
        for (std::size_t i = a; i < b; ++i) {
            const PlanePoint p = plane(piece[i].position), q = plane(piece[i + 1].position);
            const float sx = q[0] - p[0], sy = q[1] - p[1], sl = std::hypot(sx, sy);
            length += sl;
            if (sl <= std::max(0.05f * m_p.L, 1e-6f))
                continue;
            const PlanePoint dir{sx / sl, sy / sl};
            if (havePrevious)
                turning +=
                    std::acos(std::clamp(dir[0] * previous[0] + dir[1] * previous[1], -1.0f, 1.0f));
            previous = dir;
            havePrevious = true;
        }
        // A run counts if it strays by at least d, or if it is long enough and turns by 15 degrees
        // (0.2617994) in total. The second case covers runs that are off only because of their
        // direction.
        if (!(maxSq >= m_p.dSq || (length >= m_p.minRunLength && turning >= 0.2617994f)))
            continue;
        std::size_t pieceA = 0, s = 0, pieceB = 0, e = 0;
        // Both ends must match different poses of the same backbone piece, because a candidate
        // replaces a stretch within one piece.
        if (!matchAnchor(proj[a].param, pieceA, s) || !matchAnchor(proj[b].param, pieceB, e) ||
            pieceA != pieceB || s == e)
            continue;
        std::vector<MdsPose> detour(piece.begin() + std::ptrdiff_t(a),
                                    piece.begin() + std::ptrdiff_t(b) + 1);
        // The safe path may run against the backbone; reversing the order of the poses makes the
        // detour lead from s to e.
        if (e < s) {
            std::swap(s, e);
            std::reverse(detour.begin(), detour.end());
        }
        const std::vector<MdsPose> &bb = m_backbone.pieces[pieceA];
        const std::size_t m = bb.size();
        // The stretch must span at least 6 poses and at most three quarters of the piece, so 6 to
        // 30 for m = 40. The minimum also ensures that the loop below examines at least one pose.
        if (!(e > s + 1) || e - s > (3 * m) / 4 || e - s < 6)
            continue;
        // Counts the replaced poses that are within the clearance of a safe outline, leaving out
        // three at each end. A span of 10 has 5 examined poses, so one close pose is accepted
        // while two exceed the limit of 1.25.
        std::size_t examined = 0, close = 0;
        for (std::size_t i = s + 3; i + 3 <= e; ++i) {
            ++examined;
            close += nearestOverContours(plane(bb[i].position), m_outlines, m_frame).distanceSq <=
                     m_p.clearSq;
        }
        if (float(close) > 0.25f * float(examined))
            continue;
        const std::vector<bool> blocked = blockedSegments(bb, s, e, pieceA);
        if (dot3(detour.front().direction, bb[s].direction) < 0.5f ||
            dot3(detour.back().direction, bb[e].direction) < 0.5f)
            continue;
        detour.front() = bb[s];
        detour.back() = bb[e];
        // Saved after the ends were replaced, so the fallback also meets the backbone exactly.
        const std::vector<MdsPose> unblended = detour;
        std::vector<float> along(detour.size(), 0);
        for (std::size_t k = 1; k < detour.size(); ++k) {
            const Vec3 d{detour[k].position[0] - detour[k - 1].position[0],
                         detour[k].position[1] - detour[k - 1].position[1],
                         detour[k].position[2] - detour[k - 1].position[2]};
            along[k] = along[k - 1] + std::sqrt(dot3(d, d));
        }
        const float C = along.back();
        // Interior directions are blended between the two ends by distance travelled. A detour of
        // practically no length uses 0.5, which avoids a division by zero.
        for (std::size_t k = 1; k + 1 < detour.size(); ++k)
            detour[k].direction = slerpDirection(detour.front().direction, detour.back().direction,
                                                 C <= 1e-6f ? 0.5f : along[k] / C);
        // If the blended directions cross a blocked segment, the detour's own directions are
        // tried, and only when both fail is it dropped.
        if (!clearsEnvelope(detour, blocked)) {
            detour = unblended;
            if (!clearsEnvelope(detour, blocked))
                continue;
        }
        // Favours detours that are long and reach far out: 12 poses with a largest distance of 2
        // score 24.
        const float score = float(detour.size()) * std::sqrt(maxSq);
        m_candidates[pieceA].push_back({pieceA, s, e, score, std::move(detour)});
    }
}

// Chooses for each piece the non-overlapping candidates with the highest total score, then copies
// the backbone with those stretches replaced. A piece without candidates comes out unchanged.
std::vector<std::vector<MdsPose>> LayerSplicer::splice()
{
    std::vector<std::vector<MdsPose>> out;
    for (std::size_t k = 0; k < m_backbone.pieces.size(); ++k) {
        const std::vector<MdsPose> &bb = m_backbone.pieces[k];
        std::vector<Candidate> &c = m_candidates[k];
        std::stable_sort(c.begin(), c.end(), [](const Candidate &a, const Candidate &b) {
            return a.end != b.end ? a.end < b.end : a.start < b.start;
        });
        const std::size_t n = c.size();
        // prev[i] is the last candidate that ends strictly before candidate i starts, or -1, so
        // two chosen detours never share a pose. Sorting by end makes the first hit of the
        // backward scan the right one.
        std::vector<long> prev(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j-- > 0;)
                if (c[j].end < c[i].start) {
                    prev[i] = long(j);
                    break;
                }
        // best[i + 1] is the highest sum among the first i + 1 candidates. Spans 0..10, 8..20 and
        // 12..30 with scores 5, 7 and 4 give 0, 5, 7, 9, so the first and third together beat the
        // second.
        std::vector<float> best(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            best[i + 1] = std::max(best[i], best[std::size_t(prev[i] + 1)] + c[i].score);
        std::vector<std::size_t> taken;
        // Walks the table backwards with the same sums; a candidate that only ties is left out.
        for (long i = long(n) - 1; i >= 0;) {
            const auto ui = std::size_t(i);
            if (best[std::size_t(prev[ui] + 1)] + c[ui].score > best[ui]) {
                taken.push_back(ui);
                i = prev[ui];
            } else {
                --i;
            }
        }
        std::reverse(taken.begin(), taken.end());
        std::vector<MdsPose> piece;
        std::size_t cur = 0;
        for (const std::size_t t : taken) {
            // The backbone is copied up to and including start, and the detour's first pose is
            // skipped because it equals that one. Its last pose stands for the one at end, so
            // copying resumes at end + 1.
            for (std::size_t i = cur; i <= c[t].start; ++i)
                piece.push_back(bb[i]);
            piece.insert(piece.end(), c[t].poses.begin() + 1, c[t].poses.end());
            cur = c[t].end + 1;
        }
        for (std::size_t i = cur; i < bb.size(); ++i)
            piece.push_back(bb[i]);
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace splicing

CombinedMds spliceSafeContourDetours(const CombinedMds &backbone, const CombinedMds &safe,
                                     const LayerContourMap &envelopes,
                                     const LayerContourMap &safeContours,
                                     const std::array<float, 3> &axis, float spacing,
                                     float toolRadius, float toolLength)
{
    CombinedMds result = backbone;
    if (!backbone.completed || !safe.completed)
        return result;
    result.layers.clear();
    result.totalPoseCount = 0;
    const PlaneFrame frame = planeFrameFromAxis(axis);
    splicing::Params p;
    // A spacing of 1 and a tool radius of 3 give d = 0.35, cell = 1.4, clear = 3.2, and 3.3 for
    // both blockClear and window. The fixed minimums keep d, cell and clear above zero when the
    // spacing is tiny.
    p.L = spacing;
    p.d = std::max(0.35f * spacing, 0.04f);
    p.dSq = p.d * p.d;
    p.minRunLength = std::max(spacing, 1e-5f);
    p.cell = std::max(4 * p.d, 0.25f);
    const float clear = std::max(0.2f * spacing, 0.03f) + std::max(0.0f, toolRadius);
    p.clearSq = clear * clear;
    p.blockClear = std::max(1.1f * toolRadius, 1.5f * spacing);
    p.window = std::max(2 * spacing, p.blockClear);
    p.H = toolLength;
    for (const MdsLayer &bl : backbone.layers) {
        // The copy carries over the layer's other fields, while what belongs to its pieces is
        // cleared. The spliced branch sets one false flag per piece and leaves the tags empty; the
        // other branch takes both from the backbone.
        MdsLayer working = bl;
        working.pieces.clear();
        working.pieceTags.clear();
        working.pieceFlags.clear();
        working.poseLoop.clear();
        working.counters.safetyRetracts = 0;
        const MdsLayer *safeLayer = nullptr;
        for (const MdsLayer &sl : safe.layers)
            if (sl.layerIndex == bl.layerIndex) {
                safeLayer = &sl;
                break;
            }
        const auto env = envelopes.find(bl.layerIndex);
        const auto contours = safeContours.find(bl.layerIndex);
        if (safeLayer && env != envelopes.end() && !env->second.empty() &&
            contours != safeContours.end() && !contours->second.empty()) {
            // The splicer refers to bl and not to working, whose pieces were just cleared. All
            // safe pieces are searched before splice runs, since it weighs their candidates
            // against each other.
            splicing::LayerSplicer splicer(p, frame, env->second.front(), contours->second, bl);
            for (const std::vector<MdsPose> &piece : safeLayer->pieces)
                if (piece.size() >= 3)
                    splicer.findDetours(piece);
            for (std::vector<MdsPose> &piece : splicer.splice())
                if (piece.size() >= 2) {
                    working.pieces.push_back(std::move(piece));
                    working.pieceFlags.push_back(false);
                }
        } else {
            working.pieces = bl.pieces;
            working.pieceTags = bl.pieceTags;
            working.pieceFlags = bl.pieceFlags;
        }
        for (const auto &piece : working.pieces)
            result.totalPoseCount += piece.size();
        LayerLoopSettings settings;
        // Points into the caller's map, and is null when the layer has no entry there.
        settings.material = contours != safeContours.end() ? &contours->second : nullptr;
        settings.frame = frame;
        settings.spacing = spacing;
        settings.toolLength = toolLength;
        assembleLayerLoop(working, result, settings);
        result.layers.push_back(std::move(working));
    }
    result.completed = !result.layers.empty();
    return result;
}

} // namespace fouraxis
