// Mesh files: the import's assimp route (one merged mesh with normals) beside
// assimp reading the same file with the same post-processing.

#include "ImportBench.h"

#include <import/mesh/MeshFile.h>

#include <platform/Job.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr unsigned int kMergedModelFlags = aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                           aiProcess_GenSmoothNormals | aiProcess_FlipUVs;

void meshThroughImport(benchmark::State &state, const std::string &path)
{
    InlineJobContext context;
    const std::wstring wide = std::filesystem::u8path(path).wstring();
    for (auto _ : state) {
        const ImportResult read = readMergedModel(wide, false, context);
        if (read.nodes.empty()) {
            state.SkipWithError("the importer refused the file");
            return;
        }
    }
}

void meshAssimpAlone(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path, kMergedModelFlags);
        if (!scene || !scene->mRootNode) {
            state.SkipWithError("assimp refused the file");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
}

void addMeshPair(const std::string &path, const std::string &label)
{
    importbench::addPair(
        "mesh/" + label, [path](benchmark::State &s) { meshThroughImport(s, path); },
        [path](benchmark::State &s) { meshAssimpAlone(s, path); });
}

// A binary STL of a UV sphere: rings x segments x 2 triangles.
std::string writeSphereStl(int rings, int segments)
{
    const std::string path = importbench::workDir() + "/sphere.stl";
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, sizeof header);
    const auto count = static_cast<std::uint32_t>(rings * segments * 2);
    out.write(reinterpret_cast<const char *>(&count), sizeof count);
    const double pi = std::acos(-1.0);
    auto point = [&](int r, int s, float *p) {
        const double theta = pi * r / rings, phi = 2 * pi * s / segments;
        p[0] = static_cast<float>(50 * std::sin(theta) * std::cos(phi));
        p[1] = static_cast<float>(50 * std::sin(theta) * std::sin(phi));
        p[2] = static_cast<float>(50 * std::cos(theta));
    };
    auto triangle = [&](int r0, int s0, int r1, int s1, int r2, int s2) {
        float data[12] = {};
        point(r0, s0, data + 3);
        point(r1, s1, data + 6);
        point(r2, s2, data + 9);
        const std::uint16_t attributes = 0;
        out.write(reinterpret_cast<const char *>(data), sizeof data);
        out.write(reinterpret_cast<const char *>(&attributes), sizeof attributes);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            triangle(r, s, r + 1, s, r + 1, s + 1);
            triangle(r, s, r + 1, s + 1, r, s + 1);
        }
    }
    return out ? path : std::string();
}

void registerMeshBuiltIn()
{
    const std::string sphere = writeSphereStl(250, 400);
    if (!sphere.empty())
        addMeshPair(sphere, "sphere_200k_triangles.stl");
}

const bool meshRegistered = importbench::addSuite(
    {"mesh",
     {".stl", ".obj", ".ply", ".off", ".gltf", ".glb", ".3mf", ".fbx", ".dae", ".3ds"},
     registerMeshBuiltIn,
     [](const std::string &path) { addMeshPair(path, path); }});

} // namespace
