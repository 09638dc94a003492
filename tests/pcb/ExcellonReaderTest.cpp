// The Excellon reader on hand-written drill files: hit positions and diameters in
// millimetres to 0.001 mm, units and zero modes, repeats, routes and slots.

#include "PcbTestSupport.h"

#include <pcb/ExcellonReader.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbReadError.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <cmath>

using pcbtest::kPi;

namespace {

struct Hit
{
    double x;
    double y;
    int dCode;
};

std::vector<Hit> hits(const FabricationLayer &layer)
{
    std::vector<Hit> out;
    for (const FabricationCommand &c : layer.commands)
        out.push_back({c.x * layer.unitScale, c.y * layer.unitScale, c.dCode});
    return out;
}

} // namespace

TEST(ExcellonReader, HitsAndDiametersInMillimetres)
{
    struct Case
    {
        const char *name;
        const char *text;
        double diameter;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"inch trailing zeros",
         "M48\nINCH,TZ\nT1C0.0320\n%\nT1\nX12500Y5000\nM30\n",
         0.8128,
         {{31.75, 12.7, 3}}},
        {"metric leading zeros with digits",
         "M48\nMETRIC,LZ,000.000\nT1C0.8\n%\nT1\nX01234Y1\n",
         0.8,
         {{12.34, 100.0, 3}}},
        {"metric explicit points",
         "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX1.5Y2.25\n",
         0.8,
         {{1.5, 2.25, 3}}},
        {"metric alone suppresses leading zeros",
         "M48\nMETRIC\nT1C0.6\n%\nT1\nX1234Y-500\n",
         0.6,
         {{1.234, -0.5, 3}}},
        {"inch leading zeros",
         "M48\nINCH,LZ\nT01C0.04\n%\nT01\nX01Y005\n",
         1.016,
         {{25.4, 12.7, 3}}},
        {"file format comment",
         "M48\n;FILE_FORMAT=2:5\nINCH,TZ\nT1C0.02\n%\nT1\nX100000Y0\n",
         0.508,
         {{25.4, 0.0, 3}}},
        {"header ended by M95",
         "M48\nMETRIC,TZ\nT1C1.0\nM95\nT1\nX1.0Y1.0\n",
         1.0,
         {{1.0, 1.0, 3}}},
        {"repeat",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0\nR3X0.5\n",
         1.0,
         {{1.0, 1.0, 3}, {1.5, 1.0, 3}, {2.0, 1.0, 3}, {2.5, 1.0, 3}}},
        {"slot",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0G85X3.0Y1.0\n",
         1.0,
         {{1.0, 1.0, 2}, {3.0, 1.0, 1}}},
        {"routes",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X1.0Y1.0\nM15\nG01X2.0Y1.0\nM16\n",
         1.0,
         {{1.0, 1.0, 2}, {2.0, 1.0, 1}}},
        {"unit code after the header",
         "M48\nT1C1.0\n%\nM71\nT1\nX40500Y6270\n",
         1.0,
         {{40.5, 6.27, 3}}},
        {"zero set is no routed arc",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nG93X0Y0\nT1\nX1.0Y1.0\n",
         1.0,
         {{0.0, 0.0, 2}, {1.0, 1.0, 3}}},
        {"TYPE line in the header",
         "M48\nTYPE=PLATED\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y2.0\n",
         1.0,
         {{1.0, 2.0, 3}}},
        {"percent and spaces before M48",
         "% \n  M48\nMETRIC,TZ\nT1 C1.0\n%\nT1\nX 1.0 Y 2.0\n",
         1.0,
         {{1.0, 2.0, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = pcbtest::read(c.text, ".drl");
        ASSERT_TRUE(file.isExcellon);
        const FabricationLayer &layer = file.layers.at(0);
        ASSERT_EQ(layer.apertures.size(), 1u);
        const Aperture &tool = layer.apertures.begin()->second;
        EXPECT_EQ(tool.name, "C");
        EXPECT_NEAR(tool.params.at(0) * layer.unitScale, c.diameter, 0.001);
        const std::vector<Hit> got = hits(layer);
        ASSERT_EQ(got.size(), c.hits.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, c.hits[k].x, 0.001) << k;
            EXPECT_NEAR(got[k].y, c.hits[k].y, 0.001) << k;
            EXPECT_EQ(got[k].dCode, c.hits[k].dCode) << k;
        }
        EXPECT_TRUE(layer.parserError.empty());
    }
}

TEST(ExcellonReader, ToolWithoutDiameterIsAStandardError)
{
    PcbFabricationFile file;
    try {
        readPcbFabricationText(file, "M48\nMETRIC\nT2F200S30\n%\n", ".drl");
        ADD_FAILURE() << "no error";
    } catch (const std::exception &error) {
        EXPECT_NE(dynamic_cast<const InvalidDrillError *>(&error), nullptr);
        EXPECT_STREQ(error.what(), "invalid drill");
    }
    ASSERT_EQ(file.layers.size(), 1u);
    EXPECT_EQ(file.layers[0].parserError, "invalid drill");
}

TEST(ExcellonReader, HostileCountsAreCappedAndRecorded)
{
    const PcbFabricationFile repeat =
        pcbtest::read("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0\nR2000000000X0.001\n", ".drl");
    EXPECT_EQ(repeat.layers.at(0).commands.size(), 1u);
    EXPECT_EQ(repeat.layers.at(0).unsupportedConstructs,
              std::vector<std::string>{"repeat count over the limit"});

    const PcbFabricationFile tool =
        pcbtest::read("M48\nMETRIC,TZ\nT999999999C1.0\n%\nT999999999\nX1.0Y1.0\n", ".drl");
    EXPECT_EQ(tool.layers.at(0).apertures.size(), 1u);
    EXPECT_NE(tool.layers.at(0).aperture(999999999), nullptr);
}

TEST(ExcellonReader, RoutedArcsAreRecorded)
{
    const PcbFabricationFile file =
        pcbtest::read("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X0Y0\nG02X2.0Y0\n", ".drl");
    EXPECT_EQ(file.layers.at(0).unsupportedConstructs, std::vector<std::string>{"routed arc"});
}

TEST(ExcellonReader, DrillShapesKeepHitsAndOutlineSlots)
{
    const auto shapes = pcbtest::shapes(
        "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX0Y0\nX10.0Y0\nX1.0Y5.0G85X3.0Y5.0\nM30\n", ".drl");
    ASSERT_EQ(shapes.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(shapes[k].flash);
        EXPECT_EQ(shapes[k].name, "C");
        EXPECT_DOUBLE_EQ(shapes[k].halfWidth, 0.5);
        double cx = 0.0;
        for (std::size_t p = 0; p + 1 < shapes[k].points.size(); ++p)
            cx += shapes[k].points[p].x;
        cx /= static_cast<double>(shapes[k].points.size() - 1);
        EXPECT_NEAR(cx, k == 0 ? 0.0 : 10.0, 0.001);
        EXPECT_NEAR(shapesArea({shapes[k]}), kPi / 4.0, 0.002);
    }
    EXPECT_EQ(shapes[2].name, "DRILL_SLOT");
    EXPECT_NEAR(shapesArea({shapes[2]}), 2.0 + kPi / 4.0, 0.005);
}
