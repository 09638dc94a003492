#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct Box3;

namespace simulation::BVHImp {

// One node, byte for byte what the device kernels read. Inner node: leftFirst is the left
// child (the right one follows it) and triCount 0; leaf: leftFirst is its first entry in the
// triangle index array.
struct alignas(16) BVHNode
{
    float minx = 0.0f;
    float miny = 0.0f;
    float minz = 0.0f;
    std::uint32_t leftFirst = 0;
    float maxx = 0.0f;
    float maxy = 0.0f;
    float maxz = 0.0f;
    std::uint32_t triCount = 0;

    bool isLeaf() const { return triCount > 0; }
};

// One triangle as the host and the device read it: three vertices and the centroid, each
// padded to four lanes.
struct alignas(16) Tri
{
    float v0x = 0.0f, v0y = 0.0f, v0z = 0.0f, pad1 = 0.0f;
    float v1x = 0.0f, v1y = 0.0f, v1z = 0.0f, pad2 = 0.0f;
    float v2x = 0.0f, v2y = 0.0f, v2z = 0.0f, pad3 = 0.0f;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f, pad4 = 0.0f;
};

static_assert(sizeof(BVHNode) == 32, "BVHNode crosses to the device as 32 bytes");
static_assert(sizeof(Tri) == 64, "Tri crosses to the device as 64 bytes");

// A query ray of the batch queries. The direction is used as given: distances are in units of
// its length.
struct RayInput
{
    float Ox = 0.0f;
    float Oy = 0.0f;
    float Oz = 0.0f;
    float Dx = 0.0f;
    float Dy = 0.0f;
    float Dz = 0.0f;
};

static_assert(sizeof(RayInput) == 24, "RayInput crosses to the device as 24 bytes");

constexpr float kNoHit = 1e30f;

struct Intersection
{
    float t = kNoHit;
    float u = 0.0f;
    float v = 0.0f;
    // The hit triangle's input number.
    std::uint32_t primitive = 0;
};

// The ray of one host traversal; lives on the querying thread.
struct alignas(64) BvhRay
{
    glm::vec3 O{0.0f};
    glm::vec3 D{0.0f, 0.0f, 1.0f};
    // 1 / D per axis; a zero component gives the largest float of its sign, not infinity.
    glm::vec3 rD{0.0f};
    Intersection hit;

    BvhRay() = default;
    BvhRay(const glm::vec3 &origin, const glm::vec3 &direction);
};

// The tool map of the drop queries: map width x height float heights, row-major, cells
// `pixelStep` apart and centred on the query point; a negative value marks a cell outside the
// tool. `startHeight` is where the probe rays start, `noContact` what a query without any hit
// answers, `toolCentreOffset` what is taken off every contact height.
struct ToolMap
{
    std::vector<float> heights;
    int width = 0;
    int height = 0;
    float pixelStep = 0.0f;
    float startHeight = 0.0f;
    float noContact = 0.0f;
    float toolCentreOffset = 0.0f;
};

// Which side answered a batch query: the device, or the host twin after the device was not
// usable (the reason is logged once).
enum class QueryPath
{
    Device,
    Host,
};

// The triangle nearest to a point, from closestPoint.
struct ClosestTriangle
{
    bool found = false;
    std::uint32_t primitive = 0;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

// 1 / d, the largest float of its sign where that is infinite.
float finiteReciprocal(float d);

// The ray-triangle test of every traversal: records t, u, v and the primitive in ray.hit when
// the ray meets the triangle more than 1e-4 along it and nearer than its current hit. A ray
// within 1e-5 of parallel to the triangle's plane never meets it.
void intersectBvhTri(BvhRay &ray, const Tri &tri, std::uint32_t primitive);

// The device side of a BVH (runtime, program, uploaded arrays); defined where OpenCL is used.
struct BvhOpenClState;

// Deepest leaf (the root at depth 0). The traversals push at most one node per level, so this
// keeps the device's stack of 32 and the host's of 64 from overflowing; a deeper split becomes
// a bigger leaf instead.
constexpr int kMaxBvhDepth = 32;
constexpr int kHostStackSize = 64;
constexpr int kDeviceStackSize = 32;

// Bounding volume hierarchy over a triangle set, binned SAH splits with eight bins per axis.
// Triangles keep their input numbers: the build permutes only the index array. Built on the
// caller's thread; once built, the host queries may run on any threads at once. Device set-up,
// device queries, release, buildBvhTree and refitBvh run on one thread, never beside a query.
class alignas(64) BVH
{
public:
    // vertices: x, y, z per vertex; indices: three per triangle (a trailing one or two are
    // ignored). Throws std::invalid_argument for an index at or past the vertex count or more
    // triangles than 32-bit node numbers address; std::bad_alloc when memory runs out.
    BVH(const std::vector<float> &vertices, const std::vector<std::uint32_t> &indices);
    // Every three consecutive vertices (x, y, z each) form a triangle; a trailing one or two
    // vertices are ignored.
    explicit BVH(const std::vector<float> &triangleVertices);
    ~BVH();
    BVH(const BVH &) = delete;
    BVH &operator=(const BVH &) = delete;

    // One allocation for the BVH and its reference count.
    static std::shared_ptr<BVH> create(const std::vector<float> &vertices,
                                       const std::vector<std::uint32_t> &indices);

    // Rebuilds the tree from the triangles (the constructors do).
    void buildBvhTree();
    // Recomputes every box bottom-up over the same tree.
    void refitBvh();
    // Split on until a leaf holds one triangle, whatever SAH says; takes effect at the next
    // buildBvhTree.
    void setSingleTriangleLeaves(bool on) { m_singleTriangleLeaves = on; }

    std::uint32_t triangleCount() const { return m_triangleCount; }
    std::uint32_t nodesUsed() const { return m_nodesUsed; }
    const BVHNode *nodes() const { return m_nodes.get(); }
    const Tri *triangles() const { return m_tris.get(); }
    const std::uint32_t *triangleIndices() const { return m_triIdx.get(); }
    // Over every input vertex, referenced or not; empty input gives min (1, 1, 1) and extent
    // (-2, -2, -2).
    glm::vec3 boundsMin() const { return m_boundsMin; }
    glm::vec3 boundsExtent() const { return m_boundsExtent; }
    // Deepest leaf, the root at 0.
    int depth() const;

    // Host queries. Directions are not normalised; a hit nearer than 1e-4 along the ray is
    // ignored, so a ray leaving a surface does not see it.

    // The nearest hit; `distance` is written only on a hit.
    bool raycastBvhNearest(float ox, float oy, float oz, float dx, float dy, float dz,
                           float *distance = nullptr) const;
    // As raycastBvhNearest, but `distance` is -1 without a hit.
    bool raycastBvh(const RayInput &ray, float &distance) const;
    // Leaves the nearest hit in ray.hit; true when there is one.
    bool intersectBvh(BvhRay &ray) const;
    // output[i]: nearest distance along ray i, or -1.
    void queryBvhArrayCpu(const std::vector<RayInput> &rays, std::vector<float> &output) const;
    // output[i]: the highest contact of the tool map dropped along ray i's direction over its
    // origin, less the centre offset; the no-contact value without any hit. Throws
    // std::invalid_argument for a map whose size is not width x height.
    void queryBvhArrayAllCpu(const std::vector<RayInput> &rays, const ToolMap &tool,
                             std::vector<float> &output) const;
    // output[i]: the nearest tool contact along ray i, sampling every tenth map row and column
    // on the plane across the ray; a distance along the ray from its origin, or the no-contact
    // value. Throws as queryBvhArrayAllCpu.
    void queryBvhArrayCylinderCpu(const std::vector<RayInput> &rays, const ToolMap &tool,
                                  std::vector<float> &output) const;
    // width x height rays straight down from z 1e6 over the input bounds, corner to corner:
    // output[y * width + x] the distance below 1e6, or -1. Throws std::invalid_argument when
    // width or height is below 2 or their product is too large.
    void queryBvhMapCpu(std::uint32_t width, std::uint32_t height,
                        std::vector<float> &output) const;

    // Input numbers of the triangles whose bounding box touches the box, ascending.
    std::vector<std::uint32_t> trianglesInBox(const Box3 &box) const;
    // The nearest point of the mesh to p; found is false without triangles. Among triangles at
    // the same distance, the lowest input number.
    ClosestTriangle closestPoint(const glm::vec3 &p) const;

    // Device queries. initBvhOpenCl uploads the tree once and builds the kernels; a second call
    // does nothing. It answers 0 when the device is ready and -1 when it is not (no platform,
    // no device, FENRIK_OPENCL=off, a failed build, too little device memory); the reason is
    // logged once. Every query falls back to its host twin when the device is not ready or a
    // call fails, so the output is always complete, and answers which side ran.
    int initBvhOpenCl();
    bool openClReady() const;
    QueryPath queryBvhArrayOpenCl(const std::vector<RayInput> &rays,
                                  std::vector<float> &output);
    QueryPath queryBvhArrayAllOpenCl(const std::vector<RayInput> &rays, const ToolMap &tool,
                                     std::vector<float> &output);
    QueryPath queryBvhArrayCylinderOpenCl(const std::vector<RayInput> &rays, const ToolMap &tool,
                                          std::vector<float> &output);
    QueryPath queryBvhMapOpenCl(std::uint32_t width, std::uint32_t height,
                                std::vector<float> &output);
    // Frees the device objects; afterwards the device queries answer on the host. Destruction
    // frees them too.
    void releaseBvhOpenCl();

private:
    struct AlignedFree
    {
        void operator()(void *p) const;
    };
    template <typename T> using Aligned = std::unique_ptr<T[], AlignedFree>;

    void construct(const float *vertices, std::size_t vertexCount, const std::uint32_t *indices,
                   std::size_t indexCount);
    void subdivideBvhNode(std::uint32_t nodeIndex, glm::vec3 centroidMin, glm::vec3 centroidMax,
                          int depth);
    void updateBvhNodeBounds(std::uint32_t nodeIndex, glm::vec3 &centroidMin,
                             glm::vec3 &centroidMax);
    void checkToolMap(const ToolMap &tool) const;
    float dropToolAt(const RayInput &ray, const ToolMap &tool) const;
    float cylinderContactAt(const RayInput &ray, const ToolMap &tool) const;
    // bvh_query_array_all or bvh_query_array_cylinder on the device, else their host twin.
    QueryPath queryToolKernel(const char *kernel, const std::vector<RayInput> &rays,
                              const ToolMap &tool, std::vector<float> &output);

    Aligned<std::uint32_t> m_triIdx;
    Aligned<Tri> m_tris;
    std::uint32_t m_triangleCount = 0;
    std::uint32_t m_nodesUsed = 0;
    Aligned<BVHNode> m_nodes;
    bool m_singleTriangleLeaves = false;

    std::unique_ptr<BvhOpenClState> m_cl;

    glm::vec3 m_boundsMin{1.0f};
    glm::vec3 m_boundsExtent{-2.0f};
};

} // namespace simulation::BVHImp
