/*
 * Builds the per-layer pose pieces of the middle and finish stages from a planner result, and
 * converts points and directions between planning and model coordinates. assemble first sets the
 * frame in the result, because the conversions read it from there, then averages the layer heights
 * and walks the paths. For a path item the tool direction is chosen first, the position is derived
 * from it while still in planning coordinates, and then both are turned into model coordinates.
 * The two public forms share this walk and differ in the piece flags and in which poses ask for
 * the check.
 */
#include "CombinedMds.h"

#include <tridexel/CutterShape.h>

#include <cmath>
#include <map>

namespace fouraxis {

std::array<float, 3> chooseToolDirection(const AccessibilityRecord &access,
                                         const std::array<float, 3> &normal, bool snap)
{
    constexpr float kTurn = 6.2831855f;
    // A full arc has no meaningful middle, so the normal decides; the limit lies 1e-5 below a full
    // turn to allow for rounding. Otherwise a start of 6.0 and a width of 1.0 give 6.5, which
    // wraps to 0.217 below.
    float angle = access.arcWidth >= 6.2831755f ? std::atan2(normal[1], normal[0])
                                                : access.arcStart + access.arcWidth / 2;
    angle = std::fmod(angle, kTurn);
    if (angle < 0)
        angle += kTurn;
    if (snap) {
        int best = -1;
        float bestDistance = 0;
        // For 0.217 with bits 2 and 3 free the distances are 0.042 and 0.045, so bit 2 wins and
        // the angle becomes 0.175. With no bit set the angle stays unsnapped.
        for (int i = 0; i < 72; ++i) {
            if (!((access.bits[std::size_t(i / 64)] >> (i % 64)) & 1u))
                continue;
            const float x = std::fabs(float(i) * 0.08726647f - angle);
            // Measured the short way round: 6.26 is 0.023 away from bit 0.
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
    // Adding r along the normal gives the ball centre, stepping r against the axis its tip. With r
    // = 2, normal (1, 0, 0) and axis (0, 1, 0), a contact at the origin yields (2, -2, 0); with
    // normal and axis alike the contact comes back.
    for (std::size_t k = 0; k < 3; ++k) {
        if (nl > 0)
            out[k] += r * normal[k] / nl;
        if (al > 0)
            out[k] -= r * axis[k] / al;
    }
    return out;
}

std::array<float, 3> rotateToModel(const CombinedMds &mds, const std::array<float, 3> &d)
{
    std::array<float, 3> out{};
    // Multiplies by the transpose of m, which undoes rotateToPlanning as long as m is a pure
    // rotation.
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = mds.m[c] * d[0] + mds.m[3 + c] * d[1] + mds.m[6 + c] * d[2];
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

namespace fouraxis {

namespace {

std::array<float, 3> normalisedOr(const std::array<float, 3> &v,
                                  const std::array<float, 3> &fallback)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test sends a NaN length to the fallback too; the fallback is returned as given,
    // not normalised.
    if (!(l > 0))
        return fallback;
    return {v[0] / l, v[1] / l, v[2] / l};
}

CombinedMds assemble(const PlannerMdsResult &planner, const std::array<float, 3> &axis, bool snap,
                     const tridexel::CutterShape *tool, bool middle)
{
    CombinedMds out;
    out.completed = true;
    out.sliceAxis = axis;
    // The planner stores its matrix by columns, the result by rows.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            out.m[3 * r + c] = planner.frameColumns[3 * c + r];
    out.t = planner.origin;
    // A copy without the shift, so that toModelFrame turns directions without moving them.
    CombinedMds rotation = out;
    rotation.t = {0, 0, 0};
    std::map<std::int32_t, MdsLayer> layers;
    for (const PlannerLayerRecord &record : planner.layers) {
        MdsLayer &layer = layers[record.layerIndex];
        layer.layerIndex = record.layerIndex;
        double sum = 0;
        std::size_t count = 0;
        for (const auto &section : record.sections)
            for (const PlannerContactItem &item : section) {
                const std::array<float, 3> q = toModelFrame(out, item.reference);
                // The height is measured along axis as passed in, so it is a true length only for
                // a unit axis.
                sum += double(axis[0] * q[0] + axis[1] * q[1] + axis[2] * q[2]);
                ++count;
            }
        layer.height = count ? float(sum / double(count)) : 0.0f;
    }
    for (std::size_t v = 0; v < planner.pathGroups.size() && v < planner.layers.size(); ++v) {
        const PlannerLayerRecord &record = planner.layers[v];
        for (const PlannerPath &path : planner.pathGroups[v]) {
            std::vector<MdsPose> poses;
            if (path.polyline >= 0 && std::size_t(path.polyline) < record.sections.size()) {
                const auto &items = record.sections[std::size_t(path.polyline)];
                for (std::size_t k = 0; k < path.items.size(); ++k) {
                    const std::int32_t index = path.items[k];
                    // A bad index ends the path here and keeps the poses before it.
                    if (index < 0 || std::size_t(index) >= items.size())
                        break;
                    const PlannerContactItem &item = items[std::size_t(index)];
                    // access runs parallel to the path's items, so it is read by k and not by
                    // index; past its end the normal serves as the direction.
                    const std::array<float, 3> direction =
                        k < path.access.size()
                            ? chooseToolDirection(path.access[k], item.normal, snap)
                            : item.normal;
                    const std::array<float, 3> point =
                        tool ? toolCenterFromContact(tool, item.contact, item.normal, direction)
                             : item.contact;
                    MdsPose pose;
                    pose.position = toModelFrame(out, point);
                    pose.direction = normalisedOr(toModelFrame(rotation, direction), direction);
                    pose.checkNeeded = middle || !path.marker[1] ? 1 : 0;
                    pose.normal = normalisedOr(toModelFrame(rotation, item.normal), item.normal);
                    for (const auto &mask : item.masks) {
                        pose.masks[0] |= mask[0];
                        pose.masks[1] |= mask[1];
                    }
                    poses.push_back(pose);
                }
            }
            // The first pose is repeated so that the closing move is stored like the others: a
            // closed path of two items becomes three poses, while a single pose is dropped below.
            if (path.closed && poses.size() >= 2)
                poses.push_back(poses.front());
            if (poses.size() < 2)
                continue;
            MdsLayer &layer = layers[path.layerKey];
            layer.layerIndex = path.layerKey;
            layer.pieces.push_back(std::move(poses));
            layer.pieceTags.push_back(path.polyline);
            // The flag takes either marker but the check is lifted by marker[1] alone, so a
            // snapped finish piece with just marker[0] is flagged and still checked.
            layer.pieceFlags.push_back(!middle && snap && (path.marker[0] || path.marker[1]));
        }
    }
    for (auto &[k, layer] : layers)
        out.layers.push_back(std::move(layer));
    return out;
}

} // namespace

CombinedMds assembleFinishCombinedMds(const PlannerMdsResult &planner,
                                      const std::array<float, 3> &axis, bool snap,
                                      const tridexel::CutterShape *tool)
{
    return assemble(planner, axis, snap, tool, false);
}

CombinedMds assembleMiddleCombinedMds(const PlannerMdsResult &planner,
                                      const std::array<float, 3> &axis, bool snap,
                                      const tridexel::CutterShape *tool)
{
    return assemble(planner, axis, snap, tool, true);
}

} // namespace fouraxis
