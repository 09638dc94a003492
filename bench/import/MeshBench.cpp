// Mesh files: the import's merged-model route beside assimp reading the same
// file with the same post-processing; STL beside a plain read of its records
// (the route is to stay within twice that), and an OBJ of one face of 1.2
// million corners beside assimp reading it without triangulating. The
// routes report their heap peak beside the size of the mesh they give.

#include "ImportBench.h"

#include <import/mesh/MeshFile.h>

#include <platform/Job.h>

#include <HeapPeak.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The ratio compares like with like only while these flags match the steps readMergedModel
// performs.
constexpr unsigned int kMergedModelFlags = aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                           aiProcess_GenSmoothNormals | aiProcess_FlipUVs;

// Counts elements in use, not reserved capacity, and leaves out face ids. For example, 1,048,576
// vertices with positions and normals at 12 bytes each give 24 MB before the indices.
double meshMB(const MeshData &m)
{
    const double bytes = static_cast<double>(m.positions.size() * sizeof(glm::vec3) +
                                             m.normals.size() * sizeof(glm::vec3) +
                                             m.uvs.size() * sizeof(glm::vec2) +
                                             m.indices.size() * sizeof(std::uint32_t));
    return bytes / (1024.0 * 1024.0);
}

void meshThroughImport(benchmark::State &state, const std::string &path)
{
    InlineJobContext context;
    const std::wstring wide = std::filesystem::u8path(path).wstring();
    for (auto _ : state) {
        // The peak is taken relative to the heap at this point and read right after the import, so
        // the bookkeeping below does not enter it. Counters are overwritten in each iteration, and
        // the last one is reported.
        const std::int64_t before = benchheap::startHeapPeak();
        const ImportResult read = readMergedModel(wide, false, context);
        state.counters["peak_MB"] = benchheap::heapPeakMB(before);
        if (read.nodes.empty()) {
            state.SkipWithError("the importer refused the file");
            return;
        }
        state.counters["output_MB"] = meshMB(read.nodes.front().mesh);
    }
}

// The least an STL reader does: read the whole file and walk its records.
void stlPlainRead(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        std::FILE *file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open the file");
            return;
        }
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
        std::vector<char> bytes(size);
        const std::size_t got = std::fread(bytes.data(), 1, size, file);
        std::fclose(file);
        double sum = 0.0;
        // A binary STL has an 80-byte header and a 4-byte count, then records of 50 bytes: 12
        // floats and a 2-byte attribute. The loop goes by the bytes really read, not by the count,
        // so a cut-off last record is skipped. A file of 184 bytes gives records at 84 and 134.
        for (std::size_t at = 84; at + 50 <= got; at += 50) {
            float record[12];
            // Copied out because steps of 50 bytes leave most records unaligned for float access.
            std::memcpy(record, bytes.data() + at, sizeof record);
            // The first three floats are the facet normal; only the nine corner coordinates are
            // summed.
            for (int k = 3; k < 12; ++k)
                sum += record[k];
        }
        benchmark::DoNotOptimize(sum);
        state.counters["peak_MB"] = benchheap::heapPeakMB(before);
    }
}

// assimp parsing an OBJ with the route's other steps, triangulating nothing.
void objAssimpWithoutTriangles(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        // The importer owns the scene, so a new one per iteration puts both the parse and the
        // freeing into the time.
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path, aiProcess_JoinIdenticalVertices |
                                                           aiProcess_GenSmoothNormals |
                                                           aiProcess_FlipUVs);
        if (!scene || !scene->mRootNode) {
            state.SkipWithError("assimp refused the file");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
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

// The lambdas hold the path by value, as they run long after this call has returned.
void addMeshPair(const std::string &path, const std::string &label)
{
    importbench::addPair(
        "mesh/" + label, [path](benchmark::State &s) { meshThroughImport(s, path); },
        [path](benchmark::State &s) { meshAssimpAlone(s, path); });
}

// A binary STL of a UV sphere: rings x segments x 2 triangles; with normals,
// facet normals, else zero ones.
std::string writeSphereStl(const std::string &name, int rings, int segments, bool normals)
{
    const std::string path = importbench::workDir() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, sizeof header);
    // The count stands before the records, so it must equal what the loops below write: 250 rings
    // of 400 segments give 200,000.
    const auto count = static_cast<std::uint32_t>(rings * segments * 2);
    out.write(reinterpret_cast<const char *>(&count), sizeof count);
    const double pi = std::acos(-1.0);
    auto point = [&](int r, int s, float *p) {
        // Ring 0 is the north pole and ring `rings` the south pole; segment `segments` comes back
        // round to segment 0. With 250 rings, ring 125 is the equator, at z close to 0.
        const double theta = pi * r / rings, phi = 2 * pi * s / segments;
        p[0] = static_cast<float>(50 * std::sin(theta) * std::cos(phi));
        p[1] = static_cast<float>(50 * std::sin(theta) * std::sin(phi));
        p[2] = static_cast<float>(50 * std::cos(theta));
    };
    auto triangle = [&](int r0, int s0, int r1, int s1, int r2, int s2) {
        // Laid out as in the file: the normal in 0 to 2, the corners from 3, 6 and 9. The normal
        // stays zero unless it is filled in below.
        float data[12] = {};
        point(r0, s0, data + 3);
        point(r1, s1, data + 6);
        point(r2, s2, data + 9);
        if (normals) {
            const float u[3] = {data[6] - data[3], data[7] - data[4], data[8] - data[5]};
            const float v[3] = {data[9] - data[3], data[10] - data[4], data[11] - data[5]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                u[0] * v[1] - u[1] * v[0]};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // At the north pole the second triangle of each quad has two equal corners and so no
            // area; the test on l leaves its normal zero instead of dividing by zero.
            for (int k = 0; k < 3 && l > 0.0f; ++k)
                data[k] = n[k] / l;
        }
        const std::uint16_t attributes = 0;
        out.write(reinterpret_cast<const char *>(data), sizeof data);
        out.write(reinterpret_cast<const char *>(&attributes), sizeof attributes);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Both triangles of a quad wind the same way, so that their cross products point out
            // of the sphere.
            triangle(r, s, r + 1, s, r + 1, s + 1);
            triangle(r, s, r + 1, s + 1, r, s + 1);
        }
    }
    // A stream that did not open or failed in an earlier write stays failed, and the empty path
    // tells the caller.
    return out ? path : std::string();
}

// An OBJ of one face: a star of `corners` corners, every other one inward.
std::string writeStarObj(const std::string &name, int corners)
{
    const std::string path = importbench::workDir() + "/" + name;
    std::ofstream out(path);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < corners; ++i) {
        // Even corners lie at radius 10 and odd ones at 9, so the face is flat but not convex. An
        // even corner count keeps the alternation intact where the outline closes.
        const double a = 2 * pi * i / corners, r = i % 2 ? 9.0 : 10.0;
        out << "v " << r * std::cos(a) << ' ' << r * std::sin(a) << " 0\n";
    }
    out << 'f';
    // OBJ numbers its vertices from 1.
    for (int i = 1; i <= corners; ++i)
        out << ' ' << i;
    out << '\n';
    return out ? path : std::string();
}

// Large inputs are written when their pair first runs, not for every run of
// the program.
template <typename Write>
importbench::BenchFunction onFile(Write write, void (*bench)(benchmark::State &, const std::string &))
{
    // The library may call the function several times to settle the iteration count, and
    // std::function needs a copyable target. Shared pointers let all copies use one flag and one
    // path, so the input is written once.
    auto once = std::make_shared<std::once_flag>();
    auto path = std::make_shared<std::string>();
    return [=](benchmark::State &state) {
        // Writing happens before the benchmark's own loop over state starts the timer, so it is
        // not measured. A failed write is not tried again: the path stays empty and every later
        // call skips.
        std::call_once(*once, [&] { *path = write(); });
        if (path->empty()) {
            state.SkipWithError("cannot write the input");
            return;
        }
        bench(state, *path);
    };
}

void registerMeshBuiltIn()
{
    const std::string sphere = writeSphereStl("sphere.stl", 250, 400, false);
    if (!sphere.empty())
        addMeshPair(sphere, "sphere_200k_triangles.stl");
    // 1.9 million facets, as the measured part: the direct reader beside
    // the least any reader does.
    const auto big = [] { return writeSphereStl("sphere_1.9M.stl", 950, 1000, true); };
    // Each side has its own flag and writes the same file under the same name, so either can run
    // alone under a filter. The 2.0 is printed beside the ratio and not enforced.
    importbench::addPair("mesh/stl_1.9M_triangles", onFile(big, meshThroughImport),
                         onFile(big, stlPlainRead), 2.0);
    const auto star = [] { return writeStarObj("star_1.2M.obj", 1200000); };
    importbench::addPair("mesh/obj_one_face_1.2M_corners", onFile(star, meshThroughImport),
                         onFile(star, objAssimpWithoutTriangles));
}

// The extensions must be lower case with the dot, since they are compared with what extensionOf
// gives. A file from the command line serves as its own label.
const bool meshRegistered = importbench::addSuite(
    {"mesh",
     {".stl", ".obj", ".ply", ".off", ".gltf", ".glb", ".3mf", ".fbx", ".dae", ".3ds"},
     registerMeshBuiltIn,
     [](const std::string &path) { addMeshPair(path, path); }});

} // namespace
