#pragma once

// Questions about whole objects of the scene, named by uuid: their pocket floors, their hole
// groups, the walls along a contour, whether they hold small holes no operation covers yet or
// any hole a user could pick from the top. Each object is found once and every mesh of its
// subtree handled once. Also two filters of face lists. GUI thread.

#include "BatchVisitors.h"
#include "../PocketFloors.h"

#include <geometry/features/FaceChoice.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

// Upward pocket floors of the objects, by mesh, then smallest face.
std::vector<PocketFloor> collectPocketFloors(Scene *scene, const std::vector<std::string> &names,
                                             bool dropShaded);
// The unshaded hole groups of the objects at least `tolerance` wide, by mesh, then group.
std::vector<SelectableHoleRecord>
collectHoleGroupRecords(Scene *scene, const std::vector<std::string> &names, double tolerance);
// The vertical faces of the object lying along the closed contour within distance.
features::FaceIdSet collectWallFacesNearContour(Scene *scene, const std::string &name,
                                                const std::vector<glm::dvec2> &contour,
                                                double distance);
// Every face of each unshaded hole group the set's faces touch, on the named objects.
features::FaceIdSet expandToHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                       const std::vector<std::string> &names);
// Whether an object holds a small (under 3.2) unshaded hole whose key is not among known.
bool hasOtherSmallHoles(Scene *scene, const std::vector<std::string> &names,
                        const std::vector<features::HoleGroupKey> &known);
// Whether an object holds an unshaded hole up to 6.75 wide, as a top view pick would take.
bool anyTopViewSelectableHole(Scene *scene, const std::vector<std::string> &names);

// Removes the floors of holes narrower than the limit from the list.
void removeSmallHoleBottoms(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids, double limit);
// Removes the faces of pocket floors narrower than minWidth (less the allowance).
void removeNarrowFloorFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids,
                            double minWidth, double allowance);
std::vector<PocketFloor> upwardPocketFloors(Mesh *mesh, Scene *scene,
                                            const std::vector<std::int32_t> &ids);
