#pragma once

#include "../../scene/MeshRef.h"
#include "../../scene/commands/Command.h"

#include <QColor>

#include <memory>

class Geometry;
class ImageEditState;
class Scene;

// Outlines the grey band [cutOff, threshold] of the scene's first selected mesh with a
// Bézier-fitted outline mesh (buildImageOutlineMesh). Undo puts back the outline the mesh had
// before, or removes the one the redo made. Named "traceimage". GUI thread.
class ImageTraceCommand : public Command
{
public:
    ImageTraceCommand(Scene *scene, ImageEditState *state, int cutOff, int threshold,
                      const QColor &colour);
    ~ImageTraceCommand() override;

    void redo() override;
    void undo() override;

private:
    Scene *scene;
    ImageEditState *state;
    int cutOff;
    int threshold;
    QColor colour;
    MeshRef image;
    bool hadOutline = false;
    std::unique_ptr<Geometry> previousGeometry;
};
