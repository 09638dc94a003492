#pragma once

// The 3D drilling as a headless operation: each hole chosen among a solid's faces drilled at
// its axis down to its bottom, level by level with the request's retract cycle, and marked
// where the drill enters.

#include "OperationResult.h"

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <geometry/SplitBvh.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

class JobContext;

namespace cam {

// The models' triangles in the work frame, for the test whether a hole is open from above.
class DrillSceneTriangles
{
public:
    // Three corners a triangle; a trailing rest is left out.
    explicit DrillSceneTriangles(std::vector<glm::vec3> corners);

    bool empty() const { return triangleCount == 0; }
    // The highest point of the triangles.
    float top() const { return bvh.bounds.max.z; }
    // Distance along the ray to the nearest triangle, or a negative value for none.
    float nearestHit(const glm::vec3 &origin, const glm::vec3 &direction, float tMax) const;

private:
    std::vector<glm::vec3> corners;
    std::size_t triangleCount = 0;
    SplitBvh bvh;
};

// One hole as the drilling reads it, every position in the work frame.
struct Drill3DHole
{
    // The model's id, for the log.
    std::string id;
    // The footprints of the hole's selected triangles: where the drill points go.
    std::vector<FlaggedContour> contours;
    // One point per index entry of the hole's faces (every face when the model names none).
    std::vector<glm::vec3> facePoints;
    // The model's world box and finite positions, taken when the faces give no point.
    Box3 modelBox;
    std::vector<glm::vec3> modelPoints;
    // The recognised axis of one of the hole's walls, when there is one.
    bool hasFeatureAxis = false;
    glm::vec3 featureAxis{0.0f};
};

struct Drill3DInput
{
    // Its path kind is Drill.
    toolpath::PathGenParams params;
    std::vector<Drill3DHole> holes;
    // Three corners a triangle: every model of the project, the lids over holes included.
    std::vector<glm::vec3> sceneTriangles;
    // Places a work-frame point in the world, for the drill markers.
    glm::mat4 worldFromWork{1.0f};
};

// Drills the holes in order: per hole a toolpath in layer 0 and its marker, raised by half the
// hole's height where the hole is open from above. Without scene triangles nothing is placed.
// The code is the first refusal of a hole (kInvalidRequest for more than 100000 levels), else
// kGenerationDone; kInvalidRequest at once for a value that is not finite. Another kind drills
// nothing and gives kGenerationDone.
// Progress through job, a step per hole; a stop seen at the start throws JobCancelled, one
// seen after a hole ends the run with kGenerationStopped. Any thread; the input is the
// caller's.
OperationResult generateDrill3D(const Drill3DInput &input, JobContext &job);

} // namespace cam
