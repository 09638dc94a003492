#include "CombinedMds.h"

#include <tridexel/CutterShape.h>

#include <cmath>

namespace fouraxis {

std::array<float, 3> chooseToolDirection(const AccessibilityRecord &access,
                                         const std::array<float, 3> &normal, bool snap)
{
    constexpr float kTurn = 6.2831855f;
    float angle = access.arcWidth >= 6.2831755f ? std::atan2(normal[1], normal[0])
                                                : access.arcStart + access.arcWidth / 2;
    angle = std::fmod(angle, kTurn);
    if (angle < 0)
        angle += kTurn;
    if (snap) {
        int best = -1;
        float bestDistance = 0;
        for (int i = 0; i < 72; ++i) {
            if (!((access.bits[std::size_t(i / 64)] >> (i % 64)) & 1u))
                continue;
            const float x = std::fabs(float(i) * 0.08726647f - angle);
            const float d = std::min(x, kTurn - x);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best >= 0)
            angle = float(best) * 0.08726647f;
    }
    return {std::cos(angle), std::sin(angle), 0};
}

std::array<float, 3> toolCenterFromContact(const tridexel::CutterShape *tool,
                                           const std::array<float, 3> &contact,
                                           const std::array<float, 3> &normal,
                                           const std::array<float, 3> &axis)
{
    const float r = tool && tool->kind == tridexel::TaperedBallEnd && tool->variant == 1
                        ? float(tool->tipDiameter / 2)
                        : 0.0f;
    if (r == 0)
        return contact;
    const float nl =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const float al = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // A zero normal or axis leaves its term out rather than poisoning the point.
    std::array<float, 3> out = contact;
    for (std::size_t k = 0; k < 3; ++k) {
        if (nl > 0)
            out[k] += r * normal[k] / nl;
        if (al > 0)
            out[k] -= r * axis[k] / al;
    }
    return out;
}

std::array<float, 3> toModelFrame(const CombinedMds &mds, const std::array<float, 3> &p)
{
    const float d[3] = {p[0] - mds.t[0], p[1] - mds.t[1], p[2] - mds.t[2]};
    std::array<float, 3> out{};
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = mds.m[c] * d[0] + mds.m[3 + c] * d[1] + mds.m[6 + c] * d[2];
    return out;
}

std::array<float, 3> rotateToPlanning(const CombinedMds &mds, const std::array<float, 3> &d)
{
    std::array<float, 3> out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = mds.m[3 * r] * d[0] + mds.m[3 * r + 1] * d[1] + mds.m[3 * r + 2] * d[2];
    return out;
}

std::array<float, 3> toPlanningFrame(const CombinedMds &mds, const std::array<float, 3> &q)
{
    std::array<float, 3> out = rotateToPlanning(mds, q);
    for (std::size_t r = 0; r < 3; ++r)
        out[r] += mds.t[r];
    return out;
}

} // namespace fouraxis
