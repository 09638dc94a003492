#pragma once

#include <QString>

// What the project archive and auto-save need of the 3D work area: writing and
// reading the scene file and rendering the thumbnail. The work area's
// controller implements it and registers itself with the ProjectManager, so
// the project model does not depend on the render code.
class SceneStore
{
public:
    virtual ~SceneStore() = default;

    // Writes the whole scene to `path` (binary scene file). False when it could
    // not be written, with the reason in `error` (English); the file is then
    // missing or short. Callers still check the file on true.
    virtual bool saveScene(const QString &path, QString &error) = 0;
    // Replaces the current scene by the one in `path` and clears the undo
    // history. False when the file is missing or cannot be read as a scene,
    // with the reason in `error` when one is known: the scene is then as it was.
    virtual bool loadScene(const QString &path, QString &error) = 0;
    // Renders the scene off-screen at 800 x 600 and saves it as PNG to `path`;
    // returns once the file is written, or at once when there is no 3D view.
    virtual void renderThumbnail(const QString &path) = 0;
};
