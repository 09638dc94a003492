// Letters as users carve them: a word in a Debian font (fonts-dejavu-core) laid out by fontTools
// (python3-fonttools), not by the program, and written as an SVG drawing the program imports
// as a user's file; the same outlines, flattened by fontTools' own reading of the font's
// curves, are what the program is checked against. Small counters (a, e, g), strokes about
// as wide as the tool and necks narrower than it, every case read back by rs274.

#include "../gcode/Rs274Reader.h"
#include "DrawingCase.h"
#include "SweptCheck.h"

#include <project/operation/Contour2DPath.h>
#include <project/operation/Pocket2DPath.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <boost/geometry/algorithms/correct.hpp>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace camcheck {
namespace {

constexpr const char *kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char *kSerifItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";

struct GlyphCase
{
    Case c; // its drawing is the font
    const char *word;
    double em; // mm
};

void PrintTo(const GlyphCase &g, std::ostream *os)
{
    *os << g.c.name;
}

// At an em of 30 mm the bold strokes are 4 to 5 mm wide, a 3 mm tool's width and a half; the
// counters of a and e are narrower than the tool, and so are the necks where g's bowl meets
// its stem.
constexpr double kBoldEm = 30.0;
// The serif italic's strokes at 30 mm are 2.5 mm wide where they are thickest.
constexpr double kSerifEm = 30.0;
// The regular face's strokes at 20 mm are under 2 mm wide: the V-bit carves them all shallow.
constexpr double kSansEm = 20.0;

void contourHelix(Paths &r)
{
    static_cast<Contour2DPath &>(r).useHelix = true;
}

const GlyphCase kGlyphCases[] = {
    {{"PocketOffset", kSansBold, Kind::Pocket, Rule::InsideFill, pocketOffset, true},
     "age",
     kBoldEm},
    {{"PocketParallel", kSansBold, Kind::Pocket, Rule::InsideFill, pocketParallel, true},
     "age",
     kBoldEm},
    {{"PocketOffsetArcFitted", kSansBold, Kind::Pocket, Rule::InsideFill, pocketOffset, true,
      nullptr, true},
     "age",
     kBoldEm},
    {{"PocketParallelArcFitted", kSansBold, Kind::Pocket, Rule::InsideFill, pocketParallel, true,
      nullptr, true},
     "age",
     kBoldEm},
    {{"ContourOutside", kSansBold, Kind::ContourOutside, Rule::OutsideFill, nullptr},
     "age",
     kBoldEm},
    {{"ContourOutsideArcFitted", kSansBold, Kind::ContourOutside, Rule::OutsideFill, nullptr, false,
      nullptr, true},
     "age",
     kBoldEm},
    {{"ContourInside", kSansBold, Kind::ContourInside, Rule::InsideFill, contourHelix},
     "age",
     kBoldEm},
    {{"ContourInsideArcFitted", kSansBold, Kind::ContourInside, Rule::InsideFill, nullptr, false,
      nullptr, true},
     "age",
     kBoldEm},
    // The starter library's 4 mm bull nose with its 0.5 mm corner: the floor it leaves flat is
    // its corner narrower on every side than the tool.
    {{"PocketOffsetBullNose", kSansBold, Kind::Pocket, Rule::InsideFill, pocketOffset, true,
      nullptr, false, kDepth, 4.0, 0.5},
     "age",
     kBoldEm},
    {{"PocketParallelBullNose", kSansBold, Kind::Pocket, Rule::InsideFill, pocketParallel, true,
      nullptr, false, kDepth, 4.0, 0.5},
     "age",
     kBoldEm},
    // Slanted strokes that thin out to little more than a 1 mm tool's width.
    {{"SerifPocketOffset", kSerifItalic, Kind::Pocket, Rule::InsideFill, pocketOffset, true,
      nullptr, false, kDepth, 1.0},
     "gae",
     kSerifEm},
    {{"SerifPocketParallelArcFitted", kSerifItalic, Kind::Pocket, Rule::InsideFill, pocketParallel,
      true, nullptr, true, kDepth, 1.0},
     "gae",
     kSerifEm},
    {{"SerifContourOutsideArcFitted", kSerifItalic, Kind::ContourOutside, Rule::OutsideFill,
      nullptr, false, nullptr, true, kDepth, 1.0},
     "gae",
     kSerifEm},
    {{"SerifContourInside", kSerifItalic, Kind::ContourInside, Rule::InsideFill, nullptr, false,
      nullptr, false, kDepth, 1.0},
     "gae",
     kSerifEm},
    // Between two corners of the letters (a's shoulder above its bowl, beside e's eye) the
    // middle's radius bends along a straight edge: cuts between coarse samples of it ran
    // 0.025 mm into the walls.
    {{"VCarve", kSans, Kind::VCarve, Rule::InsideFill, nullptr, false, nullptr}, "age",
     kSansEm},
    {{"VCarveFlatTip", kSans, Kind::VCarve, Rule::InsideFill,
      [](Paths &r) { r.getTools().front()->setTipDiameter(0.2); }, false, nullptr},
     "gae",
     kSansEm},
};

// A Python that reads fonts with fontTools: the one on the PATH, else the system's own, where
// Debian's package puts it.
QString fontToolsPython()
{
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    candidates << QStringLiteral("/usr/bin/python3");
    for (const QString &python : candidates) {
        if (!QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import fontTools")});
        if (probe.waitForFinished(fenrik::test::guardMs(60000)) &&
            probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
        probe.kill();
        probe.waitForFinished();
    }
    return {};
}

// The rings the script wrote: "x y" lines, a blank line after each ring.
std::vector<Ring> readRings(const QString &path)
{
    std::vector<Ring> rings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rings;
    QTextStream in(&file);
    Ring ring;
    while (!in.atEnd()) {
        const QStringList xy = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (xy.size() == 2) {
            ring.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            continue;
        }
        if (ring.size() > 3) {
            bg::correct(ring);
            rings.push_back(std::move(ring));
        }
        ring.clear();
    }
    return rings;
}

class GlyphCheck : public DrawingCheck, public ::testing::WithParamInterface<GlyphCase>
{
};

TEST_P(GlyphCheck, CutsOnlyWhereItMay)
{
    const GlyphCase &g = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(g.c.drawing)))
        GTEST_SKIP() << g.c.drawing << " is not installed";
    const QString python = fontToolsPython();
    if (python.isEmpty())
        GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
    // The letters' programs are read by rs274 alone: no reading of ours stands in for it.
    if (gcodetest::rs274::program().isEmpty())
        GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    const QString svg = dir.filePath(QStringLiteral("word.svg"));
    const QString rings = dir.filePath(QStringLiteral("word.rings"));
    QProcess layout;
    // The word's baseline 10 mm up, its first letter 5 mm in.
    layout.start(python,
                 {fenrik::test::testDataPath(QStringLiteral("camcheck/glyph_outlines.py")),
                  QString::fromUtf8(g.c.drawing), QString::fromUtf8(g.word), QString::number(g.em),
                  QStringLiteral("5"), QStringLiteral("10"), svg, rings});
    ASSERT_TRUE(layout.waitForFinished(fenrik::test::guardMs(120000)));
    ASSERT_EQ(layout.exitCode(), 0) << layout.readAllStandardError().toStdString();
    Drawing drawing;
    drawing.rings = readRings(rings);
    cutsOnlyWhereItMay(g.c, svg, drawing);
}

INSTANTIATE_TEST_SUITE_P(Words, GlyphCheck, ::testing::ValuesIn(kGlyphCases),
                         [](const ::testing::TestParamInfo<GlyphCase> &param) {
                             return std::string(param.param.c.name);
                         });

} // namespace
} // namespace camcheck
