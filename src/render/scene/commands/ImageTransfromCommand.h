#pragma once

#include "Command.h"

#include "../ImageAttributes.h"
#include "../MeshRef.h"

#include <functional>

// Changes the brightness, contrast and gamma of an image plane.
class ImageTransfromCommand : public Command
{
public:
    ImageTransfromCommand(Mesh *mesh, const Image_Attr &newAttributes);

    void redo() override;
    void undo() override;

    MeshRef mesh;
    Image_Attr newAttributes;
    Image_Attr oldAttributes;
    // Told of the attributes each redo or undo applies (the laser panel).
    std::function<void(const Image_Attr &)> attributesChanged;

private:
    void apply(const Image_Attr &a);
};
