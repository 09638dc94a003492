#pragma once

#include <QImage>

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>

class Mesh;

// The picture an image mesh shows, top row first, as Format_RGBA8888 (one
// pixel per texel); null for a null mesh or one without a textured
// MeshBasicMaterial. Needs the view's context when the texture exists.
QImage meshTextureToImage(const Mesh *mesh);

// A new 8-bit four-channel matrix (R, G, B, A, top row first) owning its
// pixels, whatever the picture's format; empty for a null picture.
cv::Mat qImageToMat(const QImage &image);
// A deep copy: one channel as Format_Grayscale8, three (taken as B, G, R) as
// Format_RGB888, four (R, G, B, A) as Format_RGBA8888; null for any other
// type.
QImage matToQImage(const cv::Mat &matrix);
// The matrix type: depth and channel count from the flags.
int matType(const cv::Mat &matrix);

// Mean grey, (b0 + b1 + b2) / 3, over an 8-bit three-channel matrix; other
// matrices are left alone.
void grayMatInPlace(cv::Mat &matrix);

// Packed 3-byte RGB pixels with their row length.
struct RgbBuffer
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;
    std::unique_ptr<unsigned char[]> pixels;

    // Zeros outside the buffer.
    void getPixel(int x, int y, int &r, int &g, int &b) const;
    // Clamps each value to 0..255; nothing outside the buffer.
    void setPixel(int x, int y, int r, int g, int b);
    void release();

private:
    bool inside(int x, int y) const;
};
