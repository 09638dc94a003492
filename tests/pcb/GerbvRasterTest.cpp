// Every layer of gerbv's examples (Debian's gerbv package; skipped where it is absent) drawn
// by gerbv's PNG export and by our shapes on the same pixel grid, one case per layer, at
// some four million pixels a layer.
//
// gerbv's renderer puts an edge up to half a pixel from where it lies: a stroke comes out
// one row thicker and shifted down and right, a rectangle loses its left column (measured
// on single strokes and flashes). The same geometry therefore differs along its edges by up
// to half a pixel on each side. Each layer is held to
//   - at most 0.6 differing pixels per pixel of gerbv's edges (about 0.25 is that rounding
//     alone, a stroke one row thicker 0.5), and
//   - at most 1 % of that edge length in differing pixels without an edge of both pictures
//     within one pixel: a shape one side lacks, however thin, or an edge more than a pixel
//     off. Where a gap or a line is a single pixel wide the half-pixel shift fills or
//     empties it whole, and a hole under two pixels (ekf2's 0.006 inch pad holes, 1.6
//     pixels) catches a pixel centre in one picture and not the other: 0.6 % at most.
// Known differences, each with its reason, are checked in their own way.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>

#include <support/KicadPlot.h>
#include <support/Wait.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/gerbv/examples");

enum class Expect
{
    // Both pictures hold the same copper within the bounds above.
    Same,
    // Nothing is drawn by either.
    Empty,
    // The file defines tool T0. gerbv refuses tool number 0 ("Undefined code 'C' in
    // header") and draws T0's hits with whichever tool was selected before: the first ones
    // with the last tool of the header (0.126 inch), later ones with T1's 0.012. We read T0
    // as written, 0.006 inch, the microvia in the 0.016 inch pads of the copper layers.
    // With T0 renamed to a free number gerbv draws what we draw.
    ToolZeroRenamed,
    // INCH,LZ with ;FILE_FORMAT=2:3: leading zeros kept, trailing ones dropped, so X0152 is
    // 1.520 inch. gerbv reads a number shorter than five digits as thousandths (0.152).
    // Of the 283 hits with such a number ours puts 141 in an opening of the board's top
    // solder mask, gerbv's 19. With the trailing zeros written out gerbv draws what we draw.
    TrailingZerosWritten,
    // Three routed slots (G00, M15, G01 ... M16): gerbv draws none of them, only one
    // 1 mm hole where no hit is. Our slots are checked by their area.
    RoutedSlots,
};
struct LayerCase
{
    const char *file;
    Expect expect = Expect::Same;
    // Differing pixels away from any edge of the other picture, per pixel of gerbv's edges.
    double unmatched = 0.01;
};

const LayerCase kLayers[] = {
    {"Mentor-BoardStation/artwork_1.grb"},
    {"am-test/am-test.gbx"},
    {"amacro-ref/1.grb"},
    {"amacro-ref/full-ex.grb"},
    {"amacro-ref/gerbv_am_expression_bug.ger"},
    {"amacro-ref/jj1.drl", Expect::RoutedSlots},
    {"amacro-ref/jj1.grb"},
    {"amacro-ref/limit-ex.grb"},
    {"amacro-ref/stp0.grb"},
    {"cslk/cslk.gbx"},
    {"dan/top.gbx"},
    {"dan/top_sr.gbx"},
    // The board outline is drawn with a 0.001 inch aperture, half a pixel here: gerbv draws
    // every stroke at least a pixel wide, we fill the pixel centres it covers (none).
    {"eaglecad1/top-cop.gbx", Expect::Same, 0.11},
    // RS-274D: its apertures are in a separate table neither reader takes.
    {"ekf/l1.off", Expect::Empty},
    {"ekf2/d1.grb"},
    {"ekf2/drill0.exc"},
    {"ekf2/drill1.exc"},
    {"ekf2/drill20.exc", Expect::ToolZeroRenamed},
    {"ekf2/drill30.exc", Expect::ToolZeroRenamed},
    {"ekf2/gnd.grb"},
    {"ekf2/l0.grb"},
    {"ekf2/l1.grb"},
    {"ekf2/l2.grb"},
    {"ekf2/l3.grb"},
    {"ekf2/l4.grb"},
    {"ekf2/l5.grb"},
    {"ekf2/pow.grb"},
    {"ekf2/pow3.grb"},
    {"ekf2/resplan.grb"},
    {"ekf2/sieb0.grb"},
    {"ekf2/sieb1.grb"},
    {"ekf2/stp0.grb"},
    {"ekf2/stp1.grb"},
    {"exposure/example.grb"},
    {"hellboard/hellboard.back.gbr"},
    {"hellboard/hellboard.fab.gbr"},
    {"hellboard/hellboard.front.gbr"},
    {"hellboard/hellboard.group1.gbr"},
    {"hellboard/hellboard.group2.gbr"},
    {"hellboard/hellboard.plated-drill.cnc"},
    {"jj/l1-1.grb"},
    {"jj/l1-2.grb"},
    {"jj/l1-3.grb"},
    {"jj/l1-orig.grb"},
    {"nollezappare/AssemblyTop.gdo"},
    {"nollezappare/EtchLayer2Bottom.gdo"},
    {"nollezappare/ThruHolePlated.ncd"},
    {"numpres/numpres.pcb.output_componentmask.grb"},
    {"numpres/numpres.pcb.output_componentsilk.grb"},
    {"numpres/numpres.pcb.output_group1.grb"},
    {"numpres/numpres.pcb.output_group2.grb"},
    {"numpres/numpres.pcb.output_plated-drill.grb"},
    {"numpres/numpres.pcb.output_soldermask.grb"},
    // A header of tools and no hit.
    {"numpres/numpres.pcb.output_unplated-drill.grb", Expect::Empty},
    {"orcad/rs232_cm.asb"},
    {"orcad/rs232_cm.ast"},
    {"orcad/rs232_cm.bot"},
    {"orcad/rs232_cm.drd"},
    {"orcad/rs232_cm.smb"},
    {"orcad/rs232_cm.smt"},
    {"orcad/rs232_cm.ssb"},
    {"orcad/rs232_cm.sst"},
    {"orcad/rs232_cm.top"},
    {"orcad/thruhole.tap"},
    {"pick-and-place/LED.frontsilk.gbr"},
    {"polarity/6_vbat.gbr"},
    {"protel-pnp/SE_SG_IF_V2.GBL"},
    {"protel-pnp/SE_SG_IF_V2.GBO"},
    {"protel-pnp/SE_SG_IF_V2.GBS"},
    {"protel-pnp/SE_SG_IF_V2.GD1"},
    {"protel-pnp/SE_SG_IF_V2.GG1"},
    {"protel-pnp/SE_SG_IF_V2.GM1"},
    {"protel-pnp/SE_SG_IF_V2.GM2"},
    {"protel-pnp/SE_SG_IF_V2.GTL"},
    {"protel-pnp/SE_SG_IF_V2.GTO"},
    {"protel-pnp/SE_SG_IF_V2.GTS"},
    {"protel-pnp/SE_SG_IF_V2.TXT", Expect::TrailingZerosWritten},
    {"thermal/bpB.GP1"},
    {"thermal/dsp.GP1"},
    {"trailing/cd1r2.1_sieb0.off"},
    {"trailing/cd1r2.1_sieb1.off"},
    {"uwe/example.gbr"},
    {"uwe/mail.txt"},
};

// Pixels of one picture, row 0 at the top.
struct Raster
{
    int columns = 0;
    int rows = 0;
    std::vector<char> filled;
    bool at(int column, int row) const
    {
        return filled[std::size_t(row) * std::size_t(columns) + std::size_t(column)] != 0;
    }
};

struct Window
{
    // Inches, the lower left corner on whole pixels.
    double x = 0.0;
    double y = 0.0;
    int dpi = 0;
    int columns = 0;
    int rows = 0;
};

// Nonzero fill at pixel centres. Counter-clockwise rings bound area and clockwise ones
// holes; overlapping drill hits add up.
Raster rasterize(const std::vector<FabricationShape> &shapes, const Window &w)
{
    struct Crossing
    {
        double x;
        int winding;
    };
    std::vector<std::vector<Crossing>> crossings(std::size_t(w.rows));
    const double pixel = 25.4 / w.dpi;
    const double top = w.y * 25.4 + w.rows * pixel;
    const double left = w.x * 25.4;
    for (const FabricationShape &shape : shapes) {
        const std::vector<ShapePoint> &p = shape.points;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const ShapePoint &a = p[k];
            const ShapePoint &b = p[(k + 1) % p.size()];
            if (a.y == b.y)
                continue;
            const double low = std::min(a.y, b.y);
            const double high = std::max(a.y, b.y);
            const int first = std::max(0, int(std::ceil((top - high) / pixel - 0.5)));
            const int last = std::min(w.rows - 1, int(std::floor((top - low) / pixel - 0.5)));
            for (int row = first; row <= last; ++row) {
                const double y = top - (row + 0.5) * pixel;
                if (y < low || y >= high)
                    continue;
                const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                crossings[std::size_t(row)].push_back({x, b.y > a.y ? 1 : -1});
            }
        }
    }
    Raster r{w.columns, w.rows, std::vector<char>(std::size_t(w.columns) * std::size_t(w.rows))};
    for (int row = 0; row < w.rows; ++row) {
        std::vector<Crossing> &line = crossings[std::size_t(row)];
        std::sort(line.begin(), line.end(),
                  [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
        int winding = 0;
        std::size_t next = 0;
        for (int column = 0; column < w.columns; ++column) {
            const double x = left + (column + 0.5) * pixel;
            while (next < line.size() && line[next].x < x)
                winding += line[next++].winding;
            r.filled[std::size_t(row) * std::size_t(w.columns) + std::size_t(column)] =
                winding != 0;
        }
    }
    return r;
}

Raster fromImage(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    Raster r{gray.width(), gray.height(),
             std::vector<char>(std::size_t(gray.width()) * std::size_t(gray.height()))};
    for (int row = 0; row < r.rows; ++row) {
        const uchar *line = gray.constScanLine(row);
        for (int column = 0; column < r.columns; ++column)
            r.filled[std::size_t(row) * std::size_t(r.columns) + std::size_t(column)] =
                line[column] > 127;
    }
    return r;
}

struct Extent
{
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    bool empty() const { return minX > maxX; }
};

Extent extentOf(const std::vector<FabricationShape> &shapes)
{
    Extent e;
    for (const FabricationShape &shape : shapes)
        for (const ShapePoint &p : shape.points) {
            e.minX = std::min(e.minX, double(p.x));
            e.minY = std::min(e.minY, double(p.y));
            e.maxX = std::max(e.maxX, double(p.x));
            e.maxY = std::max(e.maxY, double(p.y));
        }
    return e;
}

// The extent and 1 mm round it at dpi, the lower left corner on a whole pixel.
Window windowAround(const Extent &e, int dpi)
{
    Window w;
    w.dpi = dpi;
    w.x = std::floor((e.minX - 1.0) / 25.4 * w.dpi) / w.dpi;
    w.y = std::floor((e.minY - 1.0) / 25.4 * w.dpi) / w.dpi;
    w.columns = int(std::ceil((e.maxX + 1.0) / 25.4 * w.dpi - w.x * w.dpi));
    w.rows = int(std::ceil((e.maxY + 1.0) / 25.4 * w.dpi - w.y * w.dpi));
    return w;
}

struct Comparison
{
    long theirs = 0;
    long ours = 0;
    long differing = 0;
    // Pixels of gerbv's picture whose right or lower neighbour differs: the length of its
    // edges in pixels.
    long edges = 0;
    // Differing pixels where one picture has no pixel of the other's value within one pixel.
    long unmatched = 0;
};

bool anyAround(const Raster &r, int column, int row, bool value)
{
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int cc = column + dc;
            const int rr = row + dr;
            if (cc >= 0 && rr >= 0 && cc < r.columns && rr < r.rows && r.at(cc, rr) == value)
                return true;
        }
    return false;
}

Comparison compare(const Raster &theirs, const Raster &ours)
{
    Comparison c;
    for (int row = 0; row < theirs.rows; ++row)
        for (int column = 0; column < theirs.columns; ++column) {
            const bool t = theirs.at(column, row);
            const bool o = ours.at(column, row);
            c.theirs += t;
            c.ours += o;
            if ((column + 1 < theirs.columns && theirs.at(column + 1, row) != t) ||
                (row + 1 < theirs.rows && theirs.at(column, row + 1) != t))
                ++c.edges;
            if (t == o)
                continue;
            ++c.differing;
            if (!anyAround(ours, column, row, t) || !anyAround(theirs, column, row, o))
                ++c.unmatched;
        }
    return c;
}

// gerbv's picture of the window, or a null image with the reason in error.
QImage gerbvPicture(const QString &gerbv, const QString &path, const Window &w, const QString &png,
                    std::string &error)
{
    QFile::remove(png);
    QProcess process;
    // gerbv truncates the window to whole pixels: a thousandth more keeps them.
    process.start(gerbv,
                  {QStringLiteral("-x"), QStringLiteral("png"),
                   QStringLiteral("--dpi=%1").arg(w.dpi), QStringLiteral("--border=0"),
                   QStringLiteral("--origin=%1x%2").arg(w.x, 0, 'f', 6).arg(w.y, 0, 'f', 6),
                   QStringLiteral("--window_inch=%1x%2")
                       .arg((w.columns + 0.001) / w.dpi, 0, 'f', 6)
                       .arg((w.rows + 0.001) / w.dpi, 0, 'f', 6),
                   QStringLiteral("--background=#000000"), QStringLiteral("--foreground=#FFFFFFFF"),
                   QStringLiteral("-o"), png, path});
    if (!process.waitForFinished(fenrik::test::guardMs(120000)) || process.exitCode() != 0) {
        error = process.readAllStandardError().toStdString();
        return {};
    }
    return QImage(png);
}

// gerbv's picture of the window as a raster, or none with the reason in error.
std::optional<Raster> viewersRaster(const QString &gerbv, const QString &path, const Window &w,
                                    const QString &png, std::string &error)
{
    const QImage image = gerbvPicture(gerbv, path, w, png, error);
    if (image.isNull())
        return std::nullopt;
    if (image.width() != w.columns || image.height() != w.rows) {
        error = "the picture is " + std::to_string(image.width()) + " x " +
                std::to_string(image.height()) + " pixels, not " + std::to_string(w.columns) +
                " x " + std::to_string(w.rows);
        return std::nullopt;
    }
    return fromImage(image);
}

// The Excellon file rewritten line by line into dir.
template <typename F> QString rewritten(const QString &path, const QTemporaryDir &dir, F edit)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        edit(line);
    const QString out = dir.filePath(QStringLiteral("rewritten.exc"));
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(lines.join(QLatin1Char('\n')).toLatin1());
    return out;
}

void renameToolZero(QString &line)
{
    if (line.startsWith(QLatin1String("T0C")) || line.trimmed() == QLatin1String("T0"))
        line.replace(0, 2, QStringLiteral("T99"));
}

// X and Y numbers padded with trailing zeros to five digits.
void writeTrailingZeros(QString &line)
{
    static const QRegularExpression number(QStringLiteral("([XY])([0-9]{1,4})(?![0-9])"));
    QString out;
    int last = 0;
    for (auto it = number.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += line.mid(last, m.capturedStart() - last) + m.captured(1) +
               m.captured(2).leftJustified(5, QLatin1Char('0'));
        last = m.capturedEnd();
    }
    line = out + line.mid(last);
}

class GerbvRaster : public testing::TestWithParam<LayerCase>
{
};

} // namespace

TEST_P(GerbvRaster, LayerMatchesTheViewersPicture)
{
    const LayerCase &layer = GetParam();
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    const QString path = kExamples + QLatin1Char('/') + QLatin1String(layer.file);
    if (gerbv.isEmpty() || !QFileInfo::exists(path))
        GTEST_SKIP() << "gerbv or its examples are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("picture.png"));

    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationFile(file, path));
    const std::vector<FabricationShape> shapes = buildLayerShapes(file);
    const Extent e = extentOf(shapes);
    if (layer.expect == Expect::Empty) {
        EXPECT_TRUE(e.empty());
        const Window w{0.0, 0.0, 10, 100, 100};
        std::string error;
        const QImage image = gerbvPicture(gerbv, path, w, png, error);
        ASSERT_FALSE(image.isNull()) << error;
        EXPECT_EQ(compare(fromImage(image), rasterize(shapes, w)).theirs, 0);
        return;
    }
    ASSERT_FALSE(e.empty());

    // Some four million pixels, the lower left corner on a whole pixel: gerbv places the
    // picture by its corner. gerbv lays a negative image's field over its whole picture,
    // over clear objects beyond the dark ones too (polarity/6_vbat.gbr draws its drawing
    // frame in a clear run); ours is the extent of the dark objects, which NegativeImageTest
    // holds against gerbv's own extent. Such a layer is compared within that extent.
    const bool negative = file.layer()->imageNegative;
    Extent window = e;
    if (negative) {
        PcbFabricationFile positive = file;
        positive.layer()->imageNegative = false;
        window = extentOf(buildLayerShapes(positive));
        ASSERT_FALSE(window.empty());
    }
    const double margin = negative ? 0.0 : 0.05 * std::max(e.maxX - e.minX, e.maxY - e.minY) + 0.5;
    const double width = (window.maxX - window.minX + 2 * margin) / 25.4;
    const double height = (window.maxY - window.minY + 2 * margin) / 25.4;
    Window w;
    w.dpi = std::clamp(int(std::sqrt(4.0e6 / (width * height))), 50, 2000);
    w.x = (window.minX - margin) / 25.4;
    w.y = (window.minY - margin) / 25.4;
    if (negative) {
        w.x = std::ceil(w.x * w.dpi) / w.dpi;
        w.y = std::ceil(w.y * w.dpi) / w.dpi;
        w.columns = int(std::floor(window.maxX / 25.4 * w.dpi - w.x * w.dpi));
        w.rows = int(std::floor(window.maxY / 25.4 * w.dpi - w.y * w.dpi));
    } else {
        w.x = std::floor(w.x * w.dpi) / w.dpi;
        w.y = std::floor(w.y * w.dpi) / w.dpi;
        w.columns = int(std::ceil(width * w.dpi));
        w.rows = int(std::ceil(height * w.dpi));
    }

    QString drawn = path;
    if (layer.expect == Expect::ToolZeroRenamed)
        drawn = rewritten(path, dir, renameToolZero);
    else if (layer.expect == Expect::TrailingZerosWritten)
        drawn = rewritten(path, dir, writeTrailingZeros);
    ASSERT_FALSE(drawn.isEmpty());
    std::string error;
    const QImage image = gerbvPicture(gerbv, drawn, w, png, error);
    ASSERT_FALSE(image.isNull()) << error;
    ASSERT_EQ(image.width(), w.columns);
    ASSERT_EQ(image.height(), w.rows);
    const Comparison c = compare(fromImage(image), rasterize(shapes, w));
    const std::string figures = "at " + std::to_string(w.dpi) + " dpi gerbv fills " +
                                std::to_string(c.theirs) + " pixels, we fill " +
                                std::to_string(c.ours) + "; " + std::to_string(c.differing) +
                                " differ along " + std::to_string(c.edges) + " edge pixels, " +
                                std::to_string(c.unmatched) + " away from any edge of the other";
    RecordProperty("figures", figures);
    EXPECT_GT(c.theirs, 0) << figures;
    if (layer.expect == Expect::RoutedSlots) {
        // A 0.8 mm slot 1 mm long and two 1 mm slots 0.6 mm long, a pixel 0.0127 mm.
        constexpr double kPi = 3.14159265358979323846;
        const double pixel = 25.4 / w.dpi;
        EXPECT_NEAR(double(c.ours) * pixel * pixel,
                    0.8 * 1.0 + kPi * 0.16 + 2 * (1.0 * 0.6 + kPi * 0.25), 0.01)
            << figures;
        return;
    }
    EXPECT_LE(double(c.differing), 0.6 * double(c.edges)) << figures;
    EXPECT_LE(double(c.unmatched), layer.unmatched * double(c.edges)) << figures;
}

INSTANTIATE_TEST_SUITE_P(Examples, GerbvRaster, testing::ValuesIn(kLayers),
                         [](const testing::TestParamInfo<LayerCase> &info) {
                             std::string name;
                             for (const char ch : std::string(info.param.file))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The Protel example's drill file (INCH,LZ, ;FILE_FORMAT=2:3), where gerbv's own reading of
// the numbers shorter than five digits differs from ours (TrailingZerosWritten above): every
// hit we read lies on copper of both copper layers as gerbv draws them, the pads and vias the
// holes are drilled through.
TEST(GerbvRasterDrill, ProtelHitsLieOnTheCopperGerbvDraws)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    const QString base = kExamples + QStringLiteral("/protel-pnp/SE_SG_IF_V2.");
    if (gerbv.isEmpty() || !QFileInfo::exists(base + QStringLiteral("TXT")))
        GTEST_SKIP() << "gerbv or its examples are not installed";
    PcbFabricationFile drill;
    ASSERT_TRUE(readPcbFabricationFile(drill, base + QStringLiteral("TXT")));
    const std::vector<FabricationShape> hits = buildLayerShapes(drill);
    ASSERT_FALSE(hits.empty());
    Extent board;
    for (const QString &copper : {QStringLiteral("GTL"), QStringLiteral("GBL")}) {
        PcbFabricationFile layer;
        ASSERT_TRUE(readPcbFabricationFile(layer, base + copper));
        const Extent e = extentOf(buildLayerShapes(layer));
        board.minX = std::min(board.minX, e.minX);
        board.minY = std::min(board.minY, e.minY);
        board.maxX = std::max(board.maxX, e.maxX);
        board.maxY = std::max(board.maxY, e.maxY);
    }
    ASSERT_FALSE(board.empty());
    const Window w = windowAround(board, 400);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &copper : {QStringLiteral("GTL"), QStringLiteral("GBL")}) {
        SCOPED_TRACE(copper.toStdString());
        std::string error;
        const QImage image = gerbvPicture(gerbv, base + copper, w,
                                          dir.filePath(copper + QStringLiteral(".png")), error);
        ASSERT_FALSE(image.isNull()) << error;
        const Raster picture = fromImage(image);
        const double pixel = 25.4 / w.dpi;
        int off = 0;
        for (const FabricationShape &hit : hits) {
            const Extent e = extentOf({hit});
            const int column = int(std::floor(((e.minX + e.maxX) / 2 - w.x * 25.4) / pixel));
            const int row =
                w.rows - 1 - int(std::floor(((e.minY + e.maxY) / 2 - w.y * 25.4) / pixel));
            const bool inside = column >= 0 && row >= 0 && column < w.columns && row < w.rows;
            if (!inside || !picture.at(column, row))
                ++off;
        }
        EXPECT_EQ(off, 0) << "of " << hits.size() << " hits";
    }
}

// A layer added to the examples gets a case: every file the reader takes is listed.
TEST(GerbvRasterList, EveryExampleLayerIsListed)
{
    if (!QDir(kExamples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    std::set<std::string> listed;
    for (const LayerCase &layer : kLayers)
        listed.insert(layer.file);
    QDirIterator it(kExamples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == "png" || suffix == "pdf" || suffix == "jpg" || suffix == "ps")
            continue;
        PcbFabricationFile file;
        bool read = false;
        try {
            read = readPcbFabricationFile(file, path);
        } catch (const std::exception &) {
            read = true;
        }
        const std::string name = QDir(kExamples).relativeFilePath(path).toStdString();
        if (read)
            EXPECT_EQ(listed.count(name), 1u) << name << " reads as a layer but has no case";
    }
}

namespace {

// Pixels where both pictures differ over a whole 3 x 3 block around them: more than gerbv's
// half pixel of rounding on each side of an edge, or a line one pixel too thick or thin,
// can make. A filled clearance or a lost pad is made of them.
long solidDifference(const Raster &theirs, const Raster &ours)
{
    long solid = 0;
    for (int row = 1; row + 1 < theirs.rows; ++row)
        for (int column = 1; column + 1 < theirs.columns; ++column) {
            bool all = true;
            for (int dr = -1; dr <= 1 && all; ++dr)
                for (int dc = -1; dc <= 1 && all; ++dc)
                    all = theirs.at(column + dc, row + dr) != ours.at(column + dc, row + dr);
            solid += all;
        }
    return solid;
}

} // namespace

// The large merge runs on cells joined again; their size only balances the work. Every size
// gives the copper gerbv draws of a layer whose pour's clearances cross many cells' sides (at
// 1000 points a cell a clearance round a row of pads came out partly filled, pads and all).
TEST(GerbvRasterCells, KicadPourOnCellsOfEverySizeMatchesTheViewersPicture)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    if (gerbv.isEmpty())
        GTEST_SKIP() << "gerbv is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString why;
    const auto plotted = fenrik::test::plotKicadLayers(fenrik::test::kicadPicProgrammer(),
                                                       {QStringLiteral("B_Cu")}, dir.path(), &why);
    if (!plotted)
        GTEST_SKIP() << why.toStdString();
    const QString path = plotted->value(QStringLiteral("B_Cu"));
    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationFile(file, path));

    const Extent e = extentOf(buildLayerShapes(file));
    ASSERT_FALSE(e.empty());
    const Window w = windowAround(e, 300);
    std::string error;
    const std::optional<Raster> viewers =
        viewersRaster(gerbv, path, w, dir.filePath(QStringLiteral("picture.png")), error);
    ASSERT_TRUE(viewers) << error;
    const Raster &picture = *viewers;

    // Cells of every size from a few pads' points to several thousand, the default among them;
    // by clusters (as the program merges) and as one set, and the whole layer in one run.
    const std::size_t kWhole = std::size_t(1) << 30;
    for (const std::size_t cell :
         {std::size_t(200), std::size_t(500), std::size_t(800), std::size_t(1000),
          std::size_t(1200), std::size_t(2000), std::size_t(4000), kWhole}) {
        for (const bool clusters : {true, false}) {
            SCOPED_TRACE(std::to_string(cell) + (clusters ? " points, clusters" : " points"));
            GerberGeometryBuilder builder;
            builder.setMergeSlabPoints(cell);
            builder.setMergeTileCrossing(0.0);
            builder.setMergeClusters(clusters);
            const Raster ours = rasterize(buildLayerShapes(file, builder), w);
            const Comparison c = compare(picture, ours);
            EXPECT_EQ(solidDifference(picture, ours), 0)
                << c.differing << " pixels differ along " << c.edges << " edge pixels";
            EXPECT_LE(double(c.differing), 0.6 * double(c.edges));
        }
    }
}

// Two stacks of crossing pads cut out of a long pad, beside a stroke across it in the same
// clear run, which hides the stacks from the run's cover: the merge unites them in batches
// first. The copper is the copper gerbv draws.
TEST(GerbvRasterCells, StacksCutOutBesideALongStrokeMatchTheViewersPicture)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    if (gerbv.isEmpty())
        GTEST_SKIP() << "gerbv is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string text = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,3*%\n%ADD11C,0.5*%\n%ADD12R,120X12*%\n"
                       "D12*\nX500000Y0D03*\n%LPC*%\nD11*\nX-50000000Y0D02*\nX50000000Y0D01*\n"
                       "D10*\n";
    for (int k = 0; k < 700; ++k)
        text += "X0Y0D03*\n";
    for (int k = 0; k < 300; ++k)
        text += "X1000000Y0D03*\n";
    text += "M02*\n";
    const QString path = dir.filePath(QStringLiteral("stacks.gbr"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(text.data(), qint64(text.size())), qint64(text.size()));
    }
    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationFile(file, path));
    const std::vector<FabricationShape> shapes = buildLayerShapes(file);
    const Extent e = extentOf(shapes);
    ASSERT_FALSE(e.empty());
    const Window w = windowAround(e, 300);
    std::string error;
    const std::optional<Raster> viewers =
        viewersRaster(gerbv, path, w, dir.filePath(QStringLiteral("picture.png")), error);
    ASSERT_TRUE(viewers) << error;
    const Raster &picture = *viewers;
    const Raster ours = rasterize(shapes, w);
    const Comparison c = compare(picture, ours);
    EXPECT_GT(c.theirs, 0);
    EXPECT_EQ(solidDifference(picture, ours), 0)
        << c.differing << " pixels differ along " << c.edges << " edge pixels";
    EXPECT_LE(double(c.differing), 0.6 * double(c.edges));
}
