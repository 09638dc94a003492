/*
 * Keeps a grid of heights in memory, makes GL textures from it or from image files, and builds a
 * flat grid mesh. Cells are stored row by row, and the textures are copies: set() changes the
 * cells alone, so createHeightTextures() has to run again before a change shows. One stored
 * context serves all textures of a map, so they belong in the same context. Texture makers check
 * that GL is ready before any GL call.
 */
#include "HeightMap.h"

#include "../internal/Gl.h"

#include <platform/FileUtil.h>
#include <platform/ImageDecode.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace voxelpreview {

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::releaseGlObject;

// The sides are tested before the product is formed, so huge values never reach the
// multiplication. A side of 0 is allowed.
bool gridSizeAllowed(std::int64_t columns, std::int64_t rows)
{
    return columns >= 0 && rows >= 0 && columns <= kMaxGridSide && rows <= kMaxGridSide &&
           columns * rows <= kMaxGridCells;
}

HeightMap::HeightMap(int c, int r, int d) : columns(c), rows(r), depth(d)
{
    // Refuses negative sides as well, before they are converted to an unsigned size for the
    // allocation.
    if (!gridSizeAllowed(c, r))
        throw std::length_error("height map too large");
    cells.assign(static_cast<std::size_t>(c) * static_cast<std::size_t>(r), 0.0f);
    // The outermost cells drop to minus the depth and the rest stay at 0. A 4 x 3 grid of depth 10
    // has ten cells at -10 and two at 0.
    const float wall = -static_cast<float>(d);
    for (int row = 0; row < r; ++row)
        for (int col = 0; col < c; ++col)
            if (col == 0 || col == c - 1 || row == 0 || row == r - 1)
                cells[static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * c] = wall;
}

HeightMap::~HeightMap() = default;

float HeightMap::at(float x, float y) const
{
    const int c = static_cast<int>(x), r = static_cast<int>(y);
    // Coordinates outside the grid wrap round to the other side. With 10 columns, -3 reads column
    // 7 and 12 reads column 2; adding the count first keeps a negative remainder from becoming a
    // negative index. Both sides must be above 0, or the remainder divides by zero.
    const int column = (columns + c % columns) % columns;
    const int row = (rows + r % rows) % rows;
    return cells[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * columns];
}

void HeightMap::set(int column, int row, float value)
{
    // Writes outside the grid are dropped, unlike reads in at(), which wrap.
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    cells[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * columns] = value;
}

namespace {

// Textures are released in the context that made them, which need not be current when
// the map goes (a view closing after another opened).
void deleteTexture(std::uint64_t context, unsigned int &name)
{
    if (name)
        releaseGlObject(context, GlObject::Texture, name);
    name = 0;
}

unsigned int makeTexture(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                         const void *data, GLint wrap)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed here, while GL expects each to start on a multiple of 4 bytes by
    // default. An RGB row 5 pixels wide has 15 bytes and would be read as 16, slanting the image.
    // The default is put back below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter wants mipmaps. With only level 0 uploaded, the texture would
    // be incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

// The GL limit on a texture side, so that a grid the device cannot hold
// makes no texture instead of a broken one.
bool textureFits(int width, int height)
{
    // Asks the current context, so callers test glReady() first in the same condition.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

} // namespace

void HeightMap::createHeightTextures()
{
    // Removed before the checks, so a grid that cannot have textures ends with both names at 0 and
    // not with outdated heights.
    deleteTexture(glContext, heightTexture);
    deleteTexture(glContext, baselineTexture);
    if (!fenrik::render::internal::glReady() || !textureFits(columns, rows)) {
        std::printf("height map of %d x %d cells has no texture\n", columns, rows);
        return;
    }
    glContext = currentGlContext();
    heightTexture = makeTexture(GL_R32F, columns, rows, GL_RED, GL_FLOAT, cells.data(),
                                GL_CLAMP_TO_EDGE);
    // Starts as a second copy of the same cells, under its own name.
    baselineTexture = makeTexture(GL_R32F, columns, rows, GL_RED, GL_FLOAT, cells.data(),
                                  GL_CLAMP_TO_EDGE);
}

void HeightMap::loadImageTexture(const std::string &path)
{
    const ImagePixels image = loadImagePixels(path);
    if (image.isEmpty() || !fenrik::render::internal::glReady() ||
        !textureFits(image.width, image.height)) {
        std::printf("error loading %s\n", path.c_str());
        std::printf("%s\n", "");
        return;
    }
    // Drops the alpha byte of each pixel, leaving three bytes per pixel for the GL_RGB upload.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
        std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
    // Reached only with a usable image, so a failed load keeps the earlier texture. The old name
    // has to go before glContext is overwritten, as it is released in the context noted for it.
    deleteTexture(glContext, imageTexture);
    glContext = currentGlContext();
    imageTexture = makeTexture(GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                               rgb.data(), GL_REPEAT);
}

std::vector<unsigned char> resampleNearest(const unsigned char *pixels, int sw, int sh, int n,
                                           int dw, int dh)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(dw) * dh * n);
    for (int i = 0; i < dh; ++i) {
        // Scales the target row back to a source row and rounds down: from 4 rows to 8, target row
        // 5 gives 2.5 and takes row 2. The product is formed in double, where large sides cannot
        // overflow an int. The source must have at least one row and one column for the clamp to
        // hold.
        const int sr = std::clamp(static_cast<int>(static_cast<double>(i) * sh / dh), 0, sh - 1);
        for (int j = 0; j < dw; ++j) {
            const int sc =
                std::clamp(static_cast<int>(static_cast<double>(j) * sw / dw), 0, sw - 1);
            std::memcpy(&out[(static_cast<std::size_t>(i) * dw + j) * n],
                        &pixels[(static_cast<std::size_t>(sr) * sw + sc) * n],
                        static_cast<std::size_t>(n));
        }
    }
    return out;
}

unsigned int HeightMap::loadColorTexture(const std::string &path)
{
    // The decoder always hands out RGBA; the colour takes the first three.
    const ImagePixels image = loadImagePixels(path);
    if (image.isEmpty() || columns <= 0 || rows <= 0 || !fenrik::render::internal::glReady() ||
        !textureFits(columns, rows)) {
        std::printf("error loading %s\n", path.c_str());
        return 0;
    }
    const int n = 4;
    std::vector<unsigned char> fitted;
    const unsigned char *src = image.rgba.data();
    // Brings the image to one texel per grid cell. The resized pixels live in fitted, which has to
    // outlast the use of src below.
    if (image.width != columns || image.height != rows) {
        fitted = resampleNearest(src, image.width, image.height, n, columns, rows);
        src = fitted.data();
    }
    std::vector<float> rgb(static_cast<std::size_t>(columns) * rows * 3);
    // Maps bytes to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
    for (std::size_t i = 0, count = rgb.size() / 3; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] = src[i * n + k] / 255.0f;
    deleteTexture(glContext, colorTexture);
    glContext = currentGlContext();
    colorTexture = makeTexture(GL_RGB32F, columns, rows, GL_RGB, GL_FLOAT, rgb.data(),
                               GL_CLAMP_TO_EDGE);
    // The map still owns the returned name; the next colour call or releaseTextures() deletes it.
    return colorTexture;
}

unsigned int HeightMap::setFlatColor(float red, float green, float blue)
{
    if (!fenrik::render::internal::glReady())
        return 0;
    const float rgb[3] = {red, green, blue};
    deleteTexture(glContext, colorTexture);
    glContext = currentGlContext();
    // A single texel gives the same colour at every coordinate, so it can stand in for a full
    // colour texture.
    colorTexture = makeTexture(GL_RGB32F, 1, 1, GL_RGB, GL_FLOAT, rgb, GL_CLAMP_TO_EDGE);
    return colorTexture;
}

// The destructor releases no texture, so this has to be called before the map goes. Calling it
// twice does no harm, since each name is zeroed.
void HeightMap::releaseTextures()
{
    deleteTexture(glContext, heightTexture);
    deleteTexture(glContext, baselineTexture);
    deleteTexture(glContext, colorTexture);
    deleteTexture(glContext, imageTexture);
}

bool HeightMap::writeHeightMapFile(const std::string &path) const
{
    // Four little-endian bytes per cell, row by row and without a header: a 4 x 3 grid gives 48
    // bytes. A reader has to know the grid size from elsewhere.
    QByteArray data(static_cast<int>(cells.size() * 4), Qt::Uninitialized);
    for (std::size_t i = 0; i < cells.size(); ++i)
        qToLittleEndian<float>(cells[i], data.data() + i * 4);
    QString error;
    if (!writeFileWhole(QString::fromStdString(path), data, &error, kOwnerOnly)) {
        std::printf("Could not open file %s\n", path.c_str());
        return false;
    }
    std::printf("width: %d, height: %d\n", columns, rows);
    return true;
}

void FlatMesh::buildPatch(int columns, int rows, std::vector<float> &vertices,
                          std::vector<std::uint32_t> &indices)
{
    vertices.clear();
    indices.clear();
    if (columns <= 0 || rows <= 0)
        return;
    // Both loops include their end, as n cells need n + 1 points. The patch spans 0..1 in x and y
    // whatever the cell count.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            vertices.push_back(static_cast<float>(j) / static_cast<float>(columns));
            vertices.push_back(static_cast<float>(i) / static_cast<float>(rows));
            vertices.push_back(0.0f);
        }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The index of the cell's lower-left point, in rows of columns + 1 points. With 2
            // columns, the second cell of the first row has b = 1 and gives triangles 1, 2, 5 and
            // 5, 4, 1, both counter-clockwise seen from +Z.
            const std::uint32_t b = static_cast<std::uint32_t>(i * (columns + 1) + j);
            const std::uint32_t w = static_cast<std::uint32_t>(columns);
            indices.insert(indices.end(), {b, b + 1, b + w + 2, b + w + 2, b + w + 1, b});
        }
}

FlatMesh::FlatMesh(int columns, int rows)
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    buildPatch(columns, rows, vertices, indices);
    // Set even when GL is not ready, so a count above 0 does not prove that buffers exist.
    indexCount = static_cast<unsigned int>(indices.size());
    if (!fenrik::render::internal::glReady())
        return;
    context = currentGlContext();
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    // The vertex array remembers this binding, so it must be bound here, and bind() alone then
    // brings the indices along.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glBindVertexArray(0);
}

FlatMesh::~FlatMesh()
{
    if (vertexArray)
        releaseGlObject(context, GlObject::VertexArray, vertexArray);
    if (vertexBuffer)
        releaseGlObject(context, GlObject::Buffer, vertexBuffer);
    if (indexBuffer)
        releaseGlObject(context, GlObject::Buffer, indexBuffer);
}

void FlatMesh::bind() const
{
    glBindVertexArray(vertexArray);
}

} // namespace voxelpreview
