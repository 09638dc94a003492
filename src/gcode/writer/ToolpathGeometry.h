#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace gcode {

// A read-only view of one per-vertex list owned elsewhere (the preview geometry, a test's
// vector). at() checks the index: lists need not be as long as the positions list.
template <typename T>
class ListView
{
public:
    ListView() = default;
    ListView(const T *data, std::size_t size) : m_data(data), m_size(size) {}
    ListView(const std::vector<T> &list) : m_data(list.data()), m_size(list.size()) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T *data() const { return m_data; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    const T &at(std::size_t i) const
    {
        if (i >= m_size)
            throw std::out_of_range("invalid vector subscript");
        return m_data[i];
    }

private:
    const T *m_data = nullptr;
    std::size_t m_size = 0;
};

// The lists of a toolpath's G-code geometry that the writers read, free of any GL object. The
// writers never change them; the owner keeps them alive for the call.
struct ToolpathGeometry
{
    // x, y, z in mm, in machining order (pairs of segment ends for the arc fitter).
    ListView<glm::vec3> positions;
    // One per point: exactly (1, 0, 0) marks a point reached by a move that does not cut.
    ListView<glm::vec3> colours;
    // Milling: 1 = retract to startZ before the move to this point. Rotary relief: the A angle
    // in thousandths of a degree.
    ListView<std::int32_t> pointMarkers;
    // Rotary relief: non-zero gives the point a negative radial height. May be empty.
    ListView<std::int32_t> pointFlags;
    // Rotary relief: feed factors; tangential knife: the C angle in degrees. May be empty.
    ListView<double> pointValues;
    // Four-axis relief: the A position of the whole toolpath, degrees.
    double rotationAngle = 0.0;
};

// Pixels of an engraving image: line 0 first, each pixel bytesPerPixel bytes (3 or 4) whose
// first three are its colour components (RGB, RGBA or a little-endian 32-bit ARGB word: only
// their sum matters). Alpha is ignored.
struct RasterImageView
{
    const std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    int bytesPerPixel = 4;

    bool isWhite(int column, int line) const
    {
        const std::uint8_t *p = pixels + line * bytesPerLine + column * bytesPerPixel;
        return (double(p[1]) + double(p[0]) + double(p[2])) / 3.0 == 255.0;
    }
};

} // namespace gcode
