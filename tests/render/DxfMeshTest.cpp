/*
 * Checks how DXF drawings become layer groups of line, arc and circle meshes, and how finely the
 * geometry classes cut curves and thin polylines. The loader tests write a small drawing into a
 * temporary directory through the fixture, load it and look at the groups, their children and the
 * vertices. The plain tests at the end call LineGeometry and ArcGeometry directly, with values on
 * both sides of their tolerances.
 */
#include "DxfFixture.h"

#include <render/primitives/internal/ArcGeometry.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/view/ModelLoader.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace dxftest;

class DxfMeshTest : public ::testing::Test
{
protected:
    // The file is closed before its path is returned, so buffered bytes are on disk when the
    // loader opens it. It lasts as long as the fixture's temporary directory.
    std::wstring write(const QString &name, const std::string &content)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(content));
        f.close();
        return f.fileName().toStdWString();
    }

    // The loader hands back raw pointers. Wrapping them makes the result the owner, so pointers to
    // groups and children are good while the returned vector lives.
    std::vector<std::unique_ptr<Mesh>> load(const std::wstring &path)
    {
        std::vector<std::unique_ptr<Mesh>> owned;
        for (Mesh *m : loader.load(path, 0, false))
            owned.emplace_back(m);
        return owned;
    }

    QTemporaryDir dir;
    ModelLoader loader;
};

namespace {

bool startsWith(const std::string &s, const char *prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

TEST_F(DxfMeshTest, OneGroupPerLayerInNameOrder)
{
    std::vector<int> stages;
    loader.progress = [&](int s) { stages.push_back(s); };
    // Layer B comes first in the file and A after it, so the order of the groups has to come from
    // the names. The two lines on B do not touch and therefore stay separate children, in file
    // order around the circle. The upper-case extension must be accepted too.
    const auto groups =
        load(write("plan.DXF", drawing(line("B", 0, 0, 1, 0) + circle("B", 5, 5, 2) +
                                       arc("A", 0, 0, 1, 0, 90) + line("B", 10, 0, 11, 0))));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->name, "A");
    EXPECT_EQ(groups[1]->name, "B");
    EXPECT_EQ(groups[0]->kind, 256);
    ASSERT_EQ(groups[0]->children.size(), 1u);
    ASSERT_EQ(groups[1]->children.size(), 3u);
    EXPECT_TRUE(startsWith(groups[0]->children[0]->name, "arc_"));
    EXPECT_TRUE(startsWith(groups[1]->children[0]->name, "spline_"));
    EXPECT_TRUE(startsWith(groups[1]->children[1]->name, "circle_"));
    EXPECT_NE(groups[1]->children[0]->name, groups[1]->children[2]->name);
    for (const Mesh *m : groups[1]->children) {
        EXPECT_EQ(m->kind, MeshKind::Shape);
        EXPECT_NE(dynamic_cast<MeshInstanceLineMaterial *>(m->material), nullptr);
    }
    const auto *circle = dynamic_cast<CircleGeometry *>(groups[1]->children[1]->geometry);
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->centerX, 5.0f);
    // Stage 4 is reported four times for this drawing of four entities.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 4, 4, 4, 4, 5}));
    EXPECT_EQ(loader.loadedMeshes.size(), 2u);
}

// A circle is cut into chords within 0.001 of it: a radius of 51 once gave
// 64 000 segments, one per 0.005 of its length.
TEST_F(DxfMeshTest, CircleChordsFollowTheTolerance)
{
    const auto groups = load(write("hole.dxf", drawing(circle("0", 10, 20, 51))));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->children.size(), 1u);
    const auto *c = dynamic_cast<CircleGeometry *>(groups[0]->children[0]->geometry);
    ASSERT_NE(c, nullptr);
    const int n = c->segmentCount;
    // The gap between a chord and its arc is r * (1 - cos(pi / n)). For a radius of 51 that is
    // about 0.000999 with 502 segments and 0.001003 with 501, so the pair of checks asks for the
    // smallest count within the tolerance.
    EXPECT_LE(51.0 * (1.0 - std::cos(glm::pi<double>() / n)), 0.001);
    EXPECT_GT(51.0 * (1.0 - std::cos(glm::pi<double>() / (n - 1))), 0.001);
    ASSERT_EQ(c->position.values.size(), 2u * static_cast<std::size_t>(n));
    for (const glm::vec3 &p : c->position.values)
        EXPECT_NEAR(std::hypot(p.x - 10.0f, p.y - 20.0f), 51.0f, 1e-4f);
}

TEST_F(DxfMeshTest, ClosedContourEndsOnItsStart)
{
    // The lines meet end to end, so they have to be joined into one child instead of four.
    const auto groups =
        load(write("square.dxf", drawing(line("0", 0, 0, 4, 0) + line("0", 4, 0, 4, 4) +
                                         line("0", 4, 4, 0, 4) + line("0", 0, 4, 0, 0))));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->children.size(), 1u);
    const auto &p = groups[0]->children[0]->geometry->position.values;
    // Four segments as vertex pairs, the last ending where the first begins.
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p.front(), p.back());
    EXPECT_EQ(groups[0]->children[0]->geometry->drawMode, kDrawLines);
}

TEST_F(DxfMeshTest, UnreadableDrawingSaysSo)
{
    EXPECT_TRUE(load(write("broken.dxf", "not a drawing")).empty());
    EXPECT_FALSE(loader.lastError.isEmpty());
    // This drawing can be parsed but holds nothing that becomes a mesh; that too has to give no
    // groups and an error text.
    EXPECT_TRUE(load(write("points.dxf", drawing(record("POINT", {{8, "0"}})))).empty());
    EXPECT_FALSE(loader.lastError.isEmpty());
}

TEST_F(DxfMeshTest, InstalledDrawingGivesNamedLayerGroups)
{
    QDirIterator it(QStringLiteral("/usr/share/librecad"), {QStringLiteral("*.dxf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    if (files.isEmpty())
        GTEST_SKIP() << "no DXF drawings installed";
    // Sorting makes the choice independent of directory order: the first file by name that yields
    // groups is checked, and the test then returns.
    files.sort();
    for (const QString &file : files) {
        const auto groups = load(file.toStdWString());
        if (groups.empty())
            continue;
        std::string previous;
        for (const auto &g : groups) {
            EXPECT_EQ(g->kind, 256);
            EXPECT_FALSE(g->children.empty()) << g->name;
            // Strictly ascending names also rule out two groups for the same layer.
            EXPECT_TRUE(previous.empty() || previous < g->name);
            previous = g->name;
            for (const Mesh *m : g->children) {
                const Box3 &box = m->geometry->boundingBox;
                if (box.isEmpty())
                    continue;
                EXPECT_LT(std::fabs(box.min.x), 1e7f) << file.toStdString();
                EXPECT_EQ(box.min.z, 0.0f);
            }
        }
        return;
    }
    FAIL() << "no installed drawing gave a layer";
}

TEST(LineGeometry, SimplifiesWithinAThousandth)
{
    LineGeometry g;
    // The repeated point adds nothing, and at x 1 the straight line runs at y 0.0005, within a
    // thousandth of the point there. One segment of two vertices remains, at the height given as
    // second argument.
    g.setPolyline({{0, 0}, {1, 0}, {1, 0}, {2, 0.001f}}, 3.0f);
    ASSERT_EQ(g.position.values.size(), 2u);
    EXPECT_EQ(g.position.values[1], glm::vec3(2.0f, 0.001f, 3.0f));
    // A bend of 0.0025 stays: thinned by a hundredth, drawings lost what a cut may stray.
    LineGeometry bend;
    bend.setPolyline({{0, 0}, {1, 0}, {2, 0.005f}}, 3.0f);
    EXPECT_EQ(bend.position.values.size(), 4u);

    LineGeometry corner;
    corner.setPolyline({{0, 0}, {1, 1}, {2, 0}}, 0.0f);
    EXPECT_EQ(corner.position.values.size(), 4u);
    // Vertices are stored as pairs per segment, so the shared corner appears twice and the indices
    // simply count up.
    EXPECT_EQ(corner.indices.values, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(LineGeometry, ClosesOnlyNearlyClosedOutlines)
{
    // The outline ends at (gap, 0). With no gap its four segments already close; at 0.0005 a fifth
    // is added to reach the start; at 0.002 the ends are too far apart and it stays open.
    const auto segments = [](float gap) {
        LineGeometry g;
        g.setPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {gap, 0}}, 0.0f);
        return g.position.values.size() / 2;
    };
    EXPECT_EQ(segments(0.0f), 4u);
    EXPECT_EQ(segments(0.0005f), 5u);
    EXPECT_EQ(segments(0.002f), 4u);
}

TEST(ArcGeometry, ChordsFollowTheLengthWithinBounds)
{
    ArcGeometry quarter;
    quarter.setArc(0, 0, 1, 0, glm::half_pi<float>(), 0);
    // The quarter is about 1.5708 long, and one chord per 0.005 gives 314.
    EXPECT_EQ(quarter.segmentCount, 314);
    EXPECT_NEAR(quarter.position.values.back().y, 1.0f, 1e-5f);

    ArcGeometry huge;
    huge.setArc(0, 0, 1.0e6f, 0, glm::two_pi<float>(), 0);
    // By length alone this circle would need over a billion chords, so the upper bound decides.
    EXPECT_EQ(huge.segmentCount, 65536);

    ArcGeometry broken;
    broken.setArc(0, 0, std::nanf(""), 0, 1, 0);
    // A radius that is not a number must give an empty arc, not a count computed from it.
    EXPECT_EQ(broken.segmentCount, 0);
    EXPECT_TRUE(broken.position.values.empty());

    // The copy is held through the base class, so the cast shows that clone keeps the arc type
    // along with its values.
    std::unique_ptr<Geometry> copy(quarter.clone());
    auto *arcCopy = dynamic_cast<ArcGeometry *>(copy.get());
    ASSERT_NE(arcCopy, nullptr);
    EXPECT_EQ(arcCopy->segmentCount, 314);
    EXPECT_FLOAT_EQ(arcCopy->radius, 1.0f);
}
