// Gerber and Excellon sets a Debian-packaged viewer ships as examples (gerbv's, in
// /usr/share/doc/gerbv/examples): every file reads without a crash, and the boards named here
// come out with sensible bounds. Skipped where the package is not installed.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/gerbv/examples");

struct Bounds
{
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
};

Bounds boundsOf(const std::vector<FabricationShape> &shapes)
{
    Bounds b;
    for (const FabricationShape &shape : shapes)
        for (const ShapePoint &p : shape.points) {
            b.minX = std::min(b.minX, double(p.x));
            b.minY = std::min(b.minY, double(p.y));
            b.maxX = std::max(b.maxX, double(p.x));
            b.maxY = std::max(b.maxY, double(p.y));
        }
    return b;
}

} // namespace

TEST(RealBoards, EveryExampleReadsWithoutACrash)
{
    if (!QDir(kExamples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    int read = 0;
    QDirIterator it(kExamples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The few large copper pours are measured by the benchmark, not here.
        if (info.size() > 100000 || info.suffix() == "png" || info.suffix() == "pdf" ||
            info.suffix() == "jpg" || info.suffix() == "ps")
            continue;
        SCOPED_TRACE(path.toStdString());
        PcbFabricationFile file;
        try {
            if (readPcbFabricationFile(file, path)) {
                ++read;
                for (const FabricationShape &shape : buildLayerShapes(file))
                    for (const ShapePoint &p : shape.points)
                        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        } catch (const std::exception &error) {
            // Refused constructs (incremental coordinates) end as errors
            // stored on the layer.
            ASSERT_FALSE(file.layers.empty()) << error.what();
            EXPECT_EQ(file.layers.back().parserError, error.what());
        }
    }
    EXPECT_GT(read, 40);
}

TEST(RealBoards, BoardsHaveSensibleBounds)
{
    if (!QDir(kExamples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    struct Case
    {
        const char *file;
        bool excellon;
        double width;
        double height;
        int shapes; // -1: any number
        const char *unsupported;
    };
    const Case cases[] = {
        // A 4 x 4 inch board with its copper pour to the edges.
        {"hellboard/hellboard.back.gbr", false, 101.6, 101.6, -1, ""},
        {"hellboard/hellboard.plated-drill.cnc", true, 0, 0, 360, ""},
        {"ekf2/drill0.exc", true, 0, 0, 2704, ""},
        // Silk circles from 35 to 3855 mil across (arcs joined to their G75).
        {"cslk/cslk.gbx", false, 97.03, 61.80, -1, ""},
        // Thermal reliefs are drawn; the repeat is 2 by 3 boards stepped 4 and 3 inches.
        {"dan/top.gbx", false, 80.46, 40.32, -1, ""},
        {"dan/top_sr.gbx", false, 80.46 + 101.6, 40.32 + 152.4, -1, ""},
        {"pick-and-place/LED.frontsilk.gbr", false, 67.65, 73.68, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kExamples + QLatin1Char('/') + QLatin1String(c.file);
        if (!QFileInfo::exists(path))
            continue;
        PcbFabricationFile file;
        ASSERT_TRUE(readPcbFabricationFile(file, path));
        EXPECT_EQ(file.isExcellon, c.excellon);
        const std::vector<FabricationShape> shapes = buildLayerShapes(file);
        ASSERT_FALSE(shapes.empty());
        if (c.shapes >= 0) {
            EXPECT_EQ(static_cast<int>(shapes.size()), c.shapes);
        }
        const Bounds b = boundsOf(shapes);
        if (c.width > 0) {
            EXPECT_NEAR(b.maxX - b.minX, c.width, 0.05);
            EXPECT_NEAR(b.maxY - b.minY, c.height, 0.05);
        } else {
            EXPECT_GT(b.maxX - b.minX, 5.0);
            EXPECT_LT(b.maxX - b.minX, 500.0);
        }
        const std::vector<std::string> &noted = file.layers.at(0).unsupportedConstructs;
        if (*c.unsupported) {
            EXPECT_NE(std::find(noted.begin(), noted.end(), c.unsupported), noted.end());
        } else {
            EXPECT_TRUE(noted.empty());
        }
    }
}
