/*
 * Estimates curvature at mesh vertices by fitting z = a*x*x + b*x*y + c*y*y to the neighbours, in
 * a frame whose z axis is the vertex normal. Triangles become records, the records a half-edge
 * mesh, and each vertex is then fitted on its own. One path works in double and turns the means
 * into a sorted list of radii. The other packs points and neighbours into flat records and fits
 * them in float, on an OpenCL device or by a host twin of the kernel. Results of that path follow
 * the vertex order of the mesh, with NaN where no fit exists.
 */
#include "meshkernels/VertexCurvature.h"

#include "meshkernels/internal/KernelSources.h"

#include <compute/opencl/ClRuntime.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace simulation {

namespace {

// The fit has three unknowns, so fewer than three neighbours can never determine it.
constexpr int kFewestNeighbours = 3;
// The determinant grows with the twelfth power of the edge lengths, so a change of length unit
// changes which vertices pass. The kernel text and vertexCurvatureTwin spell the limit out as
// 1e-12f and have to be changed along with it.
constexpr double kSmallestDet = 1e-12;
// Both bounds on the mean are exclusive, so the radii listed by vertexCurvatureRadii run from
// about 0.1 to 100.
constexpr float kSmallestMean = 0.01f;
constexpr float kLargestMean = 10.0f;
constexpr float kLargestRadius = 20.0f;
constexpr float kNothingFound = -1.0f;
// The vertex itself takes the last near point, so a record holds one face fewer.
constexpr int kNearFaces = kNearInfoCapacity - 1;

// The kernel tests the determinant in float against the same limit.
constexpr const char kCurvatureKernel[] = R"CLC(
__kernel void calcVertexCurvature(__global const Point_CL *points,
                                  __global const NearInfo_CL *nears,
                                  __global float *mean_curvature,
                                  __global float *gauss_curvature, int n)
{
    int idx = (int)get_global_id(0);
    if (idx >= n)
        return;
    // Written first so a vertex without a fit never reads back stale memory.
    mean_curvature[idx] = NAN;
    gauss_curvature[idx] = NAN;
    Point_CL p = points[idx];
    int faces = min(max(nears[idx].real_near_face, 0), 20);
    int count = min(max(nears[idx].real_near_point, 0), 20);
    Point_CL normal = make_point(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < faces; ++i)
        normal = add(normal, mul(nears[idx].near_face_normals[i], nears[idx].near_face_areas[i]));
    float length = sqrt(len_sq(normal));
    if (!(length > 0.0f))
        return;
    normal = make_point(normal.x / length, normal.y / length, normal.z / length);
    Point_CL helper = fabs(normal.x) > 0.9f ? make_point(0.0f, 1.0f, 0.0f)
                                             : make_point(1.0f, 0.0f, 0.0f);
    Point_CL t1 = cross(helper, normal);
    float l1 = sqrt(len_sq(t1));
    t1 = make_point(t1.x / l1, t1.y / l1, t1.z / l1);
    Point_CL t2 = cross(normal, t1);
    float l2 = sqrt(len_sq(t2));
    t2 = make_point(t2.x / l2, t2.y / l2, t2.z / l2);

    float m00 = 0.0f, m01 = 0.0f, m02 = 0.0f, m11 = 0.0f, m12 = 0.0f, m22 = 0.0f;
    float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f;
    for (int i = 0; i < count; ++i) {
        Point_CL d = sub(nears[idx].near_points[i], p);
        float x = dot(d, t1);
        float y = dot(d, t2);
        float z = dot(d, normal);
        float u0 = x * x;
        float u1 = x * y;
        float u2 = y * y;
        m00 += u0 * u0;
        m01 += u0 * u1;
        m02 += u0 * u2;
        m11 += u1 * u1;
        m12 += u1 * u2;
        m22 += u2 * u2;
        r0 += u0 * z;
        r1 += u1 * z;
        r2 += u2 * z;
    }
    float det = m00 * (m11 * m22 - m12 * m12) - m01 * (m01 * m22 - m12 * m02)
                + m02 * (m01 * m12 - m11 * m02);
    if (!(fabs(det) >= 1e-12f))
        return;
    float da = r0 * (m11 * m22 - m12 * m12) - m01 * (r1 * m22 - m12 * r2)
               + m02 * (r1 * m12 - m11 * r2);
    float db = m00 * (r1 * m22 - r2 * m12) - r0 * (m01 * m22 - m12 * m02)
               + m02 * (m01 * r2 - r1 * m02);
    float dc = m00 * (m11 * r2 - m12 * r1) - m01 * (m01 * r2 - r1 * m02)
               + r0 * (m01 * m12 - m11 * m02);
    float a = da / det;
    float b = db / det;
    float c = dc / det;
    mean_curvature[idx] = (a + c) * 0.5f;
    gauss_curvature[idx] = 4.0f * a * c - b * b;
}
)CLC";

// Host mirrors of the kernel's Point_CL helpers, same operation order (named apart from the
// other twins', which share a unity build).
Point_CL fitPoint(float x, float y, float z)
{
    Point_CL p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}
Point_CL fitSub(const Point_CL &a, const Point_CL &b) { return fitPoint(a.x - b.x, a.y - b.y, a.z - b.z); }
Point_CL fitAdd(const Point_CL &a, const Point_CL &b) { return fitPoint(a.x + b.x, a.y + b.y, a.z + b.z); }
Point_CL fitMul(const Point_CL &a, float s) { return fitPoint(a.x * s, a.y * s, a.z * s); }
float fitDot(const Point_CL &a, const Point_CL &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point_CL fitCross(const Point_CL &a, const Point_CL &b)
{
    return fitPoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Divides each component, as the kernel does; multiplying by 1 / s would round differently.
Point_CL fitDivided(const Point_CL &a, float s) { return fitPoint(a.x / s, a.y / s, a.z / s); }
Point_CL pointOf(const glm::vec3 &v) { return fitPoint(v.x, v.y, v.z); }

// Entry i of points and of nears belongs to vertex i of the mesh, and the results are written
// under the same index.
struct CurvatureInput
{
    geometry::HalfEdgeMesh mesh;
    std::vector<Point_CL> points;
    std::vector<NearInfo_CL> nears;
};

CurvatureInput curvatureInput(const std::vector<SliceTriangle> &records)
{
    CurvatureInput input{buildHalfEdgeMesh(records), {}, {}};
    input.points.reserve(input.mesh.vertices.size());
    input.nears.reserve(input.mesh.vertices.size());
    for (const auto &v : input.mesh.vertices) {
        input.points.push_back(pointOf(v->position));
        input.nears.push_back(nearInfoOf(*v));
    }
    return input;
}

// Positions are filled in and both curvatures start as NaN, so a vertex that is never written
// already reads as having no fit.
VertexCurvature emptyResult(const geometry::HalfEdgeMesh &mesh)
{
    VertexCurvature result;
    const float none = std::numeric_limits<float>::quiet_NaN();
    result.positions.reserve(mesh.vertices.size());
    for (const auto &v : mesh.vertices)
        result.positions.push_back(v->position);
    result.mean.assign(mesh.vertices.size(), none);
    result.gauss.assign(mesh.vertices.size(), none);
    return result;
}

VertexCurvature curvatureOnHost(const CurvatureInput &input)
{
    VertexCurvature result = emptyResult(input.mesh);
    // The return value can be ignored: without a fit the twin leaves its outputs alone and the NaN
    // from emptyResult stays.
    for (std::size_t i = 0; i < input.points.size(); ++i)
        vertexCurvatureTwin(input.points[i], input.nears[i], result.mean[i], result.gauss[i]);
    return result;
}

VertexCurvature curvatureOnDevice(const CurvatureInput &input)
{
    VertexCurvature result = emptyResult(input.mesh);
    const std::size_t n = input.points.size();
    // OpenCL refuses buffers of size zero, so an empty mesh returns before any is created.
    if (n == 0)
        return result;
    // The kernel takes the count as an int, so a larger one could not be passed on.
    if (n > static_cast<std::size_t>(INT_MAX))
        throw OpenClError("calcVertexCurvature vertex count", CL_INVALID_BUFFER_SIZE);
    const ClRuntime runtime;
    // The common source goes in first, because the kernel text uses Point_CL, NearInfo_CL and
    // helpers such as make_point without defining them.
    const ClProgram program =
        runtime.buildProgram({meshKernelCommonSource(), vertexCurvatureKernelSource()});
    const ClKernel kernel = runtime.createKernel(program, "calcVertexCurvature");
    const ClBuffer points = runtime.bufferFrom(CL_MEM_READ_ONLY, input.points, "points buffer");
    const ClBuffer nears = runtime.bufferFrom(CL_MEM_READ_ONLY, input.nears, "near buffer");
    const ClBuffer mean =
        runtime.createBuffer(CL_MEM_WRITE_ONLY, n, sizeof(float), nullptr, "mean buffer");
    const ClBuffer gauss =
        runtime.createBuffer(CL_MEM_WRITE_ONLY, n, sizeof(float), nullptr, "gauss buffer");
    const cl_int count = static_cast<cl_int>(n);
    // The argument numbers follow the parameter order of calcVertexCurvature in the kernel text; a
    // change there must be repeated here.
    ClRuntime::setArg(kernel, 0, points, "clSetKernelArg points");
    ClRuntime::setArg(kernel, 1, nears, "clSetKernelArg nears");
    ClRuntime::setArg(kernel, 2, mean, "clSetKernelArg mean");
    ClRuntime::setArg(kernel, 3, gauss, "clSetKernelArg gauss");
    ClRuntime::setArg(kernel, 4, count, "clSetKernelArg n");
    runtime.run(kernel, n);
    // Overwrites the NaN from emptyResult. The kernel writes NaN itself before it tries a fit, so
    // vertices without one still come back as NaN.
    runtime.read(mean, n * sizeof(float), result.mean.data());
    runtime.read(gauss, n * sizeof(float), result.gauss.data());
    return result;
}

} // namespace

// Puts the triangles of all meshes into one list, in mesh order and with null meshes skipped.
// Nothing marks which mesh a record came from.
std::vector<SliceTriangle> meshTriangleRecords(const std::vector<const MeshData *> &meshes)
{
    std::vector<SliceTriangle> records;
    for (const MeshData *mesh : meshes) {
        if (!mesh)
            continue;
        for (const Triangle_CL &t : trianglesOf(*mesh)) {
            SliceTriangle r;
            r.corner0 = glm::vec3(t.a.x, t.a.y, t.a.z);
            r.corner1 = glm::vec3(t.b.x, t.b.y, t.b.z);
            r.corner2 = glm::vec3(t.c.x, t.c.y, t.c.z);
            r.zMin = std::min({t.a.z, t.b.z, t.c.z});
            r.zMax = std::max({t.a.z, t.b.z, t.c.z});
            records.push_back(r);
        }
    }
    return records;
}

// Each record adds three corners of its own, so two triangles give indices 0 to 5 even where they
// share an edge. The identity matrix leaves the positions as they are.
geometry::HalfEdgeMesh buildHalfEdgeMesh(const std::vector<SliceTriangle> &records)
{
    std::vector<glm::vec3> corners;
    std::vector<std::uint32_t> indices;
    corners.reserve(records.size() * 3);
    indices.reserve(records.size() * 3);
    for (const SliceTriangle &r : records) {
        for (const glm::vec3 &c : {r.corner0, r.corner1, r.corner2}) {
            indices.push_back(static_cast<std::uint32_t>(corners.size()));
            corners.push_back(c);
        }
    }
    geometry::HalfEdgeMesh mesh;
    geometry::appendHalfEdgeFaces(mesh, corners, indices, glm::mat4(1.0f));
    return mesh;
}

// Solves the normal equations: m is the sum of each row times itself, r the sum of each row times
// its right side, and Cramer's rule gives the three coefficients. Rows (1,0,0), (0,0,1), (1,1,1)
// with right sides 0.5, 0.5, 1 give 0.5, 0, 0.5. On false the coefficients are left untouched.
bool solveQuadricLeastSquares(const std::vector<std::array<double, 3>> &rows,
                              const std::vector<double> &rhs, std::array<double, 3> &coefficients)
{
    if (rows.size() != rhs.size())
        return false;
    double m[3][3] = {};
    double r[3] = {};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += rows[k][i] * rows[k][j];
            r[i] += rows[k][i] * rhs[k];
        }
    }
    const auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double det = det3(m);
    // Too few or dependent rows make the determinant vanish. Neighbours at (1,0), (-1,0), (0,1)
    // and (0,-1) leave the middle column all zero, so even four of them give no fit. The negated
    // test refuses NaN as well.
    if (!(std::abs(det) >= kSmallestDet))
        return false;
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == k ? r[i] : m[i][j];
        // Coefficient k is the determinant with column k replaced by r, divided by the determinant
        // of m.
        coefficients[static_cast<std::size_t>(k)] = det3(replaced) / det;
    }
    return true;
}

// Double counterpart of vertexCurvatureTwin that uses all outgoing edges, with no cap on their
// number. Here d is a*c - b*b/4, a quarter of the gauss value the twin computes. Both outputs keep
// their old values when it returns false.
bool vertexQuadricCurvature(const geometry::HalfEdgeVertex &v, float &mean, float &d)
{
    if (v.outgoing.size() < static_cast<std::size_t>(kFewestNeighbours))
        return false;
    const glm::dvec3 n = geometry::vertexNormal(v);
    // Without a usable normal there is no tangent plane. Testing the sum is enough, since an
    // infinite or NaN component makes it non-finite.
    if (n == glm::dvec3(0.0) || !std::isfinite(n.x + n.y + n.z))
        return false;
    // Any axis not close to the normal will do to span the plane. For a normal along x, crossing
    // with the x axis would give a zero vector and the normalization NaN, so y takes over above
    // 0.9.
    const glm::dvec3 helper =
        std::abs(n.x) > 0.9 ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(1.0, 0.0, 0.0);
    const glm::dvec3 t1 = glm::normalize(glm::cross(helper, n));
    const glm::dvec3 t2 = glm::normalize(glm::cross(n, t1));
    std::vector<std::array<double, 3>> rows;
    std::vector<double> rhs;
    for (const geometry::HalfEdge *e : v.outgoing) {
        // Widened to double before subtracting, so the small difference between two nearby
        // positions is not rounded to float.
        const glm::dvec3 delta = glm::dvec3(e->destination->position) - glm::dvec3(v.position);
        const double u = glm::dot(delta, t1);
        const double w = glm::dot(delta, t2);
        rows.push_back({u * u, u * w, w * w});
        rhs.push_back(glm::dot(delta, n));
    }
    std::array<double, 3> abc{};
    if (!solveQuadricLeastSquares(rows, rhs, abc))
        return false;
    // With a = 0.5, b = 0 and c = 0.5 the mean is 0.5 and d is 0.25.
    mean = static_cast<float>((abc[0] + abc[2]) / 2.0);
    d = static_cast<float>(abc[0] * abc[2] - abc[1] * abc[1] / 4.0);
    return true;
}

std::vector<float> vertexCurvatureRadii(const std::vector<SliceTriangle> &records)
{
    const geometry::HalfEdgeMesh mesh = buildHalfEdgeMesh(records);
    std::vector<float> radii;
    for (const auto &v : mesh.vertices) {
        float m = 0.0f, d = 0.0f;
        // Only positive means pass, where the fitted surface bends towards the normal on average.
        // Nearly flat vertices are dropped, as their reciprocal would be huge; a mean of 0.05
        // gives 20.
        if (vertexQuadricCurvature(*v, m, d) && m > kSmallestMean && m < kLargestMean)
            radii.push_back(1.0f / m);
    }
    // Smallest first, which verticalRoundCornerRadius relies on when it reads the front.
    std::sort(radii.begin(), radii.end(),
              [](float a, float b) { return std::abs(a) < std::abs(b); });
    return radii;
}

// Takes the smallest radius found on any of the meshes, or -1 when there is none below 20. Radii
// 25 and 40 therefore give -1, while 8 and 25 give 8.
float verticalRoundCornerRadius(const std::vector<const MeshData *> &meshes)
{
    const std::vector<float> radii = vertexCurvatureRadii(meshTriangleRecords(meshes));
    if (radii.empty() || !(std::abs(radii.front()) < kLargestRadius))
        return kNothingFound;
    return std::abs(radii.front());
}

// Packs the neighbourhood of a vertex into a fixed-size record: slot i holds the far end of
// outgoing edge i with the normal and area of that edge's face. Each outgoing edge must have a
// face, since it is read without a check.
NearInfo_CL nearInfoOf(const geometry::HalfEdgeVertex &v)
{
    NearInfo_CL near;
    int faces = 0;
    for (const geometry::HalfEdge *e : v.outgoing) {
        // Further edges are left out of the fit, so at a vertex with very many of them the result
        // depends on the edge order.
        if (faces == kNearFaces)
            break;
        near.near_points[faces] = pointOf(e->destination->position);
        near.near_face_normals[faces] = pointOf(e->face->normal);
        // Absolute, as the host normal weighs them: a face seen from below must not flip.
        near.near_face_areas[faces] = std::abs(e->face->projectedArea);
        ++faces;
    }
    // The vertex's own offset is zero, so this extra point adds nothing to the sums of the fit. It
    // makes the point count one higher than the face count.
    near.near_points[faces] = pointOf(v.position);
    near.real_near_face = faces;
    near.real_near_point = faces + 1;
    return near;
}

// Repeats the kernel's steps in float and in the same order, so a change to either has to be made
// in both. The normal is the area-weighted sum of the face normals, the fit solves the same normal
// equations as solveQuadricLeastSquares, written out for a symmetric matrix. On false mean and
// gauss are not touched.
bool vertexCurvatureTwin(const Point_CL &point, const NearInfo_CL &near, float &mean,
                         float &gauss)
{
    // Counts are clamped to the array size before they are used as loop limits. The kernel text
    // clamps to a literal 20, so a change of capacity has to reach that text too.
    const int faces = std::min(std::max(near.real_near_face, 0), kNearInfoCapacity);
    const int count = std::min(std::max(near.real_near_point, 0), kNearInfoCapacity);
    Point_CL normal = fitPoint(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < faces; ++i)
        normal = fitAdd(normal, fitMul(near.near_face_normals[i], near.near_face_areas[i]));
    const float length = std::sqrt(fitDot(normal, normal));
    // Faces that cancel out, or none at all, leave no direction to fit along; the negated test
    // catches a NaN length too.
    if (!(length > 0.0f))
        return false;
    normal = fitDivided(normal, length);
    const Point_CL helper =
        std::abs(normal.x) > 0.9f ? fitPoint(0.0f, 1.0f, 0.0f) : fitPoint(1.0f, 0.0f, 0.0f);
    Point_CL t1 = fitCross(helper, normal);
    t1 = fitDivided(t1, std::sqrt(fitDot(t1, t1)));
    Point_CL t2 = fitCross(normal, t1);
    t2 = fitDivided(t2, std::sqrt(fitDot(t2, t2)));

    float m00 = 0.0f, m01 = 0.0f, m02 = 0.0f, m11 = 0.0f, m12 = 0.0f, m22 = 0.0f;
    float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Offsets from the vertex, so the fitted surface passes through it and needs no constant
        // term.
        const Point_CL d = fitSub(near.near_points[i], point);
        const float x = fitDot(d, t1);
        const float y = fitDot(d, t2);
        const float z = fitDot(d, normal);
        const float u0 = x * x;
        const float u1 = x * y;
        const float u2 = y * y;
        // Only six sums are kept because the matrix is symmetric: m01 stands for both m01 and m10,
        // and likewise for the others.
        m00 += u0 * u0;
        m01 += u0 * u1;
        m02 += u0 * u2;
        m11 += u1 * u1;
        m12 += u1 * u2;
        m22 += u2 * u2;
        r0 += u0 * z;
        r1 += u1 * z;
        r2 += u2 * z;
    }
    const float det = m00 * (m11 * m22 - m12 * m12) - m01 * (m01 * m22 - m12 * m02) +
                      m02 * (m01 * m12 - m11 * m02);
    if (!(std::abs(det) >= 1e-12f))
        return false;
    // da, db and dc are the determinants with the first, second and third column replaced by r0,
    // r1, r2.
    const float da = r0 * (m11 * m22 - m12 * m12) - m01 * (r1 * m22 - m12 * r2) +
                     m02 * (r1 * m12 - m11 * r2);
    const float db = m00 * (r1 * m22 - r2 * m12) - r0 * (m01 * m22 - m12 * m02) +
                     m02 * (m01 * r2 - r1 * m02);
    const float dc = m00 * (m11 * r2 - m12 * r1) - m01 * (m01 * r2 - r1 * m02) +
                     r0 * (m01 * m12 - m11 * m02);
    const float a = da / det;
    const float b = db / det;
    const float c = dc / det;
    mean = (a + c) * 0.5f;
    // This is the determinant of the second derivatives 2a, b, b, 2c: a = c = 0.5 and b = 0 give
    // 1.
    gauss = 4.0f * a * c - b * b;
    return true;
}

// The input is built once and both callbacks refer to it, so device and host work on the same
// vertices in the same order.
VertexCurvature vertexCurvatureOpenCl(const std::vector<SliceTriangle> &records)
{
    const CurvatureInput input = curvatureInput(records);
    return runOnDeviceOrHost(
        "calcVertexCurvature", [&input] { return curvatureOnDevice(input); },
        [&input] { return curvatureOnHost(input); });
}

// Runs the twin directly and never touches OpenCL, which gives results to compare the device
// against.
VertexCurvature vertexCurvatureHost(const std::vector<SliceTriangle> &records)
{
    return curvatureOnHost(curvatureInput(records));
}

const char *vertexCurvatureKernelSource()
{
    // Points to a constant with static storage, so the text stays valid for the whole run and must
    // not be freed.
    return kCurvatureKernel;
}

} // namespace simulation
