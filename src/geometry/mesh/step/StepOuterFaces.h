#pragma once

#include "StepFaceRecord.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class JobContext;

// Distinct points on the 1e-5 mm lattice: a point's key is llround of each
// coordinate times 1e5; ids follow first appearance and keep the first point
// of their key.
class PointIndex
{
public:
    std::uint32_t idOf(const glm::vec3 &p);
    const std::vector<glm::vec3> &points() const { return m_points; }

private:
    std::map<std::array<long long, 3>, std::uint32_t> m_ids;
    std::vector<glm::vec3> m_points;
};

// Half the shoelace sum of the loop in plan view, in double: positive
// counter-clockwise seen from +z, 0 below three ids.
double loopArea(const std::vector<std::uint32_t> &loop, const std::vector<glm::vec3> &points);

// The faces a cutter from above (+z) reaches, in list order: up-facing faces
// seen from above and not walled in, steep faces standing above the model's
// undercut level or hidden from below; then, when the selection's outer
// boundaries (its boundary loops inside an even number of larger ones; faces
// seen from above but left out still close them) have edges with no wall
// under them, a skirt record of vertical triangles from those edges down to
// the lowest z. Empty when no face is selected. bruteForce tests rays against every triangle
// instead of the hierarchy (the same answers, for comparison). With a context it reports progress
// and stops with JobCancelled when cancelled. Any thread.
std::vector<StepFaceRecord> selectOuterShellFaces(const std::vector<StepFaceRecord> &faces,
                                                  JobContext *context = nullptr,
                                                  bool bruteForce = false);
