#pragma once

#include "StepFaceRecord.h"

#include <cstdint>
#include <vector>

class JobContext;

// Connected groups of records through their neighbour lists: breadth first
// from the lowest unvisited record, groups in order of their lowest record.
std::vector<std::vector<std::int32_t>>
connectedFaceGroups(const std::vector<StepFaceRecord> &faces);

// The records group by group. The group with the longest box diagonal (the
// earliest of equals) is the outer shell; a group whose box lies in another
// group's box and whose box centre that group encloses (odd count of crossings of a ray
// along +x, a little off the axes) is
// inner, and its points are pushed out along their inward normals to just
// short of the outer shell when it lies within 1000 mm. Samples come from
// the inner group's own records; coincident points (within 1e-4 mm) move
// together, along their averaged normal. faces is modified in place. With a
// context, stops with JobCancelled when cancelled. Any thread.
std::vector<StepFaceRecord> groupFacesIntoShells(std::vector<StepFaceRecord> &faces,
                                                 JobContext *context = nullptr);
