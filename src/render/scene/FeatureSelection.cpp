/*
 * Drops null and repeated meshes from a list in place, keeping the first-seen order.
 */
#include "internal/FeatureSelection.h"

#include <algorithm>

void uniqueMeshes(std::vector<Mesh *> &meshes)
{
    std::vector<Mesh *> kept;
    kept.reserve(meshes.size());
    for (Mesh *m : meshes)
        if (m && std::find(kept.begin(), kept.end(), m) == kept.end())
            kept.push_back(m);
    meshes.swap(kept);
}
