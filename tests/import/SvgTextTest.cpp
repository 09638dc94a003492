// Text of an SVG drawing drawn as glyph outlines (issue 34: text elements
// vanished without a word). Runs with a GUI application for its fonts.

#include <import/svg/SvgImport.h>
#include <import/svg/SvgReader.h>

#include <platform/Job.h>

#include <support/CaseName.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace {

// Reads SVG text elements through the importer and compares the outlines with ones that Qt draws
// from the same font. The placement cases pass through drawnOf, which reduces the imported
// polylines to a box, and expectBox, which holds it against expectedBox. The remaining tests look
// at the notes for fonts and constructs that are not honoured, and at the limit on how many
// characters are drawn. Exact boxes need this font family, so the placement cases are skipped
// without it.
const QString kFamily = QStringLiteral("DejaVu Sans");

// A 100 mm square sheet whose user unit is one millimetre.
std::string sheet(const std::string &content)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" )svg"
           R"svg(viewBox="0 0 100 100">)svg" +
           content + "</svg>";
}

ImportResult read(const std::string &svg)
{
    InlineJobContext context;
    return readSvgText(svg, "text.svg", context);
}

// The bounds of every segment end, in the sheet's user units with y down
// (as the SVG file writes them), and whether every outline is closed.
struct Drawn
{
    QRectF bounds;
    bool allClosed = true;
    std::size_t outlines = 0;
};

Drawn drawnOf(const ImportResult &result)
{
    Drawn d;
    // Starting from the opposite extremes lets the first point set all four limits. If nothing was
    // drawn they stay inverted, and no expected box matches.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const ImportedNode &drawing : result.nodes) {
        for (const ImportedNode &shape : drawing.children) {
            for (const auto &segments : shape.polylines) {
                ++d.outlines;
                // Closed means that the last point repeats the first exactly. The empty test must
                // come first, as front and back need an element.
                if (segments.empty() || segments.front() != segments.back())
                    d.allClosed = false;
                for (const glm::vec3 &p : segments) {
                    minX = std::min(minX, double(p.x));
                    maxX = std::max(maxX, double(p.x));
                    // Imported points have y up. On the 100 mm sheet, 100 - y turns them back: a
                    // point imported at y 90 lies at 10 in the SVG. This holds only for drawings
                    // made with sheet().
                    minY = std::min(minY, 100.0 - p.y);
                    maxY = std::max(maxY, 100.0 - p.y);
                }
            }
        }
    }
    d.bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    return d;
}

QFont outlineFont(const QString &family)
{
    QFont font(family);
    // Pixel sizes are whole numbers and hinting shifts outlines to the pixel grid. Taking the
    // glyphs at 1000 without hinting and scaling them down avoids both; size 20 is a factor of
    // 0.02.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Where the glyphs of text at size must lie, drawn from (x, y) with Qt's own
// outlines of the same font, then moved by the element's transform.
QRectF expectedBox(const QString &text, double size, double x, double y,
                   const QTransform &transform = {}, const QString &family = kFamily)
{
    QPainterPath path;
    path.addText(QPointF(0, 0), outlineFont(family), text);
    // Qt applies the left factor first: the glyphs are scaled, then moved to (x, y), then given
    // the element's transform. Another order would scale the position too.
    const QTransform place = QTransform::fromScale(size / 1000.0, size / 1000.0) *
                             QTransform::fromTranslate(x, y) * transform;
    // The path is mapped before its box is taken, so a rotated text gets the box of its rotated
    // outlines.
    return place.map(path).boundingRect();
}

double advance(const QString &text, double size)
{
    // The advance is how far the pen moves, not the width of the ink. Anchoring goes by the
    // advance, so the box from expectedBox would not do here.
    return QFontMetricsF(outlineFont(kFamily)).horizontalAdvance(text) * size / 1000.0;
}

// The tolerance is in user units, here millimetres. It leaves room for curves that were imported
// as straight segments.
void expectBox(const QRectF &got, const QRectF &want, double tolerance = 0.02)
{
    EXPECT_NEAR(got.left(), want.left(), tolerance);
    EXPECT_NEAR(got.right(), want.right(), tolerance);
    EXPECT_NEAR(got.top(), want.top(), tolerance);
    EXPECT_NEAR(got.bottom(), want.bottom(), tolerance);
}

struct PlacedCase
{
    const char *name;
    std::string element;
    // Made once the application and its fonts exist.
    std::function<QRectF()> expected;
};

class SvgTextPlacement : public ::testing::TestWithParam<PlacedCase>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running. With another font in its place the
        // outlines could not be expected to match.
        if (!QFontDatabase().families().contains(kFamily))
            GTEST_SKIP() << "font " << kFamily.toStdString() << " not installed";
    }
};

TEST_P(SvgTextPlacement, DrawsClosedGlyphOutlinesInTheirBox)
{
    const PlacedCase c = GetParam();
    const ImportResult result = read(sheet(c.element));
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join('\n').toStdString();
    const Drawn d = drawnOf(result);
    EXPECT_TRUE(d.allClosed);
    // "Hg": one contour for H, two for g at least.
    EXPECT_GE(d.outlines, 3u);
    expectBox(d.bounds, c.expected());
}

// The cases reach the same size 20 text by different routes: 4em inside a group of size 5 is 20,
// and a middle anchor at 50 starts the line half an advance further left. In the collapsed case
// the line break and indent before the first tspan vanish, and the three spaces between the tspans
// become one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgTextPlacement,
    ::testing::Values(
        PlacedCase{
            "plain",
            R"svg(<text x="10" y="50" font-family="DejaVu Sans" font-size="20">Hg</text>)svg",
            [] { return expectedBox("Hg", 20, 10, 50); }},
        PlacedCase{"style attribute and inherited size",
                   R"svg(<g font-size="5"><text x="10" y="50" )svg"
                   R"svg(style="font-family:'DejaVu Sans';font-size:4em">Hg</text></g>)svg",
                   [] { return expectedBox("Hg", 20, 10, 50); }},
        PlacedCase{"anchored in the middle",
                   R"svg(<text x="50" y="50" font-family="DejaVu Sans" font-size="20" )svg"
                   R"svg(text-anchor="middle">Hg</text>)svg",
                   [] { return expectedBox("Hg", 20, 50 - advance("Hg", 20) / 2, 50); }},
        PlacedCase{"anchored at the end",
                   R"svg(<text x="90" y="50" font-family="DejaVu Sans" font-size="20" )svg"
                   R"svg(text-anchor="end">Hg</text>)svg",
                   [] { return expectedBox("Hg", 20, 90 - advance("Hg", 20), 50); }},
        PlacedCase{"rotated and moved by its group",
                   R"svg(<g transform="translate(60,10)"><text transform="rotate(90)" )svg"
                   R"svg(font-family="DejaVu Sans" font-size="20">Hg</text></g>)svg",
                   [] {
                       // The text's own rotation comes first, then the group's shift. A baseline
                       // point at (10, 0) turns to (0, 10) and ends at (60, 20).
                       return expectedBox("Hg", 20, 0, 0,
                                          QTransform().rotate(90) *
                                              QTransform::fromTranslate(60, 10));
                   }},
        PlacedCase{"spaces collapsed and tspans continuing the line",
                   R"svg(<text x="10" y="50" font-family="DejaVu Sans" font-size="20">
                        <tspan>H</tspan>   <tspan dy="0">g</tspan></text>)svg",
                   [] { return expectedBox("H g", 20, 10, 50); }},
        PlacedCase{"tspan placed on a line of its own",
                   R"svg(<text x="10" y="20" font-family="DejaVu Sans" font-size="20">)svg"
                   R"svg(<tspan x="10" y="50">Hg</tspan></text>)svg",
                   [] { return expectedBox("Hg", 20, 10, 50); }}),
    [](const ::testing::TestParamInfo<PlacedCase> &c) {
        // GoogleTest takes no spaces in parameter names, and these case names have them.
        return fenrik::test::caseName(c.param.name);
    });

TEST(SvgTextNotes, MissingFontIsDrawnWithAStandInAndNamed)
{
    const ImportResult result = read(sheet(
        R"svg(<text x="10" y="50" font-family="No Such Family 34" font-size="20">Hg</text>)svg"));
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_GE(drawnOf(result).outlines, 3u);
    ASSERT_EQ(result.notes.size(), 1);
    EXPECT_TRUE(result.notes.front().contains(QStringLiteral("\"No Such Family 34\"")))
        << result.notes.front().toStdString();
}

TEST(SvgTextNotes, GenericFamilyNeedsNoNote)
{
    // A generic family asks for no particular font, so whatever is chosen satisfies it.
    const ImportResult result = read(
        sheet(R"svg(<text x="10" y="50" font-family="sans-serif" font-size="20">Hg</text>)svg"));
    ASSERT_EQ(result.nodes.size(), 1u);
    EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join('\n').toStdString();
}

TEST(SvgTextNotes, ConstructsThatAreNotDrawnAreNamed)
{
    const ImportResult result = read(sheet(
        R"svg(<defs><path id="p" d="M0 0 L100 0"/></defs>)svg"
        R"svg(<path d="M0 0 H10 V10 Z"/>)svg"
        R"svg(<text font-family="DejaVu Sans" font-size="5"><textPath href="#p">along</textPath></text>)svg"
        R"svg(<use href="#p"/><use href="#p"/><image width="5" height="5" href="x.png"/>)svg"
        R"svg(<text x="5" y="5" rotate="30" font-family="DejaVu Sans">R</text>)svg"));
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    // Joining the notes keeps the checks independent of how the messages are spread over them and
    // in which order they come.
    const QString notes = result.notes.join('\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("<textPath> (1)"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("<use> (2)"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("<image> (1)"))) << notes.toStdString();
    // The rotate attribute turns single glyphs, unlike a transform; the word looked for belongs to
    // the note about it.
    EXPECT_TRUE(notes.contains(QStringLiteral("upright"))) << notes.toStdString();
}

TEST(SvgTextNotes, HiddenAndDefinedTextIsNeitherDrawnNorNamed)
{
    // The font named in defs would call for a missing font note if that text were processed, so
    // empty notes show that defs is passed over.
    const ImportResult result =
        read(sheet(R"svg(<path d="M0 0 H10 V10 Z"/><defs><text font-family="Nowhere">x</text>)svg"
                   R"svg(<use href="#q"/></defs>)svg"));
    ASSERT_EQ(result.nodes.size(), 1u);
    EXPECT_EQ(result.nodes.front().children.size(), 1u);
    EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join('\n').toStdString();
}

TEST(SvgTextBounds, HostileTextIsCutAtTheCaps)
{
    // One huge text element and many small ones: each and all together are bounded.
    std::string many;
    // Together these hold 40 * 3000 = 120000 characters, which with the 200000 of the huge element
    // makes 320000.
    for (int i = 0; i < 40; ++i)
        many += R"svg(<text x="0" y="10" font-family="DejaVu Sans" font-size="1">)svg" +
                std::string(3000, 'x') + "</text>";
    const std::string huge = R"svg(<text x="0" y="10" font-family="DejaVu Sans">)svg" +
                             std::string(200000, 'W') + "</text>";
    SvgImage image;
    const std::string svg = sheet(huge + many);
    ASSERT_NO_THROW(image = readSvgImage(svg.data(), svg.size()));
    // The huge one draws its own cap, the small ones what the drawing's cap leaves.
    EXPECT_EQ(image.omissions.charactersCut, 200000 + 40 * 3000 - kMaxSvgTextGlyphs);
}

} // namespace
