// Query-time cost of feature recognition on an installed STEP part (linkrods.step, package
// occt-misc): the walls of a model, a hole pick in a hole choice, the thread walls, the hole
// list and the questions about whole objects (pocket floors, hole records, walls along a
// contour, faces by kind, the tallest wall), beside a plain pass over the same user records
// (the floor every query pays).

#include <import/step/StepReader.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/internal/FeaturePicking.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/internal/ObjectCollectors.h>
#include <render/scene/PocketFloors.h>
#include <render/scene/Scene.h>
#include <render/scene/ThreadWalls.h>
#include <render/scene/TopShadingCache.h>
#include <render/scene/VerticalWalls.h>
#include <render/view/ModelLoader.h>

#include <geometry/features/FaceChoice.h>
#include <toolrec/HoleFeatureAnalysis.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const char *const kPart = "/usr/share/opencascade/data/step/linkrods.step";

// The loaded part, shared by the benchmarks below. A null faces means the load stopped early or no
// child got face records, and holes is then empty too. Code that reads faces has to pass ready()
// first.
struct Part
{
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    Mesh *faces = nullptr;
    std::vector<MeasuredHole> holes;
};

// Matches the readStepFaces hook of the scene. The && matters: records are adopted into the mesh
// only once the whole read has succeeded, so a failed read never reaches adoptStepFaceRecords.
// Both lists are moved into the call, not copied.
bool readFaces(Mesh *mesh, const std::string &path)
{
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    return readStepFaceRecords(path, records, neighbours, numbered) &&
           adoptStepFaceRecords(mesh, std::move(records), std::move(neighbours), numbered);
}

// The part loaded once, with records, user copy and shading made.
Part &part()
{
    // A function-local static, so the lambda runs once, on the first call. A load that fails is
    // kept as well and not tried again. Because each benchmark calls ready() before its loop, the
    // load stays out of the measured time.
    static Part p = [] {
        Part loaded;
        if (!std::filesystem::exists(kPart))
            return loaded;
        ModelLoader loader;
        const auto meshes = loader.load(std::filesystem::u8path(kPart).wstring(), 0, false);
        // The size is tested first, so nothing is added to the scene unless the file gave exactly
        // one mesh.
        if (meshes.size() != 1 || !loaded.scene->add(meshes.front()))
            return loaded;
        // Both hooks are in place before ensureFaceRecords is handed this scene below. The first
        // answers yes for whatever path it is asked about.
        loaded.scene->faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
        loaded.scene->faceFeatureSources.readStepFaces = readFaces;
        // If several children qualify, the last one is kept. The kind is tested first, so records
        // are asked for only on face-selectable children.
        for (Mesh *child : meshes.front()->children)
            if (child->kind == MeshKind::FaceSelectable &&
                ensureFaceRecords(child, loaded.scene.get()))
                loaded.faces = child;
        if (loaded.faces) {
            ensureFeatureTopShading(loaded.faces, loaded.scene.get());
            // Has to come before the hole analysis, which reads ucsFaceRecords, the records this
            // call brings up to date.
            updateMeshUcsFaces(loaded.faces, loaded.scene.get());
            loaded.holes = HoleFeatureAnalysis::holesOfRecords(
                QString::fromStdString(loaded.faces->id), loaded.faces->ucsFaceRecords);
        }
        return loaded;
    }();
    return p;
}

// Starts the load on its first call. When it returns false it has already marked the benchmark as
// skipped, so the caller only has to return before touching part().faces.
bool ready(benchmark::State &state)
{
    if (part().faces)
        return true;
    state.SkipWithError("linkrods.step is not installed (package occt-misc)");
    return false;
}

void BM_RecordPass(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    for (auto _ : state) {
        int vertical = 0;
        // Inside the loop on purpose: the refresh is part of the floor that the other timings are
        // compared with.
        updateMeshUcsFaces(p.faces, p.scene.get());
        for (const FaceRecord &r : p.faces->ucsFaceRecords)
            vertical += Face::isInclinedBy(r, 1.0) == Face::VERT;
        // Without this the count would have no use and the compiler could drop the loop over the
        // records.
        benchmark::DoNotOptimize(vertical);
    }
    state.counters["faces"] = static_cast<double>(p.faces->ucsFaceRecords.size());
    // Counts index entries, not distinct vertices: a vertex used by three triangles adds three.
    state.counters["corners"] = static_cast<double>(p.faces->geometry->indices.values.size());
}
BENCHMARK(BM_RecordPass);

void BM_CollectWalls(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    // Declared outside the loop because the counter reports the size found by the last pass.
    std::size_t walls = 0;
    for (auto _ : state)
        walls = collectAllWalls(p.faces, p.scene.get(), WallCollectOptions{}).size();
    state.counters["walls"] = static_cast<double>(walls);
}
BENCHMARK(BM_CollectWalls);

void BM_ThreadWallGroups(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    std::size_t walls = 0;
    for (auto _ : state)
        walls = buildThreadWallGroups(p.faces, p.scene.get()).size();
    state.counters["walls"] = static_cast<double>(walls);
}
BENCHMARK(BM_ThreadWallGroups);

void BM_HoleList(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    // As the pocket's hole analysis takes them: the user records made current, then grouped.
    for (auto _ : state) {
        updateMeshUcsFaces(p.faces, p.scene.get());
        benchmark::DoNotOptimize(
            HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(p.faces->id),
                                                p.faces->ucsFaceRecords)
                .size());
    }
    // Taken from the list made at load, not from the lists built in the loop.
    state.counters["holes"] = static_cast<double>(p.holes.size());
}
BENCHMARK(BM_HoleList);

// A click on a hole wall while a hole choice takes all similar holes.
void BM_HolePick(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    // The loop takes front() of this list, which is undefined on an empty vector.
    if (p.holes.empty()) {
        state.SkipWithError("no hole recognised");
        return;
    }
    SceneFeatureRecognition recognition([&p] { return p.scene.get(); });
    // Set once before the loop, so passes after the first meet the cache as the previous pass left
    // it. The reset after the loop keeps this choice from carrying over to later benchmarks, which
    // use the same scene.
    p.scene->featureCache.resetWith(true, false, false, true);
    std::vector<Mesh *> affected;
    for (auto _ : state) {
        // Set again in each pass, so every pick starts from the same face: the first wall face of
        // the first hole.
        p.faces->pickedFace = p.holes.front().wallFaces.front();
        // Emptied so that meshes from earlier passes don't pile up; the vector keeps its capacity.
        affected.clear();
        benchmark::DoNotOptimize(recognition.selectPickedFeature(p.faces, affected));
    }
    p.scene->featureCache.reset();
    state.counters["selected"] = static_cast<double>(p.faces->selectedFaces.size());
}
BENCHMARK(BM_HolePick);

// The named-object questions, asked of the part's root as the choosers and tool choice do.
std::vector<std::string> partObject()
{
    Part &p = part();
    // Falls back to the mesh's own id when it has no parent. The list always holds one id, which
    // is why BM_ContourWalls may take front(). Callers build it inside their timed loops, so that
    // small cost is part of their figures.
    return {p.faces->parent ? p.faces->parent->id : p.faces->id};
}

void BM_ObjectPocketFloors(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    std::size_t floors = 0;
    for (auto _ : state)
        floors = collectPocketFloors(p.scene.get(), partObject(), true).size();
    state.counters["floors"] = static_cast<double>(floors);
}
BENCHMARK(BM_ObjectPocketFloors);

void BM_ObjectHoleRecords(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    std::size_t holes = 0;
    for (auto _ : state)
        holes = collectHoleGroupRecords(p.scene.get(), partObject(), 0.1).size();
    state.counters["holes"] = static_cast<double>(holes);
}
BENCHMARK(BM_ObjectHoleRecords);

// The walls along the part's plan box.
void BM_ContourWalls(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    updateMeshUcsFaces(p.faces, p.scene.get());
    // Starts inside out, so the first valid box replaces both corners. Boxes (0,0)-(4,2) and
    // (-1,1)-(3,5) give lo = (-1,0) and hi = (4,5).
    glm::dvec2 lo(INFINITY), hi(-INFINITY);
    for (const FaceRecord &r : p.faces->ucsFaceRecords)
        if (r.boxValid) {
            // The conversion to dvec2 drops z, which leaves the box in plan.
            lo = glm::min(lo, glm::dvec2(r.boxMin));
            hi = glm::max(hi, glm::dvec2(r.boxMax));
        }
    // Four corners in turn, without repeating the first: for lo = (-1,0) and hi = (4,5) they are
    // (-1,0), (4,0), (4,5), (-1,5).
    const std::vector<glm::dvec2> contour{lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    std::size_t faces = 0;
    for (auto _ : state) {
        const features::FaceIdSet found =
            collectWallFacesNearContour(p.scene.get(), partObject().front(), contour, 0.5);
        // The set maps an id to its list of faces. Only the first entry is counted, and an empty
        // set gives 0 because begin() could not be dereferenced.
        faces = found.empty() ? 0 : found.begin()->second.size();
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_ContourWalls);

void BM_NonVerticalFaces(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    std::size_t faces = 0;
    for (auto _ : state) {
        const features::FaceIdSet found =
            selectObjectFacesByKind(p.scene.get(), partObject(), FaceKindFilter::NonVertical, true);
        faces = found.empty() ? 0 : found.begin()->second.size();
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_NonVerticalFaces);

void BM_TallestObjectWall(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    double height = 0.0;
    for (auto _ : state)
        height = measureTallestObjectWall(p.scene.get(), partObject(), 3.2).height;
    state.counters["height"] = height;
}
BENCHMARK(BM_TallestObjectWall);

// The bottom outlines of every hole of the part, all its faces chosen.
void BM_HoleOutlines(benchmark::State &state)
{
    if (!ready(state))
        return;
    Part &p = part();
    // Keyed by the id of the face mesh itself, not by the root id that partObject() gives. It is
    // filled before the loop, so only the recognition is timed.
    features::FaceIdSet all;
    for (const FaceRecord &r : p.faces->ucsFaceRecords)
        all[p.faces->id].push_back(r.faceId);
    std::size_t outlines = 0;
    for (auto _ : state)
        outlines = recognizedFeatureList(p.scene.get(), all).size();
    state.counters["outlines"] = static_cast<double>(outlines);
}
BENCHMARK(BM_HoleOutlines);

} // namespace
