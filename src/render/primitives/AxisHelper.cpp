/*
 * Builds a triad of coloured lines with a labelled icon at each tip, for both directions of the
 * three axes. The constructor makes all twelve children and hides them; placeAt() then moves the
 * pivot and shows the six that suit the height. The signs of the shown axes are kept in axisSigns,
 * which must change together with the visible set.
 */
#include "internal/AxisHelper.h"

#include "Line3DGeometry.h"
#include "Material.h"
#include "MeshBasicMaterial.h"
#include "internal/Sprite.h"
#include "../core/internal/DataPaths.h"

#include <array>
#include <string>

namespace {

constexpr glm::vec3 kRed(1.0f, 0.0f, 0.0f);
constexpr glm::vec3 kGreen(0.0f, 1.0f, 0.0f);
constexpr glm::vec3 kBlue(0.0f, 0.0f, 1.0f);

Sprite *makeAxisIcon(float length, const char *file, const char *name, const glm::vec3 &colour,
                     const glm::vec3 &position)
{
    // The icon measures a quarter of the axis length, so the triad keeps its proportions at any
    // size.
    auto *icon =
        new Sprite(glm::vec2(length / 4.0f), installDataPath(std::string("ui/icons/") + file));
    icon->name = name;
    icon->material->color = colour;
    icon->setPosition(position);
    return icon;
}

Mesh *makeAxisLine(const glm::vec3 &end, const glm::vec3 &colour)
{
    // Lines start at the local origin, so moving the helper carries them along. They are not
    // pickable themselves, which leaves picking to the other children.
    auto *line = new Mesh(new Line3DGeometry({glm::vec3(0.0f), end}), new MeshBasicMaterial(colour),
                          MeshKind::Ordinary);
    line->pickable = false;
    return line;
}

} // namespace

AxisHelper::AxisHelper(float length)
    : Mesh(meshName, nullptr, MeshKind::Ordinary), axisLength(length)
{
    pickChildren = true;
    const float L = length;
    xIcon = makeAxisIcon(L, "x.png", "array x", kRed, {L, 0, 0});
    yIcon = makeAxisIcon(L, "y.png", "array y", kGreen, {0, L, 0});
    zIcon = makeAxisIcon(L, "z.png", "array z", kBlue, {0, 0, L});
    // The negative directions reuse the pictures and colours of the positive ones; only the names
    // and places differ.
    negXIcon = makeAxisIcon(L, "x.png", "array nx", kRed, {-L, 0, 0});
    negYIcon = makeAxisIcon(L, "y.png", "array ny", kGreen, {0, -L, 0});
    negZIcon = makeAxisIcon(L, "z.png", "array nz", kBlue, {0, 0, -L});
    for (Mesh *icon : {xIcon, yIcon, zIcon, negXIcon, negYIcon, negZIcon})
        add(icon);
    xLine = makeAxisLine({L, 0, 0}, kRed);
    yLine = makeAxisLine({0, L, 0}, kGreen);
    zLine = makeAxisLine({0, 0, L}, kBlue);
    negXLine = makeAxisLine({-L, 0, 0}, kRed);
    negYLine = makeAxisLine({0, -L, 0}, kGreen);
    negZLine = makeAxisLine({0, 0, -L}, kBlue);
    for (Mesh *line : {xLine, yLine, zLine, negXLine, negYLine, negZLine})
        add(line);
    for (Mesh *child : children)
        child->setVisible(false);
}

AxisHelper::~AxisHelper() = default;

void AxisHelper::placeAt(const glm::vec3 &p)
{
    placedAt = p;
    setPivot(p);
    // The previous placement may have shown the opposite half, so everything is hidden before the
    // new choice.
    for (Mesh *child : children)
        child->setVisible(false);
    // The small margin keeps a point on the plane upright despite rounding: z = -0.005 still
    // counts as above, z = -5 does not.
    const bool upright = p.z > -0.01f;
    const float s = upright ? 1.0f : -1.0f;
    // A diagonal matrix: at z = -5 it is (-1, 1, -1), which flips x and z but keeps y. Two flips
    // make a rotation, so the triad stays right-handed.
    axisSigns = glm::mat3(0.0f);
    axisSigns[0][0] = s;
    axisSigns[1][1] = 1.0f;
    axisSigns[2][2] = s;
    // Below the work plane: the triad turned half a turn about Y.
    const std::array<Mesh *, 6> shown =
        upright ? std::array<Mesh *, 6>{xLine, xIcon, yLine, yIcon, zLine, zIcon}
                : std::array<Mesh *, 6>{negXLine, negXIcon, yLine, yIcon, negZLine, negZIcon};
    for (Mesh *m : shown)
        m->setVisible(true);
}
