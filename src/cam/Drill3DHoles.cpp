/*
 * Turns the selected faces of the chosen models into a list of holes and gathers, in the work
 * frame, what the drilling reads of each. drill3DHoles makes the face records per model,
 * appendFeatures groups the selection into features by them, and holesOfFeature splits a feature
 * that is only partly selected. A last loop then selects one hole's faces at a time in a local
 * copy of the scene, so the contour and point helpers find the hole through the model's current
 * selection. Face ids count from 1, and the adjacency keeps the neighbours of face f at index f -
 * 1.
 */
#include "Drill3DHoles.h"

#include <geometry/FinitePoint.h>
#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleOutlines.h>
#include <geometry/features/UcsFaceRecords.h>
#include <geometry/mesh/FaceRecord.h>
#include <platform/Job.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace cam {

namespace {

using toolpath::PathGenParams;

// One feature of a model: its index and the ids of its faces.
struct FaceFeature
{
    // Index into the scene's meshes, not a position in the list of chosen objects.
    std::size_t model = kNoMesh;
    std::vector<std::int32_t> faces;
};

// Without a job there is nothing to cancel. When the job throws from here, the caller's input is
// left partly filled.
void checkStop(JobContext *job)
{
    if (job)
        job->throwIfCancelled();
}

// Grouping, the whole-or-part test and the wanted set all read the selection through this, so they
// follow the same rule.
std::vector<std::int32_t> selectedFaceIds(const PocketMesh &model)
{
    return features::selectedFaceIds(model.selectedFaces, model.pickedFace);
}

// The records know the face and say it is no hole's: a fillet, a boss, a plain side.
bool isKnownNotHole(const std::vector<FaceRecord> &records, std::int32_t id)
{
    // A face without a record gives false: unknown is not the same as known to be no hole, and
    // such a face is still drilled.
    const FaceRecord *r = findFaceRecord(records, id);
    return r && !r->isHoleFace;
}

// Looks only in a's own list, so the answer is the same both ways only if the adjacency names each
// edge from both sides.
bool areNeighbours(const std::vector<std::vector<std::int32_t>> &adjacency, std::int32_t a,
                   std::int32_t b)
{
    // Id 0 would pass the size test and then wrap to a huge index at a - 1, so ids below 1 are
    // refused first. With 5 lists, ids 1 to 5 are valid.
    if (a < 1 || static_cast<std::size_t>(a) > adjacency.size())
        return false;
    const std::vector<std::int32_t> &next = adjacency[static_cast<std::size_t>(a) - 1];
    return std::find(next.begin(), next.end(), b) != next.end();
}

// Returns a reference, so a model without data needs an object that outlives the call: the static
// empty list, in which no face has neighbours.
const std::vector<std::vector<std::int32_t>> &adjacencyOf(const PocketMesh &model)
{
    static const std::vector<std::vector<std::int32_t>> none;
    return model.data ? model.data->faceAdjacency : none;
}

// One feature per hole group of the selection (with the selected faces beside its walls) and
// one per other selected face the records do not know as no hole's; a model without records
// gives its selection.
void appendFeatures(std::size_t index, const PocketMesh &model,
                    const std::vector<FaceRecord> &records, std::vector<FaceFeature> &features)
{
    // Nothing tells one hole from another here, so the whole selection is one feature.
    // holesOfFeature later finds all its faces selected and leaves it as one hole.
    if (records.empty()) {
        std::vector<std::int32_t> faces = selectedFaceIds(model);
        if (!faces.empty())
            features.push_back({index, std::move(faces)});
        return;
    }
    // The list is shared by all models. The search for a neighbouring hole starts at this model's
    // first entry, because equal face ids of another model would otherwise match.
    const std::size_t first = features.size();
    std::vector<std::int32_t> others;
    std::unordered_set<std::int32_t> groups;
    for (std::int32_t id : selectedFaceIds(model)) {
        std::vector<std::int32_t> faces;
        // A group is taken once, however many of its faces are selected: with faces 4 and 5 both
        // in group 2, face 4 adds the group and face 5 is skipped.
        if (const FaceRecord *r = features::groupedHoleFace(records, id)) {
            if (!groups.insert(r->holeGroup).second)
                continue;
            // These are the group's faces whether selected or not; holesOfFeature later cuts them
            // down to the selected ones.
            faces = features::holeGroupFaceIds(records, r->holeGroup);
        }
        if (faces.empty())
            faces = {id};
        // A lone face without a hole group waits until all holes of the model are known, since the
        // hole beside it may come later in the selection.
        if (faces.size() == 1 && !features::groupedHoleFace(records, faces.front()))
            others.push_back(faces.front());
        else
            features.push_back({index, std::move(faces)});
    }
    // A selected face beside a selected hole, such as a blind hole's floor, is drilled with
    // that hole, not as a hole of its own.
    const auto &adjacency = adjacencyOf(model);
    for (std::int32_t id : others) {
        const auto hole = std::find_if(
            features.begin() + static_cast<std::ptrdiff_t>(first), features.end(),
            [&](const FaceFeature &f) {
                return std::any_of(f.faces.begin(), f.faces.end(), [&](std::int32_t h) {
                    // Only a face with a hole group counts as the neighbour. A loose face already
                    // added to the hole does not draw in the next loose face beside it, so the
                    // hole does not spread outward step by step.
                    return features::groupedHoleFace(records, h) && areNeighbours(adjacency, id, h);
                });
            });
        if (hole == features.end()) {
            // Drilling there would cut into solid material.
            if (!isKnownNotHole(records, id))
                features.push_back({index, {id}});
            continue;
        }
        // upper_bound needs the hole's ids in ascending order, and inserting at its place keeps
        // them so: 7 put into 3, 5, 9 gives 3, 5, 7, 9.
        hole->faces.insert(std::upper_bound(hole->faces.begin(), hole->faces.end(), id), id);
    }
}

// The faces the drilling reads for the selection: the selected list, or the picked face.
bool selectionActive(const PocketMesh &m)
{
    // The caller must have checked data. A false result switches the face filter off, so
    // selectedFaceContours then takes the triangles of the whole model.
    const MeshData &g = *m.data;
    return m.kind == kFaceMeshKind && g.faceIds.size() == g.positions.size() &&
           !g.faceIds.empty() && (m.pickedFace != -1 || !m.selectedFaces.empty());
}

// The footprint points of the selected triangles of every face model in the tree, one contour
// per model, in the work frame.
std::vector<FlaggedContour> selectedFaceContours(const PocketScene &scene, std::size_t model)
{
    std::vector<FlaggedContour> contours;
    scene.forEachInTree(model, [&](std::size_t, const PocketMesh &m) {
        if (m.kind != kFaceMeshKind || !m.data || m.data->positions.empty())
            return;
        const MeshData &g = *m.data;
        // Applied right to left: the model's points go to the world first and from there to the
        // work frame.
        const glm::mat4 toWork = scene.toWork * m.worldMatrix;
        std::vector<glm::vec3> vertices = g.positions;
        for (glm::vec3 &v : vertices)
            v = glm::vec3(toWork * glm::vec4(v, 1.0f));
        const bool active = selectionActive(m);
        // A sorted copy, because binary_search below requires order and the model is const here.
        std::vector<int> selected = m.selectedFaces;
        std::sort(selected.begin(), selected.end());
        // A non-empty list wins over the picked face. The ids are looked up by vertex, which is
        // why selectionActive asks for one id per position.
        const auto passes = [&](std::uint32_t v) {
            const int id = static_cast<int>(g.faceIds[v]);
            return selected.empty() ? id == m.pickedFace
                                    : std::binary_search(selected.begin(), selected.end(), id);
        };
        std::vector<glm::dvec2> points;
        const std::size_t count = vertices.size();
        // An incomplete last triangle is dropped: with 8 indices, t takes 0 and 3, and the last
        // two indices are not read.
        for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const std::uint32_t c[3] = {g.indices[t], g.indices[t + 1], g.indices[t + 2]};
            // This has to come before the face filter, which indexes faceIds with the same
            // corners.
            if (c[0] >= count || c[1] >= count || c[2] >= count)
                continue;
            // All three corners must carry a wanted face; one foreign corner leaves the triangle
            // out.
            if (active && !(passes(c[0]) && passes(c[1]) && passes(c[2])))
                continue;
            for (std::uint32_t v : c)
                points.emplace_back(vertices[v].x, vertices[v].y);
        }
        // Added even when no triangle passed, so a model can give a contour built from no points.
        contours.emplace_back(points);
    });
    return contours;
}

// The model's hole points (holeFacePoints) for a face model.
std::vector<glm::vec3> modelHolePoints(const PocketMesh &model, const glm::mat4 &toWork,
                                       const std::unordered_set<std::int32_t> &wanted)
{
    if (model.kind != kFaceMeshKind || !model.data)
        return {};
    const MeshData &g = *model.data;
    return holeFacePoints(g.positions, g.indices, g.faceIds, toWork, wanted);
}

// The triangles of the project's models in the work frame, three corners each.
std::vector<glm::vec3> modelCorners(const PocketScene &scene)
{
    std::vector<glm::vec3> corners;
    // Goes by the project's model list rather than the chosen objects, so models that are not
    // drilled are included.
    for (std::size_t i : scene.models) {
        const PocketMesh &m = scene.meshes[i];
        if (m.data && m.triangles)
            appendTriangleCorners(m.data->positions, m.data->indices, scene.toWork * m.worldMatrix,
                                  corners);
    }
    return corners;
}

} // namespace

std::vector<glm::vec3> holeFacePoints(const std::vector<glm::vec3> &positions,
                                      const std::vector<std::uint32_t> &indices,
                                      const std::vector<float> &faceIds, const glm::mat4 &toWork,
                                      const std::unordered_set<std::int32_t> &wanted)
{
    std::vector<glm::vec3> points;
    // The size test also keeps faceIds[v] in range below, where v is checked against the positions
    // only.
    const bool filtered = !wanted.empty() && faceIds.size() == positions.size();
    for (std::uint32_t v : indices) {
        if (v >= positions.size() || !geometry::isFinitePoint(positions[v]))
            continue;
        if (filtered && !wanted.count(static_cast<std::int32_t>(faceIds[v])))
            continue;
        // Repeats are kept: a vertex used by three triangles gives three equal points.
        points.emplace_back(toWork * glm::vec4(positions[v], 1.0f));
    }
    return points;
}

void appendTriangleCorners(const std::vector<glm::vec3> &positions,
                           const std::vector<std::uint32_t> &indices, const glm::mat4 &toWork,
                           std::vector<glm::vec3> &corners)
{
    const std::size_t count = indices.empty() ? positions.size() : indices.size();
    for (std::size_t k = 0; k + 2 < count; k += 3) {
        glm::vec3 t[3];
        bool usable = true;
        // Stops at the first bad corner. The rest of t is then unset, and it is not read because
        // usable is false.
        for (int c = 0; c < 3 && usable; ++c) {
            const std::size_t v =
                indices.empty() ? k + std::size_t(c) : std::size_t(indices[k + std::size_t(c)]);
            usable = v < positions.size();
            if (usable) {
                t[c] = glm::vec3(toWork * glm::vec4(positions[v], 1.0f));
                usable = geometry::isFinitePoint(t[c]);
            }
        }
        // Corners go in by whole triangles, so a skipped one does not shift the grouping in threes
        // of those after it.
        if (usable)
            corners.insert(corners.end(), t, t + 3);
    }
}

std::vector<FaceRecord> workFaceRecords(const PocketScene &scene, const PocketMesh &model)
{
    if (model.kind != kFaceMeshKind || !model.data || model.data->faceRecords.empty())
        return {};
    const MeshData &g = *model.data;
    // A null node matrix is passed when the scene has no coordinate node.
    const features::UcsTransform t =
        features::makeUcsTransform(model.worldMatrix, scene.hasNode ? &scene.nodeWorld : nullptr);
    return features::userFaceRecords(t, g.faceRecords, g.faceAdjacency, g.positions, g.faceIds);
}

std::int32_t drill3DHoles(const Drill3DModels &models, const PathGenParams &params,
                          Drill3DInput &input, JobContext *job)
{
    // Reset first, so an early return leaves no holes of a previous run. params must not refer
    // into input, as the reset would wipe it before it is copied.
    input = Drill3DInput();
    input.params = params;
    if (params.pathKind != toolpath::Drill)
        return toolpath::kGenerationDone;
    // A copy of its own, because selectFaces changes the selection hole by hole below.
    PocketScene scene = models.scene;
    std::vector<std::size_t> faceModels;
    // Keeps the order of the objects and each face model once: 4, 2, 4 gives 4, 2. A repeated
    // object would otherwise have its holes drilled twice.
    for (std::size_t i : models.objects)
        if (i < scene.meshes.size() && scene.meshes[i].kind == kFaceMeshKind &&
            scene.meshes[i].data &&
            std::find(faceModels.begin(), faceModels.end(), i) == faceModels.end())
            faceModels.push_back(i);

    // Each feature as it comes, or, when the selection holds only some of its faces, the
    // selected ones in connected pieces: one hole each.
    std::unordered_map<std::size_t, std::vector<FaceRecord>> records;
    std::vector<FaceFeature> found;
    for (std::size_t i : faceModels) {
        checkStop(job);
        // Kept by model index, as the hole loop reads the same records again for the wall's axis.
        records[i] = workFaceRecords(scene, scene.meshes[i]);
        appendFeatures(i, scene.meshes[i], records[i], found);
    }
    // Faces were chosen, fillets or sides, and none of them is a hole's: saying nothing was
    // chosen would be wrong.
    if (found.empty() && std::any_of(faceModels.begin(), faceModels.end(), [&](std::size_t i) {
            // An empty selection does not count here: it goes on and ends as kGenerationDone
            // without holes.
            return !selectedFaceIds(scene.meshes[i]).empty();
        }))
        return toolpath::kNoHoleChosen;
    // All features are split before the hole loop starts. That loop replaces the models'
    // selections, and selectedFaceIds would then give the faces of the hole before instead of the
    // user's.
    std::vector<FaceFeature> holes;
    for (FaceFeature &feature : found) {
        const PocketMesh &model = scene.meshes[feature.model];
        for (std::vector<std::int32_t> &faces :
             holesOfFeature(std::move(feature.faces), selectedFaceIds(model), adjacencyOf(model)))
            holes.push_back({feature.model, std::move(faces)});
    }

    const glm::mat4 &frame = scene.toWork;
    input.worldFromWork = glm::inverse(frame);
    // Without holes the triangles stay empty, which saves transforming every model.
    if (!holes.empty())
        input.sceneTriangles = modelCorners(scene);
    for (const FaceFeature &feature : holes) {
        checkStop(job);
        if (!feature.faces.empty())
            scene.selectFaces(feature.model, feature.faces);
        const PocketMesh &model = scene.meshes[feature.model];
        Drill3DHole hole;
        // Holes of the same model share its id, so the id alone does not tell them apart.
        hole.id = model.id;
        hole.contours = selectedFaceContours(scene, feature.model);
        const glm::mat4 toWork = frame * model.worldMatrix;
        const std::vector<std::int32_t> selected = selectedFaceIds(model);
        std::unordered_set<std::int32_t> wanted(selected.begin(), selected.end());
        if (model.pickedFace > 0)
            wanted.insert(model.pickedFace);
        hole.facePoints = modelHolePoints(model, toWork, wanted);
        hole.modelBox = transformedBox(scene.worldBox(feature.model), frame);
        // Every finite vertex of the model goes in once, whichever face it is on, while facePoints
        // follows the index list and the wanted faces. data is set, as faceModels took only models
        // that have it.
        for (const glm::vec3 &p : model.data->positions)
            if (geometry::isFinitePoint(p))
                hole.modelPoints.emplace_back(toWork * glm::vec4(p, 1.0f));
        // A wall's recognised axis, where the model's face triangles let the records be read.
        if (model.faceTriangles) {
            // The first fitting wall in record order wins, so a hole with both a cylinder and a
            // cone takes the axis of whichever is listed first.
            for (const FaceRecord &r : records[feature.model]) {
                const bool wall =
                    r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone;
                if (r.faceId <= 0 || !wall || !r.isHoleFace || !wanted.count(r.faceId) ||
                    !geometry::isFinitePoint(r.axisPoint))
                    continue;
                hole.hasFeatureAxis = true;
                // Taken without a transform: workFaceRecords already gave the records in the user
                // frame.
                hole.featureAxis = r.axisPoint;
                break;
            }
        }
        input.holes.push_back(std::move(hole));
    }
    return toolpath::kGenerationDone;
}

// A fully selected feature stays one hole even where its faces do not touch; only a partial
// selection is split. Feature 3, 4, 5 with 3 and 5 selected gives two holes if 3 and 5 are not
// neighbours.
std::vector<std::vector<std::int32_t>>
holesOfFeature(std::vector<std::int32_t> feature, const std::vector<std::int32_t> &selected,
               const std::vector<std::vector<std::int32_t>> &adjacency)
{
    const std::unordered_set<std::int32_t> inSelection(selected.begin(), selected.end());
    const bool whole = std::all_of(feature.begin(), feature.end(),
                                   [&](std::int32_t f) { return inSelection.count(f) > 0; });
    if (whole)
        return {std::move(feature)};
    return connectedFacePieces(feature, selected, adjacency);
}

std::vector<std::vector<std::int32_t>>
connectedFacePieces(const std::vector<std::int32_t> &feature,
                    const std::vector<std::int32_t> &wanted,
                    const std::vector<std::vector<std::int32_t>> &adjacency)
{
    const std::unordered_set<std::int32_t> inFeature(feature.begin(), feature.end());
    // Face id -> visited; only the wanted faces of the feature take part.
    std::unordered_map<std::int32_t, bool> visited;
    std::vector<std::int32_t> order;
    // emplace fails for an id already seen, so a repeated id in wanted starts no second piece.
    for (std::int32_t f : wanted)
        if (inFeature.count(f) && visited.emplace(f, false).second)
            order.push_back(f);

    std::vector<std::vector<std::int32_t>> pieces;
    std::vector<std::int32_t> stack;
    for (std::int32_t start : order) {
        if (visited[start])
            continue;
        visited[start] = true;
        std::vector<std::int32_t> piece;
        stack.assign(1, start);
        while (!stack.empty()) {
            const std::int32_t f = stack.back();
            stack.pop_back();
            piece.push_back(f);
            // A face without a neighbour list stays in its piece and just leads no further. Id 0
            // wraps to a huge slot, which the test below catches before it is used.
            const auto slot = static_cast<std::size_t>(f - 1);
            if (f < 1 || slot >= adjacency.size())
                continue;
            for (std::int32_t n : adjacency[slot]) {
                const auto it = visited.find(n);
                // Ids missing from visited are not wanted faces of this feature, and the search
                // does not pass through them: for faces 1, 2, 3 in a row with 1 and 3 wanted, the
                // pieces are 1 and 3.
                if (it != visited.end() && !it->second) {
                    // Marked when pushed, not when popped, so a face reached from two neighbours
                    // is stacked only once.
                    it->second = true;
                    stack.push_back(n);
                }
            }
        }
        std::sort(piece.begin(), piece.end());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace cam
