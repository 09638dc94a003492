#pragma once

class SimulationControls;

// The developer window "Controls" over the 3D view, drawn with Dear ImGui inside the view's
// frame: the same run from a file, overlays, pause, line filters, speed and stock lighting as
// the panel's "Controls" section, on the same state. Shown while the panel's
// showSimulationControls is on; its close box switches it off. What the user does is carried
// out after the frame, not inside the view's painting. The program hooks it into its developer
// overlay's frame. GUI thread.
void drawSimulationControlsWindow(SimulationControls &controls);
