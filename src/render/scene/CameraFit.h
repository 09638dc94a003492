#pragma once

class Camera;

// Puts the eye straight above (or below) the target, 100 to 500 away.
void viewAlongZ(Camera &camera, bool above);
// Frames a work area of sx x sy with a margin of 300 in the camera's view,
// home pose and orthographic extents included. A collapsed viewport (height
// 0, as headless) counts as square.
void fitCameraToWorkArea(Camera &camera, int sx, int sy, bool above);
