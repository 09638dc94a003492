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
    const auto piecesAt = [this](const std::vector<glm::vec3> &polyline, float h, bool filtered) {
        std::vector<std::vector<glm::vec4>> pieces(1);
        for (const glm::vec3 &p : polyline) {
            if (!filtered || double(p.z) - double(topZ) <= kProjectedAboveTop)
                pieces.back().emplace_back(p.x, p.y, std::max(p.z, h), 0.0f);
            else if (!pieces.back().empty())
                pieces.emplace_back();
        }
        if (pieces.back().empty())
            pieces.pop_back();
        for (auto &piece : pieces)
            piece = thinStraightRunsOverRidges(piece);
        return pieces;
    };
    if (singlePass) {
        for (const auto &polyline : polylines)
            for (auto &pass : piecesAt(polyline, bottomZ, false)) {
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
        for (const auto &polyline : polylines)
            for (auto &pass : piecesAt(polyline, level, true))
                appendPass(out, std::move(pass), k == 0, stepDown, level);
        level -= stepDown;
        firstLayer = false;
    }
    for (const auto &polyline : polylines)
        for (auto &pass : piecesAt(polyline, bottomZ, true))
            appendPass(out, std::move(pass), firstLayer, stepDown, level);
    return out;
}

} // namespace fbvh
