#pragma once

class CutterPathDesignArea;
class ProjectManager;
class SimulationControls;

// Hooks the developer overlay (the diagnostics workbench) into the work area from the program's
// level, so that the pages below it need not link the overlay: once the area's view is ready,
// the workbench's frame and mouse handler, the project's G-code header, the export panel's
// program (written by the window's export job), the progress dialog of "test slice z" and the
// simulation panel's "Controls" window. The workbench works on `project`, which outlives the
// area. GUI thread.
void installDeveloperOverlay(ProjectManager &project, CutterPathDesignArea &area);

// The workbench's GCODEController item "showSimulationControls" switches the panel's "Controls"
// window on, and every workbench frame draws it. The panel may go before the workbench; the
// hooks then do nothing.
void installSimulationControlsOverlay(SimulationControls &controls);
