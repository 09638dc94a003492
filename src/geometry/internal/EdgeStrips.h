#pragma once

// Edges filed by the strips of one coordinate they span, each edge in every strip it meets:
// a question about a point or an edge then walks the few edges of its own strips.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Clip::Internal {

struct EdgeStrips
{
    double low = 0.0;
    double scale = 0.0;
    std::size_t count = 0;
    // The edges of strip k are edges[starts[k]] up to edges[starts[k + 1]].
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> edges;

    // The strip of v, the first or last for values beyond [from, to].
    std::size_t strip(double v) const
    {
        // Clamped before the cast: a point far outside a narrow ring's span lies past any size_t.
        const double at = std::min((v - low) * scale, double(count - 1));
        return at > 0.0 ? static_cast<std::size_t>(at) : std::size_t(0);
    }

    // Files edges 0..n-1 over [from, to], span(i) giving the low and high end of edge i.
    template <typename Span> void file(std::size_t n, double from, double to, Span span)
    {
        // A few edges a strip on a ring of ordinary shape; fewer strips where long edges would
        // be filed in so many that the table outgrows the ring by far (a comb of full-height
        // teeth would otherwise file about n * n / 4).
        low = from;
        count = std::clamp<std::size_t>(n / 4, 1, std::size_t(1) << 16);
        for (;;) {
            scale = to > from ? double(count) / (to - from) : 0.0;
            std::size_t filed = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::pair<double, double> s = span(i);
                filed += strip(s.second) - strip(s.first) + 1;
            }
            if (count == 1 || filed <= 8 * n + 64)
                break;
            count /= 2;
        }
        starts.assign(count + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::pair<double, double> s = span(i);
            for (std::size_t k = strip(s.first), last = strip(s.second); k <= last; ++k)
                ++starts[k + 1];
        }
        for (std::size_t k = 0; k < count; ++k)
            starts[k + 1] += starts[k];
        edges.resize(starts[count]);
        std::vector<std::uint32_t> at(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::pair<double, double> s = span(i);
            for (std::size_t k = strip(s.first), last = strip(s.second); k <= last; ++k)
                edges[at[k]++] = static_cast<std::uint32_t>(i);
        }
    }
};

} // namespace Clip::Internal
