#pragma once

#include "Command.h"

#include "../ImageAttributes.h"
#include "../MeshRef.h"

class Scene;

// Changes the brightness, contrast and gamma of an image plane. Each redo and
// undo announces the attributes it applies on the scene's imageTransformed
// (the laser image panel shows them); without a scene nobody is told.
class ImageTransfromCommand : public Command
{
public:
    ImageTransfromCommand(Mesh *mesh, const Image_Attr &newAttributes, Scene *scene = nullptr);

    void redo() override;
    void undo() override;

    MeshRef mesh;
    Image_Attr newAttributes;
    Image_Attr oldAttributes;
    Scene *scene;

private:
    void apply(const Image_Attr &a);
};
