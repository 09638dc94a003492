#pragma once

#include <QString>

// The pictures of the probing wizard and dialogs and of the jaw set-ups of a job; safe to call
// more than once.
void registerProbeResources();

namespace jobui::probe3d {

// A picture style sheet for ":/images/ControlImage/Probe3D_<name>.svg"; empty when the
// resource is missing, so a card stays blank quietly.
QString pictureSheet(const QString &name);

} // namespace jobui::probe3d
