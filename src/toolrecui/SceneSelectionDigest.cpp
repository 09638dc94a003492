/*
 * Condenses the scene and project state behind a hole analysis into one string, so that a caller
 * can compare two states without running the analysis again. sceneSelectionDigest first resolves
 * the scene and its current axis node, then feeds one SelectionDigest with the settings, the ids,
 * the model meshes and the operations' faces. The helpers append to that shared object, so the
 * order of calls and of fields is part of the result. When a precondition fails, the result is an
 * empty string and not a digest of partial input.
 */
#include "SceneSelectionDigest.h"

#include <geometry/features/FaceChoice.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <toolrec/HoleAnalysisCache.h>

#include <algorithm>
#include <cstdint>

namespace {

// Tested as a bit of Mesh::kind, so a mesh with further bits set still matches.
constexpr int kEdgeMeshBit = 2048;

Scene *digestScene(Scene *given)
{
    if (given)
        return given;
    Application *app = Application::instance();
    return app ? app->scene : nullptr;
}

// The recursive search runs only when the direct lookup finds nothing; null means that neither
// knows the id.
Mesh *digestMesh(Scene *scene, const std::string &id)
{
    Mesh *m = scene->findMesh(id);
    return m ? m : scene->findMeshRecursive(id);
}

// The address stands for the object's identity: an equal object rebuilt elsewhere in memory
// changes the digest, and a digest means nothing outside the running process.
void addPointer(SelectionDigest &d, const void *p)
{
    d.addCount(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
}

// glm keeps the four columns contiguous, so the address of the first element reaches all 16
// floats.
void addMatrix(SelectionDigest &d, const glm::mat4 &m)
{
    d.addFloats(&m[0][0], 16);
}

void addVec(SelectionDigest &d, const glm::vec3 &v)
{
    d.addFloats(&v[0], 3);
}

// Values go in without names. A FaceRecord field that the analysis starts to read must be added
// here as well, or a change to it leaves the digest the same.
void addFaceRecord(SelectionDigest &d, const FaceRecord &f)
{
    d.addInt(f.faceId);
    d.addInts(f.triangles.data(), static_cast<std::int64_t>(f.triangles.size()));
    d.addInt(static_cast<std::int32_t>(f.surfaceKind));
    d.addInt(f.blendMark);
    d.addDouble(f.area);
    addVec(d, f.axis);
    addVec(d, f.centroid);
    addVec(d, f.axisPoint);
    d.addDouble(f.radius);
    d.addDouble(f.semiAngle);
    d.addDouble(f.angularSpan);
    d.addDouble(f.zMin);
    d.addDouble(f.zMax);
    d.addDouble(f.height);
    d.addInt(f.holeGroup);
    d.addInt(f.patchId);
    d.addDouble(f.holeRadius);
    d.addDouble(f.holeDepth);
    d.addBool(f.isHoleFace);
}

void addModelMesh(SelectionDigest &d, const Mesh *m)
{
    addPointer(d, m);
    d.addText(QString::fromStdString(m->name));
    d.addInt(m->kind);
    // Starts at the mesh itself and climbs to the root, because hiding, moving or renaming an
    // ancestor affects the mesh too. A mesh two levels below the root adds three entries.
    for (const Mesh *up = m; up; up = up->parent) {
        d.addText(QString::fromStdString(up->name));
        d.addBool(up->isVisible());
        addMatrix(d, up->localMatrix);
        addMatrix(d, up->worldMatrix);
    }
    // Marks the end of the parent chain, whose length varies from mesh to mesh.
    d.addText(QString());
    // Added also when null, so that losing or gaining geometry shows in the digest.
    addPointer(d, m->geometry);
    if (const Geometry *g = m->geometry) {
        const auto &pos = g->position.values;
        const auto &nor = g->normal.values;
        d.addInt(static_cast<std::int32_t>(pos.size()));
        // Taking the address of element 0 is invalid for an empty vector, hence the null with a
        // count of 0. Each position gives three floats: 100 vertices pass 300.
        d.addFloats(pos.empty() ? nullptr : &pos[0][0], static_cast<std::int64_t>(pos.size() * 3));
        d.addFloats(nor.empty() ? nullptr : &nor[0][0], static_cast<std::int64_t>(nor.size() * 3));
        const auto &idx = g->indices.values;
        d.addCount(idx.size());
        // The length is in bytes: 36 indices of four bytes each pass 144.
        d.addBytes(reinterpret_cast<const char *>(idx.data()),
                   static_cast<std::int64_t>(idx.size() * sizeof(std::uint32_t)));
        const auto &fid = g->face_id.values;
        d.addFloats(fid.data(), static_cast<std::int64_t>(fid.size()));
    }
    d.addCount(m->faceRecords.size());
    for (const FaceRecord &f : m->faceRecords)
        addFaceRecord(d, f);
    d.addCount(m->faceAdjacency.size());
    for (const auto &group : m->faceAdjacency) {
        d.addInts(group.data(), static_cast<std::int64_t>(group.size()));
    }
}

// Works for any container whose entries have a stepmesh_face_selection_map. The entries go in as
// listed, so reordering operations changes the digest.
template <typename Entries>
void addOperationFaces(SelectionDigest &d, const Entries &entries)
{
    d.addInt(static_cast<std::int32_t>(entries.size()));
    for (const auto &entry : entries) {
        const auto &faces = entry.stepmesh_face_selection_map;
        d.addCount(faces.size());
        for (const auto &[mesh, ids] : faces) {
            d.addText(QString::fromStdString(mesh));
            d.addInts(ids.data(), static_cast<std::int64_t>(ids.size()));
        }
    }
}

} // namespace

QString sceneSelectionDigest(const ProjectData &project, const std::vector<std::string> &ids,
                             Scene *given)
{
    Scene *scene = digestScene(given);
    if (!scene || ids.empty())
        return {};
    AxisNodeMesh *axis = scene->findAxisNodeMesh(scene->currentAxisNodeUuid);
    if (!axis)
        return {};
    SelectionDigest d;
    addPointer(d, scene);
    d.addText(QString::fromStdString(axis->name));
    addMatrix(d, axis->worldMatrix);

    const features::FaceMatchSettings &s = scene->featureCache.settings;
    d.addBool(s.useTopShading);
    d.addBool(s.allowShadedFace);
    for (double v : {s.verticalAngle, s.coneAngle, s.radiusRatioTolerance,
                     s.coneSemiAngleTolerance, s.downwardCosine, s.holeRadiusTolerance,
                     s.holeDepthTolerance, s.featureHeightTolerance})
        d.addDouble(v);

    // Neither order nor repetition of the ids counts: {b, a, b} and {a, b} both go in as a, b.
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    d.addCount(sorted.size());
    for (const std::string &id : sorted) {
        // One unknown id voids the whole digest. The mesh found is not used further, since mesh
        // contents come from the layer walk below.
        if (!digestMesh(scene, id))
            return {};
        d.addText(QString::fromStdString(id));
    }

    const auto layer = scene->layers.find(SceneLayer::Coordinate);
    if (layer == scene->layers.end())
        return {};
    for (const MeshRef &ref : layer->second) {
        if (!ref)
            continue;
        // Visits the whole layer and not just the chosen ids, so editing an unselected model mesh
        // changes the digest as well.
        ref.get()->traverse([&](Mesh *m) {
            if (m->kind == MeshKind::Ordinary || m->kind == MeshKind::FaceSelectable ||
                (m->kind & kEdgeMeshBit) != 0)
                addModelMesh(d, m);
        });
    }

    addOperationFaces(d, project.cnc3DScheme.lstThread3DScheme);
    addOperationFaces(d, project.cnc3DScheme.lstDrill3DScheme);
    return d.result();
}
