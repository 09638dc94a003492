/*
 * Converts pictures between mesh textures, QImage and OpenCV matrices, and reads and writes single
 * pixels of a packed RGB buffer. Reading a mesh's picture goes through textureToMat, a vertical
 * flip and matToQImage. Wrapped views of foreign memory are used only inside a conversion; what
 * the conversions return owns its pixels.
 */
#include "PictureExchange.h"

#include "../core/Texture.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The matrix borrows the image's memory and does not keep it alive, so callers must convert or
// clone it while the image still exists.
cv::Mat wrap(const QImage &image, int type)
{
    // Through constBits(): the wrap must not detach or write the picture.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar *>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

} // namespace

bool Mesh::textureToMat(cv::Mat &out) const
{
    auto *basic = dynamic_cast<MeshBasicMaterial *>(material);
    if (!basic)
        return false;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (Texture *texture = basic->texture()) {
        pixels = texture->readPixels(4);
        width = texture->width;
        height = texture->height;
    }
    // A picture set while no context was current is the texture's content
    // from the next draw on.
    if (pixels.empty() && !basic->picture().isNull()) {
        pixels = texturePixels(basic->picture(), 4);
        width = basic->picture().width();
        height = basic->picture().height();
    }
    // The matrix below trusts these sizes, so the buffer must match exactly: 3 x 2 texels need 24
    // bytes. The cast comes first to keep the product out of int.
    if (pixels.empty() || pixels.size() != static_cast<size_t>(width) * height * 4)
        return false;
    // The temporary matrix only borrows the local vector; copyTo gives out its own storage before
    // the vector goes.
    cv::Mat(height, width, CV_8UC4, pixels.data()).copyTo(out);
    return true;
}

QImage meshTextureToImage(const Mesh *mesh)
{
    cv::Mat texels;
    if (!mesh || !mesh->textureToMat(texels))
        return {};
    // Textures hold the bottom row first: turn the matrix's own rows, then copy once.
    cv::flip(texels, texels, 0);
    return matToQImage(texels);
}

cv::Mat qImageToMat(const QImage &image)
{
    if (image.isNull())
        return {};
    cv::Mat out;
    switch (image.format()) {
    case QImage::Format_RGB888:
        // The image's own bytes per line: odd widths are padded.
        cv::cvtColor(wrap(image, CV_8UC3), out, cv::COLOR_RGB2RGBA);
        return out;
    case QImage::Format_RGBA8888:
        return wrap(image, CV_8UC4).clone();
    case QImage::Format_Grayscale8:
        cv::cvtColor(wrap(image, CV_8UC1), out, cv::COLOR_GRAY2RGBA);
        return out;
    default: {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        // The clone is needed because rgba and its pixels end with this block.
        return wrap(rgba, CV_8UC4).clone();
    }
    }
}

QImage matToQImage(const cv::Mat &matrix)
{
    if (matrix.empty())
        return {};
    // The row lengths given to QImage below assume rows without gaps, which a view into a larger
    // matrix does not have.
    const cv::Mat packed = matrix.isContinuous() ? matrix : matrix.clone();
    const int type = matType(packed);
    const int cols = packed.cols;
    switch (type) {
    case CV_8UC1:
        return QImage(packed.data, cols, packed.rows, cols, QImage::Format_Grayscale8).copy();
    // rgbSwapped both reorders the channels and produces an image with its own pixels, so no
    // copy() is needed.
    case CV_8UC3:
        return QImage(packed.data, cols, packed.rows, cols * 3, QImage::Format_RGB888)
            .rgbSwapped();
    case CV_8UC4:
        return QImage(packed.data, cols, packed.rows, cols * 4, QImage::Format_RGBA8888).copy();
    default:
        return {};
    }
}

int matType(const cv::Mat &matrix)
{
    // The low twelve bits hold depth and channel count; higher ones, such as the continuity flag,
    // would spoil a comparison with CV_8UC3.
    return matrix.flags & 0xfff;
}

void grayMatInPlace(cv::Mat &matrix)
{
    if (matType(matrix) != CV_8UC3)
        return;
    for (int y = 0; y < matrix.rows; ++y) {
        uchar *p = matrix.ptr<uchar>(y);
        // The sum is formed in int, so it cannot overflow a byte, and the division truncates: 10,
        // 20, 25 give 18.
        for (int x = 0; x < matrix.cols; ++x, p += 3)
            p[0] = p[1] = p[2] = static_cast<uchar>((p[0] + p[1] + p[2]) / 3);
    }
}

bool RgbBuffer::inside(int x, int y) const
{
    // The pixels test comes first, so an empty or released buffer has no inside at all.
    return pixels && x >= 0 && y >= 0 && x < width && y < height;
}

void RgbBuffer::getPixel(int x, int y, int &r, int &g, int &b) const
{
    r = g = b = 0;
    if (!inside(x, y))
        return;
    const unsigned char *p = pixels.get() + static_cast<size_t>(y) * bytesPerLine + 3 * x;
    r = p[0];
    g = p[1];
    b = p[2];
}

void RgbBuffer::setPixel(int x, int y, int r, int g, int b)
{
    if (!inside(x, y))
        return;
    unsigned char *p = pixels.get() + static_cast<size_t>(y) * bytesPerLine + 3 * x;
    // Without the clamp the cast would wrap: 300 would be stored as 44 instead of 255.
    p[0] = static_cast<unsigned char>(std::clamp(r, 0, 255));
    p[1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
    p[2] = static_cast<unsigned char>(std::clamp(b, 0, 255));
}

void RgbBuffer::release()
{
    pixels.reset();
    width = 0;
    height = 0;
}
