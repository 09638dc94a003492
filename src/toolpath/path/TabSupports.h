#pragma once

// Holding tabs of a profile operation turned into support solids.

#include "PathHelper.h"

#include "../fitting/PathGenParams.h"

#include <glm/mat4x4.hpp>

#include <optional>
#include <string>
#include <vector>

namespace toolpath {

// What tab creation needs of the scene the tabs were placed in.
class TabScene
{
public:
    virtual ~TabScene() = default;
    // The identifier of the mesh's parent ("" for a top-level mesh); nothing when no mesh has
    // this identifier.
    virtual std::optional<std::string> parentOf(const std::string &meshId) const = 0;
    // The mesh's model matrix taken into the work frame (the current axis node's model matrix
    // times the mesh's); nothing when the mesh or the axis node is missing.
    virtual std::optional<glm::dmat4> workTransform(const std::string &meshId) const = 0;
};

// Appends one support per tab of params.supportTabList to helper.supports: a CuboidSupport
// for shape 1, a TriangleSupport for shape 0, standing on the cut's floor at the tab's place,
// as long as the tab plus the tool's diameter along the path, 4 |contourOffset| wide (2 when
// that is 0) and the tab's height (its width field) high. Skips a tab of another shape, one
// whose mesh is missing or is not a child of one of requestMeshIds, and one whose numbers are
// not finite or leave it without a horizontal direction or a height. contourOffset is the
// signed offset of the pass from the outline (outside positive), the request's offset
// included. Returns the number of supports added.
int createTabSupports(PathHelper &helper, const PathGenParams &params, const TabScene &scene,
                      const std::vector<std::string> &requestMeshIds, float contourOffset);

} // namespace toolpath
