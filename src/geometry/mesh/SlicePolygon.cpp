#include "SlicePolygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

struct Edge
{
    double x0, y0, x1, y1;
    std::int32_t polygon;
};

// Edges of the closed polygons sorted into horizontal rows by the y range
// they cover, so a crossing count looks only at the edges of one row.
class RowIndex
{
public:
    explicit RowIndex(std::vector<Edge> edges) : m_edges(std::move(edges))
    {
        if (m_edges.empty())
            return;
        m_yMin = m_edges.front().y0;
        double yMax = m_yMin;
        double span = 0.0;
        for (const Edge &e : m_edges) {
            m_yMin = std::min({m_yMin, e.y0, e.y1});
            yMax = std::max({yMax, e.y0, e.y1});
            span += std::abs(e.y1 - e.y0);
        }
        const double height = yMax - m_yMin;
        const std::size_t count = m_edges.size();
        // Enough rows to keep each short, few enough that edges spanning many
        // rows are not stored more than about twice over in total.
        std::size_t rows = 1;
        if (height > 0.0) {
            const double covered = std::max(span / height, 1.0);
            rows = static_cast<std::size_t>(std::max(1.0, static_cast<double>(count) / covered));
            rows = std::min<std::size_t>(rows, std::size_t(1) << 20);
            m_scale = static_cast<double>(rows) / height;
        }
        m_rows = rows;
        std::vector<std::uint32_t> counts(rows + 1, 0);
        for (const Edge &e : m_edges) {
            for (std::size_t r = row(std::min(e.y0, e.y1)); r <= row(std::max(e.y0, e.y1)); ++r)
                ++counts[r + 1];
        }
        for (std::size_t r = 0; r < rows; ++r)
            counts[r + 1] += counts[r];
        m_start = counts;
        m_members.resize(counts[rows]);
        for (std::size_t i = 0; i < m_edges.size(); ++i) {
            const Edge &e = m_edges[i];
            for (std::size_t r = row(std::min(e.y0, e.y1)); r <= row(std::max(e.y0, e.y1)); ++r)
                m_members[counts[r]++] = static_cast<std::uint32_t>(i);
        }
    }

    // Whether (x, y) lies inside the polygons other than skip, even-odd: the
    // ray towards +x crosses an odd number of their edges. Half-open in y, so
    // a vertex on the ray is met by exactly one of its two edges.
    bool insideOthers(double x, double y, std::int32_t skip) const
    {
        if (m_edges.empty())
            return false;
        const double r = (y - m_yMin) * m_scale;
        if (r < 0.0 || r > static_cast<double>(m_rows))
            return false;
        const std::size_t at = row(y);
        bool inside = false;
        for (std::uint32_t k = m_start[at]; k < m_start[at + 1]; ++k) {
            const Edge &e = m_edges[m_members[k]];
            if (e.polygon == skip || (e.y0 > y) == (e.y1 > y))
                continue;
            const double cx = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            if (cx > x)
                inside = !inside;
        }
        return inside;
    }

private:
    std::size_t row(double y) const
    {
        const double r = std::floor((y - m_yMin) * m_scale);
        if (!(r > 0.0))
            return 0;
        return std::min(static_cast<std::size_t>(r), m_rows - 1);
    }

    std::vector<Edge> m_edges;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_members;
    std::size_t m_rows = 1;
    double m_yMin = 0.0;
    double m_scale = 0.0;
};

double signedArea(const std::vector<glm::vec3> &points)
{
    double sum = 0.0;
    for (std::size_t j = 1; j < points.size(); ++j) {
        const glm::vec3 &a = points[j - 1];
        const glm::vec3 &b = points[j];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum * 0.5;
}

} // namespace

void classifyPlanePolygons(std::vector<SlicePolygon> &polygons)
{
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const SlicePolygon &polygon = polygons[i];
        if (!polygon.isClosed())
            continue;
        for (std::size_t j = 1; j < polygon.points.size(); ++j) {
            const glm::vec3 &a = polygon.points[j - 1];
            const glm::vec3 &b = polygon.points[j];
            if (a.x == b.x && a.y == b.y)
                continue;
            edges.push_back({a.x, a.y, b.x, b.y, static_cast<std::int32_t>(i)});
        }
    }
    const RowIndex index(std::move(edges));
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        SlicePolygon &polygon = polygons[i];
        if (polygon.points.empty()) {
            polygon.outer = true;
            polygon.clockwise = false;
            continue;
        }
        const glm::vec3 &first = polygon.points.front();
        polygon.outer = !index.insideOthers(first.x, first.y, static_cast<std::int32_t>(i));
        if (!polygon.isClosed()) {
            polygon.clockwise = false;
            continue;
        }
        const bool clockwise = signedArea(polygon.points) < 0.0;
        if (clockwise == polygon.outer)
            std::reverse(polygon.points.begin(), polygon.points.end());
        polygon.clockwise = !polygon.outer;
    }
}
