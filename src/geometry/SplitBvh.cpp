/*
 * Builds a binary bounding-volume tree over triangle boxes, answers box and ray queries against
 * it, and flattens finished trees into one array of index-linked nodes. build checks its input,
 * makes one reference per triangle and works through a stack of tasks; buildTask turns each task
 * into a leaf or partitions its references by an object split or, where cheaper and within budget,
 * by a spatial split that may cut a reference in two. Leaves copy their entries into two parallel
 * arrays, so the references are scratch space, freed at the end. Queries and flattening need a
 * completed build.
 */
#include "SplitBvh.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace {

// The cost every search starts from. A candidate whose cost comes out as NaN or positive infinity
// is not less than this, so it is never taken.
constexpr float kLargest = 3.4028235e38f;
constexpr int kSpatialBins = 128;
// Leaves hold fewer references than this.
constexpr int kLeafLimit = 4;
constexpr int kMaxSahBins = 1024;

bool finite(const BvhBox &b)
{
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(b.min[a]) || !std::isfinite(b.max[a]))
            return false;
    }
    return true;
}

float lengthSquared(const glm::vec3 &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Largest extent's axis, x before y before z on ties.
int widestAxis(const glm::vec3 &e)
{
    if (e.x >= e.y && e.x >= e.z)
        return 0;
    return e.y >= e.z ? 1 : 2;
}

} // namespace

// A position still NaN means that the search found no plane; buildTask tests for that before using
// axis or position. Only objectSplit fills in overlap.
struct SplitBvh::Split
{
    int axis = 0;
    float position = std::numeric_limits<float>::quiet_NaN();
    float cost = kLargest;
    float overlap = 0.0f;
};

SplitBvh::SplitBvh() = default;
SplitBvh::~SplitBvh() = default;

// Frees the nodes of any earlier build, so pointers into the old tree die here. The root is known
// before it is filled because the first allocateNode call after this returns slot 0 of the new
// block.
void SplitBvh::resetNodes(int size)
{
    retiredBlocks.clear();
    nodesHandedOut.store(0);
    blockBase = 0;
    blockSize = std::max(1, size);
    block.reset(new SplitBvhNode[static_cast<std::size_t>(blockSize)]);
    rootNode = &block[0];
}

// blockBase counts the nodes handed out before the current block, which turns the running total
// into a slot. With a first block of 9 nodes, the tenth request finds 9 used, retires the block,
// moves the base to 9 and returns slot 0 of the next one. The base has to advance by the old
// blockSize before that is overwritten.
SplitBvhNode *SplitBvh::allocateNode()
{
    const int used = nodesHandedOut.load() - blockBase;
    if (used >= blockSize) {
        // The full block keeps its nodes where they are: parents point at them.
        retiredBlocks.push_back(std::move(block));
        blockBase += blockSize;
        blockSize = std::max(1, plainNodeCount);
        block.reset(new SplitBvhNode[static_cast<std::size_t>(blockSize)]);
    }
    const int index = nodesHandedOut.fetch_add(1) - blockBase;
    return &block[static_cast<std::size_t>(index)];
}

void SplitBvh::build(const BvhBox *triangleBoxes, int n)
{
    if (n < 1)
        throw std::invalid_argument("SplitBvh: no triangles to build over");
    // The ranges are tested as negated comparisons so that a NaN parameter is rejected as well:
    // NaN fails every comparison. At least two bins are needed for there to be a plane between
    // bins.
    if (!(sahBins >= 2 && sahBins <= kMaxSahBins) || !(extraNodeFraction >= 0.0f) ||
        !(extraNodeFraction <= 16.0f) || !std::isfinite(traversalCost) ||
        !std::isfinite(minNodeOverlap) || maxSplitDepth < 0)
        throw std::invalid_argument("SplitBvh: build parameters out of range");
    // A binary tree with one triangle per leaf has 2n - 1 nodes, and the fraction adds to that:
    // 100 triangles with a fraction of 0.5 give 1.5 * 199 = 298.5, cut to 298. The sum is done in
    // double and checked against half of INT_MAX, so the int arithmetic on node and reference
    // counts that follows cannot overflow.
    const double budget =
        (static_cast<double>(extraNodeFraction) + 1.0) * (2.0 * static_cast<double>(n) - 1.0);
    if (budget > static_cast<double>(INT_MAX / 2))
        throw std::invalid_argument("SplitBvh: too many triangles");

    references.assign(static_cast<std::size_t>(n), SplitBvhReference());
    bounds = BvhBox::makeEmpty();
    BvhBox centroids = BvhBox::makeEmpty();
    for (int i = 0; i < n; ++i) {
        const BvhBox &b = triangleBoxes[i];
        if (!finite(b))
            throw std::invalid_argument("SplitBvh: a triangle box is not finite");
        SplitBvhReference &r = references[static_cast<std::size_t>(i)];
        r.box = b;
        r.centroid = b.center();
        r.triangle = static_cast<std::uint32_t>(i);
        bounds.expandToBox(b);
        centroids.expandToPoint(r.centroid);
    }
    triangleIndices.clear();
    triangleIndices.reserve(static_cast<std::size_t>(n));
    referenceBoxes.clear();
    referenceBoxes.reserve(static_cast<std::size_t>(n));
    treeHeight = 0;
    plainNodeCount = 2 * n - 1;
    nodeBudget = static_cast<int>(budget);
    // Duplicates are bounded like nodes, so memory stays linear in n.
    referenceCount = n;
    referenceBudget = nodeBudget;
    resetNodes(nodeBudget);

    std::vector<SplitBvhTask> pending;
    SplitBvhTask rootTask;
    rootTask.count = n;
    rootTask.box = bounds;
    rootTask.centroidBox = centroids;
    pending.push_back(rootTask);
    while (!pending.empty()) {
        // Copied out before the pop, since buildTask pushes onto this same vector and may move its
        // storage.
        const SplitBvhTask task = pending.back();
        pending.pop_back();
        buildTask(task, pending);
    }
    references.clear();
    references.shrink_to_fit();
}

// Builds the task's node and queues its children. The second child comes off
// the stack first and is built whole before the first: a spatial split
// writes its new references just past its own range, which is free only
// once everything after it has been built.
void SplitBvh::buildTask(SplitBvhTask task, std::vector<SplitBvhTask> &pending)
{
    treeHeight = std::max(treeHeight, static_cast<std::uint32_t>(task.depth));
    SplitBvhNode *node = allocateNode();
    node->box = task.box;
    if (task.parentSlot)
        *task.parentSlot = node;
    // The reference count alone decides on a leaf; no split cost is weighed against it. One start
    // index serves both triangleIndices and referenceBoxes, so the two must always grow together.
    // Once copied, the leaf's range in references is free to be overwritten by a later spatial
    // split.
    if (task.count < kLeafLimit) {
        node->kind = 1;
        node->start = static_cast<std::uint32_t>(triangleIndices.size());
        node->count = static_cast<std::uint32_t>(task.count);
        for (int i = task.first; i < task.first + task.count; ++i) {
            const SplitBvhReference &r = references[static_cast<std::size_t>(i)];
            triangleIndices.push_back(r.triangle);
            referenceBoxes.push_back(r.box);
        }
        return;
    }
    node->kind = 0;

    const glm::vec3 centroidExtent = task.centroidBox.extent();
    // Fallback plane, used when neither search yields a position: the middle of the widest
    // centroid axis.
    int axis = widestAxis(centroidExtent);
    float position = task.centroidBox.center()[axis];

    const Split object = objectSplit(task);
    bool spatialTaken = false;
    // The spatial search is tried only where the object split leaves its two sides overlapping
    // enough. The last test assumes the worst, that every reference of the task is cut: with 10
    // references in all, 6 in this task and a budget of 15, 16 would be too many and the search is
    // skipped. Together with the depth limit this bounds the duplication.
    if (task.depth < maxSplitDepth && nodesHandedOut.load() < nodeBudget &&
        object.overlap > minNodeOverlap && referenceCount + task.count <= referenceBudget) {
        const Split spatial = spatialSplit(task);
        if (!std::isnan(spatial.position) && object.cost > spatial.cost) {
            spatialTaken = true;
            axis = spatial.axis;
            position = spatial.position;
            // Room for every reference to be cut once. The resize has to come before the loop,
            // which holds a reference into the vector while it writes to another element.
            const std::size_t room = static_cast<std::size_t>(task.first) + 2 * task.count;
            if (references.size() < room)
                references.resize(room);
            int added = 0;
            for (int i = task.first; i < task.first + task.count; ++i) {
                SplitBvhReference &r = references[static_cast<std::size_t>(i)];
                // Only a box with the plane strictly inside is cut; one that merely touches it
                // stays whole. A box from 0 to 10 cut at 4 becomes 0 to 4 in place and 4 to 10
                // behind the range, both naming the same triangle. The centroids are renewed, here
                // 2 and 7, because the partition below sorts by centroid and must send the halves
                // to opposite sides.
                if (!(r.box.min[axis] < position && position < r.box.max[axis]))
                    continue;
                SplitBvhReference above = r;
                r.box.max[axis] = position;
                r.centroid = r.box.center();
                above.box.min[axis] = position;
                above.centroid = above.box.center();
                references[static_cast<std::size_t>(task.first + task.count + added)] = above;
                ++added;
            }
            task.count += added;
            referenceCount += added;
        }
    }
    if (!spatialTaken && !std::isnan(object.position)) {
        axis = object.axis;
        position = object.position;
    }

    // Two-ended exchange; the side that goes first alternates with the
    // parity of the range's end.
    const bool aboveFirst = (task.first + task.count) % 2 == 0;
    // Because the side alternates, either child may hold the lower half: a range ending at 8 puts
    // the upper side first, one ending at 9 the lower. Nothing may assume that node->first lies
    // below node->second.
    const auto inFirst = [&](const SplitBvhReference &r) {
        return aboveFirst ? r.centroid[axis] >= position : r.centroid[axis] < position;
    };
    SplitBvhTask firstPart;
    SplitBvhTask secondPart;
    firstPart.box = secondPart.box = BvhBox::makeEmpty();
    firstPart.centroidBox = secondPart.centroidBox = BvhBox::makeEmpty();
    const auto add = [](SplitBvhTask &part, const SplitBvhReference &r) {
        part.box.expandToBox(r.box);
        part.centroidBox.expandToPoint(r.centroid);
    };
    int i = task.first;
    int j = task.first + task.count - 1;
    // Swapped references are not added at the swap but by the inner loops on the next round, so
    // each is added to exactly one part. At the end i is one past j and marks the start of the
    // second part.
    for (;;) {
        while (i <= j && inFirst(references[static_cast<std::size_t>(i)]))
            add(firstPart, references[static_cast<std::size_t>(i++)]);
        while (i <= j && !inFirst(references[static_cast<std::size_t>(j)]))
            add(secondPart, references[static_cast<std::size_t>(j--)]);
        if (i > j)
            break;
        std::swap(references[static_cast<std::size_t>(i)], references[static_cast<std::size_t>(j)]);
    }
    int splitIndex = i;
    // Every reference fell on one side, as happens when all centroids coincide, so the range is
    // halved by position to keep both children non-empty and the build finite. The part that had
    // already taken everything keeps the box of the whole range, which still encloses the half it
    // is left with.
    if (splitIndex == task.first || splitIndex == task.first + task.count) {
        splitIndex = task.first + task.count / 2;
        for (int k = task.first; k < splitIndex; ++k)
            add(firstPart, references[static_cast<std::size_t>(k)]);
        for (int k = splitIndex; k < task.first + task.count; ++k)
            add(secondPart, references[static_cast<std::size_t>(k)]);
    }
    firstPart.first = task.first;
    firstPart.count = splitIndex - task.first;
    firstPart.parentSlot = &node->first;
    firstPart.depth = task.depth + 1;
    secondPart.first = splitIndex;
    secondPart.count = task.first + task.count - splitIndex;
    secondPart.parentSlot = &node->second;
    secondPart.depth = task.depth + 1;
    pending.push_back(firstPart);
    pending.push_back(secondPart);
}

// Bins whole references by centroid and weighs every plane between two bins on each axis that has
// extent. When all centroids coincide no plane can part them, and the result keeps its NaN
// position.
SplitBvh::Split SplitBvh::objectSplit(const SplitBvhTask &task) const
{
    Split best;
    const BvhBox &c = task.centroidBox;
    const glm::vec3 e = c.extent();
    if (lengthSquared(e) == 0.0f)
        return best;
    const float area = task.box.surfaceArea();
    const int bins = sahBins;
    std::vector<BvhBox> binBox(static_cast<std::size_t>(bins));
    std::vector<int> binCount(static_cast<std::size_t>(bins));
    std::vector<BvhBox> right(static_cast<std::size_t>(bins));
    for (int axis = 0; axis < 3; ++axis) {
        if (e[axis] == 0.0f)
            continue;
        std::fill(binBox.begin(), binBox.end(), BvhBox::makeEmpty());
        std::fill(binCount.begin(), binCount.end(), 0);
        const float scale = 1.0f / e[axis];
        for (int i = task.first; i < task.first + task.count; ++i) {
            const SplitBvhReference &r = references[static_cast<std::size_t>(i)];
            // With centroids from 0 to 8 and 4 bins, a centroid at 5 lands at 2.5, so in bin 2.
            // One at 8 lands at 4, past the end, and is held to bin 3. The upper clamp is applied
            // before the cast to int, which is undefined for a float out of int's range.
            const float at = scale * (r.centroid[axis] - c.min[axis]) * static_cast<float>(bins);
            const int bin =
                std::max(0, static_cast<int>(std::min(static_cast<float>(bins - 1), at)));
            ++binCount[static_cast<std::size_t>(bin)];
            binBox[static_cast<std::size_t>(bin)].expandToBox(r.box);
        }
        BvhBox accumulated = BvhBox::makeEmpty();
        // right[k] encloses bins k + 1 and up, so it pairs with a left side that ends with bin k.
        for (int k = bins - 2; k >= 0; --k) {
            accumulated.expandToBox(binBox[static_cast<std::size_t>(k + 1)]);
            right[static_cast<std::size_t>(k)] = accumulated;
        }
        BvhBox left = BvhBox::makeEmpty();
        int leftCount = 0;
        for (int l = 0; l <= bins - 2; ++l) {
            left.expandToBox(binBox[static_cast<std::size_t>(l)]);
            leftCount += binCount[static_cast<std::size_t>(l)];
            const int rightCount = task.count - leftCount;
            const BvhBox &r = right[static_cast<std::size_t>(l)];
            // Each side's area is weighted by its reference count. Left area 4 with 3 references
            // and right area 5 with 2, in a node of area 10, cost (10 + 12) / 10 = 2.2 plus the
            // traversal cost. The strict comparison keeps the earliest axis and plane on a tie.
            const float cost = (r.surfaceArea() * static_cast<float>(rightCount) +
                                left.surfaceArea() * static_cast<float>(leftCount)) /
                                   area +
                               traversalCost;
            if (cost < best.cost) {
                best.axis = axis;
                best.cost = cost;
                best.position =
                    c.min[axis] + (e[axis] / static_cast<float>(bins)) * static_cast<float>(l + 1);
                best.overlap = BvhBox::overlapOrGap(left, r).surfaceArea() / area;
            }
        }
    }
    return best;
}

// Bins the space of the node's box, not the centroids, and lets a reference count on both sides of
// a plane it crosses. It only estimates: the references themselves are cut by buildTask if this
// plane wins.
SplitBvh::Split SplitBvh::spatialSplit(const SplitBvhTask &task) const
{
    Split best;
    const glm::vec3 e = task.box.extent();
    if (lengthSquared(e) == 0.0f)
        return best;
    const float area = task.box.surfaceArea();
    struct Bin
    {
        BvhBox box;
        int entries = 0;
        int exits = 0;
    };
    Bin bins[kSpatialBins];
    BvhBox right[kSpatialBins];
    for (int axis = 0; axis < 3; ++axis) {
        if (e[axis] == 0.0f)
            continue;
        for (Bin &b : bins)
            b = Bin();
        const float origin = task.box.min[axis];
        const float width = e[axis] / static_cast<float>(kSpatialBins);
        const float last = static_cast<float>(kSpatialBins - 1);
        for (int i = task.first; i < task.first + task.count; ++i) {
            const SplitBvhReference &r = references[static_cast<std::size_t>(i)];
            const int f = static_cast<int>(
                std::min(last, std::max(0.0f, (r.box.min[axis] - origin) / width)));
            const int g = static_cast<int>(std::min(
                last, std::max(static_cast<float>(f), (r.box.max[axis] - origin) / width)));
            BvhBox remaining = r.box;
            // Slices the box at each bin border it crosses. With bins of width 1 from 0, a box
            // from 2.5 to 4.2 gives 2.5 to 3 in bin 2, 3 to 4 in bin 3 and 4 to 4.2 in bin 4, with
            // one entry counted in bin 2 and one exit in bin 4. A border that rounding puts
            // outside the remainder cuts nothing, and the remainder carries on to the next bin.
            for (int k = f; k < g; ++k) {
                const float plane = origin + static_cast<float>(k + 1) * width;
                if (remaining.min[axis] < plane && plane < remaining.max[axis]) {
                    BvhBox below = remaining;
                    below.max[axis] = plane;
                    bins[k].box.expandToBox(below);
                    remaining.min[axis] = plane;
                }
            }
            bins[g].box.expandToBox(remaining);
            ++bins[f].entries;
            ++bins[g].exits;
        }
        BvhBox accumulated = BvhBox::makeEmpty();
        // Unlike in objectSplit, right[k] includes bin k itself, because plane k here is the lower
        // border of bin k.
        for (int k = kSpatialBins - 1; k >= 0; --k) {
            accumulated.expandToBox(bins[k].box);
            right[k] = accumulated;
        }
        BvhBox left = BvhBox::makeEmpty();
        int entered = 0;
        int exited = 0;
        for (int k = 1; k < kSpatialBins; ++k) {
            left.expandToBox(bins[k - 1].box);
            entered += bins[k - 1].entries;
            exited += bins[k - 1].exits;
            // The left side holds every reference that began before the plane, the right side
            // every one that has not ended before it. Of 10 references with 6 entered and 3
            // exited, 6 count left and 7 right; the 3 that cross are counted twice, which is the
            // price of cutting them.
            const float cost = (left.surfaceArea() * static_cast<float>(entered) +
                                right[k].surfaceArea() * static_cast<float>(task.count - exited)) /
                                   area +
                               traversalCost;
            if (cost < best.cost) {
                best.axis = axis;
                best.position = origin + static_cast<float>(k) * width;
                best.cost = cost;
            }
        }
    }
    return best;
}

std::ostream &SplitBvh::printStatistics(std::ostream &out) const
{
    // Undoes plainNodeCount = 2n - 1, as the triangle count itself is not kept: 9 nodes give back
    // 5 triangles.
    const int triangles = (plainNodeCount + 1) / 2;
    const auto refs = static_cast<long long>(triangleIndices.size());
    const int nodes = nodesHandedOut.load();
    out << "Class name: "
        << "SplitBvh\n";
    out << "SAH: "
        << "enabled (forced)\n";
    out << "SAH bins: " << sahBins << '\n';
    out << "Max split depth: " << maxSplitDepth << '\n';
    out << "Min node overlap: " << minNodeOverlap << '\n';
    out << "Number of triangles: " << triangles << '\n';
    out << "Number of triangle refs: " << refs << '\n';
    out << "Ref duplication: "
        << (triangles > 0
                ? static_cast<float>(refs - triangles) / static_cast<float>(triangles) * 100.0f
                : 0.0f)
        << "%\n";
    out << "Number of nodes: " << nodes << '\n';
    out << "Number of nodes in corresponding non-split BVH: " << plainNodeCount << '\n';
    // May well be negative, since a leaf can hold up to three references while the plain count
    // assumes one: 5 triangles parted into leaves of 2 and 3 use 3 nodes against 9.
    out << "Node overhead: "
        << (plainNodeCount > 0 ? static_cast<float>(nodes - plainNodeCount) /
                                     static_cast<float>(plainNodeCount) * 100.0f
                               : 0.0f)
        << "%\n";
    out << "Tree height: " << treeHeight << '\n';
    return out;
}

// The triangles of every entry whose box meets the test, walking only
// into nodes whose box meets it; each triangle once, ascending.
template <typename Meets> std::vector<std::uint32_t> SplitBvh::collect(const Meets &meets) const
{
    std::vector<std::uint32_t> found;
    if (!rootNode || nodesHandedOut.load() == 0)
        return found;
    std::vector<const SplitBvhNode *> stack{rootNode};
    while (!stack.empty()) {
        const SplitBvhNode *node = stack.back();
        stack.pop_back();
        if (!meets(node->box))
            continue;
        if (node->kind == 1) {
            for (std::uint32_t k = node->start; k < node->start + node->count; ++k) {
                if (meets(referenceBoxes[k]))
                    found.push_back(triangleIndices[k]);
            }
        } else {
            stack.push_back(node->first);
            stack.push_back(node->second);
        }
    }
    // A triangle cut by spatial splits sits in several entries and can be found more than once.
    // unique removes only neighbouring equals, so the sort has to come first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::uint32_t> SplitBvh::trianglesInBox(const BvhBox &box) const
{
    return collect([&box](const BvhBox &b) { return boxesTouch(b, box); });
}

// The answer is by box: a listed triangle may still be missed by the ray, so an exact test is left
// to the caller. tMax is measured in multiples of direction, not in distance, unless direction has
// unit length.
std::vector<std::uint32_t> SplitBvh::trianglesOnRay(const glm::vec3 &origin,
                                                    const glm::vec3 &direction, float tMax) const
{
    return collect([&](const BvhBox &b) { return rayMeetsBox(b, origin, direction, tMax); });
}

// Per axis from the same products, so boxes that share a plane meet the
// ray on parameter ranges that share their end, and a box inside another
// never meets a ray the outer one misses.
float rayBoxEntry(const BvhBox &b, const glm::vec3 &origin, const glm::vec3 &direction, float tMax)
{
    const glm::vec3 inverse(1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z);
    float lo = 0.0f;
    float hi = tMax;
    for (int a = 0; a < 3; ++a) {
        if (direction[a] == 0.0f) {
            if (origin[a] < b.min[a] || origin[a] > b.max[a])
                return -1.0f;
            continue;
        }
        // For a box from 2 to 4 on x, origin 0 and direction 2, the range is 1 to 2. A negative
        // direction gives the ends in reverse, hence the swap. As lo starts at 0, an origin inside
        // the box returns 0 and a box wholly behind the origin is a miss; -1 can thus never be
        // mistaken for an entry.
        float t0 = (b.min[a] - origin[a]) * inverse[a];
        float t1 = (b.max[a] - origin[a]) * inverse[a];
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (!(lo <= hi))
            return -1.0f;
    }
    return lo;
}

bool rayMeetsBox(const BvhBox &b, const glm::vec3 &origin, const glm::vec3 &direction, float tMax)
{
    return rayBoxEntry(b, origin, direction, tMax) >= 0.0f;
}

// Bounds are compared inclusively, so boxes that share just a face, edge or corner touch.
bool boxesTouch(const BvhBox &a, const BvhBox &b)
{
    for (int k = 0; k < 3; ++k) {
        if (a.max[k] < b.min[k] || b.max[k] < a.min[k])
            return false;
    }
    return true;
}

namespace {

// Pre-order from the root at index first; children are numbered as they are
// reached, and the parent's a or b is filled in then.
void writePreOrder(const SplitBvh &bvh, std::vector<FlatBvhNode> &out, std::size_t first,
                   const std::function<void(const SplitBvhNode &, FlatBvhNode &)> &leaf)
{
    struct Visit
    {
        const SplitBvhNode *node;
        std::int32_t *slot;
    };
    // Indices are positions in the whole of out, not relative to first. The slots point into out,
    // so it must already have its full size and not be resized during the walk.
    std::size_t next = first;
    std::vector<Visit> stack{{bvh.root(), nullptr}};
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        FlatBvhNode &flat = out[next];
        if (v.slot)
            *v.slot = static_cast<std::int32_t>(next);
        ++next;
        const BvhBox &b = v.node->box;
        const float corners[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
        std::copy(corners, corners + 6, flat.box);
        if (v.node->kind == 1) {
            leaf(*v.node, flat);
            continue;
        }
        flat.marker = 0.0f;
        // The second child is pushed first so that the first is popped next: an inner node's a is
        // its own index plus one, and its b is the index just past the first child's whole
        // subtree.
        stack.push_back({v.node->second, &flat.b});
        stack.push_back({v.node->first, &flat.a});
    }
}

} // namespace

int flattenTwoLevel(const SplitBvh &top, const std::vector<const SplitBvh *> &bottoms,
                    std::size_t instanceCount, std::vector<FlatBvhNode> &out)
{
    // All hierarchies are checked and counted before out is touched, so a throw from these checks
    // leaves the caller's array as it was. The sum is kept in long long, as the indices stored
    // later are 32 bits wide.
    long long bottomNodes = 0;
    for (const SplitBvh *bottom : bottoms) {
        if (!bottom || !bottom->root() || bottom->nodeCount() == 0)
            throw std::invalid_argument("flattenTwoLevel: a bottom hierarchy is not built");
        bottomNodes += bottom->nodeCount();
    }
    if (!top.root() || top.nodeCount() == 0)
        throw std::invalid_argument("flattenTwoLevel: the top hierarchy is not built");
    // Room for the top's own count too: splits may give it more than two
    // nodes per instance.
    const long long topNodes = std::max(static_cast<long long>(top.nodeCount()),
                                        2LL * static_cast<long long>(instanceCount));
    if (bottomNodes + topNodes > INT_MAX)
        throw std::invalid_argument("flattenTwoLevel: too many nodes");
    out.assign(static_cast<std::size_t>(bottomNodes + topNodes), FlatBvhNode());

    // Bottom trees are laid out one after another. If the first has 3 nodes and 4 entries, the
    // second begins at node 3 and its leaf starting at entry 2 is written with start 6, which fits
    // triangle indices joined in the same order as bottoms.
    std::size_t offset = 0;
    std::uint32_t entriesBefore = 0;
    for (const SplitBvh *bottom : bottoms) {
        writePreOrder(*bottom, out, offset, [entriesBefore](const SplitBvhNode &n, FlatBvhNode &f) {
            f.a = static_cast<std::int32_t>(n.start + entriesBefore);
            f.b = static_cast<std::int32_t>(n.count);
            f.marker = 1.0f;
        });
        offset += static_cast<std::size_t>(bottom->nodeCount());
        entriesBefore += static_cast<std::uint32_t>(bottom->triangleIndices.size());
    }
    writePreOrder(top, out, offset, [&top](const SplitBvhNode &n, FlatBvhNode &f) {
        f.a = 0;
        f.b = 0;
        const std::uint32_t bits = ~top.triangleIndices[n.start];
        std::memcpy(&f.marker, &bits, sizeof bits);
    });
    // After the loop offset is the index of the top hierarchy's root, the place where a traversal
    // of the array has to begin.
    return static_cast<int>(offset);
}
