/*
 * Shows a depth picture of the milled stock by drawing it through a shading program on one
 * screen-covering triangle, then adds toolpath lines and the tool on top. For a draw,
 * planDexelFrame picks a resolution from camera motion, a frame source is asked for depths if the
 * kept picture is out of date, and the result goes into one of two textures: one for moving views,
 * one for still ones. Each keeps the matrices it was rendered with, and compositing uses those.
 * Collision ranges, burn marks and the PCB surface arrive separately as textures on fixed units.
 * GL objects belong to the context seen at initialisation.
 */
#include "DexelDisplay.h"

#include "ToolpathLineBuffer.h"
#include "internal/DexelShaders.h"
#include "internal/ProgramBuild.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"

#include <stocksim/PcbSurfaceSnapshot.h>
#include <stocksim/CompressVolume.h>
#include <stocksim/MillingPreviewDelta.h>

#include <QByteArray>
#include <QImage>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::releaseGlObject;

namespace {

// How long after the last camera change the view still counts as moving.
constexpr auto kInteractionHold = std::chrono::milliseconds(120);
// Frames while moving are asked at half size so they keep up; still ones at 0.8, sharp
// enough with the eye-dome shading and cheaper than full size.
constexpr float kInteractiveScale = 0.5f;
constexpr float kStillScale = 0.8f;
// PCB pictures are shaded texel by texel: full size.
constexpr float kPcbStillScale = 1.0f;
// Side, in texels, of the square tiles a PCB snapshot is cut into. It is also the row stride
// inside a tile, so edge tiles are read with it too.
constexpr int kPcbTileSide = 64;
// Units 5 and 6 must agree with the numbers given to uPcbSurface and uBurns in
// setConstantUniforms.
constexpr GLenum kPcbSurfaceUnit = GL_TEXTURE5;
constexpr GLenum kBurnMaskUnit = GL_TEXTURE6;
// How far below the stock's top a column's top counts as a laser's burn (mm): the beam marks
// 0.2 mm deep, a cut deeper than a millimetre is no burn.
constexpr float kBurnLeast = 0.02f;
constexpr float kBurnMost = 1.0f;

// Like the setters below, this writes to the program currently in use, so glUseProgram(program)
// has to come first. A name the linked program lacks gives location -1, which GL ignores without
// an error.
void setInt(GLuint program, const char *name, int value)
{
    glUniform1i(glGetUniformLocation(program, name), value);
}

void setFloat(GLuint program, const char *name, float value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

void setVec2(GLuint program, const char *name, const glm::vec2 &value)
{
    glUniform2f(glGetUniformLocation(program, name), value.x, value.y);
}

void setVec3(GLuint program, const char *name, const glm::vec3 &value)
{
    glUniform3f(glGetUniformLocation(program, name), value.x, value.y, value.z);
}

void setMat4(GLuint program, const char *name, const glm::mat4 &value)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(value));
}

// Rounds down but never under 1, so a tiny window still gets a valid request: 801 at 0.5 gives
// 400, and 1 at 0.5 gives 1.
std::int32_t scaled(std::int32_t side, float scale)
{
    return std::max(1, std::int32_t(float(side) * scale));
}

} // namespace

// Gives the view-space z of the scene box's corner nearest the eye, plus a margin of k box
// diagonals. With the eye at (0,0,10) looking at the origin and a box from -1 to 1 on each axis,
// the origin's z is -10, the corner adds 1 and the diagonal is 3.46: about -5.54 without
// perspective, -8.45 with it. Degenerate input gives 0.
float shadingDepthOffset(const DexelCamera &camera, const glm::mat4 &view)
{
    const glm::vec3 towardEye = camera.eye - camera.target;
    const float distance = glm::length(towardEye);
    const float diagonal = glm::length(camera.sceneMax - camera.sceneMin);
    // Written as negated comparisons so that NaN lengths also end here, as do an eye sitting on
    // its target and an empty box. The division by distance below relies on it.
    if (!(distance > 1e-4f) || !(diagonal > 1e-4f))
        return 0.0f;
    // The translation part of the view. A world point p then has view z of originZ + dot(n, p),
    // which is why the corner's dot product can simply be added below.
    const float originZ = (view * glm::vec4(0, 0, 0, 1)).z;
    const float k = camera.perspective ? 0.16f : 1.0f;
    // Measured from the box's corner nearest the eye: from another corner the points nearer
    // than it clamp to the least depth, and the eye-dome lighting darkens the band between.
    const glm::vec3 n = towardEye / distance;
    // Taking the larger bound on an axis where n points up it, and the smaller one otherwise,
    // gives the corner with the greatest dot product with n.
    const glm::vec3 nearest(n.x >= 0 ? camera.sceneMax.x : camera.sceneMin.x,
                            n.y >= 0 ? camera.sceneMax.y : camera.sceneMin.y,
                            n.z >= 0 ? camera.sceneMax.z : camera.sceneMin.z);
    const float offset = originZ + k * diagonal + glm::dot(n, nearest);
    return std::isfinite(originZ) && std::isfinite(offset) ? offset : 0.0f;
}

// Compares element by element with an absolute tolerance, so rounding noise from rebuilding the
// same view does not count as camera motion or make a kept frame stale.
bool matricesDiffer(const glm::mat4 &a, const glm::mat4 &b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f)
                return true;
    return false;
}

// Decodes an image file held in memory into tightly packed RGBA, top row first, the layout
// SetDisplayTexture expects. On failure it returns false with an empty vector and a size of 0 by
// 0.
bool loadProjectDisplayPicture(const QByteArray &encoded, std::vector<std::uint8_t> &rgba,
                               std::int32_t &width, std::int32_t &height)
{
    rgba.clear();
    width = 0;
    height = 0;
    QImage image;
    if (encoded.isEmpty() || !image.loadFromData(encoded) || image.width() <= 0 ||
        image.height() <= 0)
        return false;
    // Bringing each source format to three bytes a pixel lets one loop handle them all.
    // Transparency is dropped here, and alpha is written as 255 below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    rgba.resize(std::size_t(rgb.width()) * std::size_t(rgb.height()) * 4);
    for (int y = 0; y < rgb.height(); ++y) {
        // QImage pads its rows to a multiple of four bytes, so each row has to be looked up: a
        // picture 5 wide has 15 bytes of pixels in a 16-byte row.
        const uchar *row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            std::uint8_t *p = &rgba[(std::size_t(y) * std::size_t(rgb.width()) + std::size_t(x)) * 4];
            p[0] = row[3 * x];
            p[1] = row[3 * x + 1];
            p[2] = row[3 * x + 2];
            p[3] = 255;
        }
    }
    width = rgb.width();
    height = rgb.height();
    return true;
}

// Builds a checkerboard of 4-texel squares. At (4,0) the two bits are 1 and 0, which gives grey
// 192; at (4,4) both are 1, which gives white. The pattern repeats every 8 texels and 256 is a
// multiple of that, so it tiles without a seam under GL_REPEAT.
std::vector<std::uint8_t> defaultDisplayPicture()
{
    constexpr int kSide = 256;
    std::vector<std::uint8_t> rgba(std::size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t grey = ((x >> 2) & 1) != ((y >> 2) & 1) ? 192 : 255;
            std::uint8_t *p = &rgba[(std::size_t(y) * kSide + std::size_t(x)) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return rgba;
}

// Time comes in through a function, so the interaction hold can be driven by a clock other than
// the real one. An empty function falls back to Clock::now.
DexelDisplay::DexelDisplay(std::function<Clock::time_point()> now)
    : m_now(now ? std::move(now) : [] { return Clock::now(); })
{
}

DexelDisplay::~DexelDisplay()
{
    releaseGl();
}

// May be called again: the frame size is stored each time, while the GL objects are built once. If
// GL is not usable yet, only the size is kept and a later call can finish the work.
void DexelDisplay::initDexelDisplay(std::int32_t width, std::int32_t height)
{
    frameWidth = width;
    frameHeight = height;
    if (glReady || !fenrik::render::internal::glReady())
        return;
    // Kept because drawDexelFrame draws in this context only, and because releaseGl has to name
    // the context that owns the objects.
    m_context = currentGlContext();
    m_compositeProgram = dexel_program::buildProgram(
        dexel_shaders::kCompositeVertex, dexel_shaders::kCompositeFragment,
        dexel_display_text::kShaderCompileFailed, dexel_display_text::kProgramLinkFailed);
    m_toolProgram.reset(createToolProgram());
    createTarget(fullFrame);
    createTarget(interactiveFrame);
    // One triangle reaching to 3 on both axes covers the whole clip square from -1 to 1, since its
    // long edge passes through (1,1). There is no diagonal seam as there would be with two
    // triangles.
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &m_triangleArray);
    glGenBuffers(1, &m_triangleBuffer);
    glBindVertexArray(m_triangleArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_triangleBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The stride of 8 bytes is one vertex: two floats.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    setConstantUniforms();
    // Has to be set before the next call, which uploads to GL only when this flag is true.
    glReady = true;
    SetDisplayTexture(256, 256, defaultDisplayPicture());
}

// Ties each sampler to a texture unit; drawDexelFrame must bind to the same numbers. The light
// values are set again at each draw, but the eye-dome strength and the picture's blend are set
// only here, and uMaxDepth only here and in setVolumeExtent.
void DexelDisplay::setConstantUniforms()
{
    const GLuint p = m_compositeProgram;
    glUseProgram(p);
    setInt(p, "uVolumeFrame", 0);
    setInt(p, "uDisplayTexture", 1);
    setInt(p, "uShankCollisionRanges", 2);
    setInt(p, "uStopCollarCollisionRanges", 3);
    setInt(p, "uSpindleCollisionRanges", 4);
    setInt(p, "uPcbSurface", 5);
    setInt(p, "uBurns", 6);
    setFloat(p, "uEdlStrength", 10000.0f);
    setFloat(p, "uDisplayTextureBlend", 0.7f);
    setVec3(p, "uGlobalLightDir", globalLightDir);
    setFloat(p, "uGlobalLightIntensity", globalLightIntensity);
    setFloat(p, "uFillLightIntensity", fillLightIntensity);
    setFloat(p, "uAmbientIntensity", ambientIntensity);
    setFloat(p, "uWrapDiffuse", wrapDiffuse);
    setFloat(p, "uMaxDepth", maxDepth);
    glUseProgram(0);
}

// Creates a texture name and its sampling rules but no storage. The size of 0 by 0 makes the first
// upload differ from any real size, and that difference is what allocates the storage. The texture
// is left unbound, so callers bind it again before writing.
void DexelDisplay::createTarget(FrameTarget &target)
{
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // Nearest sampling keeps depths from either side of an edge from being averaged into a surface
    // that is not there. It also makes the texture usable without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.width = 0;
    target.height = 0;
}

// Keeps a copy of the picture and uploads it once GL is ready. An empty picture or a size of zero
// or less is ignored and the current one stays. A byte count that does not fit the size throws
// before any field changes: 2 by 2 needs exactly 16 bytes.
void DexelDisplay::SetDisplayTexture(std::int32_t width, std::int32_t height,
                                     const std::vector<std::uint8_t> &rgba)
{
    if (width <= 0 || height <= 0 || rgba.empty())
        return;
    if (rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        throw std::invalid_argument(dexel_display_text::kBadDisplayTexture);
    displayTextureWidth = width;
    displayTextureHeight = height;
    displayTexture = rgba;
    // This flag gates more than the picture: drawDexelFrame also requires it for the PCB material
    // and for the collision ranges.
    useDisplayTexture = true;
    if (glReady)
        loadDisplayTexture();
}

void DexelDisplay::loadDisplayTexture()
{
    if (displayTextureName == 0) {
        glGenTextures(1, &displayTextureName);
        glBindTexture(GL_TEXTURE_2D, displayTextureName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Repeat wrapping lets coordinates outside 0 to 1 tile the picture, unlike the frame
        // textures, which clamp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, displayTextureName);
    GLint alignment = 4;
    // Pixel-store settings belong to the context and not to the texture, so the old value is put
    // back after the upload.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, displayTextureWidth, displayTextureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, displayTexture.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Puts a depth picture, one float a pixel, into the target's texture. The count is checked first
// because GL would read width times height floats from the pointer whatever its real length. A bad
// frame throws even when GL is not ready.
void DexelDisplay::uploadDepthFrame(FrameTarget &target, std::int32_t width, std::int32_t height,
                                    const float *pixels, std::size_t count)
{
    if (width <= 0 || height <= 0 || !pixels || count != std::size_t(width) * std::size_t(height))
        throw std::runtime_error(dexel_display_text::kInvalidDepthFrame);
    if (!glReady)
        return;
    // Other code drawing in this context may have left its own unpack settings. A leftover row
    // length or skip would shift the picture, and a bound unpack buffer would make GL take the
    // pointer as an offset into that buffer. All are set to known values and put back at the end.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, unpackBuffer = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // Storage is allocated anew only when the size changes; a still camera or a steady motion
    // reuses the texture.
    if (target.width != width || target.height != height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, pixels);
        target.width = width;
        target.height = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
}

// Derives the sizes that depend on the stock. The bounds come without stockCenterOffset, which is
// added here, so the offset must be up to date before this call. This also turns the preview back
// on after resetDisplayForRun.
void DexelDisplay::setVolumeExtent(const glm::vec3 &stockMin, const glm::vec3 &stockMax,
                                   float cellSize)
{
    const float halfDiagonal = 0.5f * glm::length(stockMax - stockMin);
    // Scales with the stock but never falls below ten cells. For a flat stock of 30 by 40 with
    // cells of 0.1, half the diagonal is 25, so the depth limit is max(1, 100) = 100.
    maxDepth = std::max(10.0f * cellSize, 4.0f * halfDiagonal);
    textureWorldMin = glm::vec2(stockCenterOffset) + glm::vec2(stockMin);
    // A side is never taken as smaller than one cell, so with a positive cell size the picture's
    // extent stays above zero even for stock with no width.
    textureWorldSize = glm::vec2(std::max(cellSize, stockMax.x - stockMin.x),
                                 std::max(cellSize, stockMax.y - stockMin.y));
    collisionTolerance = 0.1f * cellSize;
    pcbStockMin = stockMin + stockCenterOffset;
    pcbStockMax = stockMax + stockCenterOffset;
    // A thirty-second of a cell, but at least 0.001: cells of 0.1 give 0.003125, while cells of
    // 0.02 end at the floor.
    pcbDepthTolerance = std::max(0.001f, std::max(0.01f, cellSize) / 32.0f);
    previewShown = true;
    // Both kept frames show the former stock, so the next draw has to ask for a new one whichever
    // resolution it picks.
    fullFrameValid = false;
    interactiveFrameValid = false;
    // If GL is not ready the value waits in maxDepth, and setConstantUniforms passes it on later.
    if (glReady) {
        glUseProgram(m_compositeProgram);
        setFloat(m_compositeProgram, "uMaxDepth", maxDepth);
        glUseProgram(0);
    }
}

namespace {

// (lo, hi) of a column's collision moved into display z, or (1, -1) for none.
void rangeTexel(const stocksim::CollisionRange &range, float offsetZ, float *out)
{
    // A range with low equal to high still counts as a collision. With an offset of -1, (2, 5)
    // becomes (1, 4). The marker for none is written without the offset; its low above its high is
    // what tells it apart.
    if (range.low <= range.high) {
        out[0] = range.low + offsetZ;
        out[1] = range.high + offsetZ;
    } else {
        out[0] = 1.0f;
        out[1] = -1.0f;
    }
}

} // namespace

// Gives the target storage of the asked size and leaves its texture bound, since callers write
// into it straight afterwards. With clear set, new storage starts as "no collision" everywhere;
// without it the contents are undefined and the caller must fill the whole grid. Storage of the
// right size is left untouched, so earlier ranges survive.
void DexelDisplay::ensureRangeTarget(FrameTarget &target, std::int32_t width, std::int32_t height,
                                     bool clear)
{
    if (target.texture == 0)
        createTarget(target);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    if (target.width != width || target.height != height) {
        std::vector<float> empty;
        if (clear) {
            empty.resize(std::size_t(width) * std::size_t(height) * 2);
            for (std::size_t i = 0; i < empty.size(); i += 2) {
                empty[i] = 1.0f;
                empty[i + 1] = -1.0f;
            }
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, width, height, 0, GL_RG, GL_FLOAT,
                     clear ? empty.data() : nullptr);
        target.width = width;
        target.height = height;
    }
}

// Replaces a whole channel and returns whether it holds at least one collision. Channels 0, 1 and
// 2 are drawn as shank, stop collar and spindle. The answer does not depend on GL, so it is true
// before initialisation too, with nothing uploaded.
bool DexelDisplay::uploadCollisionRangesFromVolume(const stocksim::CompressVolume &volume,
                                                   int channel)
{
    const std::vector<stocksim::CollisionRange> &ranges =
        volume.collisionRanges[std::size_t(channel)];
    const std::size_t columns = std::size_t(volume.countX) * std::size_t(volume.countY);
    // A list that does not match the grid, or one in which each range is empty, counts as no
    // collision and leaves the texture as it was.
    if (ranges.size() != columns || columns == 0 ||
        std::none_of(ranges.begin(), ranges.end(),
                     [](const stocksim::CollisionRange &r) { return r.high >= r.low; }))
        return false;
    if (!glReady)
        return true;
    std::vector<float> texels(columns * 2);
    for (std::size_t i = 0; i < columns; ++i)
        rangeTexel(ranges[i], stockCenterOffset.z, &texels[2 * i]);
    FrameTarget &target = collisionRanges[std::size_t(channel)];
    // No clearing is needed because the upload below covers each texel of the grid.
    ensureRangeTarget(target, std::int32_t(volume.countX), std::int32_t(volume.countY), false);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RG, GL_FLOAT,
                    texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Updates only the columns named by the delta's runs. The others keep what earlier uploads wrote,
// or the "none" marker if the storage is new.
bool DexelDisplay::uploadCollisionRangesFromDelta(const stocksim::MillingPreviewDelta &delta,
                                                  int channel)
{
    if (!delta.collisionPresent[std::size_t(channel)])
        return false;
    const std::vector<stocksim::CollisionRange> &ranges =
        delta.collisionRanges[std::size_t(channel)];
    // Ranges run parallel to the delta's columns: entry i of both describes the same column.
    if (ranges.size() != delta.columns.size())
        throw std::runtime_error(dexel_display_text::kIncompleteCollisionDelta);
    if (!glReady)
        return true;
    FrameTarget &target = collisionRanges[std::size_t(channel)];
    ensureRangeTarget(target, delta.countX, delta.countY, true);
    std::vector<float> texels;
    // A run is a stretch of one grid row, with its end exclusive, whose data lies packed from
    // firstColumn on. Row 2, columns 10 to 14 and firstColumn 7 means entries 7 to 10 go to texels
    // 10 to 13 of row 2.
    for (const stocksim::PreviewRun &run : delta.runs) {
        const std::int32_t width = run.columnEnd - run.columnBegin;
        if (width <= 0 || run.row < 0 || run.row >= delta.countY || run.columnBegin < 0 ||
            run.columnEnd > delta.countX || run.firstColumn + std::uint64_t(width) > ranges.size())
            throw std::runtime_error(dexel_display_text::kIncompleteCollisionDelta);
        texels.resize(std::size_t(width) * 2);
        for (std::int32_t i = 0; i < width; ++i)
            rangeTexel(ranges[std::size_t(run.firstColumn) + std::size_t(i)], stockCenterOffset.z,
                       &texels[2 * std::size_t(i)]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, run.columnBegin, run.row, width, 1, GL_RG, GL_FLOAT,
                        texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

namespace {

// Marks a column whose top lies a little under the stock's top. With the top at 0, a column ending
// at -0.2 gives 255, an uncut one gives 0 and one ending at -3 gives 0. Both limits are exclusive,
// and a column with no material left gives 0.
std::uint8_t burnTexel(const stocksim::DexelColumn &c, float top)
{
    if (c.segmentCount <= 0)
        return 0;
    // The upper end of the last segment is taken as the column's top.
    const float below = top - c.segments[std::size_t(c.segmentCount - 1)][1];
    return below > kBurnLeast && below < kBurnMost ? 255 : 0;
}

} // namespace

// Leaves the mask bound and the unpack alignment at 1 for the caller's upload; both callers set
// the alignment back to 4 afterwards. Rows are one byte a texel, so with an alignment of 4 a mask
// 5 wide would be read as if its rows were 8 bytes long.
void DexelDisplay::ensureBurnMask(std::int32_t width, std::int32_t height)
{
    if (burnMask.texture == 0)
        createTarget(burnMask);
    glBindTexture(GL_TEXTURE_2D, burnMask.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (burnMask.width != width || burnMask.height != height) {
        const std::vector<std::uint8_t> clear(std::size_t(width) * std::size_t(height), 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     clear.data());
        burnMask.width = width;
        burnMask.height = height;
    }
}

void DexelDisplay::uploadBurnsFromVolume(const stocksim::CompressVolume &volume)
{
    // Stored before the early return because later deltas and the uBurnTop uniform measure from
    // it.
    m_burnTop = volume.maxZ;
    const std::size_t columns = std::size_t(volume.countX) * std::size_t(volume.countY);
    if (!burnMarks || !glReady || columns == 0 || volume.columns.size() != columns)
        return;
    std::vector<std::uint8_t> texels(columns);
    for (std::size_t i = 0; i < columns; ++i)
        texels[i] = burnTexel(volume.columns[i], m_burnTop);
    ensureBurnMask(std::int32_t(volume.countX), std::int32_t(volume.countY));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, burnMask.width, burnMask.height, GL_RED,
                    GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // From here on deltas may patch the mask, and drawDexelFrame may show it.
    burnMaskShown = true;
}

void DexelDisplay::uploadBurnsFromDelta(const stocksim::MillingPreviewDelta &delta)
{
    // Before a volume, the mask has no grid to go on.
    if (!burnMarks || !glReady || !burnMaskShown || delta.countX != burnMask.width ||
        delta.countY != burnMask.height)
        return;
    // The size was matched above, so this only binds the mask and sets the alignment.
    ensureBurnMask(delta.countX, delta.countY);
    std::vector<std::uint8_t> texels;
    for (const stocksim::PreviewRun &run : delta.runs) {
        const std::int32_t width = run.columnEnd - run.columnBegin;
        // A run that does not fit the grid or the column list is passed over and the rest are
        // still drawn, whereas the collision upload throws for the same case.
        if (width <= 0 || run.row < 0 || run.row >= delta.countY || run.columnBegin < 0 ||
            run.columnEnd > delta.countX ||
            run.firstColumn + std::uint64_t(width) > delta.columns.size())
            continue;
        texels.resize(std::size_t(width));
        for (std::int32_t i = 0; i < width; ++i)
            texels[std::size_t(i)] =
                burnTexel(delta.columns[std::size_t(run.firstColumn) + std::size_t(i)], m_burnTop);
        glTexSubImage2D(GL_TEXTURE_2D, 0, run.columnBegin, run.row, width, 1, GL_RED,
                        GL_UNSIGNED_BYTE, texels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// True for less than 120 ms after the last motion; at exactly 120 ms it is false. interactionSeen
// is needed because lastInteraction means nothing before the first motion.
bool DexelDisplay::interactionHeld() const
{
    return interactionSeen && m_now() - lastInteraction < kInteractionHold;
}

// Decides how large a picture to ask for and whether the view counts as moving. It also records
// the camera for the next comparison, so it changes state and is meant to run once a draw.
DexelFramePlan DexelDisplay::planDexelFrame(const DexelCamera &camera, const glm::mat4 &view)
{
    DexelFramePlan plan;
    // A fixed frame size wins; otherwise the view's size is turned into device pixels, so 800 wide
    // at a ratio of 1.5 gives 1200.
    plan.pictureWidth = frameWidth > 0 ? frameWidth
                                       : std::max(1, std::int32_t(camera.viewWidth *
                                                                  camera.pixelRatio));
    plan.pictureHeight = frameHeight > 0 ? frameHeight
                                         : std::max(1, std::int32_t(camera.viewHeight *
                                                                    camera.pixelRatio));
    // Without cameraSeen the first draw would be compared with matrices that were never recorded
    // and would count as motion.
    const bool changed = cameraSeen && (matricesDiffer(view, lastView) ||
                                        matricesDiffer(camera.projection, lastProjection));
    // Read once, so the moment recorded and the moment tested are the same.
    const Clock::time_point now = m_now();
    if (camera.gesture || changed) {
        lastInteraction = now;
        interactionSeen = true;
    }
    plan.interacting =
        camera.gesture || (interactionSeen && now - lastInteraction < kInteractionHold);
    // While frozen, the plan sticks to the resolution already on screen, so the hold running out
    // does not switch pictures.
    if (frozen)
        plan.interacting = shownInteractive;
    lastView = view;
    lastProjection = camera.projection;
    cameraSeen = true;
    // For a picture of 1200 by 800 the request is 600 by 400 while moving, 960 by 640 when still,
    // and the full size when still in the PCB condition.
    const float scale =
        plan.interacting ? kInteractiveScale : (pcbCondition() ? kPcbStillScale : kStillScale);
    plan.requestWidth = scaled(plan.pictureWidth, scale);
    plan.requestHeight = scaled(plan.pictureHeight, scale);
    return plan;
}

// Runs one draw: plan, ask the source if needed, upload, composite, then lines and tool. Without a
// source, or with the material or preview hidden, it ends early and the lines and tool are not
// drawn either.
void DexelDisplay::drawDexelFrame(const DexelCamera &camera, DexelFrameSource *source,
                                  std::int32_t currentStep)
{
    if (!glReady || currentGlContext() != m_context)
        return;
    glm::mat4 view = glm::lookAt(camera.eye, camera.target, camera.up);
    glm::mat4 projection = camera.projection;
    // A frozen display takes the matrices of the frame on screen, so moving the camera is not seen
    // as a change.
    if (frozen) {
        view = shownInteractive ? interactiveFrameView : fullFrameView;
        projection = shownInteractive ? interactiveFrameProjection : fullFrameProjection;
    }
    DexelCamera seen = camera;
    seen.projection = projection;
    const DexelFramePlan plan = planDexelFrame(seen, view);
    // Set before the early return, so this depth state is in force afterwards even when nothing is
    // drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    if (!previewShown || !showMaterial || !source)
        return;

    const bool interactive = plan.interacting;
    const FrameTarget &wanted = interactive ? interactiveFrame : fullFrame;
    const bool valid = interactive ? interactiveFrameValid : fullFrameValid;
    const glm::mat4 &wantedView = interactive ? interactiveFrameView : fullFrameView;
    const glm::mat4 &wantedProjection =
        interactive ? interactiveFrameProjection : fullFrameProjection;
    // A kept frame can be reused only if it has the planned size and was rendered with the same
    // matrices.
    const bool stale = !valid || wanted.width != plan.requestWidth ||
                       wanted.height != plan.requestHeight || matricesDiffer(wantedView, view) ||
                       matricesDiffer(wantedProjection, projection);
    // Pending work at the source asks for a new frame even when the camera has not moved, which is
    // how progress in the simulation reaches a still view.
    if (!frozen && (stale || source->hasPendingRendererWork())) {
        // The step must be set first so that the frame requested next belongs to it.
        source->setDisplayPosition(currentStep);
        DepthFrame frame;
        if (source->requestPreviewFrame(plan.requestWidth, plan.requestHeight, view, projection,
                                        glm::inverse(projection * view), interactive, frame)) {
            // What the frame says of itself decides where it goes, not what was asked for. Its own
            // matrices are stored with it; if they differ from the current ones, the next draw
            // finds the frame stale and asks again.
            FrameTarget &target = frame.interacting ? interactiveFrame : fullFrame;
            uploadDepthFrame(target, frame.width, frame.height, frame.pixels.data(),
                             frame.pixels.size());
            uploadPcbSnapshot(frame.pcbSurface);
            (frame.interacting ? interactiveFrameValid : fullFrameValid) = true;
            (frame.interacting ? interactiveFrameView : fullFrameView) = frame.view;
            (frame.interacting ? interactiveFrameProjection : fullFrameProjection) =
                frame.projection;
            shownInteractive = frame.interacting;
            hasFrame = true;
        }
    }
    // When the source gave nothing new, the last frame received stays on screen. The size test
    // also covers textures emptied by releaseGl.
    const FrameTarget &shown = shownInteractive ? interactiveFrame : fullFrame;
    if (!hasFrame || shown.width <= 0 || shown.height <= 0)
        return;
    // From here on the matrices are those of the shown frame, so the shading, the lines and the
    // tool line up with that picture even if the camera has moved on.
    view = shownInteractive ? interactiveFrameView : fullFrameView;
    projection = shownInteractive ? interactiveFrameProjection : fullFrameProjection;

    const GLuint p = m_compositeProgram;
    glUseProgram(p);
    setVec2(p, "uResolution", glm::vec2(float(shown.width), float(shown.height)));
    setMat4(p, "uProj", projection);
    setMat4(p, "uInvProj", glm::inverse(projection));
    const glm::mat4 inverseView = glm::inverse(view);
    setMat4(p, "uInvView", inverseView);
    DexelCamera shadingCamera = camera;
    shadingCamera.projection = projection;
    setFloat(p, "uShadingDepthOffset", shadingDepthOffset(shadingCamera, view));
    // The last column of the inverse view is the eye's position in the world.
    setVec3(p, "uCameraWorldPos", glm::vec3(inverseView[3]));
    const bool picture = useDisplayTexture && displayTextureName != 0;
    setInt(p, "uHasDisplayTexture", picture ? 1 : 0);
    setVec2(p, "uTextureWorldMin", textureWorldMin);
    setVec2(p, "uTextureWorldSize", textureWorldSize);
    // A light direction close to zero cannot be normalised, so straight down the z axis from above
    // stands in.
    const float lightLength = glm::length(globalLightDir);
    setVec3(p, "uGlobalLightDir",
            lightLength < 1e-4f ? glm::vec3(0, 0, 1) : globalLightDir / lightLength);
    setFloat(p, "uGlobalLightIntensity", globalLightIntensity);
    setFloat(p, "uFillLightIntensity", fillLightIntensity);
    setFloat(p, "uAmbientIntensity", ambientIntensity);
    setFloat(p, "uWrapDiffuse", wrapDiffuse);
    setFloat(p, "uCollisionTolerance", collisionTolerance);
    const bool burns = burnMarks && burnMaskShown && burnMask.texture != 0;
    setInt(p, "uHasBurns", burns ? 1 : 0);
    // The stock's top is kept without the offset, while the shader's positions are in display
    // coordinates.
    setFloat(p, "uBurnTop", m_burnTop + stockCenterOffset.z);
    if (burns) {
        glActiveTexture(kBurnMaskUnit);
        glBindTexture(GL_TEXTURE_2D, burnMask.texture);
    }
    const bool pcb = pcbCondition() && useDisplayTexture;
    const bool pcbSurface = pcb && shownPcbSurface && pcbSurfaceTexture.texture != 0;
    setInt(p, "uPcbMaterial", pcb ? 1 : 0);
    setInt(p, "uHasPcbSurface", pcbSurface ? 1 : 0);
    if (pcb) {
        if (pcbSurface) {
            // The surface grid starts at the stock's own origin moved by the offset, and spans
            // cells times cell size: 500 columns of 0.1 cover 50.
            setVec2(p, "uPcbSurfaceMin", glm::vec2(stockCenterOffset));
            setVec2(p, "uPcbSurfaceSize",
                    glm::vec2(float(shownPcbSurface->columns) * shownPcbSurface->cellSize,
                              float(shownPcbSurface->rows) * shownPcbSurface->cellSize));
        }
        // For the bottom side x and z of the light change sign and y stays, which is a half turn
        // about the y axis, so the underside is lit as the top is.
        const float side = bottomSide ? -1.0f : 1.0f;
        setVec3(p, "uPcbStockMin", pcbStockMin);
        setVec3(p, "uPcbStockMax", pcbStockMax);
        setVec3(p, "uPcbStockColor", glm::vec3(0.31f, 0.29f, 0.23f));
        setVec3(p, "uPcbCopperColor", glm::vec3(0.86f, 0.62f, 0.31f));
        setVec3(p, "uPcbCutColor", glm::vec3(0.07f, 0.34f, 0.18f));
        setVec3(p, "uPcbLightDirection", glm::vec3(0.3f * side, 0.5f, 0.8f * side));
        setFloat(p, "uPcbFaceSign", side);
        setFloat(p, "uPcbDepthTolerance", pcbDepthTolerance);
        setFloat(p, "uPcbAmbient", 0.72f);
        setFloat(p, "uPcbSpecular", 0.24f);
        setFloat(p, "uPcbOutline", 0.36f);
    }
    if (pcbSurface) {
        glActiveTexture(kPcbSurfaceUnit);
        glBindTexture(GL_TEXTURE_2D, pcbSurfaceTexture.texture);
    }
    const char *const collisionUniforms[3] = {"uHasShankCollisionRanges",
                                              "uHasStopCollarCollisionRanges",
                                              "uHasSpindleCollisionRanges"};
    // Channel k uses unit 2 + k, matching the samplers set in setConstantUniforms. The flag is
    // tested along with the texture because a texture outlives a reset and may hold ranges from
    // the run before.
    for (int k = 0; k < 3; ++k) {
        const bool on = useDisplayTexture && collisionFlags[std::size_t(k)] &&
                        collisionRanges[std::size_t(k)].texture != 0;
        setInt(p, collisionUniforms[k], on ? 1 : 0);
        if (on) {
            glActiveTexture(GLenum(GL_TEXTURE2 + k));
            glBindTexture(GL_TEXTURE_2D, collisionRanges[std::size_t(k)].texture);
        }
    }
    if (picture) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, displayTextureName);
    }
    // Bound last so that unit 0 is the active one when this ends, and so that the unbinding after
    // the draw applies to the frame's texture.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown.texture);
    // Culling is switched off so the triangle is drawn whichever winding the caller treats as
    // front, then restored if it was on.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_triangleArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (culling)
        glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);

    if (lines)
        drawToolpathLines(*lines, lineCount, view, projection);
    if (toolMeshes && m_toolProgram)
        drawToolPose(*toolMeshes, toolPose, *m_toolProgram, view, projection);
}

// Brings the PCB surface texture up to date, sending only the tiles that changed. The same pointer
// means the same snapshot and costs nothing. A null one hides the surface but keeps the texture
// for reuse.
void DexelDisplay::uploadPcbSnapshot(std::shared_ptr<const stocksim::PcbSurfaceSnapshot> snapshot)
{
    if (snapshot == shownPcbSurface)
        return;
    if (!snapshot) {
        shownPcbSurface.reset();
        return;
    }
    // shownPcbSurface stays as it is, so the same snapshot is still seen as new once GL is ready.
    if (!glReady)
        return;
    const stocksim::PcbSurfaceSnapshot &s = *snapshot;
    // Tile counts are rounded up: 100 columns need (100 + 63) / 64 = 2 tiles. A snapshot turned
    // down by the test below leaves the one before it in place.
    const std::size_t tileCount = s.tiles.size();
    // A snapshot whose tiles do not cover its grid is not shown.
    if (s.columns <= 0 || s.rows <= 0 || s.tilesX != (s.columns + kPcbTileSide - 1) / kPcbTileSide ||
        tileCount != std::size_t(s.tilesX) * std::size_t((s.rows + kPcbTileSide - 1) / kPcbTileSide) ||
        std::any_of(s.tiles.begin(), s.tiles.end(), [](const auto &t) { return !t; }))
        return;
    GLint activeUnit = GL_TEXTURE0, bound = 0, alignment = 4, rowLength = 0, skipRows = 0,
          skipPixels = 0, unpackBuffer = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    // The unit has to be switched before the binding is read, since GL keeps a separate binding
    // for each unit and this is the one to restore.
    glActiveTexture(kPcbSurfaceUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Tiles at the right edge are uploaded narrower than they are stored. With 100 columns the
    // second tile sends 36 texels a row, yet its next row starts 64 floats on.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kPcbTileSide);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    if (pcbSurfaceTexture.texture == 0)
        glGenTextures(1, &pcbSurfaceTexture.texture);
    glBindTexture(GL_TEXTURE_2D, pcbSurfaceTexture.texture);
    bool everyTile = false;
    // A new texture has a recorded size of 0 by 0, so it also comes through here and gets its
    // sampling rules. Fresh storage has undefined contents, hence everyTile.
    if (pcbSurfaceTexture.width != s.columns || pcbSurfaceTexture.height != s.rows) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, s.columns, s.rows, 0, GL_RED, GL_FLOAT, nullptr);
        pcbSurfaceTexture.width = s.columns;
        pcbSurfaceTexture.height = s.rows;
        everyTile = true;
    }
    // The texture holds the tiles of this snapshot. After a reset there is nothing to compare
    // with, so the whole surface is sent again.
    const stocksim::PcbSurfaceSnapshot *before = shownPcbSurface.get();
    if (!before || before->tiles.size() != tileCount)
        everyTile = true;
    for (std::size_t i = 0; i < tileCount; ++i) {
        // Tiles are compared by pointer, so an unchanged tile shared between two snapshots is
        // skipped without reading its contents.
        if (!everyTile && s.tiles[i] == before->tiles[i])
            continue;
        // Tiles are stored row by row: with four across, tile 5 lies at column 1, row 1, which is
        // texel (64, 64).
        const std::int32_t x = std::int32_t(i % std::size_t(s.tilesX)) * kPcbTileSide;
        const std::int32_t y = std::int32_t(i / std::size_t(s.tilesX)) * kPcbTileSide;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, std::min(kPcbTileSide, s.columns - x),
                        std::min(kPcbTileSide, s.rows - y), GL_RED, GL_FLOAT, s.tiles[i]->data());
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glActiveTexture(GLenum(activeUnit));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    // Recorded only after the upload, so it matches what the texture holds. Keeping the snapshot
    // alive also means its address cannot be reused by a new one and mistaken for it.
    shownPcbSurface = std::move(snapshot);
}

// Hides what belongs to the last run but keeps the textures for reuse. Nothing is drawn until
// setVolumeExtent turns the preview on again, and marks and collisions stay off until their flags
// are set anew.
void DexelDisplay::resetDisplayForRun()
{
    shownPcbSurface.reset();
    hasFrame = false;
    previewShown = false;
    fullFrameValid = false;
    interactiveFrameValid = false;
    collisionFlags = {};
    burnMaskShown = false;
}

// Gives back the GL objects to the context that made them and zeroes their names, since the
// creating code tests for 0. The picture's bytes stay in displayTexture.
void DexelDisplay::releaseGl()
{
    releaseGlObject(m_context, GlObject::Texture, burnMask.texture);
    burnMask = FrameTarget{};
    burnMaskShown = false;
    for (FrameTarget &target : collisionRanges) {
        releaseGlObject(m_context, GlObject::Texture, target.texture);
        target = FrameTarget{};
    }
    collisionFlags = {};
    // Emptying a target also resets its size to 0 by 0, which makes the kept frame count as stale
    // even though its valid flag is not touched.
    for (FrameTarget *target : {&fullFrame, &interactiveFrame}) {
        releaseGlObject(m_context, GlObject::Texture, target->texture);
        *target = FrameTarget{};
    }
    releaseGlObject(m_context, GlObject::Texture, displayTextureName);
    releaseGlObject(m_context, GlObject::Texture, pcbSurfaceTexture.texture);
    pcbSurfaceTexture = FrameTarget{};
    shownPcbSurface.reset();
    releaseGlObject(m_context, GlObject::VertexArray, m_triangleArray);
    releaseGlObject(m_context, GlObject::Buffer, m_triangleBuffer);
    releaseGlObject(m_context, GlObject::Program, m_compositeProgram);
    displayTextureName = 0;
    m_triangleArray = 0;
    m_triangleBuffer = 0;
    m_compositeProgram = 0;
    m_toolProgram.reset();
    // Lets initDexelDisplay build everything again, and until then turns drawing and uploads into
    // no-ops.
    glReady = false;
}
