// Element transforms of an SVG drawing, whatever the element and wherever
// its transform attribute stands among the others.

#include <import/svg/SvgImport.h>

#include <platform/Job.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
