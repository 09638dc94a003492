// Face selection of the STEP outer shell against the number of faces: rays
// through the split hierarchy beside the same selection testing every
// triangle for every ray. The plain form grows with faces x triangles, the
// hierarchy's with faces x log triangles.

#include <geometry/mesh/step/StepFaceSplit.h>
#include <geometry/mesh/step/StepOuterFaces.h>
#include <geometry/mesh/step/StepShellGroups.h>

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <vector>

namespace {

// A plate with n x n studs: 6 (n * n + 1) faces, each cut into 2 x 2 quads
// so a face has 8 triangles, every face with vertices of its own.
MeshData studPlate(int n)
{
    MeshData mesh;
    int face = 0;
    auto rect = [&](const glm::vec3 &o, const glm::vec3 &u, const glm::vec3 &v, bool flip) {
        ++face;
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i) {
                mesh.positions.push_back(o + u * (i / 2.0f) + v * (j / 2.0f));
                mesh.faceIds.push_back(static_cast<float>(face));
            }
        for (std::uint32_t j = 0; j < 2; ++j)
            for (std::uint32_t i = 0; i < 2; ++i) {
                const std::uint32_t a = base + j * 3 + i, b = a + 1, c = a + 4, d = a + 3;
                if (flip)
                    mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
                else
                    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
            }
    };
    auto box = [&](const glm::vec3 &lo, const glm::vec3 &hi) {
        const glm::vec3 e = hi - lo;
        rect(lo, {e.x, 0, 0}, {0, e.y, 0}, true);
        rect({lo.x, lo.y, hi.z}, {e.x, 0, 0}, {0, e.y, 0}, false);
        rect(lo, {e.x, 0, 0}, {0, 0, e.z}, false);
        rect({lo.x, hi.y, lo.z}, {e.x, 0, 0}, {0, 0, e.z}, true);
        rect(lo, {0, e.y, 0}, {0, 0, e.z}, true);
        rect({hi.x, lo.y, lo.z}, {0, e.y, 0}, {0, 0, e.z}, false);
    };
    box({0, 0, 0}, {2.0f * n, 2.0f * n, 1});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            box({2.0f * x + 0.5f, 2.0f * y + 0.5f, 1}, {2.0f * x + 1.5f, 2.0f * y + 1.5f, 2});
    return mesh;
}

std::vector<StepFaceRecord> grouped(int n)
{
    const MeshData mesh = studPlate(n);
    std::vector<StepFaceRecord> faces;
    splitStepMeshesIntoFaces({{&mesh, glm::mat4(1.0f), StepSolidKind}}, faces);
    return groupFacesIntoShells(faces);
}

void select(benchmark::State &state, bool bruteForce)
{
    const std::vector<StepFaceRecord> faces = grouped(static_cast<int>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto shell = selectOuterShellFaces(faces, nullptr, bruteForce);
        kept = shell.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["kept"] = static_cast<double>(kept);
}

void SelectThroughHierarchy(benchmark::State &state)
{
    select(state, false);
}

void SelectTestingEveryTriangle(benchmark::State &state)
{
    select(state, true);
}

} // namespace

BENCHMARK(SelectThroughHierarchy)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectTestingEveryTriangle)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
