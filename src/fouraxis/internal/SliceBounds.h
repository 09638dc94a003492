#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace fouraxis {

// Points one slice contour may hold. Offsetting a contour whose points lie far closer together
// than the offset takes time growing with the square of their number: a cylinder of 200,000
// slivers gave contours that took minutes in one offset, with no Stop heard.
constexpr std::size_t kMostContourPoints = 20000;

// A slicer's contour past kMostContourPoints.
class SliceContourTooLarge : public std::length_error
{
public:
    explicit SliceContourTooLarge(std::size_t points)
        : std::length_error("A slice contour of " + std::to_string(points) + " points"),
          m_points(points)
    {
    }
    std::size_t points() const { return m_points; }

private:
    std::size_t m_points;
};

template <typename Contours>
void checkContourPoints(const Contours &contours)
{
    for (const auto &contour : contours)
        if (contour.size() > kMostContourPoints)
            throw SliceContourTooLarge(contour.size());
}

} // namespace fouraxis
