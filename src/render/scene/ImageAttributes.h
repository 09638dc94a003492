#pragma once

#include <QImage>
#include <QStringList>

#include <cstdint>
#include <utility>

class Mesh;
class Scene;

// Tone adjustments of an image plane: brightness in grey levels (truncated
// to an integer), contrast in percent (clamped to -100..100), gamma as an
// exponent on the 0..255 scale (1 leaves the picture).
struct Image_Attr
{
    double brightness = 0.0;
    double contrast = 0.0;
    double gamma = 1.0;
    // The picture's size in millimetres at the resolution last asked for.
    std::int32_t widthMm = 0;
    std::int32_t heightMm = 0;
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

// The picture module's state: the picture of the last import and the
// attributes of the last request.
class ImageEditState
{
public:
    // Prepares a picture plane: its colour picture stays the source of later
    // adjustments while the plane shows a grey copy. Nothing for null or a
    // mesh without a textured MeshBasicMaterial. Otherwise the texture's
    // picture (the mesh's decoded picture while the texture is not made yet)
    // becomes the state's and the mesh's source image, the mesh's
    // adjustments become neutral and the texture shows the picture in grey.
    void setImportedImage(Mesh *mesh);
    // The state's source image adjusted with the state's attributes into the
    // mesh's texture; the mesh keeps its own attributes. Nothing without a
    // source image or a textured basic material.
    void applyToMesh(Mesh *mesh);
    void setAttributes(const Image_Attr &a) { attributes = a; }
    // With a picture in the mesh's texture and resolutions above zero: the
    // size fields become the picture's millimetres at dpiX and dpiY, the
    // resolutions are kept and the picture becomes the source image. The
    // attributes are returned in every case.
    Image_Attr attributesForMesh(Mesh *mesh, float dpiX, float dpiY);

    // Takes every mesh whose id is listed out of the scene (the scene's removal frees meshes
    // no one else holds), then forgets the state's trace meshes. An empty list changes
    // nothing; nothing for a null scene.
    void removeTraceMeshes(Scene *scene, const QStringList &names);
    // The ids of the meshes the last trace made.
    void setTraceMeshNames(QStringList names) { lstTraceMeshNames = std::move(names); }
    QStringList traceMeshNames() const { return lstTraceMeshNames; }

    QImage workingImage;
    QImage sourceImage;
    float dpiX = 0.0f;
    float dpiY = 0.0f;
    Image_Attr attributes;

private:
    QStringList lstTraceMeshNames;
};

// The filters, each on a copy in RGBA8888 with alpha kept and every channel
// clamped to 0..255. Grey is trunc(0.299 R + 0.587 G + 0.114 B).
QImage greyCopy(const QImage &picture);
QImage brightnessAdjusted(const QImage &picture, int delta);
// k = (ratio + 100) / 100 about the pivot 127.
QImage contrastAdjusted(const QImage &picture, float ratio);
// 255 * (c / 255)^(1 / gamma) through a table; black for a gamma that is not positive.
QImage gammaAdjusted(const QImage &picture, float gamma);
QImage greyAverageCopy(const QImage &picture);

// The same filters in place, the picture left in RGBA8888.
inline void toGrayImage(QImage &picture)
{
    picture = greyCopy(picture);
}
inline void toGrayImageAverage(QImage &picture)
{
    picture = greyAverageCopy(picture);
}
inline void adjustBrightness(QImage &picture, int delta)
{
    picture = brightnessAdjusted(picture, delta);
}
inline void adjustContrast(QImage &picture, float ratio)
{
    picture = contrastAdjusted(picture, ratio);
}
inline void adjustGamma(QImage &picture, float gamma)
{
    picture = gammaAdjusted(picture, gamma);
}
