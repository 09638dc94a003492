/*
 * Sorts a run's targets by mesh kind into two lists, keeping their order.
 */
#include "ReliefTargets.h"

#include <render/primitives/Mesh.h>

namespace preview {

void splitVectorBoundedTargets(const std::vector<Mesh *> &targets, std::vector<Mesh *> &vectors,
                               std::vector<Mesh *> &models, bool withFaceMeshes)
{
    // Both outputs are emptied before targets is read, so neither may be the same vector as
    // targets.
    vectors.clear();
    models.clear();
    for (Mesh *m : targets) {
        if (m->kind == MeshKind::Shape)
            vectors.push_back(m);
        else if (m->kind == MeshKind::Ordinary ||
                 (withFaceMeshes && m->kind == MeshKind::FaceSelectable))
            models.push_back(m);
    }
}

} // namespace preview
