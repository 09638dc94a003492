#pragma once

#include <project/SceneStore.h>

#include <QString>

// The process-wide controller of the work area's 3D view: the project archive
// and auto-save reach the scene through it. Until the 3D view exists the scene
// is always empty, so it writes and reads the scene file of an empty scene and
// renders no thumbnail; the full controller comes with the 3D work area.
// GUI thread only.
class DesignAreaController : public SceneStore
{
public:
    // Never destroyed before the program ends; the project manager keeps it.
    static DesignAreaController *instance();

    // Writes the scene file (version 3) of the current, empty scene. The file
    // is replaced only once completely written, so a failed write leaves it
    // missing rather than short.
    void saveScene(const QString &path) override;
    // Reads the scene file at `path`. Objects stored in it cannot be shown
    // without the 3D view and are left out (logged).
    void loadScene(const QString &path) override;
    // Returns at once: there is no render view to take a picture of.
    void renderThumbnail(const QString &path) override;

    // True when the last loadScene() read a well-formed scene file.
    bool lastLoadAccepted() const { return bLastLoadAccepted; }

private:
    DesignAreaController() = default;

    bool bLastLoadAccepted = false;
};
