/*
 * Builds a bounding volume hierarchy over a triangle set as one flat node array, and can refit its
 * boxes later. The constructors end in construct, which validates and copies the input, then
 * buildBvhTree gives the root all triangles and splits it downwards. Only the index array is
 * permuted, so that every leaf owns one contiguous range of it while the triangles stay in place.
 * Children are numbered after their parent, in adjacent pairs; the refit depends on this order.
 */
#include "bvh/Bvh.h"

#include "bvh/internal/BvhOpenClState.h"
#include "internal/Log.h"

#include <geometry/Box3.h>
#include <geometry/BvhBox.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace simulation::BVHImp {

namespace {

constexpr int kBins = 8;
// Allocation and AlignedFree must use the same alignment. It also equals the size of two nodes, so
// a child pair starting at an even number fills one 64-byte block.
constexpr std::size_t kNodeAlignment = 64;

glm::vec3 vertex0(const Tri &t) { return {t.v0x, t.v0y, t.v0z}; }
glm::vec3 vertex1(const Tri &t) { return {t.v1x, t.v1y, t.v1z}; }
glm::vec3 vertex2(const Tri &t) { return {t.v2x, t.v2y, t.v2z}; }
glm::vec3 centroidOf(const Tri &t) { return {t.cx, t.cy, t.cz}; }

// Half the surface area: the SAH only compares these.
float halfArea(const BvhBox &b)
{
    const glm::vec3 e = b.extent();
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

void growByTriangle(BvhBox &box, const Tri &t)
{
    box.expandToPoint(vertex0(t));
    box.expandToPoint(vertex1(t));
    box.expandToPoint(vertex2(t));
}

// The bin of a centroid coordinate, truncated and clamped to 0..7. Written with comparisons so
// a range too thin for its reciprocal (0 x inf = NaN, or inf) never reaches the int conversion.
int binOf(float c, float lo, float scale)
{
    // For centroids from 0 to 4 the scale is 2: 1.0 goes to bin 2, and 4.0 gives 8 and is clamped
    // to 7. NaN fails both comparisons and lands in bin 0.
    const float f = (c - lo) * scale;
    if (f >= static_cast<float>(kBins - 1))
        return kBins - 1;
    if (f > 0.0f)
        return static_cast<int>(f);
    return 0;
}

// Returns zeroed storage. The size is checked before multiplying, so a huge count throws instead
// of wrapping, and a count of 0 still gives a valid block of one element.
template <typename T> T *allocateAligned(std::size_t count)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
    void *p = ::operator new(bytes, std::align_val_t(kNodeAlignment));
    std::memset(p, 0, bytes);
    return static_cast<T *>(p);
}

// Result of the split search: bins below plane go left, the others right. Axis -1 means that no
// plane was found, and the node stays a leaf.
struct SplitPlane
{
    float cost = 1e30f;
    int axis = -1;
    int plane = 0;
};

} // namespace

// Frees the raw storage without running destructors, so it suits only element types that need
// none.
void BVH::AlignedFree::operator()(void *p) const
{
    ::operator delete(p, std::align_val_t(kNodeAlignment));
}

// 1 / d, with the largest float of its sign in place of an infinity: a ray whose origin lies on
// a slab plane of a zero direction component then gives 0 there instead of 0 x inf = NaN,
// which would drop the box (the ray runs inside that slab).
float finiteReciprocal(float d)
{
    // The test is on the result, not on d == 0, since a tiny nonzero d can overflow to infinity as
    // well. A negative zero gives the negative limit.
    const float r = 1.0f / d;
    return std::isinf(r) ? std::copysign(3.4028235e38f, r) : r;
}

BvhRay::BvhRay(const glm::vec3 &origin, const glm::vec3 &direction)
    : O(origin), D(direction),
      rD(finiteReciprocal(direction.x), finiteReciprocal(direction.y),
         finiteReciprocal(direction.z))
{
}

BVH::BVH(const std::vector<float> &vertices, const std::vector<std::uint32_t> &indices)
{
    construct(vertices.data(), vertices.size() / 3, indices.data(), indices.size());
}

BVH::BVH(const std::vector<float> &triangleVertices)
{
    // Whole vertices first, then whole triangles: 23 floats are 7 vertices, of which 6 are used.
    const std::size_t vertexCount = triangleVertices.size() / 3 / 3 * 3;
    std::vector<std::uint32_t> indices;
    if (vertexCount > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("BVH: too many vertices for 32-bit indices");
    indices.reserve(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
        indices.push_back(static_cast<std::uint32_t>(i));
    // Passes all whole vertices, so a leftover one counts towards the bounds though no triangle
    // uses it.
    construct(triangleVertices.data(), triangleVertices.size() / 3, indices.data(),
              indices.size());
}

// Defined here because the header only declares BvhOpenClState, and unique_ptr needs the complete
// type to delete it.
BVH::~BVH() = default;

std::shared_ptr<BVH> BVH::create(const std::vector<float> &vertices,
                                 const std::vector<std::uint32_t> &indices)
{
    // make_shared honours the 64-byte alignment of the class for the shared block.
    return std::make_shared<BVH>(vertices, indices);
}

void BVH::construct(const float *vertices, std::size_t vertexCount, const std::uint32_t *indices,
                    std::size_t indexCount)
{
    // Both checks run before anything is allocated or stored. A trailing one or two indices are
    // dropped by the division and not checked.
    const std::size_t n = indexCount / 3;
    // 2N + 2 nodes must stay addressable by 32-bit node numbers.
    if (n > (std::numeric_limits<std::uint32_t>::max() - 2) / 2)
        throw std::invalid_argument("BVH: " + std::to_string(n)
                                    + " triangles are more than 32-bit node numbers address");
    for (std::size_t i = 0; i < n * 3; ++i) {
        if (indices[i] >= vertexCount)
            throw std::invalid_argument("BVH: index " + std::to_string(indices[i]) + " at "
                                        + std::to_string(i) + " is past the "
                                        + std::to_string(vertexCount) + " vertices");
    }

    m_triangleCount = static_cast<std::uint32_t>(n);
    m_triIdx.reset(allocateAligned<std::uint32_t>(n));
    m_tris.reset(allocateAligned<Tri>(n));
    // N triangles make at most N leaves and N - 1 inner nodes; with the skipped node 1 that is 2N,
    // so the array never has to grow.
    m_nodes.reset(allocateAligned<BVHNode>(2 * n + 2));

    Box3 bounds;
    for (std::size_t v = 0; v < vertexCount; ++v)
        bounds.expandByPoint({vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]});
    m_boundsMin = bounds.min;
    m_boundsExtent = bounds.max - bounds.min;

    for (std::size_t j = 0; j < n; ++j) {
        Tri &t = m_tris[j];
        const float *a = vertices + 3 * static_cast<std::size_t>(indices[3 * j]);
        const float *b = vertices + 3 * static_cast<std::size_t>(indices[3 * j + 1]);
        const float *c = vertices + 3 * static_cast<std::size_t>(indices[3 * j + 2]);
        t.v0x = a[0], t.v0y = a[1], t.v0z = a[2];
        t.v1x = b[0], t.v1y = b[1], t.v1z = b[2];
        t.v2x = c[0], t.v2y = c[1], t.v2z = c[2];
    }
    buildBvhTree();
}

void BVH::buildBvhTree()
{
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcCompute) << "bvh build start:" << m_triangleCount << "triangles";

    const std::size_t n = m_triangleCount;
    // Node 0 is the root and node 1 stays unused, so that child pairs start at even numbers.
    m_nodesUsed = 2;
    // A rebuild must not see nodes or an index order left from the previous tree.
    std::memset(static_cast<void *>(m_nodes.get()), 0, (2 * n + 2) * sizeof(BVHNode));
    for (std::size_t i = 0; i < n; ++i)
        m_triIdx[i] = static_cast<std::uint32_t>(i);
    // The centroid factor is the float 0.3333, not a third: device and host agree on it.
    for (std::size_t i = 0; i < n; ++i) {
        Tri &t = m_tris[i];
        t.cx = (t.v0x + t.v1x + t.v2x) * 0.3333f;
        t.cy = (t.v0y + t.v1y + t.v2y) * 0.3333f;
        t.cz = (t.v0z + t.v1z + t.v2z) * 0.3333f;
    }

    BVHNode &root = m_nodes[0];
    root.leftFirst = 0;
    root.triCount = m_triangleCount;
    if (n > 0) {
        glm::vec3 centroidMin, centroidMax;
        updateBvhNodeBounds(0, centroidMin, centroidMax);
        subdivideBvhNode(0, centroidMin, centroidMax, 0);
    }
    qCDebug(lcCompute) << "bvh build end:" << m_nodesUsed << "nodes," << depth() << "deep,"
                          << timer.elapsed() << "ms";
}

// Fits the node's box to its triangles and returns the bounds of their centroids, which the node
// does not store but the split search needs. The node must still hold its triangle range, so this
// runs before it is split.
void BVH::updateBvhNodeBounds(std::uint32_t nodeIndex, glm::vec3 &centroidMin,
                              glm::vec3 &centroidMax)
{
    BVHNode &node = m_nodes[nodeIndex];
    BvhBox box;
    box.min = glm::vec3(1e30f);
    box.max = glm::vec3(-1e30f);
    BvhBox centroids = box;
    for (std::uint32_t i = 0; i < node.triCount; ++i) {
        const Tri &t = m_tris[m_triIdx[node.leftFirst + i]];
        growByTriangle(box, t);
        centroids.expandToPoint(centroidOf(t));
    }
    node.minx = box.min.x, node.miny = box.min.y, node.minz = box.min.z;
    node.maxx = box.max.x, node.maxy = box.max.y, node.maxz = box.max.z;
    centroidMin = centroids.min;
    centroidMax = centroids.max;
}

namespace {

// Tries the seven planes between the eight bins on each axis and returns the cheapest. The cost is
// triangle count times half area, summed over both sides. Bins span the centroid bounds, not the
// node's box, so they are not wasted on space without centroids.
SplitPlane findBvhSplitPlane(const BVHNode &node, const Tri *tris, const std::uint32_t *triIdx,
                             glm::vec3 centroidMin, glm::vec3 centroidMax)
{
    SplitPlane best;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = centroidMin[axis];
        const float hi = centroidMax[axis];
        // All centroids agree on this axis, so no plane can part them and the scale would divide
        // by zero.
        if (lo == hi)
            continue;
        struct Bin
        {
            BvhBox box;
            std::uint32_t count = 0;
        } bins[kBins];
        for (Bin &b : bins) {
            b.box.min = glm::vec3(1e30f);
            b.box.max = glm::vec3(-1e30f);
        }
        const float scale = static_cast<float>(kBins) / (hi - lo);
        for (std::uint32_t i = 0; i < node.triCount; ++i) {
            const Tri &t = tris[triIdx[node.leftFirst + i]];
            Bin &b = bins[binOf(centroidOf(t)[axis], lo, scale)];
            ++b.count;
            growByTriangle(b.box, t);
        }
        float leftArea[kBins - 1], rightArea[kBins - 1];
        std::uint32_t leftCount[kBins - 1], rightCount[kBins - 1];
        BvhBox leftBox = bins[0].box, rightBox = bins[kBins - 1].box;
        std::uint32_t leftSum = 0, rightSum = 0;
        // One pass sweeps from both ends. Entry k of the left arrays covers bins 0..k, entry k of
        // the right arrays bins k+1..7; at i = 0 the right side is bin 7 alone and goes to entry
        // 6.
        for (int i = 0; i < kBins - 1; ++i) {
            leftSum += bins[i].count;
            leftBox.expandToBox(bins[i].box);
            leftCount[i] = leftSum;
            leftArea[i] = halfArea(leftBox);
            rightSum += bins[kBins - 1 - i].count;
            rightBox.expandToBox(bins[kBins - 1 - i].box);
            rightCount[kBins - 2 - i] = rightSum;
            rightArea[kBins - 2 - i] = halfArea(rightBox);
        }
        // Plane p (1..7) separates bins 0..p-1 from p..7.
        for (int i = 0; i < kBins - 1; ++i) {
            // A plane with nothing on one side does not divide the node.
            if (leftCount[i] == 0 || rightCount[i] == 0)
                continue;
            const float cost = static_cast<float>(leftCount[i]) * leftArea[i]
                               + static_cast<float>(rightCount[i]) * rightArea[i];
            // The strict comparison keeps the first of equal planes, so x wins over y and y over
            // z.
            if (cost < best.cost) {
                best.cost = cost;
                best.axis = axis;
                best.plane = i + 1;
            }
        }
    }
    return best;
}

} // namespace

// Splits a node until no split is possible or worthwhile. The centroid bounds passed in must be
// those updateBvhNodeBounds returned for this very node.
void BVH::subdivideBvhNode(std::uint32_t nodeIndex, glm::vec3 centroidMin, glm::vec3 centroidMax,
                           int depth)
{
    // The right child is handled by this loop, the left one by recursion.
    for (;;) {
        // The reference stays valid while children are added, because the node array has its full
        // size from the start.
        BVHNode &node = m_nodes[nodeIndex];
        // At the depth limit the node stays a leaf, however many triangles it holds.
        if (depth >= kMaxBvhDepth)
            return;
        const SplitPlane split =
            findBvhSplitPlane(node, m_tris.get(), m_triIdx.get(), centroidMin, centroidMax);
        if (split.axis < 0)
            return;
        if (m_singleTriangleLeaves) {
            if (node.triCount == 1)
                return;
        } else {
            BvhBox box;
            box.min = {node.minx, node.miny, node.minz};
            box.max = {node.maxx, node.maxy, node.maxz};
            // Compares with the cost of leaving the node whole. Four triangles in half area 10
            // cost 40; two sides of two triangles with half area 4 cost 16, so that split is
            // taken. The negated form also stops on NaN.
            if (!(split.cost < halfArea(box) * static_cast<float>(node.triCount)))
                return;
        }

        const int axis = split.axis;
        const float lo = centroidMin[axis];
        // Origin, scale and binOf must match those of the split search, or triangles would land on
        // a side other than the one they were counted on.
        const float scale = static_cast<float>(kBins) / (centroidMax[axis] - lo);
        // Signed 64-bit, because j ends at -1 when the range starts at 0 and every triangle goes
        // right.
        std::int64_t i = node.leftFirst;
        std::int64_t j = static_cast<std::int64_t>(node.leftFirst) + node.triCount - 1;
        while (i <= j) {
            if (binOf(centroidOf(m_tris[m_triIdx[i]])[axis], lo, scale) < split.plane)
                ++i;
            else
                std::swap(m_triIdx[i], m_triIdx[j--]);
        }
        const std::uint32_t leftCount = static_cast<std::uint32_t>(i - node.leftFirst);
        // An empty child would have triCount 0 and be read as an inner node, its leftFirst taken
        // for a child number.
        if (leftCount == 0 || leftCount == node.triCount)
            return;

        // Taken together, so that the right child is always leftFirst + 1.
        const std::uint32_t left = m_nodesUsed++;
        const std::uint32_t right = m_nodesUsed++;
        m_nodes[left].leftFirst = node.leftFirst;
        m_nodes[left].triCount = leftCount;
        m_nodes[right].leftFirst = static_cast<std::uint32_t>(i);
        m_nodes[right].triCount = node.triCount - leftCount;
        // Turns the leaf into an inner node. This must come after the children have their ranges,
        // which are read from these two fields.
        node.leftFirst = left;
        node.triCount = 0;

        glm::vec3 childMin, childMax;
        updateBvhNodeBounds(left, childMin, childMax);
        subdivideBvhNode(left, childMin, childMax, depth + 1);
        // The left subtree permutes only its own range, so the right one is still intact here. Its
        // centroid bounds replace the parent's for the next round.
        updateBvhNodeBounds(right, centroidMin, centroidMax);
        nodeIndex = right;
        ++depth;
    }
}

void BVH::refitBvh()
{
    // Children have higher numbers than their parent, so counting down finishes both child boxes
    // before the parent reads them. Splits and index order stay as built.
    for (std::int64_t k = static_cast<std::int64_t>(m_nodesUsed) - 1; k >= 0; --k) {
        if (k == 1)
            continue;
        BVHNode &node = m_nodes[k];
        BvhBox box;
        box.min = glm::vec3(1e30f);
        box.max = glm::vec3(-1e30f);
        if (node.isLeaf()) {
            for (std::uint32_t i = 0; i < node.triCount; ++i)
                growByTriangle(box, m_tris[m_triIdx[node.leftFirst + i]]);
        } else if (node.leftFirst >= 2) {
            for (std::uint32_t c = node.leftFirst; c <= node.leftFirst + 1; ++c) {
                const BVHNode &child = m_nodes[c];
                box.expandToPoint({child.minx, child.miny, child.minz});
                box.expandToPoint({child.maxx, child.maxy, child.maxz});
            }
        }
        node.minx = box.min.x, node.miny = box.min.y, node.minz = box.min.z;
        node.maxx = box.max.x, node.maxy = box.max.y, node.maxz = box.max.z;
    }
}

int BVH::depth() const
{
    // An empty root does not count as a leaf and its leftFirst is 0, so the walk below would
    // revisit it without end.
    if (m_triangleCount == 0)
        return 0;
    int deepest = 0;
    // Walks the tree with an explicit stack of node numbers and depths, in place of recursion.
    std::vector<std::pair<std::uint32_t, int>> pending{{0u, 0}};
    while (!pending.empty()) {
        const auto [index, d] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, d);
        const BVHNode &node = m_nodes[index];
        if (!node.isLeaf()) {
            pending.emplace_back(node.leftFirst, d + 1);
            pending.emplace_back(node.leftFirst + 1, d + 1);
        }
    }
    return deepest;
}

} // namespace simulation::BVHImp
