#include "ImageTransfromCommand.h"

ImageTransfromCommand::ImageTransfromCommand(Mesh *m, const Image_Attr &attributes)
    : mesh(m), newAttributes(attributes), oldAttributes(imageAttributesOf(m))
{
    name = "ImageTransfrom";
}

void ImageTransfromCommand::apply(const Image_Attr &a)
{
    if (attributesChanged)
        attributesChanged(a);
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
