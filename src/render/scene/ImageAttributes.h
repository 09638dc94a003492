#pragma once

#include <QImage>

class Mesh;

// Tone adjustments of an image plane: brightness in grey levels (truncated
// to an integer), contrast in percent (clamped to -100..100), gamma as an
// exponent on the 0..255 scale (1 leaves the picture).
struct Image_Attr
{
    double brightness = 0.0;
    double contrast = 0.0;
    double gamma = 1.0;
};

// The attributes last applied to the image mesh (the neutral ones when none).
Image_Attr imageAttributesOf(const Mesh *mesh);
// Rebuilds what the plane shows from its colour source picture: brightness,
// contrast, gamma, then grey (the plane always shows grey). Keeps the
// attributes in the mesh. Without a source picture the texture's picture
// becomes the source; nothing for null or when there is neither.
void applyImageAttributes(Mesh *mesh, const Image_Attr &attributes);
inline void applyImageAttr(Mesh *mesh, const Image_Attr &attributes)
{
    applyImageAttributes(mesh, attributes);
}

// Prepares a picture plane: its colour picture stays the source of later
// adjustments while the plane shows a grey copy.
class ImageMeshBuilder
{
public:
    // Nothing for null or a mesh without a textured MeshBasicMaterial.
    // Otherwise the texture's picture (the mesh's decoded picture while the
    // texture is not made yet) becomes the builder's and the mesh's source
    // image, the mesh's adjustments become neutral and the texture shows the
    // picture in grey.
    void setSourceImage(Mesh *mesh);

    QImage sourceImage;
};

// The filters, each on a copy in RGBA8888 with alpha kept and every channel
// clamped to 0..255. Grey is trunc(0.299 R + 0.587 G + 0.114 B).
QImage greyCopy(const QImage &picture);
QImage brightnessAdjusted(const QImage &picture, int delta);
// k = (ratio + 100) / 100 about the pivot 127.
QImage contrastAdjusted(const QImage &picture, float ratio);
// c^gamma on the raw 0..255 value.
QImage gammaAdjusted(const QImage &picture, float gamma);
