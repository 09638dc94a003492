/*
 * Turns a model, drawing or picture file into meshes for the scene, picking the reader by the
 * lower-cased file extension. load() is the entry: it clears the last error, catches standard
 * exceptions and records the new meshes, and a failure comes back as an empty vector. Formats
 * without a branch of their own go through readScene(), which bounds file size and vertex count,
 * then walkNodes(), which hands each placed mesh to a callback that copies its data out. The
 * copying must finish while the ReadResult lives, because its importer owns the scene.
 * loadModelTree() uses the same helpers but keeps one child per placed mesh.
 */
#include "ModelLoader.h"

#include "step/StepModel.h"
#include "svg/SvgLoader.h"

#include <render/core/FileUtils.h>
#include <render/core/Texture.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/ImageAttributes.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QCoreApplication>

#include <glm/mat4x4.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// Joining identical vertices lets neighbouring triangles share corners, which the fallback normals
// in loadMergedModel() need in order to average across faces.
constexpr unsigned int kMergedFlags = aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                      aiProcess_GenSmoothNormals | aiProcess_FlipUVs;
// Vertices are not joined for the tree: it is shaded flat, and a vertex shared by two faces could
// hold only one of their normals.
constexpr unsigned int kTreeFlags =
    aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_FlipUVs;

const std::set<std::string> &pcbExtensions()
{
    // Entries are lower case and keep the dot, the form load() brings an extension into before the
    // lookup. The lookup comes ahead of the assimp fallback, so a listed extension such as .txt
    // never reaches assimp through load().
    static const std::set<std::string> extensions{
        ".gbr", ".gdl", ".gtl", ".pho", ".gpt", ".gpb", ".gbl", ".gbp", ".grb", ".top",
        ".bot", ".gm1", ".gm2", ".gm3", ".gm4", ".gbo", ".gko", ".art", ".cmp", ".sol",
        ".gbs", ".gts", ".gto", ".gtp", ".xln", ".drl", ".pcb", ".wt5", ".txt", ".rou"};
    return extensions;
}

// The glm constructor takes its values column by column, so a1, b1, c1, d1 form the first column
// and the translation a4, b4, c4 lands in the last one, where a product with (x, y, z, 1) picks it
// up.
glm::mat4 toGlm(const aiMatrix4x4 &m)
{
    // assimp is row-major, glm column-major.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4,
                     m.b4, m.c4, m.d4);
}

glm::vec3 diffuseOf(const aiScene *scene, const aiMesh *mesh)
{
    // Stays black when the mesh names a material the scene does not have.
    aiColor4D colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (mesh->mMaterialIndex < scene->mNumMaterials)
        aiGetMaterialColor(scene->mMaterials[mesh->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE,
                           &colour);
    return glm::vec3(colour.r, colour.g, colour.b);
}

// Visits every node mesh depth first with the node's world transform.
template <typename F>
void walkNodes(const aiScene *scene, const aiNode *node, const glm::mat4 &parent, F &&visit)
{
    // Parent on the left, so the node's own matrix acts first: a node moved by 2 under a parent
    // moved by 10 ends at 12. The order matters as soon as a rotation or scale is involved.
    const glm::mat4 world = parent * toGlm(node->mTransformation);
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        // A mesh referenced by several nodes is visited once per reference, each time with that
        // node's transform. An index outside the scene's mesh list is skipped.
        const unsigned int index = node->mMeshes[i];
        if (index < scene->mNumMeshes)
            visit(scene->mMeshes[index], world);
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        walkNodes(scene, node->mChildren[i], world, visit);
}

// The importer owns the scene and frees it on destruction, so scene may be used only while this
// object lives. A null scene means failure; importer may then be null too.
struct ReadResult
{
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene *scene = nullptr;
};

// Gives one unit normal per entry of indices, not per entry of p: all three slots of a triangle
// hold its face normal, and a zero-area triangle gets zeros. Every index must be below p.size(),
// which loadModelTree() ensures by dropping the others first.
std::vector<glm::vec3> faceNormalsByIndex(const std::vector<glm::vec3> &p,
                                          const std::vector<std::uint32_t> &indices)
{
    std::vector<glm::vec3> normals;
    normals.reserve(indices.size());
    // Written as k + 2 < size because size - 2 would wrap around for an empty list. With 7 indices
    // two triangles are handled, and the resize below fills the seventh slot with a zero normal.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const glm::vec3 n =
            glm::cross(p[indices[k + 1]] - p[indices[k]], p[indices[k + 2]] - p[indices[k]]);
        const float l = glm::length(n);
        const glm::vec3 unit = l > 0.0f ? n / l : glm::vec3(0.0f);
        normals.insert(normals.end(), {unit, unit, unit});
    }
    normals.resize(indices.size(), glm::vec3(0.0f));
    return normals;
}

} // namespace

std::string toUtf8Path(const std::wstring &path)
{
    return wideToUtf8(path);
}

// A builder passed in is only borrowed and has to outlive its use here; with null the loader
// creates and owns one. The second initialiser reads ownImages, so that member must be declared
// before images.
ModelLoader::ModelLoader(ImageMeshBuilder *imageBuilder)
    : ownImages(imageBuilder ? nullptr : std::make_unique<ImageMeshBuilder>()),
      images(imageBuilder ? imageBuilder : ownImages.get())
{
}

ModelLoader::~ModelLoader() = default;

void ModelLoader::stage(int n) const
{
    if (progress)
        progress(n);
}

// The returned pointers are also appended to loadedMeshes, so both lists name the same objects. An
// empty result with an empty lastError is possible, for instance when the path does not exist.
std::vector<Mesh *> ModelLoader::load(const std::wstring &path, int mode, bool centre)
{
    lastError.clear();
    // Nothing of a bad path or a failing file system reaches the caller's
    // event loop: the load just answers nothing.
    try {
        std::error_code ec;
        const std::filesystem::path fsPath(path);
        // The error_code overload does not throw for file system errors. A file that is simply
        // absent leaves ec clear, so only a failed query sets a text.
        if (!std::filesystem::exists(fsPath, ec)) {
            if (ec)
                lastError =
                    QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
                        .arg(QString::fromStdString(ec.message()));
            return {};
        }
        const std::wstring name = fsPath.filename().wstring();
        std::string extension;
        // Takes the last dot, so "a.b.step" gives ".step". A name that is all extension, such as
        // ".gbr", counts as one too, which std::filesystem's extension() would not do. Without a
        // dot the extension stays empty and the file goes to assimp.
        const auto dot = name.rfind(L'.');
        if (dot != std::wstring::npos && name != L"." && name != L"..")
            extension = toUtf8Path(name.substr(dot));
        // Only A to Z are changed, so the bytes of non-ASCII UTF-8 characters pass through
        // untouched and the locale plays no part.
        std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        });
        // Mode 1 overrides the name: even "part.step" is then handled as a .gbr file.
        if (mode == 1)
            extension = ".gbr";
        std::printf("extension is: %s \n", extension.c_str());
        std::vector<Mesh *> result;
        if (extension == ".step" || extension == ".stp") {
            result = loadStep(path);
        } else if (extension == ".dxf") {
            stage(1);
            result = loadDxf(path);
        } else if (pcbExtensions().count(extension)) {
            lastError = QCoreApplication::translate("ModelLoader",
                                                    "Importing %1 files is not available yet.")
                            .arg(QString::fromStdString(extension.substr(1)).toUpper());
            std::printf("import of %s not available\n", extension.c_str());
        } else if (extension == ".svg") {
            result = loadSvg(path);
            stage(5);
        } else if (extension == ".png" || extension == ".jpg" || extension == ".bmp") {
            result = loadImagePlane(path);
        } else {
            result = loadMergedModel(path, centre);
        }
        loadedMeshes.insert(loadedMeshes.end(), result.begin(), result.end());
        return result;
    } catch (const std::exception &e) {
        lastError = QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
                        .arg(QString::fromUtf8(e.what()));
        std::printf("error loading file: %s\n", e.what());
        return {};
    }
}

namespace {

// Reads the file through assimp after bounding its size; null scene on
// failure, with the reason in error.
ReadResult readScene(const std::string &utf8, unsigned int flags, QString &error)
{
    ReadResult r;
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(utf8), ec);
    // ec has to be tested first: on failure file_size() returns the largest unsigned value, which
    // the cast turns into -1, and that would pass the size limit.
    if (ec || static_cast<long long>(size) > kMaxModelFileBytes) {
        error = ec ? QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
                         .arg(QString::fromStdString(ec.message()))
                   : QCoreApplication::translate("ModelLoader", "The file is too large to import.");
        return r;
    }
    r.importer = std::make_unique<Assimp::Importer>();
    r.scene = r.importer->ReadFile(utf8, flags);
    // An incomplete scene holds no usable meshes, whatever other flags are set.
    if (!r.scene || (r.scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !r.scene->mRootNode) {
        const std::string why = r.importer->GetErrorString();
        std::printf("error loading 3d model file: %s\n", why.c_str());
        error = QCoreApplication::translate("ModelLoader", "The model file cannot be read: %1")
                    .arg(QString::fromStdString(why));
        r.scene = nullptr;
        return r;
    }
    // Vertices are counted per placement, as the loaders will copy them: a mesh of 1000 vertices
    // used by three nodes counts 3000. A small file that repeats a mesh many times is therefore
    // bounded as well.
    long long vertices = 0;
    walkNodes(r.scene, r.scene->mRootNode, glm::mat4(1.0f),
              [&](const aiMesh *m, const glm::mat4 &) { vertices += m->mNumVertices; });
    if (vertices > kMaxModelVertices) {
        error = QCoreApplication::translate("ModelLoader", "The file is too large to import.");
        r.scene = nullptr;
    }
    return r;
}

} // namespace

// Bakes each placed mesh into one set of buffers with world coordinates. positions, normals and
// uvs get exactly one entry per vertex, with zeros for missing data, so that one index addresses
// all three.
std::vector<Mesh *> ModelLoader::loadMergedModel(const std::wstring &path, bool centre)
{
    const std::string utf8 = toUtf8Path(path);
    std::printf("loading [%s]\n", utf8.c_str());
    if (utf8.empty())
        return {};
    stage(1);
    ReadResult read = readScene(utf8, kMergedFlags, lastError);
    stage(3);
    if (!read.scene)
        return {};
    const aiScene *scene = read.scene;
    stage(4);
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    Box3 box;
    // Each instance of a mesh is placed by its node's transform.
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        // Offset of this mesh's vertices in the shared buffers: after a first mesh of 8 vertices,
        // index 2 of the second becomes 10. It must be taken before the vertices are appended.
        const auto base = static_cast<std::uint32_t>(positions.size());
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling:
        // with x doubled, (1, 1, 0) becomes (0.5, 1, 0). Lengths change on the way, hence the
        // normalising below.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(w));
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            const aiVector3D &p = m->mVertices[v];
            const glm::vec3 world(w * glm::vec4(p.x, p.y, p.z, 1.0f));
            positions.push_back(world);
            box.expandByPoint(world);
            if (m->mNormals) {
                const aiVector3D &n = m->mNormals[v];
                const glm::vec3 wn = normalMatrix * glm::vec3(n.x, n.y, n.z);
                const float l = glm::length(wn);
                normals.push_back(l > 0.0f ? wn / l : glm::vec3(0.0f));
            } else {
                normals.emplace_back(0.0f);
            }
            if (m->mTextureCoords[0])
                uvs.emplace_back(m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y);
            else
                uvs.emplace_back(0.0f);
        }
        for (unsigned int f = 0; f < m->mNumFaces; ++f) {
            const aiFace &face = m->mFaces[f];
            for (unsigned int i = 0; i < face.mNumIndices; ++i) {
                // Compared with this mesh's own count before base is added; otherwise a bad index
                // could point into the vertices of another mesh.
                if (face.mIndices[i] < m->mNumVertices)
                    indices.push_back(base + face.mIndices[i]);
            }
        }
    });
    // An empty solid would sit in the scene as an invisible model.
    if (indices.size() < 3) {
        lastError = QCoreApplication::translate("ModelLoader", "The file holds no triangles.");
        return {};
    }
    stage(5);
    // Moves the middle of the bounding box to the origin: a box from (0, 0, 0) to (10, 20, 0)
    // shifts everything by (-5, -10, 0). Normals are directions and need no change.
    if (centre && !box.isEmpty()) {
        const glm::vec3 c = box.center();
        for (glm::vec3 &p : positions)
            p -= c;
    }
    // Decided for the whole model: a single normal of nonzero length is enough to keep the file's
    // normals.
    const bool hasNormals = std::any_of(normals.begin(), normals.end(),
                                        [](const glm::vec3 &n) { return glm::length(n) > 0.0f; });
    if (!hasNormals) {
        std::printf("warning: no normal data contained, GENERATING\n");
        std::fill(normals.begin(), normals.end(), glm::vec3(0.0f));
        for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
            const glm::vec3 &p0 = positions[indices[k]], &p1 = positions[indices[k + 1]],
                            &p2 = positions[indices[k + 2]];
            const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
            const float l = glm::length(n);
            if (l <= 0.0f)
                continue; // a zero-area triangle has no direction to give
            // Each triangle adds a unit vector, so its area does not weigh in. A vertex shared by
            // faces along x and y sums to (1, 1, 0) and ends near (0.707, 0.707, 0).
            for (int j = 0; j < 3; ++j)
                normals[indices[k + static_cast<std::size_t>(j)]] += n / l;
        }
        for (glm::vec3 &n : normals) {
            const float l = glm::length(n);
            // Vertices that no triangle uses, or whose face normals cancel out, have no direction
            // and get +z.
            n = l > 0.0f ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
        }
    }
    auto *mesh = new Mesh(utf8, nullptr, MeshKind::Ordinary);
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->normal.setData(normals);
    geometry->uv.setData(uvs);
    geometry->indices.setData(indices);
    auto *material = new MatcapMaterial;
    const aiNode *root = scene->mRootNode;
    // One mesh carries one colour, that of the first mesh attached directly to the root node. If
    // the root has none, the material keeps its default.
    if (root->mNumMeshes > 0 && root->mMeshes[0] < scene->mNumMeshes) {
        const glm::vec3 c = diffuseOf(scene, scene->mMeshes[root->mMeshes[0]]);
        material->color = material->baseColor = c;
    }
    mesh->setGeometry(geometry);
    mesh->material = material;
    return {mesh};
}

// Goes over the scene twice: the first pass finds the common bounding box, the second builds the
// children. Node transforms are baked into the vertices, so the children hold world coordinates.
// Called directly, it neither clears lastError nor adds to loadedMeshes, as load() does.
std::vector<Mesh *> ModelLoader::loadModelTree(const std::wstring &path, bool centre)
{
    const std::string utf8 = toUtf8Path(path);
    std::printf("loading [%s]\n", utf8.c_str());
    if (utf8.empty())
        return {};
    stage(1);
    ReadResult read = readScene(utf8, kTreeFlags, lastError);
    stage(3);
    if (!read.scene)
        return {};
    const aiScene *scene = read.scene;
    Box3 box;
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            const aiVector3D &p = m->mVertices[v];
            box.expandByPoint(glm::vec3(w * glm::vec4(p.x, p.y, p.z, 1.0f)));
        }
    });
    // One middle for the whole model, so the parts keep their places relative to each other when
    // each is shifted by it.
    const glm::vec3 middle = box.isEmpty() ? glm::vec3(0.0f) : box.center();
    // Held by a unique_ptr so that an exception while the children are built still frees the
    // parent; release() at the end passes ownership to the caller.
    auto parent = std::make_unique<Mesh>(utf8, nullptr, MeshKind::Ordinary);
    stage(4);
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec2> uvs;
        std::vector<std::uint32_t> indices;
        // Affects the message only: the normals set below are computed from the faces whether or
        // not the file brings its own.
        if (!m->mNormals)
            std::printf("warning:no normal data contained,GENERATING\n");
        if (!m->mTextureCoords[0])
            std::printf("warning:no uv data\n");
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            const aiVector3D &p = m->mVertices[v];
            glm::vec3 world(w * glm::vec4(p.x, p.y, p.z, 1.0f));
            if (centre)
                world -= middle;
            positions.push_back(world);
            uvs.emplace_back(m->mTextureCoords[0] ? m->mTextureCoords[0][v].x : 0.0f,
                             m->mTextureCoords[0] ? m->mTextureCoords[0][v].y : 0.0f);
        }
        for (unsigned int f = 0; f < m->mNumFaces; ++f) {
            for (unsigned int i = 0; i < m->mFaces[f].mNumIndices; ++i) {
                if (m->mFaces[f].mIndices[i] < m->mNumVertices)
                    indices.push_back(m->mFaces[f].mIndices[i]);
            }
        }
        auto *child = new Mesh(m->mName.C_Str(), nullptr, MeshKind::Ordinary);
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        geometry->uv.setData(uvs);
        geometry->indices.setData(indices);
        geometry->normal.setData(faceNormalsByIndex(positions, indices));
        auto *material = new MatcapMaterial;
        const glm::vec3 c = diffuseOf(scene, m);
        material->color = material->baseColor = c;
        child->setGeometry(geometry);
        child->material = material;
        parent->add(child);
    });
    stage(5);
    return {parent.release()};
}

std::vector<Mesh *> ModelLoader::loadStep(const std::wstring &path)
{
    const std::string utf8 = toUtf8Path(path);
    StepMeshData faces, edges;
    StepReadFailure why = StepReadFailure::None;
    // why is filled by the reader and turned into the user's text; faces and edges are used only
    // after a successful read.
    if (!readStepFile(utf8, faces, edges, &why)) {
        lastError = stepFailureText(why);
        return {};
    }
    return {buildStepModel(utf8, faces, edges)};
}

std::vector<Mesh *> ModelLoader::loadImagePlane(const std::wstring &path)
{
    stage(2);
    const std::string utf8 = toUtf8Path(path);
    // Decoded once here, within the decoder's bounds, for the plane's size;
    // a picture that does not decode gives no plane at all.
    const ImagePixels pixels = loadImagePixels(utf8);
    if (pixels.isEmpty()) {
        std::printf("load image failed:[%s]\n", utf8.c_str());
        lastError = QCoreApplication::translate("ModelLoader", "The picture cannot be read.");
        return {};
    }
    auto *mesh = new Mesh(std::string(), nullptr, MeshKind::Ordinary);
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f), utf8);
    // A pixel is 0.1 units wide, and half the extent goes to each side of the origin: 200 by 100
    // pixels give hw = 10 and hh = 5, a plane of 20 by 10.
    const float hw = static_cast<float>(pixels.width) * 0.1f * 0.5f;
    const float hh = static_cast<float>(pixels.height) * 0.1f * 0.5f;
    mesh->setGeometry(new PlaneGeometry(glm::vec3(-hw, -hh, 0), glm::vec3(-hw, hh, 0),
                                        glm::vec3(hw, hh, 0), glm::vec3(hw, -hh, 0)));
    mesh->material = material;
    mesh->kind = MeshKind::Transparent;
    // This QImage constructor only wraps the pixel buffer, which dies with pixels at the end of
    // the method, so the mesh must receive an image with its own memory. mirrored() turns the rows
    // upside down.
    mesh->sourceImage =
        QImage(pixels.rgba.data(), pixels.width, pixels.height, QImage::Format_RGBA8888)
            .mirrored()
            .copy();
    // The plane shows grey; its colour picture stays for the adjustments.
    images->setSourceImage(mesh);
    return {mesh};
}

std::vector<Mesh *> ModelLoader::loadSvg(const std::wstring &path)
{
    SvgLoader loader;
    // The loader reports its progress through stage() and writes its failure text straight into
    // lastError. A null root becomes an empty vector, so callers never get a null mesh from here.
    Mesh *root = loader.load(path, [this](int n) { stage(n); }, &lastError);
    if (!root)
        return {};
    return {root};
}
