#pragma once

#include <glm/mat4x4.hpp>

class Camera;

// Puts the eye straight above (or below) the target, 100 to 500 away.
void viewAlongZ(Camera &camera, bool above);
// Looks at the target along the axes of a coordinate node's world matrix,
// 100 to 500 away; a node whose second axis points mostly up or down is
// seen from the other side.
void alignCameraToAxisNode(Camera &camera, const glm::mat4 &nodeWorld);
// Frames a work area of sx x sy with a margin of 300 in the camera's view,
// home pose and orthographic extents included. A collapsed viewport (height
// 0, as headless) counts as square.
void fitCameraToWorkArea(Camera &camera, int sx, int sy, bool above);
