#pragma once

#include <iosfwd>

class QWidget;
class QWindow;

// The Qt–Dear ImGui bridge: binds a window to a renderer, then starts and
// draws the overlay frames. GUI thread, with the window's GL context current.
namespace QtImGui {

class QWindowWrapper;

// A binding: its wrapper, through which the bridge finds the renderer. A null
// handle stands for the process-wide renderer.
using RenderRef = QWindowWrapper *;

// defaultRender true binds the process-wide renderer, which owns the returned
// wrapper (never delete it). False makes a renderer of its own; deleting the
// returned wrapper ends the binding and destroys that renderer.
RenderRef initialize(QWidget *window, bool defaultRender = true);
RenderRef initialize(QWindow *window, bool defaultRender = true);
void newFrame(RenderRef ref = nullptr);
void render(RenderRef ref = nullptr);
// The renderer's "[ImGuiDiagnostic][backend-state]" line for the stage.
void logBackendState(const char *stage, RenderRef ref = nullptr);

// Where the "[ImGuiDiagnostic]" lines go: standard error unless a stream was
// set; null sets standard error back. Tests read the lines from a stream.
std::ostream &diagnosticStream();
void setDiagnosticStream(std::ostream *stream);

} // namespace QtImGui
