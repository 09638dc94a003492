/*
 * Builds ruler geometries from a rectangle and a height, and checks the line vertices, colours,
 * indices and text labels that result. The rectangle is given as first x, last x, first z, last z.
 * Lines are read back from the vertex list in pairs, while the labels are read from the one shared
 * TextRenderer, which a rebuild fills anew.
 */
#include <render/core/internal/TextRenderer.h>
#include <render/primitives/internal/RulerGeomertry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The x (or z) coordinates of the lines whose two ends share that
// coordinate, with their colour's grey level.
std::multiset<std::pair<float, float>> linesAcross(const RulerGeomertry &ruler, bool alongX)
{
    // A multiset keeps duplicates, so a line drawn twice shows up in the counts.
    std::multiset<std::pair<float, float>> lines;
    const auto &p = ruler.position.values;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        const float a = alongX ? p[i].x : p[i].z;
        const float b = alongX ? p[i + 1].x : p[i + 1].z;
        const float across = alongX ? p[i].z : p[i].x;
        const float acrossEnd = alongX ? p[i + 1].z : p[i + 1].x;
        // Exact comparison is enough because both ends are given the same coordinate; the second
        // test leaves out pairs without length.
        if (a == b && across != acrossEnd)
            lines.insert({a, ruler.color.values[i].r});
    }
    return lines;
}

std::vector<std::string> labelTexts()
{
    std::vector<std::string> texts;
    for (const TextLabel &label : TextRenderer::instance().labels)
        texts.push_back(label.text);
    // Sorting frees the comparison from the order in which the labels were added.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST(RulerGeometry, WorkAreaOfTwoHundredByHundredGetsMajorAndMinorLinesWithLabels)
{
    RulerGeomertry ruler(glm::vec4(0, 200, 0, 100), 0.0f);
    // Across x there are 3 major and 18 minor lines, across z 2 and 9. That makes 32 lines of two
    // vertices each.
    ASSERT_EQ(ruler.position.values.size(), 64u);
    EXPECT_EQ(ruler.color.values.size(), 64u);
    EXPECT_EQ(ruler.normal.values.size(), 64u);
    EXPECT_EQ(ruler.uv.values.size(), 64u);
    EXPECT_EQ(ruler.indexCount(), 64u);
    EXPECT_EQ(ruler.drawMode, kDrawLines);
    for (const glm::vec3 &p : ruler.position.values)
        EXPECT_EQ(p.y, 0.0f);

    const auto across = linesAcross(ruler, true);
    std::multiset<std::pair<float, float>> expected;
    for (float x : {0.0f, 100.0f, 200.0f})
        expected.insert({x, 0.3f});
    for (int x = 10; x < 200; x += 10) {
        // The line at 100 is already there as a major line and must not be drawn again as a minor
        // one.
        if (x != 100)
            expected.insert({static_cast<float>(x), 0.1f});
    }
    EXPECT_EQ(across, expected);
    const auto along = linesAcross(ruler, false);
    EXPECT_EQ(along.count({0.0f, 0.3f}) + along.count({100.0f, 0.3f}), 2u);
    EXPECT_EQ(along.size(), 11u);

    // Each major line is labelled twice, and the z direction is labelled Y: 3 and 2 major lines
    // give 10 labels.
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"X0", "X0", "X100", "X100", "X200", "X200",
                                                      "Y0", "Y0", "Y100", "Y100"}));
    for (const TextLabel &label : TextRenderer::instance().labels) {
        EXPECT_EQ(label.right, glm::vec3(1, 0, 0));
        EXPECT_EQ(label.up, glm::vec3(0, 0, 1));
        EXPECT_EQ(label.color, label.text[0] == 'X' ? glm::vec3(1, 1, 0) : glm::vec3(0, 1, 1));
    }
}

TEST(RulerGeometry, HeightLowersThePlaneAndRebuildReplacesLinesAndLabels)
{
    RulerGeomertry ruler(glm::vec4(0, 200, 0, 100), 5.0f);
    for (const glm::vec3 &p : ruler.position.values)
        EXPECT_EQ(p.y, -5.0f);
    // This label does not come from the ruler. It must be gone afterwards too, since rebuild
    // replaces the whole shared list.
    TextRenderer::instance().labels.push_back(TextLabel{});
    ruler.rebuild(glm::vec4(0, 100, 0, 100), 0.0f);
    // 2 major and 9 minor lines each way.
    EXPECT_EQ(ruler.position.values.size(), 44u);
    EXPECT_EQ(ruler.color.values.size(), 44u);
    EXPECT_EQ(ruler.indices.values.size(), 44u);
    // The indices number the vertices from 0, so 44 vertices end at 43.
    EXPECT_EQ(ruler.indices.values.back(), 43u);
    EXPECT_EQ(ruler.boundingBox.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(ruler.boundingBox.max, glm::vec3(100, 0, 100));
    EXPECT_EQ(labelTexts(),
              (std::vector<std::string>{"X0", "X0", "X100", "X100", "Y0", "Y0", "Y100", "Y100"}));
}

TEST(RulerGeometry, ReversedWidthGivesOnlyTheDepthLinesDrawnBackwards)
{
    RulerGeomertry ruler(glm::vec4(100, 0, 0, 100), 0.0f);
    EXPECT_TRUE(linesAcross(ruler, true).empty());
    ASSERT_FALSE(ruler.position.values.empty());
    // The first line lies at z 0 and runs from the rectangle's last x, 0, to its first, 100.
    EXPECT_EQ(ruler.position.values[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(ruler.position.values[1], glm::vec3(100, 0, 0));
    for (const std::string &text : labelTexts())
        EXPECT_EQ(text[0], 'Y');
}

// Lines sit on whole tens and hundreds of the running coordinate, so an
// unaligned start puts them outside the rectangle.
TEST(RulerGeometry, UnalignedStartSnapsLinesTowardZero)
{
    RulerGeomertry ruler(glm::vec4(-150, 0, 35, 60), 0.0f);
    const auto across = linesAcross(ruler, true);
    // -150 is cut to -100; rounding down would give -200.
    EXPECT_EQ(across.count({-100.0f, 0.3f}), 1u);
    EXPECT_EQ(across.count({0.0f, 0.3f}), 1u);
    const auto along = linesAcross(ruler, false);
    EXPECT_EQ(along.count({30.0f, 0.1f}), 1u);
    EXPECT_EQ(along.count({0.0f, 0.3f}), 1u);
}

TEST(RulerGeometry, CloneKeepsTheHeightAndLines)
{
    RulerGeomertry ruler(glm::vec4(0, 100, 0, 100), 2.0f);
    std::unique_ptr<Geometry> copy(ruler.clone());
    // The cast shows that the clone is a ruler again and not just a plain geometry.
    auto *same = dynamic_cast<RulerGeomertry *>(copy.get());
    ASSERT_NE(same, nullptr);
    // The height is stored negated, as the y of the plane: 2 becomes -2.
    EXPECT_EQ(same->height, -2.0f);
    EXPECT_EQ(same->position.values, ruler.position.values);
    EXPECT_EQ(same->color.values, ruler.color.values);
}
