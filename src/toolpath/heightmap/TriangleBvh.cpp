/*
 * Builds a binary hierarchy of boxes over triangles, from the root down. Each triangle is reduced
 * to a centre, which decides its side of a split, and a box, which decides what the split costs. A
 * node owns a contiguous range of one shared index array, and splitting reorders only that range.
 * A node's box must be stored before the node is split, because the bins are laid out over it.
 */
#include "TriangleBvh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace fbvh {

namespace {

constexpr int kBins = 16;

// halfArea, kept in this file so the split search inlines it.
inline float boxHalfArea(const BvhBox &box)
{
    const glm::vec3 d = box.max - box.min;
    // A 1 x 2 x 3 box gives (1 + 2) * 3 + 1 * 2 = 11, half its surface of 22.
    return (d.x + d.y) * d.z + d.x * d.y;
}

struct BvhBuildItem
{
    std::uint64_t node = 0;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t depth = 0;

    std::uint64_t workSize() const { return end - begin; }
};

struct Bin
{
    BvhBox box;
    std::uint64_t count = 0;
    // Cost of all bins from this one to the last; not filled for bin 0, as no split leaves the
    // left side empty.
    float rightCost = 0.0f;
};

// One binning state; a copy carries its own bins, so a loop started for a large subrange
// shares nothing with its parent but disjoint parts of the arrays.
class BvhBinningTask
{
public:
    BvhBinningTask(TriangleBvhBuilder &owner, const BvhBox *triangleBoxes,
                   const glm::vec3 *triangleCentres)
        : builder(owner), boxes(triangleBoxes), centres(triangleCentres)
    {
    }

    // The item's two children, or false when its node became a leaf.
    bool split(const BvhBuildItem &item, BvhBuildItem &left, BvhBuildItem &right);

private:
    std::pair<float, std::uint32_t> findSplit(int axis);
    std::uint32_t binIndex(const glm::vec3 &centre, int axis) const;
    void makeLeaf(const BvhBuildItem &item) const;

    TriangleBvhBuilder &builder;
    const BvhBox *boxes;
    const glm::vec3 *centres;
    std::array<std::array<Bin, kBins>, 3> bins;
    glm::vec3 scale{0.0f};
    glm::vec3 offset{0.0f};
};

void BvhBinningTask::makeLeaf(const BvhBuildItem &item) const
{
    BvhNode &node = builder.target->nodes[item.node];
    // The parent or build has already stored the box. In a leaf firstIndex points into
    // primitiveIndices, in an inner node it is the first child.
    node.primitiveCount = std::uint32_t(item.end - item.begin);
    node.firstIndex = std::uint32_t(item.begin);
}

// Split calls this to fill the bins and again to partition, and both must agree, so scale and
// offset may not change in between. For a node from 2 to 10 the scale is 2 and the offset -4: a
// centre at 5.3 gives 6.6, bin 6.
inline std::uint32_t BvhBinningTask::binIndex(const glm::vec3 &centre, int axis) const
{
    float t = centre[axis] * scale[axis] + offset[axis];
    if (!(t > 0.0f))
        t = 0.0f; // NaN too
    if (!(t < float(kBins - 1)))
        return kBins - 1; // infinity too
    return std::uint32_t(t);
}

std::pair<float, std::uint32_t> BvhBinningTask::findSplit(int axis)
{
    std::array<Bin, kBins> &axisBins = bins[std::size_t(axis)];
    BvhBox box;
    std::uint64_t count = 0;
    // Sweeping from the right first leaves each right side's cost ready, so the second sweep
    // prices every position in one pass.
    for (int i = kBins - 1; i > 0; --i) {
        box.expandToBox(axisBins[std::size_t(i)].box);
        count += axisBins[std::size_t(i)].count;
        axisBins[std::size_t(i)].rightCost = boxHalfArea(box) * float(count);
    }
    // An index still at kBins tells split that this axis offered no usable position.
    std::pair<float, std::uint32_t> best(3.4028235e38f, kBins);
    box = BvhBox();
    count = 0;
    for (int i = 0; i < kBins - 1; ++i) {
        box.expandToBox(axisBins[std::size_t(i)].box);
        count += axisBins[std::size_t(i)].count;
        // A side without triangles costs infinity times zero: NaN, which never wins.
        const float cost =
            boxHalfArea(box) * float(count) + axisBins[std::size_t(i) + 1].rightCost;
        if (cost < best.first)
            best = {cost, std::uint32_t(i + 1)};
    }
    return best;
}

bool BvhBinningTask::split(const BvhBuildItem &item, BvhBuildItem &left, BvhBuildItem &right)
{
    TriangleBvh &bvh = *builder.target;
    // At maxDepth a node becomes a leaf however many triangles it holds.
    if (item.workSize() <= 1 || item.depth >= builder.maxDepth) {
        makeLeaf(item);
        return false;
    }
    const BvhBox nodeBox = bvh.nodes[item.node].box();
    for (int k = 0; k < 3; ++k) {
        // Where the box has no extent the scale is infinite and t is NaN for finite centres, so
        // all triangles land in bin 0 and the axis offers no split.
        scale[k] = float(kBins) / (nodeBox.max[k] - nodeBox.min[k]);
        offset[k] = -nodeBox.min[k] * scale[k];
    }
    for (auto &axisBins : bins)
        for (Bin &bin : axisBins)
            bin = Bin();
    std::uint64_t *entries = bvh.primitiveIndices.get();
    for (std::uint64_t i = item.begin; i < item.end; ++i) {
        const std::uint64_t p = entries[i];
        for (int k = 0; k < 3; ++k) {
            Bin &bin = bins[std::size_t(k)][binIndex(centres[p], k)];
            ++bin.count;
            bin.box.expandToBox(boxes[p]);
        }
    }
    std::array<std::pair<float, std::uint32_t>, 3> splits{findSplit(0), findSplit(1),
                                                          findSplit(2)};
    int axis = 0;
    if (splits[0].first > splits[1].first)
        axis = 1;
    if (splits[std::size_t(axis)].first > splits[2].first)
        axis = 2;
    std::uint32_t splitIndex = splits[std::size_t(axis)].second;
    const float bestCost = splits[std::size_t(axis)].first;
    // A leaf costs area times count; a split costs its two sides plus traversalCost times the
    // area. With half area 10, 8 triangles and a traversal cost of 1 the bound is 70, so two sides
    // of 6 * 4, 48 together, pay off.
    const float maxSplitCost =
        boxHalfArea(nodeBox) * (float(item.workSize()) - builder.traversalCost);
    // NaN on either side counts as a cost below the bound.
    const bool tooDear = bestCost >= maxSplitCost;
    if (splitIndex == kBins || tooDear) {
        if (item.workSize() <= builder.maxLeafSize) {
            makeLeaf(item);
            return false;
        }
        // Too many triangles for a leaf, so cut by count: ten triangles give a threshold of 5, and
        // bins of 3, 1 and 4 sum to 8 at the third, so splitIndex is 3.
        axis = largestAxis(nodeBox);
        const std::uint64_t threshold = (2 * item.workSize()) / 5 + 1;
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < kBins - 1; ++i) {
            sum += bins[std::size_t(axis)][i].count;
            if (sum >= threshold) {
                splitIndex = i + 1;
                break;
            }
        }
    }
    std::uint64_t front = item.begin;
    std::uint64_t back = item.end;
    const auto isLeft = [&](std::uint64_t entry) {
        return binIndex(centres[entries[entry]], axis) < splitIndex;
    };
    for (;;) {
        while (front < back && isLeft(front))
            ++front;
        while (front < back && !isLeft(back - 1))
            --back;
        if (front >= back)
            break;
        std::swap(entries[front], entries[back - 1]);
        ++front;
        --back;
    }
    const std::uint64_t beginRight = front;
    // With all centres on one side a child would get the same range again, so the node becomes a
    // leaf, even above maxLeafSize.
    if (!(item.begin < beginRight && beginRight < item.end)) {
        makeLeaf(item);
        return false;
    }
    const std::uint64_t firstChild = bvh.nodeCount;
    bvh.nodeCount += 2;
    BvhNode &node = bvh.nodes[item.node];
    node.firstIndex = std::uint32_t(firstChild);
    node.primitiveCount = 0;
    // The partition used the same bin test, so the bins already hold each side's union and the
    // triangles need no second pass.
    BvhBox leftBox, rightBox;
    for (std::uint32_t i = 0; i < kBins; ++i)
        (i < splitIndex ? leftBox : rightBox).expandToBox(bins[std::size_t(axis)][i].box);
    bvh.nodes[firstChild].setBox(leftBox);
    bvh.nodes[firstChild + 1].setBox(rightBox);
    left = {firstChild, item.begin, beginRight, item.depth + 1};
    right = {firstChild + 1, beginRight, item.end, item.depth + 1};
    return true;
}

void runBvhBuildItems(BvhBinningTask task, const BvhBuildItem &root,
                      std::uint64_t spawnThreshold)
{
    std::vector<BvhBuildItem> stack{root};
    while (!stack.empty()) {
        const BvhBuildItem item = stack.back();
        stack.pop_back();
        BvhBuildItem left, right;
        if (!task.split(item, left, right))
            continue;
        const bool rightLarger = right.workSize() >= left.workSize();
        const BvhBuildItem &larger = rightLarger ? right : left;
        const BvhBuildItem &smaller = rightLarger ? left : right;
        // The smaller side is handled first, on top of the stack or by recursion. It holds at most
        // half the range, so stack and recursion stay logarithmic in the triangle count even for a
        // lopsided tree.
        stack.push_back(larger);
        if (smaller.workSize() > spawnThreshold)
            runBvhBuildItems(task, smaller, spawnThreshold);
        else
            stack.push_back(smaller);
    }
}

} // namespace

BvhTriangle::BvhTriangle(const glm::vec3 &v0, const glm::vec3 &v1, const glm::vec3 &v2)
    : p0(v0), e1(v0 - v1), e2(v2 - v0)
{
    // Not normalised, and e1 runs from v1 to v0: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1),
    // against the right-hand rule.
    n = glm::vec3(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                  e1.x * e2.y - e1.y * e2.x);
}

BvhBox BvhTriangle::box() const
{
    BvhBox b = BvhBox::fromPoints(vertex0(), vertex1());
    b.expandToPoint(vertex2());
    return b;
}

glm::vec3 BvhTriangle::centre() const
{
    return (vertex1() + p0 + vertex2()) * 0.33333334f;
}

void BvhNode::setBox(const BvhBox &box)
{
    for (int a = 0; a < 3; ++a) {
        // Minimum and maximum alternate axis by axis; box() reads the same layout.
        bounds[2 * a] = box.min[a];
        bounds[2 * a + 1] = box.max[a];
    }
}

BvhBox BvhNode::box() const
{
    BvhBox b;
    for (int a = 0; a < 3; ++a) {
        b.min[a] = bounds[2 * a];
        b.max[a] = bounds[2 * a + 1];
    }
    return b;
}

float halfArea(const BvhBox &box)
{
    return boxHalfArea(box);
}

int largestAxis(const BvhBox &box)
{
    const glm::vec3 d = box.max - box.min;
    // On a tie the earlier axis wins.
    int axis = 0;
    if (d.x < d.y)
        axis = 1;
    if (d[axis] < d.z)
        axis = 2;
    return axis;
}

std::pair<std::vector<BvhBox>, std::vector<glm::vec3>>
computeTriangleBoxesAndCentres(const BvhTriangle *triangles, std::size_t n)
{
    std::vector<BvhBox> boxes(n);
    std::vector<glm::vec3> centres(n);
    for (std::size_t i = 0; i < n; ++i) {
        boxes[i] = triangles[i].box();
        centres[i] = triangles[i].centre();
    }
    return {std::move(boxes), std::move(centres)};
}

BvhBox unionOfBoxes(const BvhBox *boxes, std::size_t n)
{
    BvhBox all;
    for (std::size_t i = 0; i < n; ++i)
        all.expandToBox(boxes[i]);
    return all;
}

void TriangleBvhBuilder::build(const BvhBox &globalBox, const BvhBox *boxes,
                               const glm::vec3 *centres, std::size_t n)
{
    // Both children of a split hold triangles, so n of them need at most 2n - 1 nodes; with n = 0
    // the root still takes one, as an empty leaf.
    target->nodes = std::make_unique<BvhNode[]>(2 * n + 1);
    target->primitiveIndices = std::make_unique<std::uint64_t[]>(n);
    target->nodeCount = 1;
    target->nodes[0].setBox(globalBox);
    for (std::size_t i = 0; i < n; ++i)
        target->primitiveIndices[i] = i;
    runBvhBuildItems(BvhBinningTask(*this, boxes, centres), BvhBuildItem{0, 0, n, 0},
                     spawnThreshold);
}

// Leaves refer to positions in the caller's array, which is not reordered. The result is the
// triangle count, not the node count.
std::size_t buildTriangleBvh(TriangleBvh &bvh, const BvhTriangle *triangles, std::size_t n)
{
    const auto [boxes, centres] = computeTriangleBoxesAndCentres(triangles, n);
    TriangleBvhBuilder builder;
    builder.target = &bvh;
    builder.build(unionOfBoxes(boxes.data(), n), boxes.data(), centres.data(), n);
    return n;
}

} // namespace fbvh
