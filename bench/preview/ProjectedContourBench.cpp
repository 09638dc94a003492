// The projected-contour meshes of occt-misc's STL parts through the toolpath builder (the
// outline of the faces turned up) beside polyclipping's
// own union of the same projected triangles in the same run, so the builder's overhead reads
// as a ratio. A part that is not installed is skipped with a message. No GL context.

#include <import/mesh/StlFile.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

const char *const kParts[] = {
    "/usr/share/opencascade/data/stl/head.stl",
    "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl",
    "/usr/share/opencascade/data/stl/propeller.stl",
};

// One scene per part: the part under an identity coordinate node.
struct PartScene
{
    Scene scene;
    Mesh *part = nullptr;
    std::size_t triangles = 0;
};

PartScene *partScene(int index)
{
    static std::map<int, std::unique_ptr<PartScene>> scenes;
    auto found = scenes.find(index);
    if (found != scenes.end())
        return found->second.get();
    std::unique_ptr<PartScene> made;
    MeshData data;
    if (QFileInfo::exists(QString::fromUtf8(kParts[index])) &&
        loadStl(QString::fromUtf8(kParts[index]), data) == StlReadFailure::None &&
        !data.positions.empty()) {
        made = std::make_unique<PartScene>();
        if (data.indices.empty()) {
            data.indices.resize(data.positions.size());
            std::iota(data.indices.begin(), data.indices.end(), 0u);
        }
        auto *geometry = new Geometry;
        geometry->position.setData(data.positions);
        geometry->indices.setData(data.indices);
        made->triangles = data.indices.size() / 3;
        const std::string node = made->scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
        made->scene.setCurrentAxisNode(node);
        made->part = new Mesh(geometry, nullptr, MeshKind::Ordinary);
        made->scene.currentAxisNode()->add(made->part);
    }
    return (scenes[index] = std::move(made)).get();
}

PartScene *partOrSkip(benchmark::State &state)
{
    PartScene *s = partScene(static_cast<int>(state.range(0)));
    if (!s)
        state.SkipWithError(
            (std::string(kParts[state.range(0)]) + " is not installed (package occt-misc)")
                .c_str());
    else
        state.SetLabel(
            QFileInfo(QString::fromUtf8(kParts[state.range(0)])).fileName().toStdString() + ", " +
            std::to_string(s->triangles) + " triangles");
    return s;
}

void dropMeshes(Scene &scene, const std::vector<Mesh *> &meshes)
{
    for (Mesh *m : meshes)
        scene.removeMesh(m); // the answer, dropped here, frees it
}

// The builder's projected meshes of the part, one call a round; what it made is dropped
// outside the timing.
template <typename Build> void timeProjectedMeshes(benchmark::State &state, Build build)
{
    PartScene *s = partOrSkip(state);
    if (!s)
        return;
    preview::ToolpathBuilder builder(&s->scene);
    std::vector<Mesh *> objects{s->part};
    for (auto _ : state) {
        const std::vector<Mesh *> made = (builder.*build)(objects, {1, 0, 0}, false, 0);
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        dropMeshes(s->scene, made);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s->triangles));
}

void BM_FacingFaceContourMesh(benchmark::State &state)
{
    timeProjectedMeshes(state, &preview::ToolpathBuilder::buildProjectedContourMesh);
}

// The floor: every triangle projected, turned counter-clockwise and united by polyclipping in
// one call, on the builder's 1e-4 mm grid.
void BM_PolyclippingTriangleUnion(benchmark::State &state)
{
    PartScene *s = partOrSkip(state);
    if (!s)
        return;
    const std::vector<glm::vec3> &p = s->part->geometry->position.values;
    const std::vector<std::uint32_t> &idx = s->part->geometry->indices.values;
    for (auto _ : state) {
        ClipperLib::Paths triangles;
        triangles.reserve(idx.size() / 3);
        for (std::size_t i = 0; i + 3 <= idx.size(); i += 3) {
            ClipperLib::Path tri;
            for (std::size_t k = 0; k < 3; ++k)
                tri.emplace_back(
                    static_cast<ClipperLib::cInt>(std::llround(p[idx[i + k]].x * 1e4)),
                    static_cast<ClipperLib::cInt>(std::llround(p[idx[i + k]].y * 1e4)));
            if (!ClipperLib::Orientation(tri))
                ClipperLib::ReversePath(tri);
            triangles.push_back(std::move(tri));
        }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(triangles, ClipperLib::ptSubject, true);
        ClipperLib::Paths united;
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(united.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s->triangles));
}

BENCHMARK(BM_FacingFaceContourMesh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyclippingTriangleUnion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
