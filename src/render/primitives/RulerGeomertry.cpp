/*
 * Builds a ruled grid on a horizontal plane, with major lines every 100 units, minor lines every
 * 10 and labels at both ends of the major ones. The lines go into this geometry, but the labels go
 * into the list of the shared TextRenderer, which each rebuild empties first. So the labels belong
 * to whichever ruler was rebuilt last, and cloning leaves them alone.
 */
#include "internal/RulerGeomertry.h"

#include "../core/internal/TextRenderer.h"

#include <cmath>
#include <string>

namespace {

constexpr glm::vec3 kRulerMajorColour(0.3f);
constexpr glm::vec3 kRulerMinorColour(0.1f);
constexpr glm::vec3 kRulerXLabelColour(1.0f, 1.0f, 0.0f);
constexpr glm::vec3 kRulerYLabelColour(0.0f, 1.0f, 1.0f);

// The coordinate truncated toward zero to a whole multiple of step.
float rulerSnap(float c, float step)
{
    // 250 gives 200 and -250 gives -200.
    return std::trunc(c / step) * step;
}

bool onMajorLine(float m)
{
    // Exact comparison works because m is already snapped to a multiple of 10; for -200 fmod gives
    // -0.0, which also equals 0.
    return std::fmod(m, 100.0f) == 0.0f;
}

TextLabel rulerLabel(const glm::vec3 &p, const std::string &text, const glm::vec3 &colour,
                     int horizontal, int vertical)
{
    TextLabel label;
    label.position = p;
    label.text = text;
    label.color = colour;
    label.horizontalAlign = horizontal;
    label.verticalAlign = vertical;
    // These two axes lay the text flat in the XZ plane, the plane of the grid.
    label.right = glm::vec3(1.0f, 0.0f, 0.0f);
    label.up = glm::vec3(0.0f, 0.0f, 1.0f);
    return label;
}

std::string rulerText(char axis, float g)
{
    // The cast to an integer drops any fraction and also turns -0.0 into 0, so the text reads "X0"
    // and not "X-0".
    return std::string(1, axis) + std::to_string(static_cast<long long>(g));
}

} // namespace

RulerGeomertry::RulerGeomertry(const glm::vec4 &rect, float h)
{
    rebuild(rect, h);
}

Geometry *RulerGeomertry::clone() const
{
    auto *copy = new RulerGeomertry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void RulerGeomertry::rebuild(const glm::vec4 &rect, float h)
{
    // Set before buildLines(), which reads it as the y of every line. A positive h puts the grid
    // below y = 0.
    height = -h;
    // The count is in vertices, two per line, and sizes the normals, uvs and indices to match the
    // positions.
    const int n = buildLines(rect);
    normal.setData(std::vector<glm::vec3>(n, glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(n, glm::vec2(0.5f)));
    std::vector<std::uint32_t> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    indices.setData(order);
    drawMode = kDrawLines;
    uploadBuffers(true, false);
}

int RulerGeomertry::buildLines(const glm::vec4 &rect)
{
    // The rectangle is packed as x range, then z range, not as corner and size.
    const float xmin = rect.x, xmax = rect.y, zmin = rect.z, zmax = rect.w;
    const float y = height;
    std::vector<TextLabel> &labels = TextRenderer::instance().labels;
    labels.clear();
    std::vector<glm::vec3> points;
    std::vector<glm::vec3> colours;
    auto segment = [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour) {
        points.push_back(a);
        points.push_back(b);
        colours.push_back(colour);
        colours.push_back(colour);
    };
    for (float c = xmin; c <= xmax; c += 100.0f) {
        const float g = rulerSnap(c, 100.0f);
        segment({g, y, zmax}, {g, y, zmin}, kRulerMajorColour);
        labels.push_back(rulerLabel({g, y, zmin}, rulerText('X', g), kRulerXLabelColour, 2, 0));
        labels.push_back(rulerLabel({g, y, zmax}, rulerText('X', g), kRulerXLabelColour, 2, 2));
    }
    // From xmin = 0, c runs 1, 11, 21 and snaps to 0, 10, 20; the 0 is skipped because the major
    // loop has drawn it.
    for (float c = xmin + 1.0f; c < xmax; c += 10.0f) {
        const float m = rulerSnap(c, 10.0f);
        if (!onMajorLine(m))
            segment({m, y, zmax}, {m, y, zmin}, kRulerMinorColour);
    }
    // Lines of constant z carry the letter Y, so the ruler's Y axis is the scene's z.
    for (float c = zmin; c <= zmax; c += 100.0f) {
        const float g = rulerSnap(c, 100.0f);
        segment({xmax, y, g}, {xmin, y, g}, kRulerMajorColour);
        labels.push_back(rulerLabel({xmin, y, g}, rulerText('Y', g), kRulerYLabelColour, 0, 2));
        labels.push_back(rulerLabel({xmax, y, g}, rulerText('Y', g), kRulerYLabelColour, 2, 2));
    }
    for (float c = zmin + 1.0f; c < zmax; c += 10.0f) {
        const float m = rulerSnap(c, 10.0f);
        if (!onMajorLine(m))
            segment({xmax, y, m}, {xmin, y, m}, kRulerMinorColour);
    }
    position.setData(points);
    color.setData(colours);
    return static_cast<int>(points.size());
}
