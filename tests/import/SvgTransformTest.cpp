// Element transforms of an SVG drawing, whatever the element and wherever
// its transform attribute stands among the others.

#include <import/svg/SvgImport.h>

#include <platform/Job.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct Bounds
{
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minY = std::numeric_limits<float>::max();
    float maxY = std::numeric_limits<float>::lowest();
};

// The bounds of every segment end of the drawing, in millimetres with y up.
Bounds readBounds(const std::string &svg)
{
    InlineJobContext context;
    const ImportResult result = readSvgText(svg, "transform.svg", context);
    Bounds b;
    EXPECT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    for (const ImportedNode &drawing : result.nodes) {
        for (const ImportedNode &segments : drawing.children) {
            for (const auto &polyline : segments.polylines) {
                for (const glm::vec3 &p : polyline) {
                    b.minX = std::min(b.minX, p.x);
                    b.maxX = std::max(b.maxX, p.x);
                    b.minY = std::min(b.minY, p.y);
                    b.maxY = std::max(b.maxY, p.y);
                }
            }
        }
    }
    return b;
}

// A 100 mm square sheet whose user unit is one millimetre.
std::string sheet(const std::string &content)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" )svg"
           R"svg(viewBox="0 0 100 100">)svg" +
           content + "</svg>";
}

struct TransformCase
{
    const char *name;
    std::string element;
    // Expected x range in millimetres; the square keeps y 90..100 (y up).
    float minX;
    float maxX;
};

class SvgElementTransform : public ::testing::TestWithParam<TransformCase>
{
};

TEST_P(SvgElementTransform, MovesTheTenMillimetreSquare)
{
    const TransformCase &c = GetParam();
    const Bounds b = readBounds(sheet(c.element));
    EXPECT_NEAR(b.minX, c.minX, 1e-3f);
    EXPECT_NEAR(b.maxX, c.maxX, 1e-3f);
    EXPECT_NEAR(b.minY, 90.0f, 1e-3f);
    EXPECT_NEAR(b.maxY, 100.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, SvgElementTransform,
    ::testing::Values(
        TransformCase{"path transform first",
                      R"svg(<path transform="translate(50,0)" d="M0 0 H10 V10 H0 Z"/>)svg", 50, 60},
        TransformCase{"path transform last",
                      R"svg(<path d="M0 0 H10 V10 H0 Z" transform="translate(50,0)"/>)svg", 50, 60},
        TransformCase{"polygon",
                      R"svg(<polygon points="0,0 10,0 10,10 0,10" transform="translate(50,0)"/>)svg",
                      50, 60},
        TransformCase{"polyline",
                      R"svg(<polyline points="0,0 10,0 10,10 0,10 0,0" transform="translate(50,0)"/>)svg",
                      50, 60},
        TransformCase{"rect", R"svg(<rect width="10" height="10" transform="translate(50,0)"/>)svg", 50,
                      60},
        TransformCase{"path composed with its group",
                      R"svg(<g transform="translate(20,0)"><path d="M0 0 H10 V10 H0 Z" )svg"
                      R"svg(transform="translate(30,0)"/></g>)svg",
                      50, 60},
        TransformCase{"path scaled inside a translated group",
                      R"svg(<g transform="translate(50,0)"><path d="M0 0 H5 V5 H0 Z" )svg"
                      R"svg(transform="scale(2)"/></g>)svg",
                      50, 60}),
    [](const ::testing::TestParamInfo<TransformCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

// Circles, ellipses and arcs keep to the drawing within the chord tolerance of the DXF
// reader's circles (0.001 mm), however large: every point of the outline and the middle of
// every chord. Cut into quarter-turn cubics they strayed 0.08 mm outwards on a 450 mm circle,
// into the part around a round pocket.
TEST(SvgArcs, LargeCirclesAndEllipsesKeepToTheChordTolerance)
{
    struct Case
    {
        const char *name;
        std::string element;
        double rx, ry; // about (500, 500)
    };
    const Case cases[] = {
        {"circle", R"svg(<circle cx="500" cy="500" r="450"/>)svg", 450, 450},
        {"ellipse", R"svg(<ellipse cx="500" cy="500" rx="450" ry="200"/>)svg", 450, 200},
        {"half circle arc", R"svg(<path d="M50 500 A450 450 0 0 1 950 500"/>)svg", 450, 450},
    };
    const std::string page =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1000mm" height="1000mm" )svg"
        R"svg(viewBox="0 0 1000 1000">)svg";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InlineJobContext context;
        const ImportResult result = readSvgText(page + c.element + "</svg>", "arcs.svg", context);
        ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
        // How far a point lies from the ellipse, at most: along its ray from the centre.
        auto offEllipse = [&c](double x, double y) {
            const double f = std::hypot((x - 500.0) / c.rx, (y - 500.0) / c.ry);
            return std::fabs(f - 1.0) * std::hypot(x - 500.0, y - 500.0) / f;
        };
        std::size_t points = 0;
        for (const ImportedNode &drawing : result.nodes)
            for (const ImportedNode &segments : drawing.children)
                for (const auto &polyline : segments.polylines)
                    for (std::size_t i = 0; i < polyline.size(); ++i) {
                        const glm::vec3 &p = polyline[i];
                        ++points;
                        // Float millimetres near 1000 keep about 6e-5.
                        EXPECT_LT(offEllipse(p.x, p.y), 0.001 + 1e-4) << p.x << "," << p.y;
                        if (i + 1 < polyline.size()) {
                            const glm::vec3 m = (p + polyline[i + 1]) * 0.5f;
                            EXPECT_LT(offEllipse(m.x, m.y), 0.001 + 1e-4) << m.x << "," << m.y;
                        }
                    }
        EXPECT_GT(points, 100u);
    }
}

// Reading a drawing is quiet: what it has to say goes to the log, not to standard output.
TEST(SvgRead, WritesNothingToStandardOutput)
{
    testing::internal::CaptureStdout();
    const Bounds b = readBounds(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" )svg"
                                R"svg(height="20mm" viewBox="0 0 20 20">)svg"
                                R"svg(<rect x="5" y="5" width="10" height="10"/></svg>)svg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NEAR(b.maxX - b.minX, 10.0f, 1e-3f);
}

} // namespace
