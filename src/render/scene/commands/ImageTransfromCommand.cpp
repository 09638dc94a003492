/*
 * Reads the image's present attributes at construction, so the command must be built before they
 * change; redo and undo then send the new or the old set through apply.
 */
#include "ImageTransfromCommand.h"

#include "../Scene.h"

ImageTransfromCommand::ImageTransfromCommand(Mesh *m, const Image_Attr &attributes, Scene *s)
    : mesh(m), newAttributes(attributes), oldAttributes(imageAttributesOf(m)), scene(s)
{
    name = "ImageTransfrom";
}

void ImageTransfromCommand::apply(const Image_Attr &a)
{
    if (scene && scene->imageTransformed)
        scene->imageTransformed(a);
    applyImageAttributes(mesh.get(), a);
}

void ImageTransfromCommand::redo()
{
    apply(newAttributes);
}

void ImageTransfromCommand::undo()
{
    apply(oldAttributes);
}
