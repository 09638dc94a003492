#pragma once

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class Camera;

// Where the home view looks from: front right, above, with +Z up.
inline const glm::vec3 kHomeViewDirection(0.57735027f, -0.57735027f, 0.57735027f);
// The share of the view a framed box may fill on its larger side.
inline constexpr float kFrameFill = 0.8f;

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
// Looks at the box's centre from `direction` (unit, pointing from the target towards the eye)
// and fits the box into the view with a margin (kFrameFill), in either projection. The home
// pose follows, so the view cube's faces look at the box too. The orthographic distance keeps
// the box inside the fixed depth range; an empty box changes nothing.
void frameBox(Camera &camera, const Box3 &box, const glm::vec3 &direction);
// The direction the camera looks from when it looks from above, else the home one: a framed
// model is never seen from below.
glm::vec3 frameDirectionFromAbove(const Camera &camera);
