#include "ImageAttributes.h"

#include "../core/Texture.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"

#include <algorithm>
#include <cmath>
#include <vector>

Image_Attr imageAttributesOf(const Mesh *mesh)
{
    Image_Attr a;
    if (mesh && mesh->imageAdjustments.size() >= 3) {
        a.brightness = mesh->imageAdjustments[0];
        a.contrast = mesh->imageAdjustments[1];
        a.gamma = mesh->imageAdjustments[2];
    }
    return a;
}

void applyImageAttributes(Mesh *mesh, const Image_Attr &a)
{
    if (!mesh || mesh->sourceImage.isNull())
        return;
    mesh->imageAdjustments = {a.brightness, a.contrast, a.gamma};
    const double gamma = std::max(a.gamma, 0.01);
    unsigned char table[256];
    for (int v = 0; v < 256; ++v) {
        double x = v / 255.0;
        x = (x - 0.5) * (1.0 + a.contrast / 100.0) + 0.5 + a.brightness / 100.0;
        x = std::pow(std::clamp(x, 0.0, 1.0), 1.0 / gamma);
        table[v] = static_cast<unsigned char>(std::lround(x * 255.0));
    }
    auto *material = dynamic_cast<MeshBasicMaterial *>(mesh->material);
    Texture *texture = material ? material->texture() : nullptr;
    if (!texture || (texture->channels != 3 && texture->channels != 4) ||
        texture->width != mesh->sourceImage.width() ||
        texture->height != mesh->sourceImage.height())
        return;
    // The texture holds the picture bottom row first, in its own channels.
    const QImage source = mesh->sourceImage.convertToFormat(
        texture->channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int rowBytes = texture->width * texture->channels;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(rowBytes) * texture->height);
    for (int y = 0; y < texture->height; ++y) {
        const uchar *line = source.constScanLine(texture->height - 1 - y);
        unsigned char *out = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int i = 0; i < rowBytes; ++i) {
            const bool alpha = texture->channels == 4 && i % 4 == 3;
            out[i] = alpha ? line[i] : table[line[i]];
        }
    }
    texture->update(pixels.data());
}

QImage greyCopy(const QImage &picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *p = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x, p += 4) {
            const double v = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            const auto g = static_cast<uchar>(std::clamp<long>(std::lround(v), 0, 255));
            p[0] = p[1] = p[2] = g;
        }
    }
    return grey;
}

void ImageMeshBuilder::setSourceImage(Mesh *mesh)
{
    auto *material = mesh ? dynamic_cast<MeshBasicMaterial *>(mesh->material) : nullptr;
    if (!material || (!material->texture() && material->texturePath.empty()))
        return;
    QImage picture;
    if (Texture *texture = material->texture()) {
        const std::vector<unsigned char> pixels = texture->readPixels(4);
        if (!pixels.empty())
            picture = QImage(pixels.data(), texture->width, texture->height,
                             QImage::Format_RGBA8888)
                          .mirrored();
    }
    if (picture.isNull())
        picture = mesh->sourceImage;
    if (picture.isNull()) {
        const ImagePixels decoded = loadImagePixels(material->texturePath);
        if (decoded.isEmpty())
            return;
        picture = QImage(decoded.rgba.data(), decoded.width, decoded.height,
                         QImage::Format_RGBA8888)
                      .mirrored();
    }
    sourceImage = picture;
    mesh->sourceImage = picture;
    mesh->imageAdjustments = {0.0, 0.0, 1.0};
    material->setPicture(greyCopy(picture));
}
