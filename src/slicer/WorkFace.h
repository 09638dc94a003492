#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// One face of a face-selectable model in the work frame, as the area slicer reads it.
struct WorkFace
{
    std::int32_t id = 0;
    // 0 for a plane; any other value is a curved or unknown surface.
    std::uint32_t surfaceKind = 1;
    // A plane's unit normal (or a curved face's axis), as a work-frame direction.
    glm::vec3 direction{0.0f};
    // A point of the face; its z is the face's height for a plane.
    glm::vec3 referencePoint{0.0f};
    double lowZ = 0.0;
    double highZ = 0.0;
    // Faces grouped into one recognised hole share a number from 1; -1 for none.
    bool hole = false;
    std::int32_t holeNumber = -1;
};
