/*
 * Answers queries against a built triangle tree on the host: nearest ray hits, tool contact
 * heights, a depth map, triangles near a box and the closest surface point. The ray queries all
 * run through intersectBvh, which walks m_nodes, looks up triangles through m_triIdx and m_tris,
 * and lets intersectBvhTri shorten ray.hit.t as nearer hits turn up. That shrinking distance then
 * prunes further boxes. The box and closest-point searches walk the same nodes with their own
 * pending lists. The methods only read the tree, so it has to be built first, and m_nodes[0] has
 * to exist even for an empty one.
 */
#include "bvh/Bvh.h"

#include <geometry/Box3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace simulation::BVHImp {

namespace {

// Boxes are widened like on the device, so a ray running along a box face still enters it.
constexpr float kBoxWiden = 0.001f;
// The triangle test's distance carries a rounding error that grows with the distance (a ray
// from far away may see a hit on a box face up to ~1e-5 of the distance before the box). A box
// is kept while it starts within this factor of the current hit, so such a hit is never pruned.
constexpr float kPruneFactor = 1.001f;

// Written out rather than through glm so the host and the kernels sum in the same order and
// give bit-identical distances.
inline glm::vec3 cross3(const glm::vec3 &a, const glm::vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float dot3(const glm::vec3 &a, const glm::vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Entry distance of the ray into the node's widened box, or kNoHit when it misses the box or
// the box lies beyond the current hit (by more than the rounding margin). The reciprocal
// direction is finite (see finiteReciprocal), so no lane is 0 x inf = NaN.
inline float intersectBvhAabb(const BvhRay &ray, const BVHNode &node)
{
    // Each pair holds the ray parameters at which it crosses the two widened faces of one axis.
    // For a box from 0 to 10 in x, an origin at -5 and a reciprocal of 1, tx1 is 4.999 and tx2 is
    // 15.001.
    const float tx1 = (node.minx - kBoxWiden - ray.O.x) * ray.rD.x;
    const float tx2 = (node.maxx + kBoxWiden - ray.O.x) * ray.rD.x;
    const float ty1 = (node.miny - kBoxWiden - ray.O.y) * ray.rD.y;
    const float ty2 = (node.maxy + kBoxWiden - ray.O.y) * ray.rD.y;
    const float tz1 = (node.minz - kBoxWiden - ray.O.z) * ray.rD.z;
    const float tz2 = (node.maxz + kBoxWiden - ray.O.z) * ray.rD.z;
    // A negative direction reverses the order of a pair, so min and max sort it per axis. The ray
    // is inside the box from the latest of the three entries to the earliest of the three exits.
    const float tmin =
        std::max(std::max(std::min(tx1, tx2), std::min(ty1, ty2)), std::min(tz1, tz2));
    const float tmax =
        std::min(std::min(std::max(tx1, tx2), std::max(ty1, ty2)), std::max(tz1, tz2));
    // tmin is negative when the origin lies inside the box, so tmax is what rules out boxes behind
    // the ray. With a current hit at 10, a box starting at 10.005 is still visited and one
    // starting at 10.02 is not.
    if (tmax >= tmin && tmin < ray.hit.t * kPruneFactor && tmax > 0.0f)
        return tmin;
    return kNoHit;
}

// Squared distance from p to the box, in double so it stays a lower bound of the triangle
// distances computed below.
double boxDistance2(const BVHNode &node, const glm::dvec3 &p)
{
    const double lo[3] = {node.minx, node.miny, node.minz};
    const double hi[3] = {node.maxx, node.maxy, node.maxz};
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        // The gap along one axis is zero while p lies between the two faces. With faces at 0 and
        // 10, p at 13 gives a gap of 3 and adds 9 to the sum.
        const double d = p[a] < lo[a] ? lo[a] - p[a] : (p[a] > hi[a] ? p[a] - hi[a] : 0.0);
        d2 += d * d;
    }
    return d2;
}

// Nearest point of triangle abc to p, by the triangle's Voronoi regions.
glm::dvec3 closestOnTriangle(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                             const glm::dvec3 &c)
{
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // d1 and d2 are p's projections on the two edges leaving a. When neither is positive, p lies
    // behind a on both and the corner itself is nearest.
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab: d1 - d3 equals the squared length of ab, so the quotient is the fraction
    // along it. With a (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4 and d3 is -12, giving
    // 4/16 and the point (1,0,0).
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    // d4 - d3 is p's projection on bc measured from b, and d5 - d6 the one measured from c;
    // together they make the squared length of bc. In the same triangle p (3,3,0) gives 16 and 16,
    // so the midpoint (2,2,0).
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    if (!(sum > 0.0)) {
        // Degenerate (all three points on a line): the nearest of the three edges.
        glm::dvec3 best = a;
        double bestD2 = glm::dot(p - a, p - a);
        const glm::dvec3 ends[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto &e : ends) {
            const glm::dvec3 d = e[1] - e[0];
            const double len2 = glm::dot(d, d);
            // The clamp keeps the point between the two ends. An edge of zero length takes s = 0,
            // its start point, which avoids dividing by zero.
            const double s = len2 > 0.0 ? std::clamp(glm::dot(p - e[0], d) / len2, 0.0, 1.0) : 0.0;
            const glm::dvec3 q = e[0] + d * s;
            const double qd2 = glm::dot(p - q, p - q);
            if (qd2 < bestD2)
                best = q, bestD2 = qd2;
        }
        return best;
    }
    // Inside the face, vb and vc over the sum are the weights of b and c. For p (1,1,5) in the
    // triangle above, vb and vc are 64 and the sum is 256, so the point is (1,1,0).
    return a + ab * (vb / sum) + ac * (vc / sum);
}

} // namespace

// Solves O + t * D = v0 + u * edge1 + v * edge2 for t, u and v with cross and dot products. The
// ray's hit is replaced only by a strictly nearer one, so of two triangles at exactly the same
// distance the one visited first stays. The thresholds and the order of operations have to match
// IntersectTri in the kernel source, or host and device results drift apart.
void intersectBvhTri(BvhRay &ray, const Tri &tri, std::uint32_t primitive)
{
    const glm::vec3 v0(tri.v0x, tri.v0y, tri.v0z);
    const glm::vec3 edge1 = glm::vec3(tri.v1x, tri.v1y, tri.v1z) - v0;
    const glm::vec3 edge2 = glm::vec3(tri.v2x, tri.v2y, tri.v2z) - v0;
    const glm::vec3 h = cross3(ray.D, edge2);
    const float a = dot3(edge1, h);
    // A value near zero means the ray runs almost parallel to the triangle's plane, and the
    // division below would blow up. Both signs pass, so a triangle is hit from its front and its
    // back.
    if (a > -0.00001f && a < 0.00001f)
        return;
    const float f = 1.0f / a;
    const glm::vec3 s = ray.O - v0;
    const float u = f * dot3(s, h);
    if (u < 0.0f || u > 1.0f)
        return;
    const glm::vec3 q = cross3(s, edge1);
    const float v = f * dot3(ray.D, q);
    // u and v may each be in range while the point is still outside: 0.7 and 0.4 add up to 1.1,
    // which is beyond the edge opposite v0.
    if (v < 0.0f || u + v > 1.0f)
        return;
    const float t = f * dot3(edge2, q);
    // t counts multiples of ray.D, so it is a length only for a unit direction. The lower limit
    // drops hits behind the origin or practically on it.
    if (t > 0.0001f && t < ray.hit.t) {
        ray.hit.t = t;
        ray.hit.u = u;
        ray.hit.v = v;
        ray.hit.primitive = primitive;
    }
}

// Walks the tree without recursion, nearer child first, and leaves the nearest hit in ray.hit. The
// result tells whether ray.hit.t is below kNoHit at the end, so on a tree with triangles a ray
// that already carries a hit returns true even if nothing nearer is found. Pass a fresh ray for
// each query.
bool BVH::intersectBvh(BvhRay &ray) const
{
    // An empty tree has a root that is neither a leaf nor has children (they start at 2).
    const BVHNode *root = &m_nodes[0];
    if (!root->isLeaf() && root->leftFirst < 2)
        return false;
    // The build caps the depth at kMaxBvhDepth and a traversal holds at most one node per
    // level, so the stack cannot fill.
    const BVHNode *stack[kHostStackSize];
    int stackPtr = 0;
    const BVHNode *node = root;
    for (;;) {
        if (node->isLeaf()) {
            for (std::uint32_t i = 0; i < node->triCount; ++i) {
                // In a leaf, leftFirst is a position in m_triIdx, not a triangle number. With
                // leftFirst 4 and triCount 2, entries 4 and 5 name the triangles to test.
                const std::uint32_t prim = m_triIdx[node->leftFirst + i];
                intersectBvhTri(ray, m_tris[prim], prim);
            }
            if (stackPtr == 0)
                break;
            // A node taken from the stack is not tested again against a hit found since it was
            // pushed. That costs at most some extra work, because its children and triangles are
            // still compared with the current ray.hit.t.
            node = stack[--stackPtr];
            continue;
        }
        // In an inner node leftFirst is the index of the first child, and the second child always
        // sits right behind it.
        const BVHNode *child1 = &m_nodes[node->leftFirst];
        const BVHNode *child2 = &m_nodes[node->leftFirst + 1];
        float dist1 = intersectBvhAabb(ray, *child1);
        float dist2 = intersectBvhAabb(ray, *child2);
        // Going into the nearer box first tends to shorten ray.hit.t early, which lets more boxes
        // be skipped. A miss comes back as kNoHit and sorts last, so after the swap dist1 ==
        // kNoHit means that both children were missed.
        if (dist1 > dist2) {
            std::swap(dist1, dist2);
            std::swap(child1, child2);
        }
        if (dist1 == kNoHit) {
            if (stackPtr == 0)
                break;
            node = stack[--stackPtr];
        } else {
            node = child1;
            if (dist2 != kNoHit)
                stack[stackPtr++] = child2;
        }
    }
    return ray.hit.t < kNoHit;
}

// The distance pointer may be null when only the yes or no matters. On a miss the caller's value
// is left as it was, unlike raycastBvh, which writes -1.
bool BVH::raycastBvhNearest(float ox, float oy, float oz, float dx, float dy, float dz,
                            float *distance) const
{
    BvhRay ray({ox, oy, oz}, {dx, dy, dz});
    if (!intersectBvh(ray))
        return false;
    if (distance)
        *distance = ray.hit.t;
    return true;
}

bool BVH::raycastBvh(const RayInput &r, float &distance) const
{
    BvhRay ray({r.Ox, r.Oy, r.Oz}, {r.Dx, r.Dy, r.Dz});
    const bool hit = intersectBvh(ray);
    distance = hit ? ray.hit.t : -1.0f;
    return hit;
}

void BVH::queryBvhArrayCpu(const std::vector<RayInput> &rays, std::vector<float> &output) const
{
    output.resize(rays.size());
    // The returned bool can be dropped here because a miss is already written to the output as -1.
    for (std::size_t i = 0; i < rays.size(); ++i)
        raycastBvh(rays[i], output[i]);
}

// Throws unless the number of heights is exactly width times height. The tool queries index
// tool.heights without further checks, so this has to run before them.
void BVH::checkToolMap(const ToolMap &tool) const
{
    // The sign tests come first, so the divisions never see a zero width. Dividing avoids a
    // product that could overflow; the remainder catches leftovers, since 13 heights for 4 x 3
    // also give 13 / 4 = 3 but leave 1.
    if (tool.width <= 0 || tool.height <= 0
        || tool.heights.size() / static_cast<std::size_t>(tool.width)
               != static_cast<std::size_t>(tool.height)
        || tool.heights.size() % static_cast<std::size_t>(tool.width) != 0)
        throw std::invalid_argument("BVH tool map: " + std::to_string(tool.heights.size())
                                    + " heights for " + std::to_string(tool.width) + " x "
                                    + std::to_string(tool.height) + " cells");
}

// Casts one ray per tool cell from startHeight and keeps the highest contact, which is where a
// lowered tool would stop first. r.Oz is not used. startHeight - hit.t is the surface's z for the
// direction (0, 0, -1): with a start of 100, a hit at 60 and a cell value of 5, the candidate is
// 45.
float BVH::dropToolAt(const RayInput &r, const ToolMap &tool) const
{
    float best = -1e30f;
    // Centres the grid on the ray's origin. With 5 cells and a step of 2, the first column lies 4
    // below r.Ox and the last 4 above it.
    const float x0 = r.Ox - static_cast<float>(tool.width - 1) * tool.pixelStep * 0.5f;
    const float y0 = r.Oy - static_cast<float>(tool.height - 1) * tool.pixelStep * 0.5f;
    for (int ky = 0; ky < tool.height; ++ky) {
        for (int kx = 0; kx < tool.width; ++kx) {
            const float m = tool.heights[static_cast<std::size_t>(ky) * tool.width + kx];
            // A negative height marks a cell that takes no part in the contact.
            if (m < 0.0f)
                continue;
            BvhRay ray({x0 + static_cast<float>(kx) * tool.pixelStep,
                        y0 + static_cast<float>(ky) * tool.pixelStep, tool.startHeight},
                       {r.Dx, r.Dy, r.Dz});
            if (intersectBvh(ray))
                best = std::max(best, tool.startHeight - ray.hit.t + m);
        }
    }
    // Comparing floats for equality works here because best keeps exactly its starting value until
    // some ray hits.
    return best != -1e30f ? best - tool.toolCentreOffset : tool.noContact;
}

void BVH::queryBvhArrayAllCpu(const std::vector<RayInput> &rays, const ToolMap &tool,
                              std::vector<float> &output) const
{
    checkToolMap(tool);
    output.resize(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i)
        output[i] = dropToolAt(rays[i], tool);
}

// Finds how far the tool can travel along the ray's direction before any sampled cell touches the
// surface. Cells are laid out across the direction, and the smallest travel wins, where dropToolAt
// looks for the greatest height.
float BVH::cylinderContactAt(const RayInput &r, const ToolMap &tool) const
{
    const glm::vec3 o(r.Ox, r.Oy, r.Oz);
    const glm::vec3 d(r.Dx, r.Dy, r.Dz);
    BvhRay centre(o, d);
    // The result is not needed: on a miss centre.hit.t keeps its starting value, and the last
    // comparison below sorts that case out.
    intersectBvh(centre);
    const float tc = centre.hit.t;

    const float len = std::sqrt(dot3(d, d));
    const glm::vec3 n(d.x / len, d.y / len, d.z / len);
    glm::vec3 u(1.0f, 0.0f, 0.0f), v(0.0f, 1.0f, 0.0f);
    if (std::fabs(n.z) > 1e-5f) {
        // a and b are perpendicular to n by construction, with a having no y part and b no x part.
        // For n (0.6, 0, -0.8), a is (1, 0, 0.75) with length 1.25, so u becomes (0.8, 0, 0.6).
        const glm::vec3 a(1.0f, 0.0f, -n.x / n.z);
        const glm::vec3 b(0.0f, 1.0f, -n.y / n.z);
        const float la = std::sqrt(dot3(a, a));
        const float lb = std::sqrt(dot3(b, b));
        u = glm::vec3(a.x / la, a.y / la, a.z / la);
        v = glm::vec3(b.x / lb, b.y / lb, b.z / lb);
    }
    // Samples a coarse subset of larger maps, while the lower limit of 1 keeps the loops moving on
    // small ones. A width of 25 gives a stride of 2 and 13 columns; a width of 7 visits all 7.
    const int sx = std::max(1, tool.width / 10);
    const int sy = std::max(1, tool.height / 10);
    const float c =
        tool.heights[static_cast<std::size_t>(tool.height / 2) * tool.width + tool.width / 2];
    float best = tc - c;
    for (int ky = 0; ky < tool.height; ky += sy) {
        for (int kx = 0; kx < tool.width; kx += sx) {
            const float h = tool.heights[static_cast<std::size_t>(ky) * tool.width + kx];
            if (h < 0.0f)
                continue;
            // Offset from the middle of the map: with 5 columns and a step of 2, column 0 is at -4
            // and column 2 at 0.
            const float fx = (static_cast<float>(kx) - static_cast<float>(tool.width - 1) * 0.5f)
                             * tool.pixelStep;
            const float fy = (static_cast<float>(ky) - static_cast<float>(tool.height - 1) * 0.5f)
                             * tool.pixelStep;
            BvhRay ray(glm::vec3(o.x + u.x * fx + v.x * fy, o.y + u.y * fx + v.y * fy,
                                 o.z + u.z * fx + v.z * fy),
                       d);
            if (intersectBvh(ray))
                best = std::min(best, ray.hit.t - h);
        }
    }
    // Adding c back turns the travel into a distance measured at the centre cell. With c 5 and a
    // centre hit at 50 the start value is 45; a cell of height 3 hit at 40 lowers it to 37, and
    // the result is 42.
    const float result = best + c;
    return result < kNoHit ? result : tool.noContact;
}

void BVH::queryBvhArrayCylinderCpu(const std::vector<RayInput> &rays, const ToolMap &tool,
                                   std::vector<float> &output) const
{
    // Checked once for the whole batch, and before output is resized, so a rejected map leaves the
    // caller's vector unchanged.
    checkToolMap(tool);
    output.resize(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i)
        output[i] = cylinderContactAt(rays[i], tool);
}

// Looks straight down on the tree's bounds with one ray per cell and stores the results row by
// row, y * width + x. Cells whose ray misses keep the -1 they are filled with.
void BVH::queryBvhMapCpu(std::uint32_t width, std::uint32_t height,
                         std::vector<float> &output) const
{
    // The cell positions are divided by width - 1 and height - 1, which would be zero for a single
    // column or row.
    if (width < 2 || height < 2)
        throw std::invalid_argument("BVH depth map: " + std::to_string(width) + " x "
                                    + std::to_string(height) + " cells, at least 2 x 2 needed");
    // Beyond 2^31 cells the device's 32-bit cell index would wrap.
    if (static_cast<std::uint64_t>(width) * height > 0x7fffffffu)
        throw std::invalid_argument("BVH depth map: " + std::to_string(width) + " x "
                                    + std::to_string(height) + " cells are too many");
    output.assign(static_cast<std::size_t>(width) * height, -1.0f);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Runs from 0 in the first column to 1 in the last, so the outer cells lie on the
            // edges of the bounds. With a width of 5, column 1 is at 0.25.
            const float rx = static_cast<float>(x) / static_cast<float>(width - 1);
            const float ry = static_cast<float>(y) / static_cast<float>(height - 1);
            BvhRay ray(glm::vec3(rx * m_boundsExtent.x + m_boundsMin.x,
                                 ry * m_boundsExtent.y + m_boundsMin.y, 1e6f),
                       glm::vec3(0.0f, 0.0f, -1.0f));
            // The stored value is the distance below the start plane at z = 1e6, not a height: a
            // surface at z = 20 gives about 999980.
            if (intersectBvh(ray))
                output[static_cast<std::size_t>(y) * width + x] = ray.hit.t;
        }
    }
}

// Collects the triangles whose own bounding box meets the given box. This is a coarse answer: a
// slanted triangle can be listed although its surface passes the box by. An empty box or an empty
// tree gives an empty list.
std::vector<std::uint32_t> BVH::trianglesInBox(const Box3 &box) const
{
    std::vector<std::uint32_t> found;
    if (box.isEmpty() || (!m_nodes[0].isLeaf() && m_nodes[0].leftFirst < 2))
        return found;
    // The comparisons include equality, so boxes that only share a face count as touching.
    const auto touches = [&box](const glm::vec3 &lo, const glm::vec3 &hi) {
        return lo.x <= box.max.x && hi.x >= box.min.x && lo.y <= box.max.y && hi.y >= box.min.y
               && lo.z <= box.max.z && hi.z >= box.min.z;
    };
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const BVHNode &node = m_nodes[pending.back()];
        pending.pop_back();
        if (!touches({node.minx, node.miny, node.minz}, {node.maxx, node.maxy, node.maxz}))
            continue;
        if (!node.isLeaf()) {
            pending.push_back(node.leftFirst);
            pending.push_back(node.leftFirst + 1);
            continue;
        }
        for (std::uint32_t i = 0; i < node.triCount; ++i) {
            const std::uint32_t prim = m_triIdx[node.leftFirst + i];
            const Tri &t = m_tris[prim];
            const glm::vec3 lo(std::min({t.v0x, t.v1x, t.v2x}), std::min({t.v0y, t.v1y, t.v2y}),
                               std::min({t.v0z, t.v1z, t.v2z}));
            const glm::vec3 hi(std::max({t.v0x, t.v1x, t.v2x}), std::max({t.v0y, t.v1y, t.v2y}),
                               std::max({t.v0z, t.v1z, t.v2z}));
            // A leaf's box covers all its triangles, so it can meet the query box where a single
            // triangle does not.
            if (touches(lo, hi))
                found.push_back(prim);
        }
    }
    // The walk finds triangles in an order set by the tree's layout; sorting gives callers
    // ascending triangle numbers instead.
    std::sort(found.begin(), found.end());
    return found;
}

// Searches for the surface point nearest to the given one, skipping subtrees whose box is already
// farther away than the best triangle so far. Distances are compared squared and in double. An
// empty tree returns the default result, before found is set.
ClosestTriangle BVH::closestPoint(const glm::vec3 &point) const
{
    ClosestTriangle result;
    if (!m_nodes[0].isLeaf() && m_nodes[0].leftFirst < 2)
        return result;
    const glm::dvec3 p(point);
    double best2 = std::numeric_limits<double>::infinity();
    std::uint32_t bestPrim = 0;
    glm::dvec3 bestPoint(0.0);
    // The box bound is exact and the triangle distance is rounded, so a box is dropped only
    // when it is clearly farther; ties between triangles still all get visited.
    const auto farther = [&best2](double d2) { return d2 > best2 * (1.0 + 1e-9) + 1e-300; };
    struct Pending
    {
        std::uint32_t node;
        double d2;
    };
    std::vector<Pending> pending{{0u, boxDistance2(m_nodes[0], p)}};
    while (!pending.empty()) {
        const Pending top = pending.back();
        pending.pop_back();
        // The bound is tested when a node is popped, not when it is pushed, because best2 may have
        // shrunk in between.
        if (farther(top.d2))
            continue;
        const BVHNode &node = m_nodes[top.node];
        if (!node.isLeaf()) {
            Pending a{node.leftFirst, boxDistance2(m_nodes[node.leftFirst], p)};
            Pending b{node.leftFirst + 1, boxDistance2(m_nodes[node.leftFirst + 1], p)};
            // After the swap b is the nearer child. Visiting it first lowers best2 early, so that
            // a can often be dropped unopened.
            if (a.d2 < b.d2)
                std::swap(a, b);
            // The nearer one on top of the stack.
            pending.push_back(a);
            pending.push_back(b);
            continue;
        }
        for (std::uint32_t i = 0; i < node.triCount; ++i) {
            const std::uint32_t prim = m_triIdx[node.leftFirst + i];
            const Tri &t = m_tris[prim];
            const glm::dvec3 q = closestOnTriangle(p, glm::dvec3(t.v0x, t.v0y, t.v0z),
                                                   glm::dvec3(t.v1x, t.v1y, t.v1z),
                                                   glm::dvec3(t.v2x, t.v2y, t.v2z));
            const double d2 = glm::dot(p - q, p - q);
            // On an exact tie the lower triangle number wins, whatever the visiting order. A point
            // nearest to a corner shared by triangles 7 and 3 reports 3.
            if (d2 < best2 || (d2 == best2 && prim < bestPrim)) {
                best2 = d2;
                bestPrim = prim;
                bestPoint = q;
            }
        }
    }
    result.found = true;
    result.primitive = bestPrim;
    // Narrowed to float only here, after all comparisons, so the rounding cannot change which
    // triangle is chosen.
    result.point = glm::vec3(bestPoint);
    result.distance = static_cast<float>(std::sqrt(best2));
    return result;
}

} // namespace simulation::BVHImp
