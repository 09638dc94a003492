/*
 * Builds one display mesh of the outer shell around a list of placed meshes. processOriMeshs picks
 * the way: a list holding a STEP solid goes to buildStepOuterShell, any other to stlShell, which
 * gathers world triangles with collectWorldTriangles, runs DentaFill on them and writes its
 * triangles straight into the result. buildShellMeshFromTriangles makes the same kind of mesh from
 * a finished triangle list, through the same appendShellTriangle. The caller owns the returned
 * mesh, while a slicer passed in only gets a pointer to it.
 */
#include "OuterShell.h"

#include "internal/DentaFill.h"
#include "StepOuterShell.h"

#include "../internal/Log.h"

#include <platform/Job.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <chrono>
#include <cmath>

namespace OuterShell {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    // Counted in nanoseconds so that the fraction survives: 1,500,000 ns gives 1.5.
    return double(
               std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()) /
           1e6;
}

// One triangle of the display mesh: its corners unshared, one normal per corner.
void appendShellTriangle(MeshData &mesh, const VTriangle_T &t)
{
    const glm::vec3 p0(float(t.p0.x), float(t.p0.y), float(t.p0.z));
    const glm::vec3 p1(float(t.p1.x), float(t.p1.y), float(t.p1.z));
    const glm::vec3 p2(float(t.p2.x), float(t.p2.y), float(t.p2.z));
    glm::vec3 normal(0.0f, 0.0f, 1.0f);
    // The stored normal wins when it has a usable length and is scaled to unit length in double.
    // Otherwise the corners give the normal, and a triangle without area keeps +z, so no division
    // by zero reaches the mesh.
    const double stored = std::sqrt(t.normal.squaredLength());
    if (stored > 1e-12) {
        normal = glm::vec3(float(t.normal.x / stored), float(t.normal.y / stored),
                           float(t.normal.z / stored));
    } else {
        const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        const float length = glm::length(n);
        if (length > 1e-12f)
            normal = n / length;
    }
    // Taken before the insert, so it numbers the first new corner: with 6 positions present the
    // triangle gets indices 6, 7, 8.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {p0, p1, p2});
    mesh.normals.insert(mesh.normals.end(), {normal, normal, normal});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

// The corners are unshared, so 10 triangles reserve 30 positions, 30 normals and 30 indices.
std::unique_ptr<MeshData> emptyShell(std::size_t triangles)
{
    auto mesh = std::make_unique<MeshData>();
    mesh->primitive = MeshPrimitive::Triangles;
    mesh->positions.reserve(3 * triangles);
    mesh->normals.reserve(3 * triangles);
    mesh->indices.reserve(3 * triangles);
    return mesh;
}

std::unique_ptr<MeshData> stlShell(const std::vector<SliceMesh> &meshes, JobContext &job)
{
    VMesh_T triangles;
    collectWorldTriangles(meshes, triangles);
    // Null tells processOriMeshs there was nothing to build, as with a list of line meshes only.
    if (triangles.triangles.empty())
        return nullptr;
    job.throwIfCancelled();
    DentaFill fill(triangles, kShellTaperDeg, kShellStep);
    JobPart fillPart(job, 0.05, 0.9);
    fill.run(&fillPart);
    // The height field's triangles go straight into the display mesh: the double-precision
    // list between them would take half again its memory.
    std::unique_ptr<MeshData> shell = emptyShell(fill.shellTriangleCount());
    fill.forEachShellTriangle([&shell](const VTriangle_T &t) { appendShellTriangle(*shell, t); });
    job.throwIfCancelled();
    return shell;
}

} // namespace

void collectWorldTriangles(const std::vector<SliceMesh> &meshes, VMesh_T &out)
{
    out.triangles.clear();
    std::size_t count = 0;
    // An upper bound for the reserve: triples with an index past the positions are counted here
    // but skipped below.
    for (const SliceMesh &m : meshes)
        if (m.mesh && !m.mesh->isLines())
            count += m.mesh->indices.size() / 3;
    out.triangles.reserve(count);
    // Grown mesh by mesh: recomputing it over everything after each mesh would cost the
    // triangles times the meshes.
    BoundingBox box;
    for (const SliceMesh &m : meshes) {
        if (!m.mesh || m.mesh->isLines())
            continue;
        const std::vector<glm::vec3> &positions = m.mesh->positions;
        const std::vector<std::uint32_t> &indices = m.mesh->indices;
        // Does no range check of its own; the loop below tests all three indices before calling
        // it.
        const auto corner = [&](std::uint32_t index) {
            const glm::vec4 p = m.world * glm::vec4(positions[index], 1.0f);
            return VPoint_T(p.x, p.y, p.z);
        };
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() ||
                indices[i + 2] >= positions.size())
                continue;
            const VPoint_T p0 = corner(indices[i]), p1 = corner(indices[i + 1]),
                           p2 = corner(indices[i + 2]);
            // Taken from the moved corners, so the normal fits them even when world scales
            // unevenly. The edges p0 to p1 and p1 to p2 give the same direction as two edges from
            // p0 would.
            out.triangles.emplace_back(p0, p1, p2, cross(p1 - p0, p2 - p1).normalized());
            box.fold(out.triangles.back());
        }
        // A list that yields no triangle leaves out.box as the caller passed it.
        if (!out.triangles.empty())
            out.box = box;
    }
}

std::unique_ptr<MeshData> buildShellMeshFromTriangles(const VMesh_T &triangles)
{
    std::unique_ptr<MeshData> mesh = emptyShell(triangles.triangles.size());
    for (const VTriangle_T &t : triangles.triangles)
        appendShellTriangle(*mesh, t);
    return mesh;
}

std::unique_ptr<MeshData> processOriMeshs(MeshSlicer *context, const std::vector<SliceMesh> *meshes,
                                          JobContext *job)
{
    if (!meshes || meshes->empty())
        return nullptr;
    // Stands in when no job is given, so the code below can use work without testing for null.
    InlineJobContext inlineJob;
    JobContext &work = job ? *job : inlineJob;
    bool step = false;
    for (const SliceMesh &m : *meshes) {
        if (m.mesh) {
            // One STEP solid decides for the whole list: kinds 0 and 1024 take the STEP way
            // together. Entries without a mesh have no say.
            step = m.kind == StepSolidKind;
            if (step)
                break;
        }
    }
    const Clock::time_point start = Clock::now();
    std::unique_ptr<MeshData> shell;
    if (step) {
        shell = std::make_unique<MeshData>(buildStepOuterShell(*meshes));
        work.throwIfCancelled();
        qCInfo(lcGeometry, "[processOriMeshs] STEP Build Outer Shell: %.3f ms",
               millisecondsSince(start));
    } else {
        shell = stlShell(*meshes, work);
        if (!shell)
            return nullptr;
        qCInfo(lcGeometry, "[processOriMeshs] STL Build Outer Shell: %.3f ms",
               millisecondsSince(start));
    }
    // Reached only with a shell in hand; the early null returns above report no completion and
    // leave the slicer's target alone.
    work.progress(1.0);
    // The slicer keeps a bare pointer, so the caller must hold the returned mesh for as long as
    // the slicer may cut it. Returning the unique_ptr does not move the mesh itself. The corners
    // are already in world coordinates, hence the identity matrix.
    if (context)
        context->setTargetMesh(SliceMesh{shell.get(), glm::mat4(1.0f), 0});
    return shell;
}

} // namespace OuterShell
