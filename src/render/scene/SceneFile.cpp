// The scene's side of the scene file: meshes to records and back. The byte
// layout and every check of outside data live in SceneFileFormat.cpp.

#include "SceneFile.h"

#include "internal/AOEnhancedMatcapMaterial.h"
#include "AxisNodeMesh.h"
#include "ModelFaceRecords.h"
#include "Scene.h"
#include "internal/SceneFileFormat.h"

#include "../core/Texture.h"
#include "../internal/Log.h"
#include "../primitives/AxisGeoMaterial.h"
#include "../primitives/GCodeGeometry.h"
#include "../primitives/GCodeMaterial.h"
#include "../primitives/Geometry.h"
#include "../primitives/MatcapMaterial.h"
#include "../primitives/Material.h"
#include "../primitives/MeshBasicLineMaterial.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../primitives/MeshInstanceLineMaterial.h"
#include "../primitives/internal/MeshLineMaterial.h"
#include "../primitives/MeshPhongMaterial.h"
#include "../primitives/internal/OutlineMaterial.h"
#include "../primitives/internal/PickMaterial.h"
#include "../primitives/PlaneGeometry.h"
#include "../primitives/internal/PointWithColorMaterial.h"
#include "../primitives/internal/StepBoundaryMaterial.h"

#include <geometry/features/MeshFaceRecords.h>
#include <platform/Job.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using scenefile::GeometryBlock;
using scenefile::MaterialBlock;
using scenefile::MeshRecord;
using scenefile::SceneFileData;

namespace {

template <typename V> std::vector<V> vectorsOf(const std::vector<float> &flat)
{
    // Floats that do not fill a whole vector are dropped: 7 floats read as vec3 give 2 vectors.
    // The copy is skipped for an empty result because front() on an empty vector is undefined.
    std::vector<V> out(flat.size() / V::length());
    if (!out.empty())
        std::memcpy(glm::value_ptr(out.front()), flat.data(), out.size() * V::length() * sizeof(float));
    return out;
}

// The texture of a MeshBasicMaterial as the file stores it: 4 channels,
// bottom row first. Empty when there is none to read.
std::vector<std::uint8_t> materialPixels(const MeshBasicMaterial &m, int &width, int &height)
{
    // Three sources are tried in order: the picture in memory, the pixels read back from the
    // texture, then the picture file. Width and height are set only together with returned pixels,
    // so the caller's zeros remain when nothing is found.
    if (!m.picture().isNull()) {
        width = m.picture().width();
        height = m.picture().height();
        return texturePixels(m.picture(), 4);
    }
    if (const Texture *t = m.texture()) {
        std::vector<std::uint8_t> pixels = t->readPixels(4);
        if (!pixels.empty()) {
            width = t->width;
            height = t->height;
            return pixels;
        }
    }
    // Not drawn yet (no view, or not shown): the picture file it was made from.
    if (!m.texturePath.empty()) {
        ImagePixels image = loadImagePixels(m.texturePath);
        if (!image.isEmpty()) {
            width = image.width;
            height = image.height;
            return std::move(image.rgba);
        }
    }
    return {};
}

void fillMaterialBlock(const Mesh &mesh, MaterialBlock &block)
{
    // A saved material takes precedence over the one the mesh wears at the moment, so a temporary
    // material does not end up in the file.
    const Material *m = mesh.savedMaterial ? mesh.savedMaterial : mesh.material;
    if (!m) {
        // The layout always has a material block; a plain one reads back.
        block.typeName = "Material";
        return;
    }
    block.typeName = m->name;
    block.diffuse = {m->color.x, m->color.y, m->color.z};
    block.baseColor = {m->baseColor.x, m->baseColor.y, m->baseColor.z};
    if (const auto *basic = dynamic_cast<const MeshBasicMaterial *>(m)) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels = materialPixels(*basic, width, height);
        // A picture beyond the side limit is left out, while the mesh keeps its type name and
        // colours in the block.
        if (!pixels.empty() && width > 0 && height > 0 && width <= scenefile::kMaxTextureSide &&
            height <= scenefile::kMaxTextureSide) {
            block.hasTexture = true;
            block.texture.width = width;
            block.texture.height = height;
            block.texture.channels = 4;
            block.texture.pixels = std::move(pixels);
        }
    }
}

template <typename V> scenefile::ValueRun<float> floatRunOf(const std::vector<V> &values)
{
    // front() needs at least one element. Otherwise the run points straight into the vector and
    // counts floats, not vectors: 4 vec3 values give a run of 12. It stays valid only while that
    // vector is neither resized nor freed.
    if (values.empty())
        return {};
    return {glm::value_ptr(values.front()), values.size() * V::length()};
}

template <typename T> scenefile::ValueRun<T> runOf(const std::vector<T> &values)
{
    return {values.data(), values.size()};
}

// The block lends the geometry's arrays: a board's layers are tens of megabytes, and a copy
// would sit beside the file being written. The mesh must stay put until the write ends.
void fillGeometryBlock(const Mesh &mesh, GeometryBlock &block)
{
    // The mesh must have a geometry; recordOf checks that before calling.
    const Geometry &g = *mesh.geometry;
    block.primitiveMode = g.drawMode;
    scenefile::GeometryRuns runs;
    runs.positions = floatRunOf(g.position.values);
    runs.normals = floatRunOf(g.normal.values);
    runs.uvs = floatRunOf(g.uv.values);
    runs.colors = floatRunOf(g.color.values);
    runs.indices = runOf(g.indices.values);
    // The geometry class is written for toolpaths only, and geometryOf looks at it only for that
    // kind, so the two tests have to stay in step.
    if (mesh.kind == scenefile::kKindToolpath) {
        if (const auto *gcode = dynamic_cast<const GCodeGeometry *>(&g)) {
            block.geometryClass = scenefile::kGCodeGeometryClass;
            runs.gcodeValues = runOf(gcode->vertexTags);
            // The file keeps a normal and uv per point, which the geometry does not hold.
            const std::size_t points = g.position.values.size();
            // One constant vector stands in for the whole list: 5 points give a run of 15 floats
            // that repeats the 3 of kNormal. The uvs below do the same with 2 floats a point.
            if (g.normal.values.empty() && points > 0)
                runs.normals = {glm::value_ptr(GCodeGeometry::kNormal), points * 3, 3};
            if (g.uv.values.empty() && points > 0)
                runs.uvs = {glm::value_ptr(GCodeGeometry::kUv), points * 2, 2};
            // No array lies behind this run; the flag stands for the indices 0, 1, 2 up to points
            // - 1. dropConstants does the reverse on reading.
            if (g.inOrder && g.indices.values.empty())
                runs.indices = {nullptr, points, 0, true};
        } else {
            block.geometryClass = scenefile::kPlaneGeometryClass;
        }
    }
    block.faceIdsEnabled = g.face_id.enabled;
    runs.faceIds = runOf(g.face_id.values);
    block.lent = runs;
}

// Counts the meshes of a tree and records its greatest depth, with the root at the depth passed
// in. Children and toolpaths both count as one level down.
void measureTree(Mesh *mesh, int depth, std::size_t &meshes, int &deepest)
{
    ++meshes;
    deepest = std::max(deepest, depth);
    // Descent stops one level past the limit, which bounds the recursion and still leaves deepest
    // above the limit for saveSceneFile to refuse. The mesh count is then incomplete, but the
    // depth is tested first.
    if (depth > scenefile::kMaxDepth)
        return;
    for (Mesh *child : mesh->children)
        measureTree(child, depth + 1, meshes, deepest);
    if (auto *node = dynamic_cast<AxisNodeMesh *>(mesh))
        for (Mesh *toolpath : node->toolpathMeshes)
            measureTree(toolpath, depth + 1, meshes, deepest);
}

// Turns a mesh and everything below it into a record by recursion. saveSceneFile runs measureTree
// beforehand, so the depth is known to be within the limit here. Names, matrices and selections
// are copied, while the geometry arrays are only lent.
MeshRecord recordOf(Mesh &mesh)
{
    if (mesh.name.size() > static_cast<std::size_t>(scenefile::kMaxTextBytes))
        qCWarning(lcRender).noquote() << "Mesh name cut to" << scenefile::kMaxTextBytes
                                      << "bytes in the scene file:"
                                      << QString::fromStdString(mesh.name);
    std::printf("saving...[%s]\n", mesh.name.c_str());
    MeshRecord r;
    r.name = mesh.name;
    r.uuid = mesh.id;
    std::memcpy(r.matrix.data(), glm::value_ptr(mesh.localMatrix), sizeof(float) * 16);
    r.kind = mesh.kind;
    r.pickable = mesh.pickable;
    r.originPoint = mesh.originPoint;
    r.pickChildren = mesh.pickChildren;
    r.faceCount = mesh.faceCount;
    r.selectedFaceId = mesh.pickedFace;
    r.selectedFaceIds.assign(mesh.selectedFaces.begin(), mesh.selectedFaces.end());
    // A mesh without geometry is saved without its material too, even if it has one.
    if (mesh.geometry) {
        r.hasGeometry = true;
        fillGeometryBlock(mesh, r.geometry);
        fillMaterialBlock(mesh, r.material);
    }
    for (Mesh *child : mesh.children)
        if (child->name != kDynamicMeshName)
            r.children.push_back(recordOf(*child));
    // Toolpaths sit in a list of their own beside the children, so the loop above does not reach
    // them.
    if (auto *node = dynamic_cast<AxisNodeMesh *>(&mesh))
        for (Mesh *toolpath : node->toolpathMeshes)
            r.toolpaths.push_back(recordOf(*toolpath));
    // A kind-8 mesh that is no coordinate node has no toolpath list.
    return r;
}

// Makes a new material for a stored type name; the caller takes ownership. The keys must equal the
// names that fillMaterialBlock takes from the material, so a new material class needs an entry
// here or it comes back as a plain Material. Only the type is restored here, and meshOf fills in
// the colours and picture.
Material *materialForType(const std::string &type)
{
    static const std::map<std::string, std::function<Material *()>> factories = {
        {"MeshBasicMaterial", [] { return new MeshBasicMaterial(glm::vec3(1.0f)); }},
        {"MeshBasicLineMaterial", [] { return new MeshBasicLineMaterial(glm::vec3(1.0f)); }},
        {"MeshInstanceLineMaterial", [] { return new MeshInstanceLineMaterial(); }},
        {"MeshLineMaterial", [] { return new MeshLineMaterial(glm::vec3(1.0f), 1.0f); }},
        {"MeshPhongMaterial", [] { return new MeshPhongMaterial(); }},
        {"GCodeMaterial", [] { return new GCodeMaterial(); }},
        {"OutlineMaterial", [] { return new OutlineMaterial(); }},
        {"PickMaterial", [] { return new PickMaterial(); }},
        {"PointWithColorMaterial", [] { return new PointWithColorMaterial(); }},
        {"AxisMaterial", [] { return new AxisGeoMaterial(); }},
        {"MatcapMaterial", [] { return new MatcapMaterial(); }},
        {"StepBoundaryMaterial", [] { return new StepBoundaryMaterial(glm::vec3(1.0f), 1.0f); }},
        {"AOEnhancedMatcapMaterial", [] { return new AOEnhancedMatcapMaterial(); }},
    };
    const auto found = factories.find(type);
    if (found != factories.end())
        return found->second();
    // "Material" is a legitimate name that fillMaterialBlock writes for a mesh without one, so it
    // takes the plain fallback without a message.
    if (type != "Material")
        std::printf("ERROR:not supported material %s\n", type.c_str());
    auto *plain = new Material();
    plain->buildProgram();
    return plain;
}

// A per-vertex list shorter than the positions would make the draw read past
// its buffer: pad it with zeros.
template <typename T> void padToVertices(GeometryAttribute<T> &a, std::size_t vertices)
{
    // An empty list means the attribute is absent and stays empty. With 4 positions and 3 normals,
    // one zero normal is added; a list longer than the positions is left alone.
    if (!a.values.empty() && a.values.size() < vertices)
        a.values.resize(vertices, T(0));
}

// A toolpath's normals, uvs and indices as its geometry makes them (the constant normal and uv,
// the points in order) are not held; others, which the program never wrote, stay as read.
void dropConstants(Geometry &g)
{
    // all_of is true for an empty range, so a toolpath stored without normals or uvs also ends up
    // with those attributes disabled.
    const auto all = [](const auto &values, const auto &value) {
        return std::all_of(values.begin(), values.end(),
                           [&value](const auto &v) { return v == value; });
    };
    if (all(g.normal.values, GCodeGeometry::kNormal)) {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<glm::vec3>().swap(g.normal.values);
        g.normal.enabled = false;
    }
    if (all(g.uv.values, GCodeGeometry::kUv)) {
        std::vector<glm::vec2>().swap(g.uv.values);
        g.uv.enabled = false;
    }
    const std::vector<std::uint32_t> &indices = g.indices.values;
    // The indices can go only if they name all the points once and in order. For 3 points, 0 1 2
    // is dropped and replaced by the flag, while 0 2 1 or a bare 0 1 is kept.
    bool inOrder = !indices.empty() && indices.size() == g.position.values.size();
    for (std::size_t i = 0; inOrder && i < indices.size(); ++i)
        inOrder = indices[i] == i;
    if (inOrder) {
        std::vector<std::uint32_t>().swap(g.indices.values);
        g.inOrder = true;
    }
}

// Builds the geometry a record describes and returns it for the caller to own; until then the
// unique_ptr frees it if an allocation throws. Stored arrays replace what the constructor made,
// and arrays missing from the record leave the constructor's in place.
Geometry *geometryOf(const MeshRecord &r)
{
    const GeometryBlock &b = r.geometry;
    std::unique_ptr<Geometry> g;
    if (r.kind == scenefile::kKindToolpath && b.geometryClass == scenefile::kGCodeGeometryClass) {
        auto gcode = std::make_unique<GCodeGeometry>();
        if (!b.gcodeValues.empty())
            gcode->vertexTags = b.gcodeValues;
        g = std::move(gcode);
    } else if (r.kind == scenefile::kKindToolpath &&
               b.geometryClass == scenefile::kPlaneGeometryClass) {
        // These corners only satisfy the constructor; positions stored in the record take their
        // place below.
        g = std::make_unique<PlaneGeometry>(glm::vec3(-1, 0, -1), glm::vec3(-1, 0, 1),
                                            glm::vec3(1, 0, 1), glm::vec3(1, 0, -1));
    } else {
        g = std::make_unique<Geometry>();
    }
    g->drawMode = b.primitiveMode;
    if (!b.positions.empty())
        g->position.setData(vectorsOf<glm::vec3>(b.positions));
    if (!b.normals.empty())
        g->normal.setData(vectorsOf<glm::vec3>(b.normals));
    if (!b.uvs.empty())
        g->uv.setData(vectorsOf<glm::vec2>(b.uvs));
    if (!b.colors.empty())
        g->color.setData(vectorsOf<glm::vec3>(b.colors));
    if (!b.indices.empty())
        g->indices.setData(b.indices);
    if (!b.faceIds.empty()) {
        // Values and flag are set separately because the file itself says whether the ids are in
        // use.
        g->face_id.values = b.faceIds;
        g->face_id.enabled = b.faceIdsEnabled;
    }
    const std::size_t vertices = g->position.values.size();
    // A constructor's own indices may reach past the stored positions.
    for (std::uint32_t index : g->indices.values) {
        // One index out of range discards the whole list, since removing just that entry would
        // shift the corners of the triangles after it. With 3 stored positions, an index of 3 is
        // already too high.
        if (index >= vertices) {
            g->indices.values.clear();
            break;
        }
    }
    // Must run before the padding: zeros added to a short list of constant normals would make it
    // look like real data and keep it in memory.
    if (dynamic_cast<GCodeGeometry *>(g.get()))
        dropConstants(*g);
    padToVertices(g->normal, vertices);
    padToVertices(g->uv, vertices);
    padToVertices(g->color, vertices);
    padToVertices(g->face_id, vertices);
    return g.release();
}

// The records are checked already; building them cannot fail on the data.
Mesh *meshOf(const MeshRecord &r, Mesh *parent, int version)
{
    std::unique_ptr<Mesh> mesh;
    // The class matters as well as the kind: drawing, saving and adoptLoadedScene all find
    // coordinate nodes by dynamic_cast to AxisNodeMesh.
    if (r.kind == scenefile::kKindAxisNode)
        mesh = std::make_unique<AxisNodeMesh>();
    else
        mesh = std::make_unique<Mesh>(std::string());
    Mesh &m = *mesh;
    m.name = r.name;
    m.id = r.uuid;
    // The 16 floats are in glm's own column order, just as recordOf copied them out.
    m.setMatrix(glm::make_mat4(r.matrix.data()), false);
    m.kind = r.kind;
    m.pickable = r.pickable;
    m.pickChildren = r.pickChildren;
    m.faceCount = r.faceCount;
    // In files before version 3 the stored picked face is ignored and -1 is used.
    m.pickedFace = version >= 3 ? r.selectedFaceId : -1;
    m.secondFace = m.pickedFace;
    m.selectedFaces.assign(r.selectedFaceIds.begin(), r.selectedFaceIds.end());
    m.secondFaces = m.selectedFaces;
    m.originPoint = r.originPoint;
    if (r.hasGeometry) {
        Geometry *g = geometryOf(r);
        // A kind 1024 mesh stored without a face count gets its highest face id instead: ids 1, 3,
        // 2 and NaN give 3. The upper bound keeps the cast to int defined, as floats of 2147483648
        // and above do not fit.
        if (r.kind == 1024 && m.faceCount < 1 && !r.geometry.faceIds.empty()) {
            int highest = 0;
            for (float id : r.geometry.faceIds)
                if (std::isfinite(id) && id >= 1.0f && id < 2147483520.0f)
                    highest = std::max(highest, static_cast<int>(id));
            m.faceCount = highest;
        }
        Material *material = materialForType(r.material.typeName);
        material->color = glm::make_vec3(r.material.diffuse.data());
        material->baseColor = glm::make_vec3(r.material.baseColor.data());
        const scenefile::TextureBlock &t = r.material.texture;
        if (r.material.hasTexture) {
            if (auto *basic = dynamic_cast<MeshBasicMaterial *>(material)) {
                // The row length is passed explicitly because QImage otherwise expects rows padded
                // to 4 bytes: 5 pixels of 3 channels take 15 bytes here, not 16.
                const QImage::Format format =
                    t.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
                // Stored bottom row first, as the texture reads them back.
                basic->setPicture(QImage(t.pixels.data(), t.width, t.height,
                                         t.width * t.channels, format)
                                      .mirrored());
                basic->useColor = false;
            }
        }
        m.material = material;
        m.setGeometry(g);
    }
    // From here a parent that was passed in takes the mesh through add; without one, the caller
    // has to own the returned pointer. The children are built afterwards because they need this
    // raw pointer as their parent.
    Mesh *raw = mesh.release();
    if (parent)
        parent->add(raw);
    // Older files hold the view's dynamic mesh; the view brings its own.
    for (const MeshRecord &child : r.children)
        if (child.name != kDynamicMeshName)
            meshOf(child, raw, version);
    // Toolpaths are attached through the same add call as children, with this mesh as the parent.
    for (const MeshRecord &toolpath : r.toolpaths)
        meshOf(toolpath, raw, version);
    raw->updateMatrixWorld();
    return raw;
}

// Read in slices so a Stop is seen and the progress moves while a large file comes in.
bool readWholeFile(const QString &path, std::string &bytes, std::string &error, JobContext &job,
                   double share)
{
    // 16 MiB a slice: a 40 MiB file takes at least three reads, with a cancel check before each.
    constexpr qint64 kSlice = 16 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot open: " + file.errorString().toStdString();
        return false;
    }
    const qint64 size = file.size();
    // Checked before the resize, so an oversized file is refused without allocating memory for it.
    if (size > scenefile::kMaxFileBytes) {
        error = "scene file too large";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    qint64 done = 0;
    // An empty file skips the loop, which also avoids dividing by zero for the progress, and
    // returns true with no bytes; readSceneFile then has to judge them.
    while (done < size) {
        job.throwIfCancelled();
        const qint64 got = file.read(&bytes[static_cast<std::size_t>(done)],
                                     std::min(kSlice, size - done));
        // An early end or a read error only leaves the loop; the comparison of done with size
        // below turns it into a failure.
        if (got <= 0)
            break;
        done += got;
        // Progress stays within the caller's share: with a share of 0.2, half the file reports
        // 0.1.
        job.progress(share * static_cast<double>(done) / static_cast<double>(size));
    }
    if (done != size || file.error() != QFileDevice::NoError) {
        error = "cannot read: " + file.errorString().toStdString();
        return false;
    }
    return true;
}

// Counts the positions of a record and all records nested in it, three floats to a position.
// Indices are ignored, since this serves only as a measure of building work.
std::size_t vertexCount(const MeshRecord &r)
{
    std::size_t n = r.geometry.positions.size() / 3;
    for (const MeshRecord &child : r.children)
        n += vertexCount(child);
    for (const MeshRecord &toolpath : r.toolpaths)
        n += vertexCount(toolpath);
    return n;
}

// Collects the face-selectable meshes that have face ids. The search ends at the first match on a
// branch, so meshes below a match are not listed, and toolpath lists are not visited.
void collectFaceMeshes(Mesh *mesh, std::vector<Mesh *> &out)
{
    if (mesh->kind == MeshKind::FaceSelectable && mesh->geometry &&
        mesh->geometry->face_id.enabled) {
        out.push_back(mesh);
        return;
    }
    for (Mesh *child : mesh->children)
        collectFaceMeshes(child, out);
}

// One triangle per three indices (or positions), tagged with the face id of
// its first corner.
bool rebuildFacesFromTriangles(Mesh *mesh)
{
    const Geometry &g = *mesh->geometry;
    const auto &positions = g.position.values;
    const auto &faces = g.face_id.values;
    std::vector<std::uint32_t> corners = g.indices.values;
    // Without indices the positions themselves are the corners, taken in order.
    if (corners.empty())
        for (std::uint32_t i = 0; i < positions.size(); ++i)
            corners.push_back(i);
    mesh->faceTriangles.clear();
    mesh->faceRecords.clear();
    std::map<std::int32_t, std::size_t> recordOfFace;
    // A trailing partial triangle is ignored: 7 corners give 2 triangles.
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        const std::uint32_t a = corners[k], b = corners[k + 1], c = corners[k + 2];
        // Only the first corner is checked against the face ids, because only its id is read. A
        // bad triangle is skipped and the rest still count.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size() ||
            a >= faces.size())
            continue;
        const float id = faces[a];
        // The range test keeps the cast to a 32-bit integer defined; NaN and infinity are caught
        // before it. Id 0 is accepted.
        if (!std::isfinite(id) || id < 0.0f || id > 2147483520.0f)
            continue;
        FaceTriangle t{positions[a], positions[b], positions[c], static_cast<std::int32_t>(id)};
        // Maps a face id to its record's position rather than its address, because push_back may
        // move the records. Triangles with ids 7, 7, 3 give record 0 for face 7 with triangles 0
        // and 1, and record 1 for face 3 with triangle 2.
        const auto [it, fresh] = recordOfFace.try_emplace(t.faceId, mesh->faceRecords.size());
        if (fresh) {
            FaceRecord record;
            record.faceId = t.faceId;
            mesh->faceRecords.push_back(std::move(record));
        }
        // The size is read before the triangle is appended, so it is that triangle's own index;
        // swapping the two steps would make it one too high.
        mesh->faceRecords[it->second].triangles.push_back(
            static_cast<std::int32_t>(mesh->faceTriangles.size()));
        mesh->faceTriangles.push_back(t);
    }
    return !mesh->faceRecords.empty();
}

void refreshWorldFaces(Mesh *mesh)
{
    const glm::mat4 &w = mesh->worldMatrix;
    mesh->worldFaceTriangles.clear();
    for (const FaceTriangle &t : mesh->faceTriangles) {
        mesh->worldFaceTriangles.push_back(FaceTriangle{glm::vec3(w * glm::vec4(t.a, 1.0f)),
                                                        glm::vec3(w * glm::vec4(t.b, 1.0f)),
                                                        glm::vec3(w * glm::vec4(t.c, 1.0f)),
                                                        t.faceId});
    }
    // The matrix used is stored beside the triangles, so the cache records which placement it was
    // made for.
    mesh->faceCacheMatrix = w;
    mesh->faceCacheValid = true;
}

} // namespace

// Gives the face meshes below this one their face records and returns true only if there is at
// least one such mesh and all of them succeeded. A failure does not stop the loop, so the others
// are still restored. Meshes that already have records and adjacency get only their world
// triangles refreshed.
bool restoreFaceFeatures(Mesh *mesh, const FaceFeatureSources &sources)
{
    if (!mesh)
        return false;
    std::vector<Mesh *> faceMeshes;
    collectFaceMeshes(mesh, faceMeshes);
    bool allDone = !faceMeshes.empty();
    for (Mesh *m : faceMeshes) {
        bool done = true;
        const bool hasRecords = !m->faceRecords.empty() || !m->ucsFaceRecords.empty();
        if (!hasRecords || m->faceAdjacency.empty()) {
            // The triangles serve picking whatever the records come from.
            const bool grouped = rebuildFacesFromTriangles(m);
            m->ucsFacesValid = false;
            // The path is normally the mesh's own name; under a face-selectable parent that picks
            // through its children, it is the parent's name.
            const bool rootNamed = m->parent && m->parent->kind == MeshKind::FaceSelectable &&
                                   m->parent->pickChildren;
            const std::string &path = rootNamed ? m->parent->name : m->name;
            // The name comes from the file: it is opened only when it names a
            // file of the project.
            done = false;
            // The callbacks are tested before they are called, so sources with neither set skip
            // the STEP file and go on to the fallback below.
            if (sources.readStepFaces && isStepPath(path) && sources.isProjectFile &&
                sources.isProjectFile(path))
                done = sources.readStepFaces(m, path);
            // Fallback when no STEP file gave the faces: the records are worked out from the
            // mesh's own triangles and ids. They go into local lists first, so a failed attempt
            // leaves the grouped triangles from above untouched.
            if (!done && m->geometry) {
                std::vector<FaceRecord> records;
                std::vector<std::vector<std::int32_t>> neighbours;
                MeshData plain;
                plain.positions = m->geometry->position.values;
                plain.indices = m->geometry->indices.values;
                plain.faceIds = m->geometry->face_id.values;
                done = features::buildFaceRecordsFromMesh(plain, m->faceCount, records, neighbours);
                if (done)
                    storeFaceRecords(m, std::move(records), std::move(neighbours));
            }
            // Faces that fit nothing still pick as numbered triangles.
            done = done || grouped;
        }
        // Comes after the records are settled, because it copies from the mesh's current
        // triangles.
        if (done)
            refreshWorldFaces(m);
        allDone = allDone && done;
    }
    return allDone;
}

// Writes the current layer's meshes and the groups to a file. The tree is measured first, then
// turned into records, then streamed out; a failure at any of these steps is logged, reported
// through error and returned as false. The meshes must not change during the call, because the
// records borrow their arrays.
bool Scene::saveSceneFile(const std::string &path, std::string *error)
{
    std::printf("SaveFile:%s\n", path.c_str());
    std::string why;
    auto failWith = [&](const std::string &text) {
        qCWarning(lcRender).noquote() << "Cannot write scene file" << QString::fromStdString(path)
                                      << ":" << QString::fromStdString(text);
        if (error)
            *error = text;
        return false;
    };
    if (path.empty())
        return failWith("empty path");

    // A file the reader would refuse is not written: the old one stays.
    std::size_t meshes = 0;
    int deepest = 0;
    for (const MeshRef &m : layerList(currentLayer))
        if (m)
            measureTree(m.get(), 0, meshes, deepest);
    // Depth is tested before the count, since measureTree stops counting below the limit, and both
    // come before recordOf recurses through the same tree.
    if (deepest > scenefile::kMaxDepth)
        return failWith("meshes nested deeper than " + std::to_string(scenefile::kMaxDepth));
    if (meshes > scenefile::kMaxMeshRecords)
        return failWith("more than " + std::to_string(scenefile::kMaxMeshRecords) + " meshes");

    SceneFileData data;
    for (const MeshRef &m : layerList(currentLayer))
        if (m)
            data.records.push_back(recordOf(*m.get()));
    for (const std::vector<Mesh *> &group : groups) {
        std::vector<scenefile::GroupMember> members;
        for (Mesh *member : group) {
            scenefile::GroupMember entry;
            // Pointers mean nothing in a file, so a member is stored as its layer and place in
            // that layer's list: the third mesh gets position 2. Only top-level meshes can be
            // found this way; a member found in no list keeps the entry's default values.
            for (const auto &[layer, list] : layers) {
                const auto found = std::find(list.begin(), list.end(), member);
                if (found != list.end()) {
                    entry.layer = layer;
                    entry.position = static_cast<std::int32_t>(found - list.begin());
                    break;
                }
            }
            members.push_back(entry);
        }
        data.groups.push_back(std::move(members));
    }
    // Straight into the file: the whole scene is never held as one string.
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return failWith(file.errorString().toStdString());
    // A write that takes fewer bytes than offered is reported to the writer as a failure.
    const bool written =
        scenefile::writeSceneFile(data, [&file](const char *bytes, std::size_t size) {
            return file.write(bytes, static_cast<qint64>(size)) == static_cast<qint64>(size);
        });
    if (!written) {
        // The reason is read before cancelWriting, which can replace the error text with one of
        // its own.
        why = file.errorString().toStdString();
        file.cancelWriting();
        return failWith(why);
    }
    // QSaveFile writes to a temporary file and puts it in place of the old one only here, so up to
    // this point the previous scene file is intact.
    if (!file.commit())
        return failWith(file.errorString().toStdString());
    return true;
}

// Reads, checks and builds a scene file into out without touching a Scene; adoptLoadedScene puts
// the result in place. When it returns false, out is empty, because it is filled only after the
// checks have passed. Cancelling leaves by an exception instead and may leave out partly filled.
bool readLoadedScene(const std::string &path, const FaceFeatureSources &sources, JobContext &job,
                     LoadedScene &out, std::string *error)
{
    out = LoadedScene();
    std::string why;
    auto failWith = [&](const std::string &text) {
        qCWarning(lcRender).noquote() << "Scene file not loaded:" << QString::fromStdString(path)
                                      << ":" << QString::fromStdString(text);
        if (error)
            *error = text;
        return false;
    };
    // Shares of the whole: reading the bytes, checking them, building the meshes, their faces.
    constexpr double kRead = 0.2, kChecked = 0.35, kBuilt = 0.9;
    const QString qpath = QFile::decodeName(path.c_str());
    if (path.empty() || !QFileInfo::exists(qpath))
        return failWith("no such file");
    std::string bytes;
    if (!readWholeFile(qpath, bytes, why, job, kRead))
        return failWith(why);
    SceneFileData data;
    if (!scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                  bytes.size(), data, &why))
        return failWith(why);
    // The file's bytes are released before the meshes are built, so that both are not held in
    // memory together.
    bytes.clear();
    bytes.shrink_to_fit();
    job.throwIfCancelled();
    job.progress(kChecked);

    // Progress by vertices: one large mesh is most of the work.
    std::size_t totalVertices = 1, builtVertices = 0;
    // The total starts at 1, which keeps the progress division defined for a file without
    // vertices.
    for (const MeshRecord &r : data.records)
        totalVertices += vertexCount(r);
    out.version = data.version;
    out.meshes.reserve(data.records.size());
    for (MeshRecord &r : data.records) {
        job.throwIfCancelled();
        out.meshes.emplace_back(meshOf(r, nullptr, data.version));
        // Counted before the record is emptied on the next line, otherwise it would add nothing.
        builtVertices += vertexCount(r);
        // Frees the record as soon as its mesh exists, so the arrays of the whole scene are not
        // held twice.
        r = MeshRecord();
        // With 3 vertices in all the total is 4, so the last mesh reports 0.35 + 0.55 * 0.75 =
        // 0.7625.
        job.progress(kChecked + (kBuilt - kChecked) * static_cast<double>(builtVertices) /
                                    static_cast<double>(totalVertices));
    }
    data.records.clear();
    for (const MeshRef &m : out.meshes) {
        job.throwIfCancelled();
        // The result is ignored on purpose: a mesh with no selectable faces returns false, and the
        // file still counts as loaded.
        restoreFaceFeatures(m.get(), sources);
    }
    // Groups remain layer names and positions for now, since the meshes they point at are in no
    // layer until adoptLoadedScene runs.
    for (const std::vector<scenefile::GroupMember> &members : data.groups) {
        std::vector<std::pair<std::string, std::int32_t>> group;
        group.reserve(members.size());
        for (const scenefile::GroupMember &member : members)
            group.emplace_back(member.layer, member.position);
        out.groups.push_back(std::move(group));
    }
    job.progress(1.0);
    return true;
}

// Reads on the calling thread. The scene is changed only after the whole file has been read, so a
// failed load leaves the present meshes in place.
bool Scene::loadSceneFile(const std::string &path, std::string *error)
{
    InlineJobContext sameThread;
    LoadedScene loaded;
    if (!readLoadedScene(path, faceFeatureSources, sameThread, loaded, error))
        return false;
    adoptLoadedScene(loaded);
    return true;
}

// Replaces the current layer with the loaded meshes and empties the loaded scene. The order
// matters: outside pointers are dropped while the old meshes still exist, then the layer is
// refilled, and groups are resolved last because they refer to places in the filled lists.
void Scene::adoptLoadedScene(LoadedScene &loaded)
{
    // Plain pointers into what the load replaces must not outlive it.
    std::set<const Mesh *> leaving;
    // Inner meshes are gathered too, since the hover and pick exclusions may point at any mesh in
    // a tree.
    for (const MeshRef &m : layerList(currentLayer))
        if (m)
            m->traverse([&leaving](Mesh *inner) { leaving.insert(inner); });
    hoverExcluded.erase(std::remove_if(hoverExcluded.begin(), hoverExcluded.end(),
                                       [&leaving](Mesh *m) { return leaving.count(m) > 0; }),
                        hoverExcluded.end());
    if (leaving.count(pickExcludedMesh))
        pickExcludedMesh = nullptr;

    clear(false);
    std::vector<MeshRef> &list = layerList(currentLayer);
    list.clear();
    for (MeshRef &m : loaded.meshes) {
        // All loaded nodes are switched off before the first is switched on, so at most one is
        // current. If the list starts with a mesh that is no coordinate node, none of them is.
        if (auto *node = dynamic_cast<AxisNodeMesh *>(m.get()))
            node->setCurrent(false);
        list.push_back(m);
    }
    loaded.meshes.clear();
    if (!list.empty())
        if (auto *first = dynamic_cast<AxisNodeMesh *>(list.front().get()))
            first->setCurrent(true);

    // The new meshes had their faces restored when they were read; the other layers' are
    // brought up to date here.
    for (const auto &[layer, meshes] : layers)
        if (layer != currentLayer)
            for (const MeshRef &m : meshes)
                restoreFaceFeatures(m.get(), faceFeatureSources);

    for (const auto &members : loaded.groups) {
        std::vector<Mesh *> group;
        for (const auto &[layerName, position] : members) {
            const auto layer = layers.find(layerName);
            // The sign is tested before the cast, which would turn -1 into a huge position. A
            // member that cannot be found is skipped, so a group of three may come back with two;
            // a group left empty is still added and takes up an index.
            if (position < 0 || layer == layers.end() ||
                static_cast<std::size_t>(position) >= layer->second.size())
                continue;
            group.push_back(layer->second[static_cast<std::size_t>(position)].get());
        }
        // Read before the push, so it equals the place the group is about to take: with 2 groups
        // present the new one is 2. A mesh that appears in several groups keeps the index of the
        // last.
        const int index = static_cast<int>(groups.size());
        for (Mesh *m : group)
            m->groupIndex = index;
        groups.push_back(std::move(group));
    }
    loaded.groups.clear();
}
