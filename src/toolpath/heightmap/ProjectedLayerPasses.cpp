#include "FBVH.h"

#include <algorithm>

namespace fbvh {

namespace {

// Points this far above topZ are above the stock.
constexpr double kProjectedAboveTop = 0.001;

} // namespace

std::vector<glm::vec4> FBVH::emitProjectedLayerPasses(std::vector<std::vector<glm::vec3>> polylines,
                                                      bool singlePass) const
{
    std::vector<glm::vec4> out;
    // One polyline clamped to h and thinned. Filtered, the points above the stock are left
    // out and split it: a straight move across them would run through the part standing there.
    // Each piece is thinned as soon as it is whole: only one is held unthinned.
    std::vector<glm::vec4> piece;
    // `spent`: the polyline is let go once its pieces are made, before they are thinned.
    const auto piecesAt = [this, &piece](std::vector<glm::vec3> &polyline, float h, bool filtered,
                                         bool spent) {
        const auto kept = [&](const glm::vec3 &p) {
            return !filtered || double(p.z) - double(topZ) <= kProjectedAboveTop;
        };
        std::vector<std::vector<glm::vec4>> pieces;
        const std::size_t n = polyline.size();
        for (std::size_t i = 0; i < n;) {
            if (!kept(polyline[i])) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < n && kept(polyline[end]))
                ++end;
            piece.clear();
            piece.reserve(end - i);
            for (; i < end; ++i) {
                const glm::vec3 &p = polyline[i];
                piece.emplace_back(p.x, p.y, std::max(p.z, h), 0.0f);
            }
            // Unfiltered, one piece takes the whole polyline.
            if (spent && !filtered)
                std::vector<glm::vec3>().swap(polyline);
            pieces.push_back(thinStraightRunsOverRidges(piece));
            // The thinning's list grew by doubling: the passes kept until the end are kept
            // at their size.
            if (pieces.back().capacity() > pieces.back().size() + pieces.back().size() / 8)
                pieces.back().shrink_to_fit();
        }
        return pieces;
    };
    if (singlePass) {
        // Every pass first, then the list at its size: a list of millions of points doubling
        // as it grows would hold it up to three times over. A ramp adds points of its own.
        std::vector<std::vector<glm::vec4>> passes;
        for (auto &polyline : polylines) {
            for (auto &pass : piecesAt(polyline, bottomZ, false, true))
                passes.push_back(std::move(pass));
        }
        std::vector<glm::vec4>().swap(piece);
        if (!rampEnabled) {
            std::size_t total = 0;
            for (const auto &pass : passes)
                total += pass.size();
            out.reserve(total);
        }
        for (auto &pass : passes) {
            const float first = pass.front().z;
            appendPass(out, std::move(pass), true, -bottomZ, first);
        }
        return out;
    }

    const int layers = layerCount(polylines);
    float level = topZ - stepDown;
    bool firstLayer = true;
    for (int k = 0; k < layers; ++k) {
        if (allPointsAbove(polylines, level)) {
            if (level < bottomZ)
                return out;
            break; // the part stands above this level everywhere: only the last pass is left
        }
        for (auto &polyline : polylines)
            for (auto &pass : piecesAt(polyline, level, true, false))
                appendPass(out, std::move(pass), k == 0, stepDown, level);
        level -= stepDown;
        firstLayer = false;
    }
    for (auto &polyline : polylines)
        for (auto &pass : piecesAt(polyline, bottomZ, true, false))
            appendPass(out, std::move(pass), firstLayer, stepDown, level);
    return out;
}

} // namespace fbvh
