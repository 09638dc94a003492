/*
 * Turns a compressed dexel volume into meshes, STL files, height images and a depth picture
 * rendered on the CPU. Columns and heights are held in cells; the mesh paths multiply by kMm,
 * while the image, the raw file and the renderer stay in cells. The STL writers go through
 * surfaceOf, which converts the volume to the milling library's form and extracts a joined
 * surface, whereas volumeBoxes makes separate boxes per column. The optional floors array, one
 * value per column, is passed down each path, and a null pointer means the stored columns are read
 * as they are.
 */
#include "DexelVolumeExport.h"

#include "DexelTools.h"

#include "internal/SurfaceQuads.h"
#include "internal/DexelFiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtEndian>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace DexelNS {
namespace {

constexpr float kMm = kDexelCell;
constexpr float kTallCells = 10.0f;
// Binary STL must not begin with the word "solid", by which many readers recognise the text form;
// this header keeps clear of it.
constexpr const char kStlHeader[] = "STL generated from cpp";

// Corners (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1) (1,1,1) (0,1,1); every triangle
// counter-clockwise seen from outside.
constexpr std::uint32_t kCaps[][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}};
// Two triangles per wall, in the order front (y = 0), right, back and left.
constexpr std::uint32_t kSides[][3] = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                       {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

// Adds eight vertices of its own for each box, so neighbouring boxes share none. The caps take 12
// indices, and the sides bring that to 36.
void addBox(VolumeBoxes &boxes, int i, int j, float bottom, float top, bool sides)
{
    // Must be read before the vertices are added, as the tables count corners from 0 within the
    // box.
    const std::uint32_t base = std::uint32_t(boxes.vertices.size());
    for (int k = 0; k < 8; ++k) {
        // These tests reproduce the corner order the tables rely on: k = 6 gives (1, 1, 1) and k =
        // 3 gives (0, 1, 0). Changing one without the other turns faces inside out.
        const int cx = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0;
        const int cy = (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : 0;
        const int cz = k >= 4 ? 1 : 0;
        boxes.vertices.push_back({float(i + cx) * kMm, float(j + cy) * kMm,
                                  (bottom + float(cz) * (top - bottom)) * kMm});
    }
    for (const auto &t : kCaps)
        boxes.indices.insert(boxes.indices.end(), {base + t[0], base + t[1], base + t[2]});
    if (sides)
        for (const auto &t : kSides)
            boxes.indices.insert(boxes.indices.end(), {base + t[0], base + t[1], base + t[2]});
}

// Writes 80 header bytes, a four-byte count and 50 bytes per triangle, all little-endian whatever
// the host. One box with sides has 12 triangles and so takes 84 + 600 = 684 bytes.
QByteArray stlBytes(const VolumeBoxes &boxes)
{
    QByteArray out(80, '\0');
    // The terminating zero is left out of the copy; the rest of the header is zero already.
    std::memcpy(out.data(), kStlHeader, sizeof(kStlHeader) - 1);
    const std::uint32_t count = std::uint32_t(boxes.indices.size() / 3);
    char word[4];
    qToLittleEndian(count, word);
    out.append(word, 4);
    const auto putFloat = [&](float v) {
        qToLittleEndian(v, word);
        out.append(word, 4);
    };
    for (std::size_t t = 0; t + 2 < boxes.indices.size(); t += 3) {
        const auto &a = boxes.vertices[boxes.indices[t]];
        const auto &b = boxes.vertices[boxes.indices[t + 1]];
        const auto &c = boxes.vertices[boxes.indices[t + 2]];
        // In double: faces where columns were drawn apart are a few millionths of a millimetre
        // wide, and their normals must still come out right.
        const glm::dvec3 m =
            glm::cross(glm::dvec3(double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]),
                       glm::dvec3(double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]));
        const double length = glm::length(m);
        // A triangle without area has no normal, so it gets straight up instead of a division by
        // zero.
        const glm::vec3 n = length > 0 ? glm::vec3(m / length) : glm::vec3(0.0f, 0.0f, 1.0f);
        for (float v : {n.x, n.y, n.z})
            putFloat(v);
        for (const auto *p : {&a, &b, &c})
            for (float v : *p)
                putFloat(v);
        // The attribute byte count that closes each triangle record; without it the following
        // records would be read two bytes off.
        out.append(2, '\0');
    }
    return out;
}

// Column (i, j) as the writers read it: with floors, through columnAsCut.
DexelColumn columnOf(const CompressedVolume &volume, const float *floors, int i, int j)
{
    return floors ? columnAsCut(volume, floors, i, j) : *volume.column(i, j);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return internal::writeOwnerFile(path, bytes, error);
}

// The volume as the milling library keeps one, in millimetres from its corner: the form the
// surface extraction reads. With firstOnly, each column's first interval alone.
stocksim::CompressVolume millingVolume(const CompressedVolume &volume, bool firstOnly,
                                       const float *floors)
{
    stocksim::CompressVolume out;
    out.countX = std::uint64_t(std::max(volume.width, 0));
    out.countY = std::uint64_t(std::max(volume.height, 0));
    out.cellSize = kMm;
    out.maxX = float(out.countX) * kMm;
    out.maxY = float(out.countY) * kMm;
    out.columns.resize(volume.columns.size());
    for (std::size_t i = 0; i < volume.columns.size(); ++i) {
        // Columns lie row by row, so with a width of 100 index 250 is column (50, 2). surfaceOf
        // turns away empty volumes first, which keeps this width from being zero in the division.
        const std::size_t w = std::size_t(volume.width);
        const DexelColumn c = columnOf(volume, floors, int(i % w), int(i / w));
        // An empty column has count 0 and appends nothing, with or without firstOnly.
        for (int k = 0; k < (firstOnly ? std::min(c.count, 1) : c.count); ++k)
            out.columns[i].append(c.intervals[std::size_t(k)][0] * kMm,
                                  c.intervals[std::size_t(k)][1] * kMm);
    }
    return out;
}

VolumeBoxes surfaceOf(const CompressedVolume &volume, bool firstOnly, const float *floors)
{
    VolumeBoxes out;
    if (volume.width <= 0 || volume.height <= 0 || volume.columns.empty())
        return out;
    const stocksim::CompressVolume v = millingVolume(volume, firstOnly, floors);
    // The quads are joined into one mesh using a tolerance taken from the same converted volume,
    // so both must come from v.
    const SurfaceMesh mesh = buildSurfaceMesh(extractSurfaceQuads(v), surfaceGridTolerance(v));
    out.vertices = mesh.vertices;
    out.indices.reserve(mesh.triangles.size() * 3);
    for (const auto &t : mesh.triangles)
        for (const std::int32_t i : t)
            out.indices.push_back(std::uint32_t(i));
    return out;
}

// Gives one height per column in cells, row by row, which is the order the image and raw writers
// need.
std::vector<float> columnTops(const CompressedVolume &volume, const float *floors)
{
    std::vector<float> tops;
    tops.reserve(volume.columns.size());
    if (!floors) {
        for (const DexelColumn &c : volume.columns)
            tops.push_back(c.top());
        return tops;
    }
    for (int j = 0; j < volume.height; ++j)
        for (int i = 0; i < volume.width; ++i) {
            // A column kept as its height is read as that alone.
            const float kept = floors[std::size_t(j) * std::size_t(volume.width) + std::size_t(i)];
            // For such a column the floors entry itself is the height, and anything not above zero
            // reads as 0. The other columns are worked out by columnAsCut.
            tops.push_back(volume.topOnly(i, j) ? (kept > 0.0f ? kept : 0.0f)
                                                : columnAsCut(volume, floors, i, j).top());
        }
    return tops;
}

} // namespace

VolumeBoxes volumeBoxes(const CompressedVolume &volume, bool allIntervals, const float *floors)
{
    VolumeBoxes boxes;
    for (int j = 0; j < volume.height; ++j)
        for (int i = 0; i < volume.width; ++i) {
            const DexelColumn c = columnOf(volume, floors, i, j);
            if (c.count <= 0)
                continue;
            if (allIntervals) {
                for (int k = 0; k < c.count; ++k)
                    addBox(boxes, i, j, c.intervals[std::size_t(k)][0],
                           c.intervals[std::size_t(k)][1], true);
            } else {
                const float bottom = c.intervals[0][0];
                const float top = c.intervals[0][1];
                // In this short form only the first interval is drawn, and low boxes get no walls:
                // a height of exactly 10 cells yields just the two caps, 10.5 cells yields a
                // closed box.
                addBox(boxes, i, j, bottom, top, std::abs(top - bottom) > kTallCells);
            }
        }
    return boxes;
}

bool writeStlTop(const CompressedVolume &volume, const QString &path, QString *error,
                 const float *floors)
{
    return write(path, stlBytes(surfaceOf(volume, true, floors)), error);
}

VolumeBoxes volumeSurface(const CompressedVolume &volume, const float *floors)
{
    return surfaceOf(volume, false, floors);
}

bool writeStlAll(const CompressedVolume &volume, const QString &path, QString *error,
                 const float *floors)
{
    return write(path, stlBytes(volumeSurface(volume, floors)), error);
}

bool writeTopImage(const CompressedVolume &volume, const QString &basePath, QString *error,
                   const float *floors)
{
    const std::vector<float> tops = columnTops(volume, floors);
    // Start values beyond the expected heights, so that the first top replaces both. The range
    // found is handed to greyTga along with the tops.
    float lo = 10000.0f;
    float hi = -10000.0f;
    for (float t : tops) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return write(basePath + QStringLiteral(".tga"),
                 internal::greyTga(volume.width, volume.height, tops, lo, hi), error);
}

bool writeTopRaw(const CompressedVolume &volume, const QString &basePath, QString *error,
                 const float *floors)
{
    const std::vector<float> tops = columnTops(volume, floors);
    // Bare floats in the host's byte order, with no header or size: a grid of 200 by 100 gives
    // 80000 bytes, and the reader has to know the width.
    return write(
        basePath + QStringLiteral(".raw"),
        QByteArray(reinterpret_cast<const char *>(tops.data()), int(tops.size() * sizeof(float))),
        error);
}

// Casts one ray per pixel through the volume, in cell units, and writes the depth of the first
// solid sample, or 0 where there is none. The depth buffer must hold width * height floats, and
// both matrices are 16 floats in column-major order.
void renderCpu(const CompressedVolume &volume, const float *view, const float *projection,
               float *depth, int width, int height, const float *floors)
{
    QElapsedTimer clock;
    clock.start();
    const glm::mat4 viewMatrix = glm::make_mat4(view);
    const glm::mat4 inverse = glm::inverse(glm::make_mat4(projection) * viewMatrix);
    const glm::vec3 eye = glm::vec3(glm::inverse(viewMatrix)[3]);
    const float box[2][3] = {{0, 0, 0}, {float(volume.width), float(volume.height), volume.topZ}};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            float &pixel = depth[std::size_t(j) * std::size_t(width) + std::size_t(i)];
            pixel = 0.0f;
            const float nx = 2.0f * float(i) / float(width) - 1.0f;
            // Flipped so that row 0 is the top of the image: j = 0 gives 1, and j = height / 2
            // gives 0.
            const float ny = 1.0f - 2.0f * float(j) / float(height);
            glm::vec4 nearP = inverse * glm::vec4(nx, ny, -1, 1);
            glm::vec4 farP = inverse * glm::vec4(nx, ny, 1, 1);
            if (nearP.w != 0.0f)
                nearP /= nearP.w;
            if (farP.w != 0.0f)
                farP /= farP.w;
            const glm::vec3 dir = glm::normalize(glm::vec3(farP) - glm::vec3(nearP));
            // From the near plane, not the eye: with an orthographic camera every ray would
            // leave the eye and the image would show one ray. Depths stay measured from the eye.
            const glm::vec3 origin(nearP);
            // The ray is clipped against the box one axis at a time; tNear and tFar close in on
            // the stretch that lies inside all three.
            float tNear = -std::numeric_limits<float>::infinity();
            float tFar = std::numeric_limits<float>::infinity();
            bool hit = true;
            for (int a = 0; a < 3 && hit; ++a) {
                float t1 = (box[0][a] - origin[a]) / dir[a];
                float t2 = (box[1][a] - origin[a]) / dir[a];
                // Zero divided by zero: the ray runs parallel to this pair of faces and starts
                // exactly on one of them. The start point then decides, and the stretch stays as
                // it was.
                if (std::isnan(t1) || std::isnan(t2)) {
                    hit = origin[a] >= box[0][a] && origin[a] <= box[1][a];
                    continue;
                }
                // A ray heading down the axis meets the upper face first. From 5 with direction -1
                // in a box from 0 to 10, t1 = 5 and t2 = -5, so they trade places.
                if (t1 > t2)
                    std::swap(t1, t2);
                tNear = std::max(tNear, t1);
                tFar = std::min(tFar, t2);
                hit = tNear <= tFar;
            }
            if (!hit)
                continue;
            // dir has length one, so each step moves one cell edge along the ray. Starting no
            // lower than 0 leaves out what lies before the near plane.
            for (float t = std::max(tNear, 0.0f); t <= tFar; t += 1.0f) {
                const glm::vec3 at = origin + dir * t;
                const float fx = std::floor(at.x);
                const float fy = std::floor(at.y);
                if (volume.isSolid(at.x, at.y, at.z, floors)) {
                    // The distance from the eye along the ray, taken to the lower corner of the
                    // cell. With the eye at height 20 looking straight down, a hit at 7.4 counts
                    // as 7 and gives 13.
                    pixel = (fy - eye.y) * dir.y + (fx - eye.x) * dir.x +
                            (std::floor(at.z) - eye.z) * dir.z;
                    break;
                }
            }
        }
    std::printf("frame time = %d ms\n", int(clock.elapsed()));
}

} // namespace DexelNS
