// The render application's input: hover, mouse and wheel, picks by click
// and rubber band, and what a pick selects.

#include "Application.h"

#include "MouseTrackRect.h"
#include "../scene/Sigs.h"
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../primitives/Mesh.h"
#include "../primitives/internal/Sprite.h"
#include "../scene/AxisNodeMesh.h"
#include "../scene/internal/FeatureCache.h"
#include "../scene/internal/FeatureSelection.h"
#include "../scene/internal/PredefinedModels.h"
#include "../scene/Scene.h"
#include "../scene/commands/CommandStack.h"
#include "../scene/commands/TransCommand.h"
#include "../scene/gizmo/GizmoController.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Turns pointer events into hover highlights, camera and gizmo moves, placements and selections.
// onMouse offers each event to the workbench, view cube, camera, gizmo and rubber band in turn,
// and a left release only records a pending click. The next drawn frame hands that click to
// resolvePick, which gathers the meshes under the pointer or inside the band and passes them to
// pickPathPoint or applySelection. hoverUpdate runs on frames without a click and keeps the list
// of hovered meshes that resolvePick can reuse. applySelection announces the result through Sigs
// before it updates the gizmo targets and the camera pivot.
float largestDifference(const glm::mat4 &a, const glm::mat4 &b)
{
    float d = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            d = std::max(d, std::fabs(a[c][r] - b[c][r]));
    return d;
}

bool containsMesh(const std::vector<Mesh *> &list, const Mesh *m)
{
    return std::find(list.begin(), list.end(), m) != list.end();
}

// A mesh counts as visible only if it and all its ancestors are; a hidden parent hides it even
// when its own flag is set.
bool visibleChain(const Mesh *m)
{
    for (; m; m = m->parent)
        if (!m->isVisible())
            return false;
    return true;
}

} // namespace

// Applies a hover pick that belongs to an earlier frame. It counts only if the pointer is still
// within 8 pixels of the picked pixel and the camera has not moved since; otherwise hoverValid
// goes false and resolvePick must pick afresh.
void Application::hoverUpdate(const std::vector<Mesh *> &picked, bool ready,
                              const glm::ivec2 &pickPixel, const glm::mat4 &view,
                              const glm::mat4 &projection)
{
    if (!ready)
        return;
    Mesh *excluded = scene->pickExcludedMesh;
    const float hCam = camera->height;
    const float dx = mousePosition.x - static_cast<float>(pickPixel.x);
    // pickPixel counts rows from the bottom: with a camera height of 600, row 549 is mouse row 50.
    const float dy = mousePosition.y - (hCam - 1.0f - static_cast<float>(pickPixel.y));
    const bool near = std::sqrt(dx * dx + dy * dy) <= 8.0f;
    const bool sameCamera = largestDifference(view, camera->viewMatrix()) <= 0.001f &&
                            largestDifference(projection, camera->projectionMatrix()) <= 0.001f;
    // Undoes hover the way it is set below: on every mesh if the list ends in a face-selectable
    // one, else on the last alone. It reads from.back(), so callers must pass a non-empty list.
    auto unhoverMissing = [](const std::vector<Mesh *> &from, const std::vector<Mesh *> &keep) {
        if (from.back()->kind == MeshKind::FaceSelectable) {
            for (Mesh *m : from)
                if (!containsMesh(keep, m))
                    m->setHover(false);
        } else if (!containsMesh(keep, from.back())) {
            from.back()->setHover(false);
        }
    };
    if (near && sameCamera) {
        if (!hoverList.empty() && hoverList.back() != excluded)
            unhoverMissing(hoverList, picked);
        hoverList = picked;
        hoveredMeshes = hoverList;
        hoverPixel = glm::vec2(static_cast<float>(pickPixel.x),
                               hCam - 1.0f - static_cast<float>(pickPixel.y));
        hoverValid = true;
        if (!hoverList.empty() && hoverList.back() != excluded) {
            Mesh *last = hoverList.back();
            if (last->kind == MeshKind::FaceSelectable) {
                for (Mesh *m : hoverList) {
                    // A face already held as a second face gets no hover. With secondFaces {3, 7}
                    // a picked face 7 is skipped and 5 is hovered; with the list empty, secondFace
                    // decides, where -1 means none.
                    const bool skip =
                        m->secondFaces.empty()
                            ? (m->secondFace != -1 && m->pickedFace == m->secondFace)
                            : std::find(m->secondFaces.begin(), m->secondFaces.end(),
                                            m->pickedFace) != m->secondFaces.end();
                    if (!skip)
                        m->setHover(true);
                }
            } else if (last->kind != MeshKind::NotPickable) {
                last->setHover(true);
            }
        }
    } else {
        // A stale result must not leave highlights behind, so its meshes lose their hover unless
        // the last accepted list holds them. hoverList itself stays, so the next accepted pick can
        // still clear it.
        if (!picked.empty() && picked.back() != excluded)
            unhoverMissing(picked, hoverList);
        hoveredMeshes.clear();
        hoverValid = false;
    }
}

void Application::onWheel(int delta)
{
    // Only the sign of delta counts, so a fast turn zooms one step per event.
    camera->zoom(delta > 0);
    notify("zoom");
}

// action is 1 for a press, 0 for a release and -1 for a move; button 0 is the one that picks and
// drags.
void Application::onMouse(int x, int y, int button, int action)
{
    // The workbench takes presses and releases over it, but moves pass through so the pointer
    // position stays current.
    if (action != -1 && workbenchShown && workbenchHovered && workbenchHovered())
        return;
    mousePosition = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    // A rubber band begun in the view follows the pointer over the cube and ends where it is
    // released, there too: the cube takes only drags begun on it.
    const bool cubeTakes = viewCube && viewCube->onMouse(camera.get(), x, y, button, action);
    const bool consumed =
        cubeTakes && !(rubberBand->active && (action == -1 || (action == 0 && button == 0)));
    // The camera hears of every event that gets this far, even one the cube consumed, so its
    // button state cannot miss a release. In that case clicked is cleared again.
    camera->onButton(button, action, shiftOnly, controlOnly, altOnly);
    camera->onMouseMove(x, y);
    camera->cursorX = x;
    camera->cursorY = y;
    if (consumed) {
        camera->clicked = false;
        return;
    }

    // Maps the pointer to -1..1 with y up: in an 800 by 600 viewport, (400, 50) gives x = 0 and y
    // = 549 / 600 * 2 - 1 = 0.83.
    const glm::vec3 ndc(static_cast<float>(x) / static_cast<float>(viewportWidth) * 2.0f - 1.0f,
                        static_cast<float>(viewportHeight - 1 - y) /
                                static_cast<float>(viewportHeight) * 2.0f -
                            1.0f,
                        -1.98f);
    // Read before takeDragCommand below, so the release branch judges the gizmo as the event found
    // it.
    const bool gizmoBusy = gizmoController && gizmoController->isDragging();
    const bool gizmoHit = button == 0 && gizmoController && gizmoController->isHovered(camera.get());

    if (action == 1 && button == 0) {
        gizmoDragging = gizmoBusy || gizmoHit;
        if (gizmoDragging)
            rubberBand->active = false;
    } else if (action == 0) {
        if (!scene->selection.empty() && gizmoController) {
            // A finished gizmo drag goes on the command stack; a null command means there is
            // nothing to record, and no change is announced.
            if (std::unique_ptr<TransCommand> command = gizmoController->takeDragCommand()) {
                CommandStack *stack = CommandStack::orShared(scene->commandStack);
                stack->push(std::move(command));
                Sigs::instance()->selectionModified(scene->selection, false);
            }
        }
        if (button != 0)
            return;
        // Releasing the gizmo returns before a pending click is recorded, so the end of a drag
        // does not change the selection.
        if (gizmoDragging || gizmoBusy) {
            rubberBand->active = false;
            gizmoDragging = false;
            return;
        }
    }
    if ((action == 1 || action == 0) && button == 0) {
        if (gizmoDragging || gizmoBusy || gizmoHit)
            return;
        if (action == 1) {
            glm::vec3 hit;
            if (placementMode == 1 &&
                rayHitsBox(*camera, ndc.x, ndc.y, gridBoundingBox(), hit)) {
                for (auto &callback : placementCallbacks1)
                    callback(hit, placementParams1.data(), placementFlag);
            } else if (placementMode == 3 &&
                       rayHitsBox(*camera, ndc.x, ndc.y, gridBoundingBox(), hit)) {
                const Box3 grid = gridBoundingBox();
                // Mode 3 keeps the x and y of the hit but uses the middle height of the grid: z
                // from 0 to 50 gives 25.
                hit.z = (grid.min.z + grid.max.z) / 2.0f;
                for (auto &callback : placementCallbacks3)
                    callback(hit, placementParams3.data(), placementFlag);
            }
            rubberBand->begin(ndc);
        } else {
            // Only noted here; renderFrame calls resolvePick with it at the next frame that
            // reaches the pick.
            pendingClickNdc = ndc;
            pendingClick = true;
        }
        return;
    }
    if (action == -1) {
        if (gizmoDragging || gizmoBusy)
            rubberBand->active = false;
        else if (rubberBand->active)
            rubberBand->move(ndc);
    }
}

// Intersects the ray through a view point with an axis-aligned box. point is written on a miss
// too, from the far distance, so callers must test the return value first.
bool Application::rayHitsBox(const Camera &camera, float ndcX, float ndcY, const Box3 &box,
                             glm::vec3 &point)
{
    const CameraRay ray = camera.rayThroughPoint(ndcX, ndcY);
    const glm::vec3 t0 = (box.min - ray.origin) / ray.direction;
    const glm::vec3 t1 = (box.max - ray.origin) / ray.direction;
    const glm::vec3 lo = glm::min(t0, t1);
    const glm::vec3 hi = glm::max(t0, t1);
    // The ray is inside the box from the last entry to the first exit. From (0, 0, 10) looking
    // along -z at a box with z from 0 to 2, the entry is 8 and the exit 10, so the hit lies at z =
    // 2.
    const float tNear = std::max(lo.x, std::max(lo.y, lo.z));
    const float tFar = std::min(hi.x, std::min(hi.y, hi.z));
    // A negative exit distance means the whole box is behind the ray's origin.
    const bool hit = tFar >= 0.0f && tNear <= tFar;
    point = ray.origin + ray.direction * (hit ? tNear : tFar);
    return hit;
}

// Ends the rubber band and works out what was picked, as a click or as a region. Candidates come
// from the hover list or a new pick, then hidden meshes, sprites and unwanted markers are dropped,
// and the rest goes on by placement mode.
void Application::resolvePick(const glm::vec3 &ndc)
{
    rubberBand->finish(ndc);
    glm::vec3 origin, size;
    const bool isClick = rubberBand->pickRegion(viewportWidth, viewportHeight, origin, size);
    std::vector<Mesh *> candidates;
    // If the pointer is within half a pixel of the last accepted hover, its list is reused and no
    // new pick is needed.
    if (isClick && hoverValid && std::fabs(hoverPixel.x - mousePosition.x) <= 0.5f &&
        std::fabs(hoverPixel.y - mousePosition.y) <= 0.5f) {
        candidates = hoveredMeshes;
        const auto &allowed = meshSceneHooks().facePickingAllowed;
        // With no hook installed, face picking is allowed.
        const bool facePicking = !allowed || allowed();
        for (Mesh *m : candidates) {
            if (m->kind != MeshKind::FaceSelectable)
                continue;
            if (!facePicking) {
                // Clearing the face data makes applySelection treat the mesh as a whole, since it
                // needs a pickedFace above 0.
                m->pickedFace = -1;
                m->secondFace = -1;
                m->selectedFaces.clear();
                m->secondFaces.clear();
            } else if (m->hoveredFace > 0) {
                m->pickedFace = m->hoveredFace;
            }
            m->markDirty();
        }
    } else {
        candidates = scene->pick(camera.get(), static_cast<int>(origin.x),
                                 static_cast<int>(origin.y), static_cast<int>(size.x),
                                 static_cast<int>(size.y), rubberBand->draggedDown, false,
                                 nullptr);
    }
    // Only a drawing's lines take ids, so a click inside an outline with no line under the
    // pointer picks the innermost outline holding it.
    if (isClick && candidates.empty())
        if (Mesh *outline = scene->closedShapeAt(*camera, glm::vec2(origin + size * 0.5f)))
            candidates.push_back(outline);
    if (isClick && !candidates.empty()) {
        // Clicking a sprite sets the origin to its pivot; the filter below then keeps the sprite
        // out of the selection.
        if (auto *sprite = dynamic_cast<Sprite *>(candidates.front())) {
            if (predefinedModels)
                predefinedModels->moveAxisHelper(sprite->getPivot());
            scene->pickOrigin(sprite->getPivot());
        }
    } else if (!isClick) {
        const std::array<FrustumPlane, 4> planes = camera->selectionFrustumPlanes(
            glm::vec2(rubberBand->start), glm::vec2(rubberBand->end), false);
        // A point is inside when it lies on the positive side of all four planes or exactly on
        // one. The region search adds meshes that the pixel pick did not return, without
        // duplicates.
        const auto inside = [&planes](const glm::vec3 &p) {
            for (const FrustumPlane &plane : planes)
                if (glm::dot(p - plane.point, plane.normal) < 0.0f)
                    return false;
            return true;
        };
        for (Mesh *m : scene->meshesInRegion(inside, true))
            if (!containsMesh(candidates, m))
                candidates.push_back(m);
    }
    std::vector<Mesh *> kept;
    for (Mesh *m : candidates)
        if (visibleChain(m) && !dynamic_cast<Sprite *>(m))
            kept.push_back(m);
    const bool multi = kept.size() >= 2 && !shiftOnly;
    std::vector<Mesh *> chosen;
    for (Mesh *m : kept) {
        // When several meshes are hit without shift, markers give way to the others: a part and a
        // marker leave just the part. In placement mode 2 the first marker found is removed
        // instead and the pick ends there. A marker hit alone is chosen like any other mesh.
        if (m->kind == MeshKind::Marker && multi) {
            if (placementMode == 2) {
                removePickedPath(m);
                return;
            }
            continue;
        }
        chosen.push_back(m);
    }
    // In this mode a pick edits the path and never reaches the selection.
    if (placementMode == 2) {
        pickPathPoint(chosen);
        return;
    }
    applySelection(std::move(chosen));
}

void Application::removePickedPath(Mesh *path)
{
    const std::string name = path->name;
    // Announced while the path is still in the scene; it is taken out only afterwards.
    Sigs::instance()->meshPicked(name);
    // Kept alive: the hover lists, the selection and the gizmo may still
    // point at it.
    removedPaths.push_back(scene->removeMesh(path));
}

// Works only on a mesh that is already selected. A click inside the bounds of existing marker
// children removes those; otherwise it offers a new point to the callbacks.
void Application::pickPathPoint(const std::vector<Mesh *> &chosen)
{
    if (chosen.empty() || !containsMesh(scene->selection, chosen.front()))
        return;
    Mesh *first = chosen.front();
    AxisNodeMesh *node = scene->currentAxisNode();
    // mouseWorldPoint is relative to the axis node, so it is brought back to world space; without
    // a node it is used as it is.
    const glm::mat4 toWorld = node ? node->worldMatrix : glm::mat4(1.0f);
    const glm::vec3 p = glm::vec3(toWorld * glm::vec4(glm::vec3(mouseWorldPoint), 1.0f));
    const PathPointInfo info = closestPathPointInfo(first, p, nullptr);
    mouseWorldPoint = glm::vec4(info.closest, mouseWorldPoint.w);
    std::vector<Mesh *> paths;
    // Gathered first and removed in a second loop, so a removal cannot disturb the list of
    // children being walked.
    for (Mesh *child : first->children)
        if (child->kind == MeshKind::Marker && child->worldBoundingBox().containsPoint(p))
            paths.push_back(child);
    for (Mesh *path : paths)
        removePickedPath(path);
    // One click either removes paths or adds a point, never both, and adding needs a valid point
    // under the pointer.
    if (!paths.empty() || !mouseWorldPointValid)
        return;
    for (auto &callback : pathPointCallbacks)
        callback(glm::vec3(mouseWorldPoint), info, placementParams1[1], placementParams1[2]);
}

// Tries the modes in order: moving a picked object, choosing objects, a plain pick that replaces
// the selection, then a toggling pick that edits it. The first two return before the selection is
// touched here.
void Application::applySelection(std::vector<Mesh *> meshes)
{
    // A choice leaves the selection, and so the gizmo, as they are.
    if (meshes.empty() && !chooseObjectMode)
        gizmoController->visible = false;
    // A single pick of a grouped mesh stands for its whole group: index 2 of three groups takes
    // groups[2]. A negative or too large index leaves the mesh alone.
    if (meshes.size() == 1 && meshes.front()->groupIndex >= 0 &&
        static_cast<std::size_t>(meshes.front()->groupIndex) < scene->groups.size())
        meshes = scene->groups[static_cast<std::size_t>(meshes.front()->groupIndex)];
    const bool toggle = shiftOnly || addToSelection;
    if (!toggle && selectionMode >= 1 && selectionMode <= 3) {
        // Moving a picked object: the click starts or ends the move.
        Mesh *first = meshes.empty() ? nullptr : meshes.front();
        if (selectionMode == 1) {
            if (first && containsMesh(scene->selection, first)) {
                Sigs::instance()->moveStarted(first);
                // hoverUpdate sets no hover on the excluded mesh, so the object being moved is not
                // highlighted itself.
                scene->pickExcludedMesh = first;
            }
        } else {
            if (first)
                Sigs::instance()->moveFinished(first);
            // Mode 2 ends after this one click, even over empty space; mode 3 stays on with its
            // exclusion unchanged.
            if (selectionMode == 2) {
                selectionMode = 0;
                scene->pickExcludedMesh = nullptr;
            }
        }
        camera->pivot = glm::vec3(0.0f);
        return;
    }
    if (chooseObjectMode) {
        // The choice keeps its own list of chosen objects; the selection stays as it is.
        if (objectsChosen && !meshes.empty())
            objectsChosen(meshes);
        return;
    }
    const bool features = featureCache && featureCache->hasEntries() && featureSelection;
    auto facePicked = [](const Mesh *m) {
        return m->kind == MeshKind::FaceSelectable && m->pickedFace > 0;
    };
    // A plain pick of faces: the whole feature of each picked face when
    // recognition knows it, else the face alone.
    auto selectPickedFaces = [&](std::vector<Mesh *> &list) {
        std::vector<Mesh *> collected;
        bool any = false;
        for (Mesh *m : list) {
            if (!facePicked(m))
                continue;
            // The call stands before "|| any" so that it runs for every picked face; the other way
            // round, the first success would skip the rest.
            if (features)
                any = featureSelection->selectPickedFeature(m, collected) || any;
            else
                m->selectedFaces = {m->pickedFace};
        }
        if (any)
            list = std::move(collected);
    };
    if (!toggle) {
        selectPickedFaces(meshes);
        Sigs::instance()->selectMeshes(meshes);
        // After the hub: selecting clears the old selection first, which also
        // clears the gizmo.
        gizmoController->setTargets(meshes);
        gizmoController->visible = !meshes.empty();
        // Measured over scene->selection after the hub has run, not over the picked list. The
        // camera then turns about the centre of the joint box, or about the origin if there is
        // none.
        Box3 box;
        for (Mesh *m : scene->selection)
            box.unionWith(m->worldBoundingBox());
        camera->pivot = meshes.empty() || box.isEmpty() ? glm::vec3(0.0f) : box.center();
        return;
    }
    // Edits a copy, so the real selection changes only through selectMeshes at the end.
    std::vector<Mesh *> result = scene->selection;
    if (!result.empty()) {
        // A lone marker does not mix with other meshes. Emptying the pick leads to the early
        // return below, and the selection stays as it was.
        auto singlePath = [](const std::vector<Mesh *> &list) {
            return list.size() == 1 && list.front()->kind == MeshKind::Marker;
        };
        if (singlePath(result) || singlePath(meshes))
            meshes.clear();
        for (Mesh *m : meshes) {
            const auto at = std::find(result.begin(), result.end(), m);
            // Without a picked face the mesh is toggled as a whole: out if present, in if not.
            if (!facePicked(m)) {
                if (at != result.end())
                    result.erase(at);
                else
                    result.push_back(m);
                continue;
            }
            const int f = m->pickedFace;
            auto &faces = m->selectedFaces;
            const auto face = std::find(faces.begin(), faces.end(), f);
            if (face == faces.end()) {
                faces.push_back(f);
                // push_back can invalidate the iterator at, so it must not be used again in this
                // branch.
                if (at == result.end())
                    result.push_back(m);
                if (features)
                    featureSelection->addPickedFeature(m, result);
            } else if (features) {
                featureSelection->removePickedFeature(m, result);
            } else {
                // Toggles off one face. From {4, 7}, clicking 7 leaves {4} and makes 4 the picked
                // face; clicking 4 next leaves none, sets pickedFace to -1 and drops the mesh from
                // the result.
                faces.erase(face);
                m->pickedFace = faces.empty() ? -1 : faces.back();
                if (faces.empty() && at != result.end())
                    result.erase(at);
                else if (!faces.empty() && at == result.end())
                    result.push_back(m);
            }
        }
    } else {
        // With nothing selected yet, a toggling pick chooses faces and features just as a plain
        // one does.
        selectPickedFaces(meshes);
        result.insert(result.begin(), meshes.begin(), meshes.end());
    }
    // The feature calls edit result themselves, so repeats are removed before it is published.
    if (features)
        uniqueMeshes(result);
    if (meshes.empty()) {
        camera->pivot = glm::vec3(0.0f);
        return;
    }
    Sigs::instance()->selectMeshes(result);
    gizmoController->setTargets(result);
    gizmoController->visible = !result.empty();
    notify("select");
    // A toggling pick uses the mean of the mesh pivots, not the box centre: pivots at x = 0 and x
    // = 10 give 5. An empty result falls back to the origin and avoids dividing by zero.
    glm::vec3 pivot(0.0f);
    for (Mesh *m : result)
        pivot += m->getPivot();
    camera->pivot = result.empty() ? glm::vec3(0.0f) : pivot / static_cast<float>(result.size());
}
