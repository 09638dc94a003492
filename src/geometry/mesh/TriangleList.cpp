/*
 * Both conversions hand their work to the shared direction-frame functions and return a new list,
 * so a round trip needs the same direction in both calls.
 */
#include "TriangleList.h"

#include "../PointFrames.h"

std::vector<glm::vec3> TriangleList::transformCopy(const std::vector<glm::vec3> &points,
                                                   const glm::vec3 &direction)
{
    return Utility::toDirectionFrame(points, direction);
}

std::vector<glm::vec3> TriangleList::transformInPlace(const std::vector<glm::vec3> &points,
                                                      const glm::vec3 &direction)
{
    return Utility::fromDirectionFrame(points, direction);
}
