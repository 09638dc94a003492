#include "internal/SectionLineMesh.h"

#include <cam/PocketSections.h>

namespace preview {

std::vector<glm::vec3> closedLineList(const std::vector<glm::dvec2> &ring, float z)
{
    return cam::sectionLinePositions(ring, z);
}

} // namespace preview
