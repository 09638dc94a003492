#include "EarClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolpath {

namespace {

// Twice the signed area of p, q, r, negative where the ring turns the way the outer ring runs.
double earArea(const EarNode *p, const EarNode *q, const EarNode *r)
{
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

bool earEquals(const EarNode *a, const EarNode *b)
{
    return a->x == b->x && a->y == b->y;
}

bool earPointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                        double py)
{
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
           (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

int earSign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// q lies on segment p-r, given that the three are collinear.
bool earOnSegment(const EarNode *p, const EarNode *q, const EarNode *r)
{
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) &&
           q->y <= std::max(p->y, r->y) && q->y >= std::min(p->y, r->y);
}

bool earSegmentsIntersect(const EarNode *p1, const EarNode *q1, const EarNode *p2,
                          const EarNode *q2)
{
    const int o1 = earSign(earArea(p1, q1, p2));
    const int o2 = earSign(earArea(p1, q1, q2));
    const int o3 = earSign(earArea(p2, q2, p1));
    const int o4 = earSign(earArea(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && earOnSegment(p1, p2, q1)) || (o2 == 0 && earOnSegment(p1, q2, q1)) ||
           (o3 == 0 && earOnSegment(p2, p1, q2)) || (o4 == 0 && earOnSegment(p2, q1, q2));
}

bool earIntersectsRing(const EarNode *a, const EarNode *b)
{
    const EarNode *p = a;
    do {
        if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
            earSegmentsIntersect(p, p->next, a, b))
            return true;
        p = p->next;
    } while (p != a);
    return false;
}

// The diagonal a-b leaves a into the ring's inside.
bool earLocallyInside(const EarNode *a, const EarNode *b)
{
    return earArea(a->prev, a, a->next) < 0.0
               ? earArea(a, b, a->next) >= 0.0 && earArea(a, a->prev, b) >= 0.0
               : earArea(a, b, a->prev) < 0.0 || earArea(a, a->next, b) < 0.0;
}

// The midpoint of a-b lies inside the ring (even-odd).
bool earMiddleInside(const EarNode *a, const EarNode *b)
{
    const EarNode *p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2.0;
    const double py = (a->y + b->y) / 2.0;
    do {
        if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
            (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
            inside = !inside;
        p = p->next;
    } while (p != a);
    return inside;
}

bool earValidDiagonal(const EarNode *a, const EarNode *b)
{
    return a->next->i != b->i && a->prev->i != b->i && !earIntersectsRing(a, b) &&
           ((earLocallyInside(a, b) && earLocallyInside(b, a) && earMiddleInside(a, b) &&
             (earArea(a->prev, a, b->prev) != 0.0 || earArea(a, b->prev, b) != 0.0)) ||
            (earEquals(a, b) && earArea(a->prev, a, a->next) > 0.0 &&
             earArea(b->prev, b, b->next) > 0.0));
}

bool earSectorContainsSector(const EarNode *m, const EarNode *p)
{
    return earArea(m->prev, m, p->prev) < 0.0 && earArea(p->next, m, m->next) < 0.0;
}

void earRemoveNode(EarNode *p)
{
    p->next->prev = p->prev;
    p->prev->next = p->next;
    if (p->prevZ)
        p->prevZ->nextZ = p->nextZ;
    if (p->nextZ)
        p->nextZ->prevZ = p->prevZ;
}

EarNode *earLeftmost(EarNode *start)
{
    EarNode *p = start;
    EarNode *leftmost = start;
    do {
        if (p->x < leftmost->x || (p->x == leftmost->x && p->y < leftmost->y))
            leftmost = p;
        p = p->next;
    } while (p != start);
    return leftmost;
}

// Merge sort of the z-ordered list by z code (runs doubling until one run is left).
void earSortByZ(EarNode *list)
{
    std::size_t inSize = 1;
    std::size_t numMerges = 0;
    do {
        EarNode *p = list;
        list = nullptr;
        EarNode *tail = nullptr;
        numMerges = 0;
        while (p) {
            ++numMerges;
            EarNode *q = p;
            std::size_t pSize = 0;
            for (std::size_t i = 0; i < inSize; ++i) {
                ++pSize;
                q = q->nextZ;
                if (!q)
                    break;
            }
            std::size_t qSize = inSize;
            while (pSize > 0 || (qSize > 0 && q)) {
                EarNode *e = nullptr;
                if (pSize == 0) {
                    e = q;
                    q = q->nextZ;
                    --qSize;
                } else if (qSize == 0 || !q || p->z <= q->z) {
                    e = p;
                    p = p->nextZ;
                    --pSize;
                } else {
                    e = q;
                    q = q->nextZ;
                    --qSize;
                }
                if (tail)
                    tail->nextZ = e;
                else
                    list = e;
                e->prevZ = tail;
                tail = e;
            }
            p = q;
        }
        tail->nextZ = nullptr;
        inSize *= 2;
    } while (numMerges > 1);
}

} // namespace

// Nodes come from blocks of a size fixed per triangulation and are released together.
class EarTriangulator::NodePool
{
public:
    EarNode *take()
    {
        if (used == blockSize || blocks.empty()) {
            blocks.push_back(std::make_unique<EarNode[]>(blockSize));
            used = 0;
        }
        return &blocks.back()[used++];
    }
    void reset(std::size_t newBlockSize)
    {
        blocks.clear();
        blockSize = std::max<std::size_t>(newBlockSize, 1);
        used = 0;
    }
    std::size_t currentBlockSize() const { return blockSize; }

private:
    std::vector<std::unique_ptr<EarNode[]>> blocks;
    std::size_t blockSize = 1;
    std::size_t used = 0;
};

EarTriangulator::EarTriangulator() : m_pool(std::make_unique<NodePool>()) {}

EarTriangulator::~EarTriangulator() = default;

void EarTriangulator::triangulate(const std::vector<Ring> &polygon)
{
    m_indices.clear();
    m_vertexCount = 0;
    m_hashing = false;
    if (polygon.empty())
        return;
    for (const Ring &ring : polygon) {
        for (const glm::dvec2 &p : ring) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
        }
    }

    // Only the rings up to the one that passes 80 points are counted.
    long threshold = 80;
    std::size_t total = 0;
    for (const Ring &ring : polygon) {
        threshold -= static_cast<long>(ring.size());
        total += ring.size();
        if (threshold < 0)
            break;
    }
    m_pool->reset(total * 3 / 2);
    m_indices.reserve(total + polygon[0].size());

    EarNode *outer = buildEarRing(polygon[0], true);
    if (outer && outer->next != outer->prev) {
        if (polygon.size() > 1)
            outer = bridgeHoles(polygon, outer);
        m_hashing = threshold < 0;
        if (m_hashing) {
            double minX = outer->x;
            double minY = outer->y;
            double maxX = outer->x;
            double maxY = outer->y;
            const EarNode *p = outer->next;
            while (p != outer) {
                minX = std::min(minX, p->x);
                minY = std::min(minY, p->y);
                maxX = std::max(maxX, p->x);
                maxY = std::max(maxY, p->y);
                p = p->next;
            }
            m_minX = minX;
            m_minY = minY;
            const double size = std::max(maxX - minX, maxY - minY);
            m_invSize = size != 0.0 && std::isfinite(size) ? 32767.0 / size : 0.0;
        }
        earClippingLoop(outer, 0);
    }
    m_pool->reset(m_pool->currentBlockSize());
}

EarNode *EarTriangulator::buildEarRing(const Ring &ring, bool clockwise)
{
    const std::size_t n = ring.size();
    if (n == 0)
        return nullptr;
    double sum = 0.0;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        sum += (ring[j].x - ring[i].x) * (ring[i].y + ring[j].y);

    EarNode *last = nullptr;
    if (clockwise == (sum > 0.0)) {
        for (std::size_t i = 0; i < n; ++i)
            last = insertEarNode(m_vertexCount + static_cast<std::uint32_t>(i), ring[i], last);
    } else {
        for (std::size_t i = n; i-- > 0;)
            last = insertEarNode(m_vertexCount + static_cast<std::uint32_t>(i), ring[i], last);
    }
    if (last != last->next && earEquals(last, last->next)) {
        EarNode *next = last->next;
        earRemoveNode(last);
        last = next;
    }
    m_vertexCount += static_cast<std::uint32_t>(n);
    return last;
}

EarNode *EarTriangulator::insertEarNode(std::uint32_t number, const glm::dvec2 &point,
                                        EarNode *last)
{
    EarNode *p = m_pool->take();
    *p = EarNode();
    p->i = number;
    p->x = point.x;
    p->y = point.y;
    if (!last) {
        p->prev = p;
        p->next = p;
    } else {
        p->next = last->next;
        p->prev = last;
        last->next->prev = p;
        last->next = p;
    }
    return p;
}

void EarTriangulator::earClippingLoop(EarNode *ear, int pass)
{
    if (!ear)
        return;
    if (pass == 0 && m_hashing)
        indexCurve(ear);

    // Candidates in ring order. A node is looked at again only once a neighbour of it was
    // clipped, so the long reflex runs of a dent are not walked lap after lap while its ends
    // are eaten one corner at a time. When the candidates run out before the ring is done, a
    // full lap looks at every node again (a corner that blocked an ear may be gone); a lap
    // without an ear moves on to the next pass.
    std::vector<EarNode *> queue;
    for (;;) {
        queue.clear();
        EarNode *p = ear;
        do {
            queue.push_back(p);
            p = p->next;
        } while (p != ear);
        bool clipped = false;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            EarNode *candidate = queue[head];
            if (candidate->prev->next != candidate)
                continue; // clipped already
            if (candidate->prev == candidate->next)
                return;
            ear = candidate;
            if (!(m_hashing ? isEarHashed(candidate) : isEar(candidate)))
                continue;
            EarNode *prev = candidate->prev;
            EarNode *next = candidate->next;
            m_indices.push_back(prev->i);
            m_indices.push_back(candidate->i);
            m_indices.push_back(next->i);
            earRemoveNode(candidate);
            clipped = true;
            ear = next;
            // Skipping the next node leaves fewer sliver triangles: it waits behind the
            // others, as does the previous one.
            if (head + 1 < queue.size() && queue[head + 1] == next)
                ++head;
            queue.push_back(next);
            queue.push_back(prev);
        }
        if (ear->prev == ear->next)
            return;
        if (!clipped)
            break;
    }
    // A full lap without an ear: drop collinear points, then cure small self-crossings, then
    // split the ring in two.
    if (pass == 0) {
        earClippingLoop(filterEarRing(ear, nullptr), 1);
    } else if (pass == 1) {
        earClippingLoop(cureLocalIntersections(filterEarRing(ear, nullptr)), 2);
    } else {
        splitEarClipping(ear);
    }
}

bool EarTriangulator::isEar(const EarNode *ear) const
{
    const EarNode *a = ear->prev;
    const EarNode *b = ear;
    const EarNode *c = ear->next;
    if (earArea(a, b, c) >= 0.0)
        return false; // reflex

    const EarNode *p = ear->next->next;
    while (p != ear->prev) {
        if (earPointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
            earArea(p->prev, p, p->next) >= 0.0)
            return false;
        p = p->next;
    }
    return true;
}

bool EarTriangulator::isEarHashed(const EarNode *ear) const
{
    const EarNode *a = ear->prev;
    const EarNode *b = ear;
    const EarNode *c = ear->next;
    if (earArea(a, b, c) >= 0.0)
        return false;

    const double minTX = std::min({a->x, b->x, c->x});
    const double minTY = std::min({a->y, b->y, c->y});
    const double maxTX = std::max({a->x, b->x, c->x});
    const double maxTY = std::max({a->y, b->y, c->y});
    const std::int32_t minZ = zOrder(minTX, minTY);
    const std::int32_t maxZ = zOrder(maxTX, maxTY);

    auto blocks = [&](const EarNode *p) {
        return p != ear->prev && p != ear->next &&
               earPointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
               earArea(p->prev, p, p->next) >= 0.0;
    };
    // Nodes inside the triangle's box have z codes between minZ and maxZ: look both ways.
    const EarNode *p = ear->prevZ;
    const EarNode *n = ear->nextZ;
    while (p && p->z >= minZ && n && n->z <= maxZ) {
        if (blocks(p))
            return false;
        p = p->prevZ;
        if (blocks(n))
            return false;
        n = n->nextZ;
    }
    while (p && p->z >= minZ) {
        if (blocks(p))
            return false;
        p = p->prevZ;
    }
    while (n && n->z <= maxZ) {
        if (blocks(n))
            return false;
        n = n->nextZ;
    }
    return true;
}

EarNode *EarTriangulator::cureLocalIntersections(EarNode *start)
{
    EarNode *p = start;
    do {
        EarNode *a = p->prev;
        EarNode *b = p->next->next;
        // Edge (a, p) crosses edge (p.next, b): cut the small loop off as a triangle.
        if (!earEquals(a, b) && earSegmentsIntersect(a, p, p->next, b) && earLocallyInside(a, b) &&
            earLocallyInside(b, a)) {
            m_indices.push_back(a->i);
            m_indices.push_back(p->i);
            m_indices.push_back(b->i);
            earRemoveNode(p);
            earRemoveNode(p->next);
            p = start = b;
        }
        p = p->next;
    } while (p != start);
    return filterEarRing(p, nullptr);
}

void EarTriangulator::splitEarClipping(EarNode *start)
{
    EarNode *a = start;
    do {
        EarNode *b = a->next->next;
        while (b != a->prev) {
            if (a->i != b->i && earValidDiagonal(a, b)) {
                EarNode *c = splitEarRing(a, b);
                a = filterEarRing(a, a->next);
                c = filterEarRing(c, c->next);
                earClippingLoop(a, 0);
                earClippingLoop(c, 0);
                return;
            }
            b = b->next;
        }
        a = a->next;
    } while (a != start);
}

// The segments of the outer ring in horizontal rows, so that a hole's bridge search looks at
// the segments near its own height instead of walking a ring that grows with every bridged
// hole. Each node stands for its segment to the next node. Entries go stale when a node is
// unlinked or its segment changes; the searches test the current links, and every new or
// changed segment is added again, so each live segment is listed in all rows it spans.
class EarTriangulator::BridgeRows
{
public:
    BridgeRows(const std::vector<Ring> &polygon)
    {
        double yMax = 0.0;
        double span = 0.0;
        std::size_t count = 0;
        bool first = true;
        for (const Ring &ring : polygon) {
            for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                const double y = ring[i].y;
                if (first || y < m_yMin)
                    m_yMin = y;
                if (first || y > yMax)
                    yMax = y;
                first = false;
                span += std::abs(ring[i].y - ring[j].y);
                ++count;
            }
        }
        const double height = yMax - m_yMin;
        std::size_t rows = 1;
        if (height > 0.0 && std::isfinite(height)) {
            // Short rows, but not so many that the segments of an even outline span several:
            // at most about 4 sqrt(n) rows.
            const double covered = std::max(span / height, 1.0);
            const double byCount = static_cast<double>(count) / covered;
            const double cap = 4.0 * std::sqrt(static_cast<double>(count));
            rows = static_cast<std::size_t>(std::max(1.0, std::min(byCount, cap)));
            m_scale = static_cast<double>(rows) / height;
        }
        m_rows.resize(rows);
    }

    void add(EarNode *p)
    {
        const std::size_t first = row(std::min(p->y, p->next->y));
        const std::size_t last = row(std::max(p->y, p->next->y));
        // A tall segment (a long side, a bridge to a far corner) goes to one list that every
        // search reads, so memory stays linear in the points.
        if (last - first >= kTallRows) {
            m_tall.push_back(p);
            return;
        }
        for (std::size_t r = first; r <= last; ++r)
            m_rows[r].push_back(p);
    }

    // Every linked node listed in the rows that cover y0..y1 or as tall, possibly more than
    // once.
    template <typename Visit> void visit(double y0, double y1, Visit visitNode) const
    {
        auto linked = [](const EarNode *p) { return p->prev->next == p && p->next->prev == p; };
        const std::size_t last = row(std::max(y0, y1));
        for (std::size_t r = row(std::min(y0, y1)); r <= last; ++r) {
            for (EarNode *p : m_rows[r]) {
                if (linked(p))
                    visitNode(p);
            }
        }
        for (EarNode *p : m_tall) {
            if (linked(p))
                visitNode(p);
        }
    }

private:
    std::size_t row(double y) const
    {
        const double r = std::floor((y - m_yMin) * m_scale);
        if (!(r > 0.0))
            return 0;
        return std::min(static_cast<std::size_t>(r), m_rows.size() - 1);
    }

    static constexpr std::size_t kTallRows = 16;

    std::vector<std::vector<EarNode *>> m_rows;
    std::vector<EarNode *> m_tall;
    double m_yMin = 0.0;
    double m_scale = 0.0;
};

EarNode *EarTriangulator::bridgeHoles(const std::vector<Ring> &polygon, EarNode *outer)
{
    std::vector<EarNode *> queue;
    for (std::size_t k = 1; k < polygon.size(); ++k) {
        EarNode *list = buildEarRing(polygon[k], false);
        if (!list)
            continue;
        if (list == list->next)
            list->steiner = true;
        queue.push_back(earLeftmost(list));
    }
    std::sort(queue.begin(), queue.end(),
              [](const EarNode *a, const EarNode *b) { return a->x < b->x; });
    BridgeRows rows(polygon);
    EarNode *p = outer;
    do {
        rows.add(p);
        p = p->next;
    } while (p != outer);
    for (EarNode *hole : queue) {
        EarNode *bridge = holeBridgeNode(hole, rows);
        if (!bridge)
            continue;
        EarNode *bridgeReverse = splitEarRing(bridge, hole);
        // The hole's ring, the bridge both ways and the copies of its ends join the outer ring.
        p = bridge;
        do {
            rows.add(p);
            p = p->next;
        } while (p != bridgeReverse->next->next);
        // A filter that unlinks nodes lengthens the segment of the node it returns.
        rows.add(filterEarRing(bridgeReverse, bridgeReverse->next));
        outer = filterEarRing(bridge, bridge->next);
        rows.add(outer);
    }
    return outer;
}

EarNode *EarTriangulator::holeBridgeNode(const EarNode *hole, const BridgeRows &rows) const
{
    const double hx = hole->x;
    const double hy = hole->y;
    double qx = -std::numeric_limits<double>::infinity();
    EarNode *m = nullptr;
    bool touching = false;

    // The outer segment crossed first by a ray from the hole to smaller x; its end with the
    // smaller x is the candidate.
    rows.visit(hy, hy, [&](EarNode *p) {
        if (touching)
            return;
        if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
            const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
            if (x <= hx && x > qx) {
                qx = x;
                m = p->x < p->next->x ? p : p->next;
                touching = x == hx; // the hole touches the segment
            }
        }
    });
    if (!m || touching)
        return m;

    // Outer nodes inside the triangle (hole, crossing, candidate) would block the bridge;
    // take the one nearest in angle to the ray instead.
    const double mx = m->x;
    const double my = m->y;
    double tanMin = std::numeric_limits<double>::infinity();
    rows.visit(hy, my, [&](EarNode *p) {
        if (hx >= p->x && p->x >= mx && hx != p->x &&
            earPointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
            const double tanCur = std::abs(hy - p->y) / (hx - p->x);
            if (earLocallyInside(p, hole) &&
                (tanCur < tanMin ||
                 (tanCur == tanMin &&
                  (p->x > m->x || (p->x == m->x && earSectorContainsSector(m, p)))))) {
                m = p;
                tanMin = tanCur;
            }
        }
    });
    return m;
}

EarNode *EarTriangulator::splitEarRing(EarNode *a, EarNode *b)
{
    EarNode *a2 = insertEarNode(a->i, {a->x, a->y}, nullptr);
    EarNode *b2 = insertEarNode(b->i, {b->x, b->y}, nullptr);
    EarNode *an = a->next;
    EarNode *bp = b->prev;

    a->next = b;
    b->prev = a;
    a2->next = an;
    an->prev = a2;
    b2->next = a2;
    a2->prev = b2;
    bp->next = b2;
    b2->prev = bp;
    return b2;
}

EarNode *EarTriangulator::filterEarRing(EarNode *start, EarNode *end)
{
    if (!start)
        return start;
    if (!end)
        end = start;
    EarNode *p = start;
    bool again = false;
    do {
        again = false;
        if (!p->steiner && (earEquals(p, p->next) || earArea(p->prev, p, p->next) == 0.0)) {
            earRemoveNode(p);
            p = end = p->prev;
            if (p == p->next)
                break;
            again = true;
        } else {
            p = p->next;
        }
    } while (again || p != end);
    return end;
}

void EarTriangulator::indexCurve(EarNode *start) const
{
    EarNode *p = start;
    do {
        if (p->z == 0)
            p->z = zOrder(p->x, p->y);
        p->prevZ = p->prev;
        p->nextZ = p->next;
        p = p->next;
    } while (p != start);
    p->prevZ->nextZ = nullptr;
    p->prevZ = nullptr;
    earSortByZ(p);
}

std::int32_t EarTriangulator::zOrder(double px, double py) const
{
    // Coordinates scaled to 0..32767, bits interleaved. Clamped: an extent beyond the double
    // range scales by 0 and leaves inf * 0 behind.
    auto scaled = [](double v) {
        return static_cast<std::uint32_t>(v >= 0.0 ? std::min(v, 32767.0) : 0.0);
    };
    std::uint32_t x = scaled((px - m_minX) * m_invSize);
    std::uint32_t y = scaled((py - m_minY) * m_invSize);
    x = (x | (x << 8)) & 0x00FF00FFu;
    x = (x | (x << 4)) & 0x0F0F0F0Fu;
    x = (x | (x << 2)) & 0x33333333u;
    x = (x | (x << 1)) & 0x55555555u;
    y = (y | (y << 8)) & 0x00FF00FFu;
    y = (y | (y << 4)) & 0x0F0F0F0Fu;
    y = (y | (y << 2)) & 0x33333333u;
    y = (y | (y << 1)) & 0x55555555u;
    return static_cast<std::int32_t>(x | (y << 1));
}

} // namespace toolpath
