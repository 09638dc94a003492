#pragma once

#include <QImage>

class Mesh;

// Picture adjustments of an image plane: brightness and contrast in percent
// (0 leaves the picture), gamma as an exponent divisor (1 leaves it).
struct Image_Attr
{
    double brightness = 0.0;
    double contrast = 0.0;
    double gamma = 1.0;
};

// The attributes last applied to the image mesh (the neutral ones when none).
Image_Attr imageAttributesOf(const Mesh *mesh);
// Applies the attributes to the mesh's source picture, keeps them in the
// mesh and refreshes its texture when it has one. Nothing for null or a mesh
// without a picture. A gamma at or below 0.01 counts as 0.01.
void applyImageAttributes(Mesh *mesh, const Image_Attr &attributes);

// Prepares a picture plane: its colour picture stays the source of later
// adjustments while the plane shows a grey copy.
class ImageMeshBuilder
{
public:
    // Nothing for null or a mesh without a textured MeshBasicMaterial.
    // Otherwise the texture's picture (the mesh's decoded picture while the
    // texture is not made yet) becomes the builder's and the mesh's source
    // image, the mesh's adjustments become neutral and the texture shows the
    // picture in grey (0.299 R + 0.587 G + 0.114 B, alpha kept).
    void setSourceImage(Mesh *mesh);

    QImage sourceImage;
};

// The picture in grey, alpha kept, as RGBA.
QImage greyCopy(const QImage &picture);
