/*
 * Checks SVG import from text to mesh, mostly on small drawings written into the tests.
 * loadSvgText sends a text through SvgLoader and yields a root mesh with one child per drawn path,
 * whose points positionsOf reads in millimetres with y up. The tests of readSvgImage and
 * svgPolylines stop a step earlier, in the drawing's own units with y down. Two tables feed the
 * parameterised suites: SvgCoordinates for drawings that load, SvgDamaged for texts that must give
 * no mesh and a reason. Some tests go through real files, up to ModelLoader.
 */
#include <render/view/ModelLoader.h>
#include <render/view/internal/SvgLoader.h>
#include <import/svg/SvgPolylines.h>
#include <import/svg/SvgReader.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <support/CaseName.h>
#include <support/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The raw pointer is owned at once, so an assertion that leaves a test early still frees the mesh.
// Without an error argument a refusal shows only as a null result.
std::unique_ptr<Mesh> loadSvgText(const std::string &svg, QString *error = nullptr)
{
    SvgLoader loader;
    return std::unique_ptr<Mesh>(loader.loadData(svg, "test.svg", {}, error));
}

std::vector<glm::vec3> positionsOf(const Mesh &mesh)
{
    return mesh.geometry ? mesh.geometry->position.values : std::vector<glm::vec3>{};
}

// Ten nested entities each repeating the previous ten times: 10^10 copies.
std::string billionLaughs(const std::string &use)
{
    // lol0 is valid path data of 10 characters, so the fully expanded document would be a proper
    // drawing, and only a limit on expansion can turn it down.
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol0 \"M0 0 L1 1 \">\n";
    // Entity i names entity i - 1 ten times: lol1 holds 10 copies of lol0, lol2 holds 100, and
    // lol10 would grow to 10^11 characters from a text of about 850.
    for (int i = 1; i <= 10; ++i) {
        doc += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            doc += "&lol" + std::to_string(i - 1) + ";";
        doc += "\">\n";
    }
    return doc + "]>\n" + use;
}

} // namespace

TEST(SvgImport, SeventyTwoPixelsAreOneInchWithYUp)
{
    const auto root = loadSvgText(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72">
        <path d="M0 0 L72 72"/></svg>)svg");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "svg file");
    EXPECT_EQ(root->kind, 256);
    EXPECT_TRUE(root->pickChildren);
    ASSERT_EQ(root->children.size(), 1u);
    const Mesh &child = *root->children.front();
    EXPECT_EQ(child.name, "SvgShape");
    EXPECT_EQ(child.kind, MeshKind::Shape);
    const auto p = positionsOf(child);
    ASSERT_EQ(p.size(), 2u);
    // y is turned over within the height of 72 units: (72 - 0) * 25.4 / 72 gives 25.4 for the
    // start, and the end at y = 72 gives 0.
    EXPECT_EQ(p[0], glm::vec3(0.0f, 25.4f, 0.0f));
    EXPECT_EQ(p[1], glm::vec3(25.4f, 0.0f, 0.0f));
}

struct SvgLineCase
{
    const char *name;
    const char *svg;
    glm::vec2 startMm;
    glm::vec2 endMm;
};

class SvgCoordinates : public ::testing::TestWithParam<SvgLineCase>
{
};

TEST_P(SvgCoordinates, LineEndsLandInMillimetres)
{
    const SvgLineCase c = GetParam();
    QString error;
    const auto root = loadSvgText(c.svg, &error);
    ASSERT_TRUE(root) << error.toStdString();
    ASSERT_EQ(root->children.size(), 1u);
    const auto p = positionsOf(*root->children.front());
    ASSERT_EQ(p.size(), 2u);
    // For the square view box, 100 units must fit into 50 mm, so the scale is 0.5 and (100 - 50) /
    // 2 leaves 25 mm on each side: x runs from 25 to 75. For the nested groups, the outer scale
    // doubles the inner shift: 2 * (0 + 18) = 36 units, or 12.7 mm; the other order would give 18
    // units, 6.35 mm.
    EXPECT_NEAR(p[0].x, c.startMm.x, 1e-4);
    EXPECT_NEAR(p[0].y, c.startMm.y, 1e-4);
    EXPECT_NEAR(p[1].x, c.endMm.x, 1e-4);
    // The matrix case swaps the axes: matrix(0 1 1 0 36 0) takes the end (10, 0) to x = 0 + 36 and
    // y = 10, so its height is 25.4 less ten units of 25.4 / 72.
    EXPECT_NEAR(p[1].y, c.endMm.y, 1e-4);
    EXPECT_EQ(p[0].z, 0.0f);
}

// Millimetres worked out by hand: a user unit without a view box is 1/72
// inch, and y is measured up from the drawing's bottom edge.
INSTANTIATE_TEST_SUITE_P(
    Drawings, SvgCoordinates,
    ::testing::Values(
        SvgLineCase{"view box scales to the size in mm",
                    R"svg(<svg width="100mm" height="50mm" viewBox="0 0 200 100">
                       <line x1="0" y1="0" x2="200" y2="100"/></svg>)svg",
                    {0.0f, 50.0f}, {100.0f, 0.0f}},
        SvgLineCase{"view box origin is moved to the corner",
                    R"svg(<svg width="20mm" height="10mm" viewBox="10 10 40 20">
                       <line x1="10" y1="10" x2="50" y2="30"/></svg>)svg",
                    {0.0f, 10.0f}, {20.0f, 0.0f}},
        SvgLineCase{"view box kept square is centred",
                    R"svg(<svg width="100mm" height="50mm" viewBox="0 0 100 100">
                       <line x1="0" y1="0" x2="100" y2="100"/></svg>)svg",
                    {25.0f, 50.0f}, {75.0f, 0.0f}},
        SvgLineCase{"size in inches without view box",
                    R"svg(<svg width="2in" height="1in"><line x1="0" y1="0" x2="144" y2="72"/></svg>)svg",
                    {0.0f, 25.4f}, {50.8f, 0.0f}},
        SvgLineCase{"size from the view box alone",
                    R"svg(<svg viewBox="0 0 72 144"><line x1="0" y1="0" x2="72" y2="72"/></svg>)svg",
                    {0.0f, 50.8f}, {25.4f, 25.4f}},
        SvgLineCase{"translate then scale of a group",
                    R"svg(<svg width="72" height="72"><g transform="translate(36,0) scale(0.5)">
                       <line x1="0" y1="0" x2="72" y2="72"/></g></svg>)svg",
                    {12.7f, 25.4f}, {25.4f, 12.7f}},
        SvgLineCase{"rotation of an element",
                    R"svg(<svg width="72" height="72">
                       <line x1="0" y1="0" x2="36" y2="0" transform="rotate(90)"/></svg>)svg",
                    {0.0f, 25.4f}, {0.0f, 12.7f}},
        SvgLineCase{"nested groups compose outer first",
                    R"svg(<svg width="72" height="72"><g transform="scale(2)">
                       <g transform="translate(18,0)"><line x1="0" y1="0" x2="0" y2="18"/></g>
                       </g></svg>)svg",
                    {12.7f, 25.4f}, {12.7f, 12.7f}},
        SvgLineCase{"matrix transform",
                    R"svg(<svg width="72" height="72">
                       <line x1="0" y1="0" x2="10" y2="0" transform="matrix(0 1 1 0 36 0)"/></svg>)svg",
                    {12.7f, 25.4f}, {12.7f, 25.4f - 10.0f * 25.4f / 72.0f}},
        SvgLineCase{"centimetres and points on coordinates",
                    R"svg(<svg width="72" height="72"><line x1="0" y1="0" x2="1cm" y2="36pt"/></svg>)svg",
                    {0.0f, 25.4f}, {10.0f, 12.7f}},
        SvgLineCase{"polyline of one segment",
                    R"svg(<svg width="10mm" height="10mm" viewBox="0 0 10 10">
                       <polyline points="1,2 3,4"/></svg>)svg",
                    {1.0f, 8.0f}, {3.0f, 6.0f}}),
    [](const ::testing::TestParamInfo<SvgLineCase> &c) {
        // GoogleTest wants letters, digits and underscores in these names, and the case names have
        // spaces.
        return fenrik::test::caseName(c.param.name);
    });

TEST(SvgImport, DrawingInMillimetresMapsBackToItsCoordinates)
{
    const auto root = loadSvgText(R"svg(<svg width="210mm" height="297mm" viewBox="0 0 210 297">
        <path d="M 12.5 20 L 100.25 280"/></svg>)svg");
    ASSERT_TRUE(root);
    const auto p = positionsOf(*root->children.front());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 12.5f, 1e-3);
    EXPECT_NEAR(p[0].y, 297.0f - 20.0f, 1e-3);
    EXPECT_NEAR(p[1].x, 100.25f, 1e-3);
    EXPECT_NEAR(p[1].y, 297.0f - 280.0f, 1e-3);
}

TEST(SvgImport, ClosedPathRepeatsItsStartAfterTheClosingEdge)
{
    const SvgImage image = readSvgImage(
        R"svg(<svg width="20" height="20"><rect x="0" y="0" width="10" height="5"/></svg>)svg", 75);
    const auto lines = svgPolylines(image);
    ASSERT_EQ(lines.size(), 1u);
    // Six points for four corners: the last side runs back to (0, 0), and closing the path adds
    // the start once more.
    const std::vector<glm::vec2> expected{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {0, 0}};
    EXPECT_EQ(lines.front(), expected);
}

TEST(SvgImport, StraightCubicGivesOnlyItsEndPoint)
{
    std::vector<glm::vec2> out;
    // The control points lie on the line from (0, 0) to (3, 3), so there is nothing to split. The
    // start is not written: a caller that wants it in the list has to put it there first.
    flattenCubicBezier(out, {0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.01f, 0);
    EXPECT_EQ(out, std::vector<glm::vec2>{glm::vec2(3, 3)});
}

TEST(SvgImport, CurvesFlattenWithinTolerance)
{
    const SvgImage image = readSvgImage(
        R"svg(<svg width="100" height="100"><circle cx="50" cy="50" r="36"/></svg>)svg", 70);
    const auto lines = svgPolylines(image);
    ASSERT_EQ(lines.size(), 1u);
    // The distance check below would pass for a handful of points on the circle, so the count
    // makes sure that the curve was really divided.
    ASSERT_GT(lines.front().size(), 40u);
    for (const glm::vec2 &q : lines.front())
        EXPECT_NEAR(std::hypot(q.x - 50.0f, q.y - 50.0f), 36.0f, 0.02f);
    // Points of two chords apart never sag by more than the tolerance, so
    // consecutive points stay close on a curve this size.
    for (std::size_t i = 1; i < lines.front().size(); ++i)
        EXPECT_LT(glm::length(lines.front()[i] - lines.front()[i - 1]), 3.0f);
}

TEST(SvgImport, TwoPathsGiveTwoChildrenInDrawingOrder)
{
    const auto root = loadSvgText(R"svg(<svg width="72" height="72">
        <path d="M0 0 L 1 0"/><g><path d="M0 0 L 0 1"/></g></svg>)svg");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 2u);
    // The x of the second point tells the paths apart: one unit, about 0.353 mm, for the
    // horizontal one, and 0 for the vertical one inside the group.
    EXPECT_FLOAT_EQ(positionsOf(*root->children[0])[1].x, 25.4f / 72.0f);
    EXPECT_FLOAT_EQ(positionsOf(*root->children[1])[1].x, 0.0f);
}

// A path under defs, one under symbol and one that only moves yield no child, and a drawing
// without children fails with a message instead of giving an empty root.
TEST(SvgImport, ElementsThatAreNotDrawnGiveNothing)
{
    QString error;
    const auto root = loadSvgText(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72">
        <defs><path id="p" d="M0 0 L 5 5"/></defs>
        <symbol><path d="M0 0 L 5 5"/></symbol>
        <path d="M 3 3"/></svg>)svg",
                                  &error);
    EXPECT_FALSE(root);
    EXPECT_FALSE(error.isEmpty());
}

// The second text needs its entity replaced inside the xmlns attribute before the root can be
// recognised. Entities therefore cannot simply be switched off to meet the expansion cases of
// SvgDamaged; their growth has to be bounded.
TEST(SvgImport, DrawingWithoutNamespaceOrWithEntityNamespaceIsRead)
{
    EXPECT_TRUE(loadSvgText(R"svg(<svg width="72" height="72"><path d="M0 0 L 1 1"/></svg>)svg"));
    EXPECT_TRUE(loadSvgText(R"svg(<?xml version="1.0"?>
        <!DOCTYPE svg [ <!ENTITY ns_svg "http://www.w3.org/2000/svg"> ]>
        <svg xmlns="&ns_svg;" width="72" height="72"><path d="M0 0 L 1 1"/></svg>)svg"));
}

TEST(SvgImport, PixelSizedDrawingLogsThatEditorsShowItSmaller)
{
    {
        fenrik::test::LogCapture log;
        EXPECT_TRUE(loadSvgText(R"svg(<svg width="72px" height="72px"><path d="M0 0 L 1 1"/></svg>)svg"));
        EXPECT_EQ(log.warnings().filter(QStringLiteral("1/72 inch")).size(), 1)
            << log.text().toStdString();
    }
    {
        fenrik::test::LogCapture log;
        EXPECT_TRUE(loadSvgText(R"svg(<svg width="1in" height="20mm"><path d="M0 0 L 1 1"/></svg>)svg"));
        EXPECT_TRUE(log.warnings().filter(QStringLiteral("1/72 inch")).isEmpty())
            << log.text().toStdString();
    }
}

struct BadSvgCase
{
    const char *name;
    // A std::string and not a pointer, because one case holds zero bytes, which would end a C
    // string early, and others are built at run time.
    std::string text;
    const char *errorPart;
};

class SvgDamaged : public ::testing::TestWithParam<BadSvgCase>
{
};

TEST_P(SvgDamaged, GivesNoMeshAndSaysWhy)
{
    QString error;
    EXPECT_FALSE(loadSvgText(GetParam().text, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().errorPart))) << error.toStdString();
}

// The message depends on how far a text gets: broken XML is damaged, well-formed XML with a
// foreign root or namespace is not an SVG, and a proper drawing without segments has no paths. The
// width 1e300 fits a double but not a float, whose limit is about 3.4e38. The entity inside desc
// would draw nothing and must be refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Files, SvgDamaged,
    ::testing::Values(
        BadSvgCase{"truncated", R"svg(<svg width="72" height="72"><path d="M0 0 L 1 1")svg", "damaged"},
        BadSvgCase{"empty file", "", "damaged"},
        BadSvgCase{"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "damaged"},
        BadSvgCase{"another XML document", "<html><body/></html>", "not an SVG"},
        BadSvgCase{"foreign root namespace", R"svg(<svg xmlns="urn:other"><path d="M0 0 L1 1"/></svg>)svg",
                   "not an SVG"},
        BadSvgCase{"size beyond any number", R"svg(<svg width="1e300" height="72"><path d="M0 0 L 1 1"/></svg>)svg",
                   "too large"},
        BadSvgCase{"no paths", R"svg(<svg width="72" height="72"><g/></svg>)svg", "no paths"},
        BadSvgCase{"billion laughs in an attribute",
                   billionLaughs(R"svg(<svg xmlns="http://www.w3.org/2000/svg"><path d="&lol10;"/></svg>)svg"),
                   "damaged"},
        BadSvgCase{"billion laughs in content",
                   billionLaughs(R"svg(<svg xmlns="http://www.w3.org/2000/svg"><desc>&lol10;</desc></svg>)svg"),
                   "damaged"},
        BadSvgCase{"quadratic entity blowup",
                   [] {
                       std::string big, refs;
                       // The entity holds 10,000 * 10 = 100,000 characters and is named 5,000
                       // times, so about 125 KB of text would grow to 500 million characters.
                       // Nothing is nested, so a limit on entity depth would not catch it.
                       for (int i = 0; i < 10000; ++i)
                           big += "M0 0 L1 1 ";
                       for (int i = 0; i < 5000; ++i)
                           refs += "&big;";
                       return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY big \"" + big +
                              "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"" +
                              refs + "\"/></svg>";
                   }(),
                   "damaged"},
        BadSvgCase{"nesting beyond the parser's depth",
                   std::string("<svg>") + [] {
                       std::string s;
                       for (int i = 0; i < 5000; ++i)
                           s += "<g>";
                       for (int i = 0; i < 5000; ++i)
                           s += "</g>";
                       // Closes the svg tag that stands in front of the lambda. The text is thus
                       // well formed, and depth alone is the reason for the refusal.
                       return s + "</svg>";
                   }(),
                   "damaged"}),
    [](const ::testing::TestParamInfo<BadSvgCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST(SvgImport, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    QTemporaryDir dir;
    QFile fragment(dir.filePath("fragment.xml"));
    ASSERT_TRUE(fragment.open(QIODevice::WriteOnly));
    fragment.write(R"svg(<path xmlns="http://www.w3.org/2000/svg" d="M0 0 L 50 50"/>)svg");
    // Closing writes the buffered bytes out. With an empty file on disk, the entity would add no
    // path even if it were read, and the test would prove nothing.
    fragment.close();
    const std::string url = QUrl::fromLocalFile(fragment.fileName()).toString().toStdString();
    const std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY ext SYSTEM \"" + url +
                            "\"> ]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" "
                            "height=\"72\"><path d=\"M0 0 L 1 1\"/>&ext;</svg>";
    const auto root = loadSvgText(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children.size(), 1u) << "the external fragment was read";

    const std::string withDtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg SYSTEM \"" + url +
                                "\">\n<svg width=\"72\" height=\"72\"><path d=\"M0 0 L 1 1\"/></svg>";
    const auto second = loadSvgText(withDtd);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->children.size(), 1u);
}

TEST(SvgImport, FileBeyondTheSizeBoundIsRefusedUnread)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big.svg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sparse: no disk is spent on the zeros.
    ASSERT_TRUE(big.resize(static_cast<qint64>(kMaxSvgFileBytes) + 1));
    big.close();
    SvgLoader loader;
    QString error;
    EXPECT_EQ(loader.load(big.fileName().toStdWString(), {}, &error), nullptr);
    // Zeros are no XML and would be reported as damaged by a parser, so this message shows that
    // the size was checked first.
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    // The length claimed goes past the empty literal behind the pointer, so the reader has to
    // throw before it touches the data.
    EXPECT_THROW(readSvgImage("", kMaxSvgFileBytes + 1), SvgReadError);
}

TEST(SvgImport, DrawingBeyondThePointBoundsIsRefused)
{
    // Ten path points (a start and three segments), four line points.
    const std::string svg =
        R"svg(<svg width="72" height="72"><path d="M0 0 L 1 1 L 2 2 L 3 3"/></svg>)svg";
    // The bound itself is allowed: 10 passes and 9 fails. Ten is 1 + 3 * 3, three further points
    // for each segment.
    EXPECT_NO_THROW(readSvgImage(svg.data(), svg.size(), 10));
    try {
        readSvgImage(svg.data(), svg.size(), 9);
        ADD_FAILURE() << "no error beyond the bound";
    } catch (const SvgReadError &e) {
        EXPECT_EQ(e.kind(), SvgReadError::Kind::TooLarge);
    }
    const SvgImage image = readSvgImage(svg.data(), svg.size());
    // Flattening has its own bound, counted on the finished line: a start and three ends, so 4
    // passes and 3 throws.
    EXPECT_EQ(svgPolylines(image, 4).front().size(), 4u);
    EXPECT_THROW(svgPolylines(image, 3), SvgReadError);
}

TEST(SvgImport, ModelLoaderTakesTheSvgRouteWithItsStages)
{
    QTemporaryDir dir;
    // The extension in capitals checks that the route is chosen without regard to case.
    QFile file(dir.filePath("Logo.SVG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"svg(<svg width="72" height="72"><path d="M0 0 L72 72"/><path d="M0 0 L1 1"/></svg>)svg");
    file.close();
    ModelLoader loader;
    std::vector<int> stages;
    loader.progress = [&](int s) { stages.push_back(s); };
    const auto meshes = loader.load(file.fileName().toStdWString(), 0, false);
    ASSERT_EQ(meshes.size(), 1u);
    std::unique_ptr<Mesh> root(meshes.front());
    EXPECT_EQ(root->children.size(), 2u);
    // The whole list is compared, so a stage left out, repeated or out of order fails.
    EXPECT_EQ(stages, (std::vector<int>{2, 4, 5}));
    EXPECT_TRUE(loader.lastError.isEmpty());
    EXPECT_EQ(loader.loadedMeshes, meshes);
}
