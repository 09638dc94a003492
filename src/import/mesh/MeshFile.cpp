#include "mesh/MeshFile.h"

#include "ModelImport.h"
#include "internal/FileErrorText.h"
#include "internal/ReadProgress.h"
#include "mesh/StlReader.h"
#include "mesh/internal/FaceTriangulation.h"

#include <geometry/FinitePoint.h>
#include <geometry/Box3.h>
#include <geometry/mesh/MeshFileBounds.h>
#include <platform/Job.h>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QCoreApplication>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// Polygons are triangulated here, not by the mesh library: its
// triangulation takes time quadratic in a face's corners (one face of a
// million corners ran for a quarter of an hour).
constexpr unsigned int kMergedFlags =
    aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_FlipUVs;
constexpr unsigned int kTreeFlags = aiProcess_GenSmoothNormals | aiProcess_FlipUVs;

// Loops over vertices look at the cancel flag this often.
constexpr unsigned int kCancelStride = 1u << 16;

// assimp's reading and post-processing share of the read, and its way to be
// told to stop: the importer gives up at the next point it checks.
class AssimpProgress : public Assimp::ProgressHandler
{
public:
    explicit AssimpProgress(ReadProgress &progress) : read(progress) {}

    bool Update(float fraction) override
    {
        if (fraction >= 0.0f)
            read.progress(0.02, kReadShare, std::clamp(static_cast<double>(fraction), 0.0, 1.0));
        return !read.cancelled();
    }

private:
    ReadProgress &read;
};

glm::mat4 toGlm(const aiMatrix4x4 &m)
{
    // assimp is row-major, glm column-major.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4,
                     m.b4, m.c4, m.d4);
}

glm::vec3 diffuseOf(const aiScene *scene, const aiMesh *mesh)
{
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
    const glm::mat4 world = parent * toGlm(node->mTransformation);
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        const unsigned int index = node->mMeshes[i];
        if (index < scene->mNumMeshes)
            visit(scene->mMeshes[index], world);
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i)
        walkNodes(scene, node->mChildren[i], world, visit);
}

struct ReadScene
{
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene *scene = nullptr;
};

// The user's form of the mesh library's reason: the two a wrong or unknown file brings say
// what to do, the others pass through.
QString meshLibraryFailureText(const std::string &why)
{
    if (why.find("No suitable reader found") != std::string::npos)
        return QCoreApplication::translate(
            "ModelLoader", "This kind of file cannot be imported. Import STL, OBJ or STEP "
                           "models, DXF or SVG drawings or pictures; export a model made in "
                           "another program as STL or STEP first.");
    if (why.find("STL storage representation") != std::string::npos)
        return QCoreApplication::translate(
            "ModelLoader", "The file is taken for an STL model but is not one that can be read. "
                           "Export the model again as STL from the program that made it.");
    return QCoreApplication::translate("ModelLoader", "The model file cannot be read: %1")
        .arg(QString::fromStdString(why));
}

QString notFiniteText()
{
    return QCoreApplication::translate("ModelLoader",
                                       "The file holds coordinates that are not finite numbers.");
}

// Whether the importer's scene can be used; when not, the scene is cleared
// and error holds the reason. An incomplete scene holds no usable meshes,
// whatever other flags are set.
bool usableScene(ReadScene &r, QString &error)
{
    if (r.scene && !(r.scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) && r.scene->mRootNode)
        return true;
    const std::string why = r.importer->GetErrorString();
    std::printf("error loading 3d model file: %s\n", why.c_str());
    error = meshLibraryFailureText(why);
    r.scene = nullptr;
    return false;
}

// The size of the file at utf8 when a model may be that large; -1, with the
// reason in error, when it may not or the size cannot be known.
long long modelFileSize(const std::string &utf8, QString &error)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(utf8), ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxModelFileBytes)) {
        error = ec ? fileErrorText(ec) : fileTooLargeText();
        return -1;
    }
    return static_cast<long long>(size);
}

// The file through assimp after bounding its size; null scene on failure,
// with the reason in error.
ReadScene readSceneBounded(const std::string &utf8, unsigned int flags, ReadProgress &progress,
                           QString &error)
{
    ReadScene r;
    if (modelFileSize(utf8, error) < 0)
        return r;
    r.importer = std::make_unique<Assimp::Importer>();
    // The importer owns its progress handler.
    r.importer->SetProgressHandler(new AssimpProgress(progress));
    // Read raw first: the counts and coordinates are checked before the
    // post-processing spends memory on them, and before the joining of
    // identical vertices, which takes a NaN corner for another vertex.
    r.scene = r.importer->ReadFile(utf8, 0);
    // A read that ran to its end after a stop was asked for is not used.
    progress.check();
    if (!usableScene(r, error))
        return r;
    long long vertices = 0;
    walkNodes(r.scene, r.scene->mRootNode, glm::mat4(1.0f),
              [&](const aiMesh *m, const glm::mat4 &) { vertices += m->mNumVertices; });
    if (vertices > kMaxModelVertices) {
        error = fileTooLargeText();
        r.scene = nullptr;
        return r;
    }
    bool finite = true;
    for (unsigned int i = 0; i < r.scene->mNumMeshes && finite; ++i) {
        const aiMesh *m = r.scene->mMeshes[i];
        for (unsigned int v = 0; v < m->mNumVertices && finite; ++v)
            finite = geometry::isFinitePoint(glm::vec3(m->mVertices[v].x, m->mVertices[v].y,
                                                       m->mVertices[v].z));
    }
    if (!finite) {
        error = notFiniteText();
        r.scene = nullptr;
        return r;
    }
    r.scene = r.importer->ApplyPostProcessing(flags);
    progress.check();
    usableScene(r, error);
    return r;
}

// Reads the file through assimp after bounding its size, between stages 1
// and 3; null scene for an empty path, or on failure with the reason in
// error.
ReadScene readScene(const std::string &utf8, unsigned int flags, ReadProgress &progress,
                    QString &error)
{
    std::printf("loading [%s]\n", utf8.c_str());
    if (utf8.empty())
        return ReadScene();
    progress.stage(1);
    ReadScene r = readSceneBounded(utf8, flags, progress, error);
    progress.stage(3);
    return r;
}

std::vector<glm::vec3> faceNormalsByIndex(const std::vector<glm::vec3> &p,
                                          const std::vector<std::uint32_t> &indices)
{
    std::vector<glm::vec3> normals;
    normals.reserve(indices.size());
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

// Smooth normals of a triangle list whose file gave none: the unit normals of
// the triangles around each vertex, summed and normalised.
void generateNormals(MeshData &mesh, ReadProgress &progress)
{
    std::vector<glm::vec3> &normals = mesh.normals;
    std::fill(normals.begin(), normals.end(), glm::vec3(0.0f));
    const std::vector<glm::vec3> &positions = mesh.positions;
    const std::vector<std::uint32_t> &indices = mesh.indices;
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        if (k % (3 * kCancelStride) == 0)
            progress.check();
        const glm::vec3 &p0 = positions[indices[k]], &p1 = positions[indices[k + 1]],
                        &p2 = positions[indices[k + 2]];
        const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        const float l = glm::length(n);
        if (l <= 0.0f)
            continue; // a zero-area triangle has no direction to give
        for (int j = 0; j < 3; ++j)
            normals[indices[k + static_cast<std::size_t>(j)]] += n / l;
    }
    for (glm::vec3 &n : normals) {
        const float l = glm::length(n);
        n = l > 0.0f ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
    }
}

// Appends the triangles of a mesh's faces, numbered from base. Lines and
// points of a file ("l" and "p" records of an OBJ) are faces of one or two
// corners to the mesh library: they are not drawn.
void appendTriangles(const aiMesh *m, std::uint32_t base, std::vector<std::uint32_t> &indices,
                     ReadProgress &progress)
{
    std::vector<glm::vec3> corners;
    std::vector<std::uint32_t> numbers;
    for (unsigned int f = 0; f < m->mNumFaces; ++f) {
        if (f % kCancelStride == 0)
            progress.check();
        const aiFace &face = m->mFaces[f];
        if (face.mNumIndices < 3)
            continue;
        corners.clear();
        numbers.clear();
        for (unsigned int i = 0; i < face.mNumIndices; ++i) {
            const unsigned int v = face.mIndices[i];
            if (v >= m->mNumVertices)
                continue;
            corners.emplace_back(m->mVertices[v].x, m->mVertices[v].y, m->mVertices[v].z);
            numbers.push_back(base + v);
        }
        if (numbers.size() == 3)
            indices.insert(indices.end(), numbers.begin(), numbers.end());
        else
            triangulateFace(corners, numbers.data(), indices);
        if (face.mNumIndices > kCancelStride)
            progress.check();
    }
}

// The last steps of a merged model, whoever read it: refuse one without
// triangles, centre it, give it normals when the file had none, and name it.
ImportResult finishMergedModel(MeshData &&mesh, const Box3 &box, bool centre,
                               std::optional<glm::vec3> colour, const std::string &name,
                               ReadProgress &progress)
{
    ImportResult result;
    // An empty solid would sit in the scene as an invisible model.
    if (mesh.indices.size() < 3) {
        result.error = QCoreApplication::translate("ModelLoader", "The file holds no triangles.");
        return result;
    }
    progress.stage(5);
    if (centre && !box.isEmpty()) {
        const glm::vec3 c = box.center();
        for (glm::vec3 &p : mesh.positions)
            p -= c;
    }
    const bool hasNormals = std::any_of(mesh.normals.begin(), mesh.normals.end(),
                                        [](const glm::vec3 &n) { return glm::length(n) > 0.0f; });
    if (!hasNormals) {
        std::printf("warning: no normal data contained, GENERATING\n");
        generateNormals(mesh, progress);
    }
    ImportedNode node;
    node.kind = ImportedNode::Kind::Model;
    node.name = name;
    node.mesh = std::move(mesh);
    node.colour = colour;
    result.nodes.push_back(std::move(node));
    return result;
}

bool isStlPath(const std::string &utf8)
{
    std::string e = std::filesystem::u8path(utf8).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return e == ".stl";
}

QString stlFailureText(StlReadFailure why)
{
    switch (why) {
    case StlReadFailure::TooLarge:
        return fileTooLargeText();
    case StlReadFailure::NotFinite:
        return notFiniteText();
    case StlReadFailure::Unreadable:
        return QCoreApplication::translate("ModelLoader",
                                           "The STL file cannot be read to its end.");
    case StlReadFailure::NotStl:
        return QCoreApplication::translate("ModelLoader", "The file is not a readable STL file.");
    case StlReadFailure::None:
        break;
    }
    return QString();
}

// STL is a flat list of facets: read directly, at the speed of the disk,
// into the mesh the merged route gives (corners joined by position and facet
// normal, unit normals, no colour).
ImportResult readStlModel(const std::string &utf8, bool centre, ReadProgress &progress)
{
    ImportResult result;
    std::printf("loading [%s]\n", utf8.c_str());
    progress.stage(1);
    const long long size = modelFileSize(utf8, result.error);
    if (size < 0) {
        progress.stage(3);
        return result;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(utf8.c_str(), "rb"),
                                                                &std::fclose);
    if (!file) {
        result.error = fileErrorText(std::error_code(errno, std::generic_category()));
        progress.stage(3);
        return result;
    }
    MeshData mesh;
    const StlReadFailure why = readStl(file.get(), size, mesh, [&progress](double fraction) {
        progress.progress(0.02, kReadShare, fraction);
        progress.check();
    });
    progress.check();
    progress.stage(3);
    if (why != StlReadFailure::None) {
        std::printf("error loading 3d model file: STL refused\n");
        result.error = stlFailureText(why);
        return result;
    }
    progress.stage(4);
    Box3 box;
    for (std::size_t from = 0; from < mesh.positions.size(); from += kCancelStride) {
        progress.check();
        box.expandByPoints(mesh.positions.data() + from,
                           std::min<std::size_t>(kCancelStride, mesh.positions.size() - from));
    }
    return finishMergedModel(std::move(mesh), box, centre, std::nullopt, utf8, progress);
}

} // namespace

ImportResult readMergedModel(const std::wstring &path, bool centre, JobContext &context,
                             const ImportStages &stages)
{
    ImportResult result;
    const std::string utf8 = toUtf8Path(path);
    ReadProgress progress(context, stages);
    if (isStlPath(utf8))
        return readStlModel(utf8, centre, progress);
    ReadScene read = readScene(utf8, kMergedFlags, progress, result.error);
    if (!read.scene)
        return result;
    const aiScene *scene = read.scene;
    progress.stage(4);
    MeshData mesh;
    Box3 box;
    bool finite = true;
    // Each instance of a mesh is placed by its node's transform.
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        progress.check();
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(w));
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            if (v % kCancelStride == 0)
                progress.check();
            const aiVector3D &p = m->mVertices[v];
            const glm::vec3 world(w * glm::vec4(p.x, p.y, p.z, 1.0f));
            finite = finite && geometry::isFinitePoint(world);
            mesh.positions.push_back(world);
            box.expandByPoint(world);
            if (m->mNormals) {
                const aiVector3D &n = m->mNormals[v];
                const glm::vec3 wn = normalMatrix * glm::vec3(n.x, n.y, n.z);
                const float l = glm::length(wn);
                mesh.normals.push_back(l > 0.0f ? wn / l : glm::vec3(0.0f));
            } else {
                mesh.normals.emplace_back(0.0f);
            }
            if (m->mTextureCoords[0])
                mesh.uvs.emplace_back(m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y);
            else
                mesh.uvs.emplace_back(0.0f);
        }
        appendTriangles(m, base, mesh.indices, progress);
    });
    // A point that is no number has no place in the scene and no box.
    if (!finite) {
        result.error = notFiniteText();
        return result;
    }
    std::optional<glm::vec3> colour;
    const aiNode *root = scene->mRootNode;
    if (root->mNumMeshes > 0 && root->mMeshes[0] < scene->mNumMeshes)
        colour = diffuseOf(scene, scene->mMeshes[root->mMeshes[0]]);
    return finishMergedModel(std::move(mesh), box, centre, colour, utf8, progress);
}

ImportResult readModelTree(const std::wstring &path, bool centre, JobContext &context,
                           const ImportStages &stages)
{
    ImportResult result;
    const std::string utf8 = toUtf8Path(path);
    ReadProgress progress(context, stages);
    ReadScene read = readScene(utf8, kTreeFlags, progress, result.error);
    if (!read.scene)
        return result;
    const aiScene *scene = read.scene;
    Box3 box;
    bool finite = true;
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            const aiVector3D &p = m->mVertices[v];
            const glm::vec3 world(w * glm::vec4(p.x, p.y, p.z, 1.0f));
            finite = finite && geometry::isFinitePoint(world);
            box.expandByPoint(world);
        }
    });
    if (!finite) {
        result.error = notFiniteText();
        return result;
    }
    const glm::vec3 middle = box.isEmpty() ? glm::vec3(0.0f) : box.center();
    ImportedNode parent;
    parent.kind = ImportedNode::Kind::Group;
    parent.name = utf8;
    progress.stage(4);
    walkNodes(scene, scene->mRootNode, glm::mat4(1.0f), [&](const aiMesh *m, const glm::mat4 &w) {
        progress.check();
        MeshData mesh;
        if (!m->mNormals)
            std::printf("warning:no normal data contained,GENERATING\n");
        if (!m->mTextureCoords[0])
            std::printf("warning:no uv data\n");
        for (unsigned int v = 0; v < m->mNumVertices; ++v) {
            const aiVector3D &p = m->mVertices[v];
            glm::vec3 world(w * glm::vec4(p.x, p.y, p.z, 1.0f));
            if (centre)
                world -= middle;
            mesh.positions.push_back(world);
            mesh.uvs.emplace_back(m->mTextureCoords[0] ? m->mTextureCoords[0][v].x : 0.0f,
                                  m->mTextureCoords[0] ? m->mTextureCoords[0][v].y : 0.0f);
        }
        appendTriangles(m, 0, mesh.indices, progress);
        mesh.normals = faceNormalsByIndex(mesh.positions, mesh.indices);
        ImportedNode child;
        child.kind = ImportedNode::Kind::Model;
        child.name = m->mName.C_Str();
        child.mesh = std::move(mesh);
        child.colour = diffuseOf(scene, m);
        parent.children.push_back(std::move(child));
    });
    progress.stage(5);
    result.nodes.push_back(std::move(parent));
    return result;
}
