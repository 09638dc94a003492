/*
 * Computes the grey picture an image plane shows from a colour source picture and keeps the
 * picture module's state. Once a mesh has a source image, applyImageAttributes starts from it
 * again each time, so repeated edits do not pile up rounding and clamping losses. The filters
 * return new RGBA8888 pictures and run in a fixed chain, whose result goes to the material through
 * setPicture. setImportedImage stores the source that later adjustments read.
 */
#include "ImageAttributes.h"

#include "PictureExchange.h"
#include "Scene.h"

#include "../core/Texture.h"
#include "../internal/Log.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Applies f to R, G and B of every pixel of an RGBA8888 copy.
template <typename F> QImage mapChannels(const QImage &picture, F f)
{
    // This format stores its bytes as R, G, B, A on every platform, so p[3] is alpha and stays
    // untouched. scanLine detaches the copy, so a picture already in this format is not changed
    // through shared data.
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar *p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4) {
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uchar>(std::clamp(f(static_cast<int>(p[c])), 0, 255));
        }
    }
    return out;
}

// The picture a textured basic material shows, top row first; null when
// there is none to read.
QImage shownPicture(Mesh *mesh, MeshBasicMaterial *material)
{
    QImage shown = meshTextureToImage(mesh);
    if (!shown.isNull())
        return shown;
    if (!mesh->sourceImage.isNull())
        return mesh->sourceImage;
    if (material->texturePath.empty())
        return {};
    const ImagePixels decoded = loadImagePixels(material->texturePath);
    if (decoded.isEmpty())
        return {};
    return QImage(decoded.rgba.data(), decoded.width, decoded.height, QImage::Format_RGBA8888)
        .mirrored();
}

} // namespace

Image_Attr imageAttributesOf(const Mesh *mesh)
{
    Image_Attr a;
    // Fewer than three stored values means nothing was applied yet. The mesh stores the tone
    // values only, so the sizes come back as 0.
    if (mesh && mesh->imageAdjustments.size() >= 3) {
        a.brightness = mesh->imageAdjustments[0];
        a.contrast = mesh->imageAdjustments[1];
        a.gamma = mesh->imageAdjustments[2];
    }
    return a;
}

// The weights add up to 1, so a second pass changes nothing; pure red 255 gives 76.245, cut to 76.
QImage greyCopy(const QImage &picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *p = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x, p += 4) {
            // The epsilon keeps whole values whole: grey 127 stays 127.
            const double v = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 1e-9;
            p[0] = p[1] = p[2] = static_cast<uchar>(std::clamp(static_cast<int>(v), 0, 255));
        }
    }
    return grey;
}

QImage greyAverageCopy(const QImage &picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *p = grey.scanLine(y);
        // The sum is formed in int, so 3 * 255 does not wrap; pure red 255 gives 85 here.
        for (int x = 0; x < grey.width(); ++x, p += 4)
            p[0] = p[1] = p[2] = static_cast<uchar>((p[0] + p[1] + p[2]) / 3);
    }
    return grey;
}

QImage brightnessAdjusted(const QImage &picture, int delta)
{
    return mapChannels(picture, [delta](int c) { return c + delta; });
}

QImage contrastAdjusted(const QImage &picture, float ratio)
{
    // std::clamp would let a NaN through, so a non-finite ratio counts as no change.
    if (!std::isfinite(ratio))
        ratio = 0.0f;
    const float k = (std::clamp(ratio, -100.0f, 100.0f) + 100.0f) / 100.0f;
    return mapChannels(picture, [k](int c) {
        // Ratio 50 gives k = 1.5, which takes level 200 to 236.5, cut to 236; ratio -100 gives k =
        // 0 and turns every level into 127.
        return static_cast<int>((static_cast<float>(c) - 127.0f) * k + 127.0f);
    });
}

QImage gammaAdjusted(const QImage &picture, float gamma)
{
    // On the normalised level, so white stays white and gamma 2 lifts the mid tones instead of
    // turning everything above 15 white. A gamma that is not a positive number gives black.
    std::array<int, 256> table{};
    if (std::isfinite(gamma) && gamma > 0.0f) {
        // With gamma 2 the exponent is 0.5, and level 64 becomes 255 * sqrt(64 / 255) = 127.75,
        // rounded to 128. The table saves a pow per channel.
        const double exponent = 1.0 / static_cast<double>(gamma);
        for (int c = 0; c < 256; ++c)
            table[std::size_t(c)] =
                static_cast<int>(std::lround(255.0 * std::pow(c / 255.0, exponent)));
    }
    return mapChannels(picture, [&table](int c) { return table[std::size_t(c)]; });
}

namespace {

// Brightness, contrast, gamma, then grey: the plane always shows grey.
QImage adjustedCopy(const QImage &source, const Image_Attr &a)
{
    qCDebug(lcRender).noquote() << a.brightness << a.contrast << a.gamma;
    // A non-finite brightness counts as 0. The limits below keep the cast to int defined and the
    // later addition from overflowing; beyond 255 either way the picture is fully black or white
    // anyhow.
    const double brightness = std::isfinite(a.brightness) ? a.brightness : 0.0;
    QImage picture = brightnessAdjusted(source,
                                        static_cast<int>(std::clamp(brightness, -1024.0, 1024.0)));
    // The order matters because each step clamps: brightness 100 takes levels 155 and 200 both to
    // 255, and contrast cannot part them again.
    picture = contrastAdjusted(picture, static_cast<float>(a.contrast));
    picture = gammaAdjusted(picture, static_cast<float>(a.gamma));
    return greyCopy(picture);
}

} // namespace

void applyImageAttributes(Mesh *mesh, const Image_Attr &a)
{
    if (!mesh)
        return;
    auto *material = dynamic_cast<MeshBasicMaterial *>(mesh->material);
    // The first adjustment must keep what the plane shows now, before setPicture replaces it.
    if (mesh->sourceImage.isNull() && material)
        mesh->sourceImage = shownPicture(mesh, material);
    if (mesh->sourceImage.isNull())
        return;
    const QImage picture = adjustedCopy(mesh->sourceImage, a);
    // Stored in the order imageAttributesOf reads them, and also for a mesh that has a source
    // picture but no basic material.
    mesh->imageAdjustments = {a.brightness, a.contrast, a.gamma};
    // Through the material, which keeps what it shows for its copies.
    if (material)
        material->setPicture(picture);
}

void ImageEditState::applyToMesh(Mesh *mesh)
{
    auto *material = mesh ? dynamic_cast<MeshBasicMaterial *>(mesh->material) : nullptr;
    if (sourceImage.isNull() || !material)
        return;
    workingImage = sourceImage;
    material->setPicture(adjustedCopy(workingImage, attributes));
}

Image_Attr ImageEditState::attributesForMesh(Mesh *mesh, float resolutionX, float resolutionY)
{
    // Resolutions at or near zero would make sizes past any integer.
    constexpr float minDpi = 1e-3f;
    if (!mesh || !std::isfinite(resolutionX) || !std::isfinite(resolutionY) ||
        resolutionX < minDpi || resolutionY < minDpi)
        return attributes;
    const QImage picture = meshTextureToImage(mesh);
    if (picture.isNull())
        return attributes;
    // Whole millimetres, fractions dropped: 1000 pixels at 300 dpi are 84.67 mm, kept as 84.
    const double widthMm = std::trunc(picture.width() * 25.4 / resolutionX);
    const double heightMm = std::trunc(picture.height() * 25.4 / resolutionY);
    constexpr double maxMm = std::numeric_limits<std::int32_t>::max();
    if (widthMm > maxMm || heightMm > maxMm)
        return attributes;
    // All tests come before the first write, so a refused request leaves sizes, resolutions and
    // source image as they were.
    attributes.widthMm = static_cast<std::int32_t>(widthMm);
    attributes.heightMm = static_cast<std::int32_t>(heightMm);
    dpiX = resolutionX;
    dpiY = resolutionY;
    sourceImage = picture;
    return attributes;
}

void ImageEditState::setImportedImage(Mesh *mesh)
{
    auto *material = mesh ? dynamic_cast<MeshBasicMaterial *>(mesh->material) : nullptr;
    if (!material ||
        (!material->texture() && material->texturePath.empty() && material->picture().isNull()))
        return;
    // The picture is looked for in the texture, then in the mesh's source image, then in the file;
    // nothing is changed until one is found.
    QImage picture;
    if (Texture *texture = material->texture()) {
        const std::vector<unsigned char> pixels = texture->readPixels(4);
        if (!pixels.empty())
            picture =
                QImage(pixels.data(), texture->width, texture->height, QImage::Format_RGBA8888)
                    .mirrored();
    }
    if (picture.isNull())
        picture = mesh->sourceImage;
    if (picture.isNull() && !material->texturePath.empty()) {
        const ImagePixels decoded = loadImagePixels(material->texturePath);
        if (decoded.isEmpty())
            return;
        picture =
            QImage(decoded.rgba.data(), decoded.width, decoded.height, QImage::Format_RGBA8888)
                .mirrored();
    }
    if (picture.isNull())
        return;
    // State and mesh both keep the colour picture, while the grey copy goes to the material alone,
    // so later adjustments still start from colour.
    sourceImage = picture;
    mesh->sourceImage = picture;
    mesh->imageAdjustments = {0.0, 0.0, 1.0};
    material->setPicture(greyCopy(picture));
}

void ImageEditState::removeTraceMeshes(Scene *scene, const QStringList &names)
{
    if (!scene || names.isEmpty())
        return;
    for (const QString &name : names) {
        if (Mesh *mesh = scene->findMeshRecursive(name.toStdString()))
            scene->removeMesh(mesh);
    }
    // Forgets the whole remembered list, also ids that were not in names.
    lstTraceMeshNames.clear();
}
