#pragma once

// Generation over the scene's selected meshes for callers that keep their own records of the
// previews, instead of the work area's input meshes and name map.

#include "../ToolpathBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

class Scene;

namespace preview {

// Runs builder.generateFromSelection over the scene's selection with params taking startDepth
// and endDepth (a depth that no float holds makes the request invalid), as the one tool (the
// builder's further tools are dropped). The previews' ids go to markerNames and
// nameMap, a copy of the request per preview to requests. Returns the run's code. GUI thread.
std::int32_t generateFromSceneSelection(toolpath::PathGenParams params, Scene &scene,
                                        ToolpathBuilder &builder, double startDepth,
                                        double endDepth, std::vector<std::string> &markerNames,
                                        std::vector<toolpath::PathGenParams> &requests,
                                        MeshNameMap &nameMap);

} // namespace preview
