/*
 * Rebuilds closed loops from line segments as boxes with areas, then picks the Top/Bottom pair of
 * loops whose widths and heights agree. Loops come either from closedPolylineDatum, which needs
 * the segments stored end to end, or from segmentSoupDatums, which welds loose ends into a graph
 * and passes each ring it finds through PcbDistinctDatums to drop repeats. outlineDatumFromContour
 * turns a loop into an outline datum, sortDatumCandidates ranks and caps one side's candidates,
 * and matchDatumCandidates compares the two sides. Every length here is in millimetres, and one
 * tolerance, kDatumWeld, decides both when ends join and when boxes are equal.
 */
#include "PcbOutlineDatums.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP lines below, since datumText looks the
// texts up under it at run time. The macro only marks a text for extraction and translates
// nothing.
const char *const kDatumContext = "PcbOutlineDatums";
const char *const kDatumNoScene =
    QT_TRANSLATE_NOOP("PcbOutlineDatums", "The PCB scene is not available.");
const char *const kDatumNoCandidates = QT_TRANSLATE_NOOP(
    "PcbOutlineDatums",
    "Automatic alignment could not reconstruct closed-contour candidates on both PCB sides.");
const char *const kDatumMatched = QT_TRANSLATE_NOOP(
    "PcbOutlineDatums",
    "Matched Top/Bottom PCB outline datums (dimension difference %1 mm, allowed %2 mm).");
const char *const kDatumNoPair = QT_TRANSLATE_NOOP(
    "PcbOutlineDatums", "No compatible Top/Bottom PCB outline pair was found (best dimension "
                        "difference %1 mm, allowed %2 mm). Please align manually.");
const char *const kDatumMapped =
    QT_TRANSLATE_NOOP("PcbOutlineDatums", "Using matched PCB Outline: %1");
const char *const kDatumInferred =
    QT_TRANSLATE_NOOP("PcbOutlineDatums", "Using a matched closed contour from %1 (inferred).");

// Serves as the largest gap between joined ends, the cell size of DatumWeld and the tolerance of
// sameBox. The squared form spares a root in each distance test.
constexpr double kDatumWeld = 0.001;
constexpr double kDatumWeldSquared = kDatumWeld * kDatumWeld;

QString datumText(const char *source)
{
    return QCoreApplication::translate(kDatumContext, source);
}

double squaredXY(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Area of the bounding box, not of the loop: an L-shaped board counts with its notch filled in.
double boxAreaOf(const PcbContourDatum &d)
{
    return (d.maxX - d.minX) * (d.maxY - d.minY);
}

// Quantised so that a sort sees a strict weak order: areas equal to 1e-9 tie exactly.
std::int64_t areaKey(double area)
{
    return std::llround(area * 1e9);
}

// One welded corner. z is the highest of the ends merged into it, and edges holds indices into the
// edge list of segmentSoupDatums, so their number is the corner's degree.
struct DatumNode
{
    double x, y, z;
    std::vector<std::size_t> edges;
};

struct CellHash
{
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t> &c) const
    {
        return std::hash<std::int64_t>()(c.first * 73856093LL ^ c.second * 19349663LL);
    }
};

// Gives segment ends that lie within the weld distance one shared node index. Points are binned by
// cell, so a lookup tests a few neighbours instead of all nodes.
class DatumWeld
{
public:
    std::size_t node(double x, double y, double z)
    {
        // Floor, not a plain cast, because truncation would fold -0.0005 and 0.0005 into one
        // double-width cell around zero.
        const std::int64_t cx = static_cast<std::int64_t>(std::floor(x / kDatumWeld));
        const std::int64_t cy = static_cast<std::int64_t>(std::floor(y / kDatumWeld));
        // Close points can straddle a cell border: x = 0.0009 is in cell 0 and x = 0.0011 in cell
        // 1, yet they are only 0.0002 apart. Hence the search of all nine cells.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find({cx + dx, cy + dy});
                if (found == cells.end())
                    continue;
                for (std::size_t i : found->second)
                    if (squaredXY(nodes[i].x, nodes[i].y, x, y) <= kDatumWeldSquared) {
                        // The node keeps the XY of its first point and only its Z rises. Moving it
                        // on each merge would let it drift out of the cell it is filed under.
                        nodes[i].z = std::max(nodes[i].z, z);
                        return i;
                    }
            }
        nodes.push_back({x, y, z, {}});
        cells[{cx, cy}].push_back(nodes.size() - 1);
        return nodes.size() - 1;
    }
    std::vector<DatumNode> nodes;

private:
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, CellHash>
        cells;
};

} // namespace

QString pcbDatumNoSceneText()
{
    return datumText(kDatumNoScene);
}

PcbContourDatum closedPolylineDatum(const std::vector<PcbWorldSegment> &segments,
                                    const QString &meshUuid)
{
    // Stays not valid until the last check passes, so each early return below reports no loop.
    PcbContourDatum datum;
    if (segments.size() < 3)
        return datum;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX, maxZ = maxX;
    double sum = 0.0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const PcbWorldSegment &s = segments[i];
        // Only the order as stored is accepted: a segment saved with its ends swapped breaks the
        // chain even when the drawn shape is closed.
        if (i > 0 &&
            squaredXY(s.x1, s.y1, segments[i - 1].x2, segments[i - 1].y2) > kDatumWeldSquared)
            return PcbContourDatum();
        minX = std::min({minX, s.x1, s.x2});
        minY = std::min({minY, s.y1, s.y2});
        maxX = std::max({maxX, s.x1, s.x2});
        maxY = std::max({maxY, s.y1, s.y2});
        maxZ = std::max({maxZ, s.z1, s.z2});
        // Shoelace term of this segment. A 10 by 10 square from the origin, walked
        // counter-clockwise, adds 0, 100, 100 and 0, giving 200 and so an area of 100.
        sum += s.x1 * s.y2 - s.y1 * s.x2;
    }
    if (squaredXY(segments.back().x2, segments.back().y2, segments.front().x1,
                  segments.front().y1) > kDatumWeldSquared)
        return datum;
    const double area = std::fabs(sum) / 2.0;
    // A line drawn out and back encloses nothing and is refused here. So is a NaN in X or Y: it
    // passes the distance tests, whose comparisons are then false, but makes the sum NaN.
    if (!std::isfinite(area) || area <= 1e-9)
        return datum;
    datum.valid = true;
    datum.meshUuids << meshUuid;
    datum.area = area;
    datum.minX = minX;
    datum.minY = minY;
    datum.maxX = maxX;
    datum.maxY = maxY;
    datum.maxZ = maxZ;
    return datum;
}

// Works in three stages: build a graph of welded ends, split it into connected components, and
// walk those that form a single ring. The order of the results follows the lowest node index of
// each component.
std::vector<PcbContourDatum> segmentSoupDatums(const std::vector<PcbWorldSegment> &segments)
{
    PcbDistinctDatums loops;
    if (segments.empty())
        return {};
    DatumWeld weld;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::unordered_set<std::uint64_t> known;
    for (const PcbWorldSegment &s : segments) {
        const std::size_t a = weld.node(s.x1, s.y1, s.z1);
        const std::size_t b = weld.node(s.x2, s.y2, s.z2);
        // A segment shorter than the weld distance joins a node to itself. Listed as an edge it
        // would raise that node's degree by two and spoil an otherwise good ring.
        if (a == b)
            continue;
        // The smaller index goes into the high half, so 2 to 5 and 5 to 2 give the same key. Node
        // indices must fit in 32 bits for keys to stay distinct.
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) |
                                  static_cast<std::uint64_t>(std::max(a, b));
        // A side drawn twice would give its two corners a third edge and make the ring look
        // branched, so repeats are dropped whichever way they run.
        if (!known.insert(key).second)
            continue;
        edges.emplace_back(a, b);
        weld.nodes[a].edges.push_back(edges.size() - 1);
        weld.nodes[b].edges.push_back(edges.size() - 1);
    }
    std::vector<DatumNode> &nodes = weld.nodes;
    std::vector<bool> visited(nodes.size(), false);
    for (std::size_t first = 0; first < nodes.size(); ++first) {
        if (visited[first])
            continue;
        // Breadth-first search from the first unvisited node. Nodes are marked when queued, not
        // when taken out, so none enters the component twice.
        std::vector<std::size_t> component;
        std::unordered_set<std::size_t> componentEdges;
        std::deque<std::size_t> queue{first};
        visited[first] = true;
        while (!queue.empty()) {
            const std::size_t n = queue.front();
            queue.pop_front();
            component.push_back(n);
            for (std::size_t e : nodes[n].edges) {
                componentEdges.insert(e);
                const std::size_t other = edges[e].first == n ? edges[e].second : edges[e].first;
                if (!visited[other]) {
                    visited[other] = true;
                    queue.push_back(other);
                }
            }
        }
        // A ring has as many edges as nodes. The count alone is not enough: a triangle with a tail
        // has four of each, and is refused by the degree test below, its corners having degrees 3,
        // 2, 2 and 1.
        if (component.size() < 3 || componentEdges.size() != component.size())
            continue;
        if (std::any_of(component.begin(), component.end(),
                        [&](std::size_t n) { return nodes[n].edges.size() != 2; }))
            continue;

        std::vector<std::size_t> path;
        std::unordered_set<std::size_t> used;
        const std::size_t start = component.front();
        std::size_t current = start;
        // One past the last edge index, so it equals no real edge and the first step leaves
        // through at[0].
        std::size_t previous = edges.size();
        bool closed = false;
        for (std::size_t step = 0; step <= componentEdges.size() && !closed; ++step) {
            path.push_back(current);
            const std::vector<std::size_t> &at = nodes[current].edges;
            // Every node here has exactly two edges, so the one not arrived by is the way on.
            // Reading at[1] relies on the degree test above.
            const std::size_t e = at[0] != previous ? at[0] : at[1];
            if (!used.insert(e).second) {
                closed = current == start;
                break;
            }
            current = edges[e].first == current ? edges[e].second : edges[e].first;
            previous = e;
            closed = current == start;
        }
        // The walk must return to the start having used each edge of the component once; otherwise
        // path would not be the whole outline.
        if (!closed || used.size() != componentEdges.size() || path.size() < 3)
            continue;

        PcbContourDatum datum;
        double sum = 0.0;
        datum.minX = datum.minY = std::numeric_limits<double>::max();
        datum.maxX = datum.maxY = datum.maxZ = std::numeric_limits<double>::lowest();
        for (std::size_t i = 0; i < path.size(); ++i) {
            const DatumNode &a = nodes[path[i]];
            // The modulo joins the last corner to the first, which path does not repeat.
            const DatumNode &b = nodes[path[(i + 1) % path.size()]];
            sum += a.x * b.y - b.x * a.y;
            datum.minX = std::min(datum.minX, a.x);
            datum.minY = std::min(datum.minY, a.y);
            datum.maxX = std::max(datum.maxX, a.x);
            datum.maxY = std::max(datum.maxY, a.y);
            datum.maxZ = std::max(datum.maxZ, a.z);
        }
        datum.area = std::fabs(sum) / 2.0;
        // A loop with no area or a box without width or height is marked not valid, and append
        // then drops it.
        datum.valid = std::isfinite(datum.area) && datum.area > 1e-9 && datum.minX < datum.maxX &&
                      datum.minY < datum.maxY;
        loops.append(datum);
    }
    return loops.take();
}

namespace {

// Four weld distances a cell: boxes within one weld distance sit in the same or adjacent cells
// even after the division rounds.
constexpr double kDistinctCell = 4.0 * kDatumWeld;

std::int64_t distinctCell(double v)
{
    const double q = v / kDistinctCell;
    if (std::isnan(q))
        return 0;
    // Clamping keeps huge and infinite quotients within what the integer can hold, since a cast
    // out of range is undefined. NaN has been sent to cell 0 above.
    return static_cast<std::int64_t>(std::floor(std::clamp(q, -1e15, 1e15)));
}

bool sameBox(const PcbContourDatum &a, const PcbContourDatum &b)
{
    return std::fabs(a.minX - b.minX) <= kDatumWeld && std::fabs(a.minY - b.minY) <= kDatumWeld &&
           std::fabs(a.maxX - b.maxX) <= kDatumWeld && std::fabs(a.maxY - b.maxY) <= kDatumWeld;
}

} // namespace

std::size_t
PcbDistinctDatums::CellHash::operator()(const std::pair<std::int64_t, std::int64_t> &c) const
{
    return std::hash<std::int64_t>()(c.first * 73856093LL ^ c.second * 19349663LL);
}

bool PcbDistinctDatums::append(const PcbContourDatum &datum)
{
    if (!datum.valid)
        return false;
    const std::int64_t cx = distinctCell(datum.minX), cy = distinctCell(datum.minY);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto found = m_cells.find({cx + dx, cy + dy});
            if (found == m_cells.end())
                continue;
            for (std::size_t i : found->second)
                if (sameBox(m_list[i], datum))
                    return false;
        }
    // The index is taken before the push, so it is the place the datum is about to get in m_list.
    m_cells[{cx, cy}].push_back(m_list.size());
    m_list.push_back(datum);
    return true;
}

std::vector<PcbContourDatum> PcbDistinctDatums::take()
{
    // The cells hold indices into m_list and would dangle once it is moved out. Afterwards the
    // object is empty and can be filled again.
    m_cells.clear();
    return std::move(m_list);
}

void sortContourDatums(std::vector<PcbContourDatum> &list)
{
    // Stable, so loops with equal boxes keep their arrival order and the result is repeatable.
    std::stable_sort(list.begin(), list.end(),
                     [](const PcbContourDatum &a, const PcbContourDatum &b) {
                         return boxAreaOf(a) > boxAreaOf(b);
                     });
}

double allowedDatumDifference(double widthTop, double heightTop, double widthBottom,
                              double heightBottom)
{
    // The floor of 0.5 applies up to a largest side of 25 mm. For 100 by 80 against 101 by 80 the
    // largest side is 101, so 2.02 is allowed.
    return std::max(0.5, 0.02 * std::max({widthTop, heightTop, widthBottom, heightBottom}));
}

PcbOutlineDatum outlineDatumFromContour(const PcbSource &source,
                                        const PcbGraphicsReference &reference,
                                        const PcbContourDatum &contour, bool inferred)
{
    // Marked valid without looking at contour.valid, so the caller must pass a loop that has been
    // accepted.
    PcbOutlineDatum datum;
    datum.valid = true;
    datum.inferred = inferred;
    datum.minX = contour.minX;
    datum.minY = contour.minY;
    datum.maxX = contour.maxX;
    datum.maxY = contour.maxY;
    // Places the datum 0.02 above the highest point of the loop.
    datum.height = contour.maxZ + 0.02;
    datum.source = source.sourceId;
    datum.reference = reference;
    // A loop rebuilt from loose segments names no mesh, so the ids already in reference stay.
    if (!contour.meshUuids.isEmpty())
        datum.reference.meshUuids = contour.meshUuids;
    QString label = source.originalFileName;
    if (label.isEmpty())
        label = source.displayName;
    if (label.isEmpty())
        label = source.sourceId;
    datum.reason = datumText(inferred ? kDatumInferred : kDatumMapped).arg(label);
    return datum;
}

void sortDatumCandidates(std::vector<PcbDatumCandidate> &candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PcbDatumCandidate &a, const PcbDatumCandidate &b) {
                         const std::int64_t ka = areaKey(a.boxArea), kb = areaKey(b.boxArea);
                         if (ka != kb)
                             return ka > kb;
                         return a.fromMappedOutline && !b.fromMappedOutline;
                     });
    // Cut only after sorting, so the smallest boxes are the ones lost. The cap also bounds the
    // pairs matchDatumCandidates tries to 64 by 64 when both lists come through here.
    if (candidates.size() > static_cast<std::size_t>(kPcbCandidatesPerSide))
        candidates.resize(kPcbCandidatesPerSide);
}

PcbAutoAlignmentResult matchDatumCandidates(const std::vector<PcbDatumCandidate> &top,
                                            const std::vector<PcbDatumCandidate> &bottom)
{
    PcbAutoAlignmentResult result;
    result.topContourCount = static_cast<qint32>(top.size());
    result.bottomContourCount = static_cast<qint32>(bottom.size());
    if (top.empty() || bottom.empty()) {
        result.message = datumText(kDatumNoCandidates);
        return result;
    }
    // Two searches run side by side: the closest pair is kept for the refusal text, the chosen
    // pair among those within tolerance. The pointers refer into top and bottom, and the datums
    // are copied out before returning.
    const PcbDatumCandidate *closestTop = nullptr, *closestBottom = nullptr;
    double closestRatio = std::numeric_limits<double>::infinity();
    double closestD = 0.0, closestA = 0.0;
    const PcbDatumCandidate *chosenTop = nullptr, *chosenBottom = nullptr;
    double chosenScore = -1.0, chosenD = std::numeric_limits<double>::max(), chosenA = 0.0;
    int chosenMapped = -1;
    for (const PcbDatumCandidate &t : top)
        for (const PcbDatumCandidate &b : bottom) {
            const double wT = t.datum.maxX - t.datum.minX, hT = t.datum.maxY - t.datum.minY;
            const double wB = b.datum.maxX - b.datum.minX, hB = b.datum.maxY - b.datum.minY;
            // The worse of the two side differences. Width is compared with width, so 100 by 80
            // against 80 by 100 differs by 20 and does not match as a quarter turn.
            const double d = std::max(std::fabs(hT - hB), std::fabs(wT - wB));
            const double a = allowedDatumDifference(wT, hT, wB, hB);
            // Relative to what is allowed, so sizes compare fairly: 3 mm off with 2 allowed (1.5)
            // is closer than 1 mm off with 0.5 allowed (2).
            const double ratio = d / std::max(1e-9, a);
            if (ratio < closestRatio) {
                closestRatio = ratio;
                closestTop = &t;
                closestBottom = &b;
                closestD = d;
                closestA = a;
            }
            if (!(d <= a))
                continue;
            // Scoring by the smaller box favours pairs where both sides are large. Two board
            // outlines of 8000 and 7900 score 7900 and beat two perfectly equal pads of 4.
            const double s = std::min(t.boxArea, b.boxArea);
            const int m = int(t.fromMappedOutline) + int(b.fromMappedOutline);
            const bool tie = std::fabs(s - chosenScore) <= 1e-9;
            // Scores within 1e-9 count as equal and fall through to the mapped count, then to the
            // difference. On a full tie the earlier pair stays, so the order of the lists matters.
            if (s > chosenScore + 1e-9 || (tie && m > chosenMapped) ||
                (tie && m == chosenMapped && d < chosenD)) {
                chosenTop = &t;
                chosenBottom = &b;
                chosenScore = s;
                chosenMapped = m;
                chosenD = d;
                chosenA = a;
            }
        }
    if (chosenTop) {
        result.success = true;
        result.topDatum = chosenTop->datum;
        result.bottomDatum = chosenBottom->datum;
        result.dimensionDifferenceMm = chosenD;
        result.allowedDifferenceMm = chosenA;
        result.message =
            datumText(kDatumMatched)
                .arg(QString::number(chosenD, 'f', 3), QString::number(chosenA, 'f', 3));
        return result;
    }
    // Still reports the nearest pair and its figures, while success is not set here.
    if (closestTop) {
        result.topDatum = closestTop->datum;
        result.bottomDatum = closestBottom->datum;
        result.dimensionDifferenceMm = closestD;
        result.allowedDifferenceMm = closestA;
    }
    result.message = datumText(kDatumNoPair)
                         .arg(QString::number(closestD, 'f', 3), QString::number(closestA, 'f', 3));
    return result;
}
