// Negative images (IPNEG): the layer is a dark field over the extent of the dark objects
// with every polarity inverted. Checked against hand-computed areas and against the
// rendering of a Debian-packaged viewer (gerbv, skipped where it is absent).

#include "PcbTestSupport.h"

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pcbtest;

namespace {

struct Box
{
    double minX;
    double minY;
    double maxX;
    double maxY;
};

// Even-odd fill of the closed shapes at pixel centres: row 0 at maxY, like an image.
std::vector<std::vector<bool>> rasterize(const std::vector<FabricationShape> &shapes,
                                         const Box &window, double pixel, int width, int height)
{
    std::vector<std::vector<bool>> filled(height, std::vector<bool>(width, false));
    for (int row = 0; row < height; ++row) {
        const double y = window.maxY - (row + 0.5) * pixel;
        std::vector<double> crossings;
        for (const FabricationShape &shape : shapes) {
            const std::vector<ShapePoint> &p = shape.points;
            for (std::size_t k = 0; k < p.size(); ++k) {
                const ShapePoint &a = p[k];
                const ShapePoint &b = p[(k + 1) % p.size()];
                if ((a.y > y) != (b.y > y))
                    crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (int column = 0; column < width; ++column) {
            const double x = window.minX + (column + 0.5) * pixel;
            const auto before = std::lower_bound(crossings.begin(), crossings.end(), x);
            filled[row][column] = (before - crossings.begin()) % 2 == 1;
        }
    }
    return filled;
}

} // namespace

TEST(NegativeImage, AreasAreTheFieldLessTheDarkObjectsPlusTheClearOnes)
{
    const std::string header = "%IPNEG*%%ADD10R,10X4*%%ADD11C,2*%";
    struct Case
    {
        const char *name;
        std::string body;
        double area;
    };
    const Case cases[] = {
        // The field is the pad's own box: nothing is left.
        {"one dark pad", "D10*X5000000Y2000000D03*", 0.0},
        // A dark circle in a dark rectangle changes nothing; a clear one inside it is
        // copper, and one far out is an island without widening the field.
        {"clear pads",
         "D10*X5000000Y2000000D03*D11*X5000000Y2000000D03*%LPC*%"
         "X3000000Y2000000D03*X40000000Y40000000D03*",
         2 * kPi},
        // Two pads apart: the field spans both, the pads are holes in it.
        {"two pads apart", "D11*X0Y0D03*X10000000Y0D03*", 12.0 * 2.0 - 2 * kPi},
        // File order holds: a dark pad drawn over a clear one clears it again.
        {"dark over clear",
         "D10*X5000000Y2000000D03*%LPC*%D11*X5000000Y2000000D03*%LPD*%"
         "X5000000Y2000000D03*",
         0.0},
        // The last image polarity statement holds for the whole file.
        {"positive after negative", "%IPPOS*%D10*X5000000Y2000000D03*", 40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbFabricationFile file = read(gerber(header, c.body));
        for (const std::size_t slab :
             {GerberGeometryBuilder::kDefaultMergeSlabPoints, std::size_t(8)}) {
            GerberGeometryBuilder builder;
            builder.setMergeSlabPoints(slab);
            // Circle outlines follow the chord tolerance: a few thousandths of a mm².
            EXPECT_NEAR(shapesArea(buildLayerShapes(file, builder)), c.area, 0.01);
        }
    }
}

TEST(NegativeImage, ANegativeDrillFileInGerberFormIsNotDrilled)
{
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "negative" : "positive");
        PcbFabricationFile file;
        const std::string text =
            "%TF.FileFunction,Plated,1,2,PTH,Drill*%\n" +
            gerber(std::string(negative ? "%IPNEG*%" : "") + "%ADD10C,1*%", "D10*X0Y0D03*");
        EXPECT_EQ(readPcbFabricationText(file, text, ".gbr"), !negative);
        EXPECT_TRUE(file.isPlatedDrill);
    }
}

TEST(NegativeImage, MatchesTheViewersRendering)
{
    const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    if (gerbv.isEmpty())
        GTEST_SKIP() << "gerbv is not installed";
    const QString fixture = fenrik::test::testDataPath(QStringLiteral("pcb/negative_plane.gbr"));
    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationFile(file, fixture));
    const std::vector<FabricationShape> shapes = buildLayerShapes(file);
    ASSERT_FALSE(shapes.empty());

    // Without a border the viewer's picture is the extent of the image, which is our field.
    constexpr int kDpi = 508;
    const double pixel = 25.4 / kDpi;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("render.png"));
    QProcess process;
    process.start(
        gerbv, {QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("--dpi=%1").arg(kDpi),
                QStringLiteral("--border=0"), QStringLiteral("--background=#000000"),
                QStringLiteral("--foreground=#FFFFFFFF"), QStringLiteral("-o"), png, fixture});
    ASSERT_TRUE(process.waitForFinished(fenrik::test::guardMs(60000)));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());

    // The dark objects reach from the 3 mm pad at (2, 2) to the 0.8 mm pad at (14, 1) and the
    // 3 mm pad at (12, 7); the clear pad far out lies beyond the picture.
    const Box window{0.5, 0.5, 14.4, 8.5};
    EXPECT_NEAR(image.width(), (window.maxX - window.minX) / pixel, 1.0);
    EXPECT_NEAR(image.height(), (window.maxY - window.minY) / pixel, 1.0);
    // Beyond the picture there is only the clear pad far out, copper now: the field is no
    // wider than the viewer's.
    double outside = 0.0;
    for (const FabricationShape &shape : shapes) {
        const bool inside = std::all_of(shape.points.begin(), shape.points.end(), [&](auto &p) {
            return p.x >= window.minX - 0.01 && p.x <= window.maxX + 0.01 &&
                   p.y >= window.minY - 0.01 && p.y <= window.maxY + 0.01;
        });
        if (!inside)
            outside += shapesArea({shape});
    }
    EXPECT_NEAR(outside, kPi * 0.4 * 0.4, 0.01);

    const auto ours = rasterize(shapes, window, pixel, image.width(), image.height());
    int differing = 0;
    int filled = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column) {
            const bool theirs = qGray(image.pixel(column, row)) > 127;
            filled += theirs ? 1 : 0;
            differing += theirs != ours[row][column] ? 1 : 0;
        }
    const int pixels = image.width() * image.height();
    // Mostly copper, with holes: an inverted or missing field would differ everywhere.
    EXPECT_GT(filled, pixels / 2);
    EXPECT_LT(filled, pixels * 9 / 10);
    EXPECT_LT(differing, pixels / 100) << differing << " of " << pixels << " pixels differ";
}
