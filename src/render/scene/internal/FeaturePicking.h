#pragma once

// What a face pick in the 3D view selects while an object chooser waits for faces: the
// picked face grown into its chain, its hole with the similar holes of the visible models, or
// its thread wall with the similar walls, as the face choice mode asks. Also the edits of a
// model's face selection these expansions share. GUI thread, inside the view's pick handling.

#include "FeatureCache.h"
#include "FeatureSelection.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/FaceGrowth.h>
#include <geometry/mesh/FaceRecord.h>

#include <cstdint>
#include <functional>
#include <vector>

class Mesh;
class Scene;

// Face selection edits of model meshes (kind 1024); pickedFace and selectedFaces are the
// mesh's picked face and face selection.

// Removes every occurrence of the ids; the picked face becomes -1 when it is one of them.
void deselectFaces(Mesh *mesh, const std::vector<std::int32_t> &ids);
// Appends the ids, then sorts the selection and drops repeats.
void addSelectedFaces(Mesh *mesh, const std::vector<std::int32_t> &ids);
// Positive ids, ascending, once each (the picked face when nothing else is); the picked face
// stays when selected, else becomes the largest selected id, -1 for none.
void normalizeFaceSelection(Mesh *mesh);
// Normalises; a mesh left without faces leaves the list, one with faces joins it once.
void updateSelectedMeshList(Mesh *mesh, std::vector<Mesh *> &list);
// The visible model meshes of the scene with current user records, each once, layers in order.
std::vector<Mesh *> collectVisibleModelMeshes(Scene *scene);
// Clears the face selections of the visible models; the mesh then holds the face alone. A
// given list becomes the mesh alone.
void selectSingleFace(Mesh *mesh, Scene *scene, std::int32_t faceId, std::vector<Mesh *> *list);

// A vertical face that the finishing wall filter keeps from growing a Surface choice.
bool isFinishingWallFace(const Scene *scene, const FaceRecord *face);
bool isPickedFinishingWallFace(Mesh *mesh, Scene *scene);

// The face chain of the picked face joins the selection (geometry/features/FaceGrowth.h), when
// chain selection is on.
void selectFaceChain(Mesh *mesh, Scene *scene);

// The faces of the picked face's class at its height (holes: of its radius and depth) join
// the selection, when feature selection is on.
void selectSimilarFeatures(Mesh *mesh, Scene *scene);

// The faces of every visible model whose box has the picked face's centre height and/or size:
// operation 0 replaces the selections, 1 adds, 2 removes. False without a picked face or
// current records.
bool selectSameBoundsFaces(Mesh *mesh, Scene *scene, int operation, std::vector<Mesh *> *list);

// The holes (walls) like the picked one, in every visible model, become (replace) or join the
// selections; false, and the picked face leaves the selection, when it has none.
bool selectSimilarThreadHoles(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list);
bool selectSimilarThreadWalls(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list);

// Takes out of the selection what a fresh pick of the picked face would have added.
void deselectPickedExpansion(Mesh *mesh, Scene *scene);

// The view's feature picking on the scene it is given: active while a face choice mode is on.
class SceneFeatureRecognition final : public FeatureCache, public FeatureSelection
{
public:
    explicit SceneFeatureRecognition(std::function<Scene *()> currentScene)
        : sceneOf(std::move(currentScene))
    {
    }

    bool hasEntries() const override;
    bool selectPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) override;
    bool addPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) override;
    bool removePickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) override;

private:
    std::function<Scene *()> sceneOf;
};
