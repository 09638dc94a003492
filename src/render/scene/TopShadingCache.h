#pragma once

// The top shading of the scene's model meshes as recognition asks for it: the route chosen
// (the model's STEP file when the scene may read it, else the mesh triangles), the results
// kept in the mesh per mode and reused while the model, the user coordinate system and the
// angles stay the same. GUI thread, unlocked, like the meshes.

#include <geometry/features/ShadingRules.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

namespace topshading {

// Caller tags; they name the caller and change nothing.
extern const char *const kTagBatch;
extern const char *const kTagVerticalCollect;
extern const char *const kTagVerticalCollectFiltered;
extern const char *const kTagChain;
extern const char *const kTagFeature;
extern const char *const kTagThreadHole;
extern const char *const kTagThreadHoleSelectable;
extern const char *const kTagThreadWall;
extern const char *const kTagTopViewSelectableHole;
extern const char *const kTagSmallCircularHoleCacheCheck;
extern const char *const kTagTopViewSelectableHoleCacheCheck;

} // namespace topshading

// Key of a mesh's slot for a mode: the mesh's uuid, as names repeat ("Faces" for every STEP
// model), followed by ":chain" for mode 0 and ":feature" otherwise; "<null>" without a mesh.
std::string topShadingCacheKey(const Mesh *mesh, int mode);

// Whether two directions agree within 1e-4 once normalised (a degenerate one reads as +Z).
bool sameToolAxis(const glm::vec3 &a, const glm::vec3 &b);

// Brings topShaded and shadingFaceId of mesh->ucsFaceRecords up to date for the mode (0 for
// chains and walls, 1 for holes and features), from the mode's slot when it still holds, else
// computed when computeIfMissing. True when the records carry valid shading or the mesh has
// nothing to shade; false, nothing changed, when no route could shade it.
bool updateTopShading(Mesh *mesh, Scene *scene, double toolAngleDegrees, double coneLimitDegrees,
                      int mode, const char *tag, bool computeIfMissing);

// One byte per record of mesh->ucsFaceRecords, 1 at id - 1 for each of faceIds that is
// shaded (tool angle and cone limit 1 degree); the mesh's records are left alone.
bool topShadingForFaces(Mesh *mesh, Scene *scene, const std::vector<std::int32_t> &faceIds,
                        std::vector<std::uint8_t> &flags);

// Face records, the user copy and the mode-1 shading of a visible model mesh.
bool ensureFeatureTopShading(Mesh *mesh, Scene *scene);

// Forgets the mesh's face-list entry and a failed STEP route; part of clearFaceDerivedCaches.
void forgetTopShadingOf(const Mesh *mesh);

// Decisions built on the shading of mesh->ucsFaceRecords (geometry/features/ShadingRules.h);
// a null mesh reads as one without records.

using features::isUpwardFlatFace;

bool areFacesAdjacent(const Mesh *mesh, std::int32_t id, std::int32_t otherId);
std::vector<const FaceRecord *> buildFaceIndexById(const Mesh *mesh,
                                                   const std::vector<FaceRecord> &records,
                                                   std::int32_t minimumId);
bool isTopShadingBlocked(const Mesh *mesh, const FaceRecord *face,
                         const std::vector<const FaceRecord *> &table,
                         const features::FaceMatchSettings &settings, bool enabled);
bool collectHoleGroupFaces(const Mesh *mesh, std::int32_t group, std::vector<std::int32_t> &ids,
                           double *diameter, bool *flatBottom, double minimumDiameter,
                           bool requireUnshaded);
