// Bull-nose end mills from the starter library the program ships, as a new user finds them,
// on real parts turned and moved off the work frame's origin as users place them: 3D finishing,
// roughing and rest machining after a ball, each checked by the tests' brute-force drop-cutter
// over the part's triangles for the bull nose's own shape (a flat bottom and a corner's arc).

#include "Parts.h"
#include "ReliefCheck.h"

#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>
#include <library/StarterLibrary.h>
#include <library/ToolStore.h>
#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QFileInfo>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace camcheck {
namespace {

constexpr const char *kBull4 = "Bull-Nose End Mill 4 mm R0.5";
constexpr const char *kBull6 = "Bull-Nose End Mill 6 mm R1";
constexpr const char *kBall6 = "Ball End Mill 6 mm";

class BullNoseCheck : public ReliefCheck
{
protected:
    // The starter library's tool of that English name, read back as the library reads it for
    // a profile the program has just filled with the shipped set; null when it has none.
    std::unique_ptr<Tool> starterTool(const char *name)
    {
        const QString connection = QStringLiteral("camcheck-starter");
        std::unique_ptr<Tool> found;
        {
            DatabaseControl control(connection);
            if (!installed) {
                control.createOfficialTables();
                installed = StarterLibrary::installBundled(connection);
                EXPECT_TRUE(installed);
            }
            QSqlDatabase db = LibraryDatabase::connection(connection);
            EXPECT_TRUE(LibraryDatabase::open(db));
            QList<ToolGroup> official, custom;
            ToolStore::loadGroupLists(db, official, custom);
            for (const ToolGroup &group : official)
                for (const Tool &tool : group.getTools())
                    if (!found && tool.getToolName() == QLatin1String(name))
                        found = std::make_unique<Tool>(tool);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return found;
    }

    bool installed = false;
};

struct BullCase
{
    const char *name;
    const char *part;
    float scale;
    Placement placement;
    const char *tool; // the starter library's
    bool finishing;
    int strategy; // 0 offset layers, 1 parallel lines
};

void PrintTo(const BullCase &c, std::ostream *os)
{
    *os << c.name;
}

const BullCase kBullCases[] = {
    {"CastingFinish", kCasting, 0.1f, {30.0f, {17.5f, 9.0f}}, kBull4, true, 1},
    {"CastingRough", kCasting, 0.1f, {30.0f, {17.5f, 9.0f}}, kBull4, false, 1},
    {"CastingFinishOffset", kCasting, 0.1f, {-55.0f, {6.0f, 21.0f}}, kBull6, true, 0},
    {"TardisFinish", kTardis, 0.3f, {-20.0f, {31.0f, 12.5f}}, kBull4, true, 1},
    {"TardisRoughOffset", kTardis, 0.3f, {115.0f, {8.0f, 40.0f}}, kBull6, false, 0},
};

class BullNoseRelief : public BullNoseCheck, public ::testing::WithParamInterface<BullCase>
{
};

TEST_P(BullNoseRelief, NeverReachesIntoThePart)
{
    const BullCase &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(c.part)))
        GTEST_SKIP() << c.part << " is not installed";
    std::unique_ptr<Tool> tool = starterTool(c.tool);
    ASSERT_NE(tool, nullptr) << c.tool;
    ASSERT_EQ(tool->getToolType(), 4) << c.tool;
    ASSERT_GT(tool->getCornerRadius(), 0.0) << c.tool;
    Mesh *part = loadPart(c.part, c.scale, c.placement);
    ASSERT_NE(part, nullptr);
    neverReachesIntoThePart(part, std::move(tool), c.finishing, c.strategy, c.name);
}

INSTANTIATE_TEST_SUITE_P(StarterLibrary, BullNoseRelief, ::testing::ValuesIn(kBullCases),
                         [](const ::testing::TestParamInfo<BullCase> &param) {
                             return std::string(param.param.name);
                         });

// The library's 6 mm ball carves the police box first, its 4 mm bull nose takes what is left;
// on the stock, which starts at the node. The reliefs above take the part turned.
struct RestCase
{
    const char *name;
    Placement placement;
    bool finishing;
};

void PrintTo(const RestCase &c, std::ostream *os)
{
    *os << c.name;
}

const RestCase kRestCases[] = {
    // Upright as loaded: the walls run along the simulated stock's grid.
    {"UprightFinishing", {0.0f, {20.0f, 15.0f}}, true},
    {"UprightRoughing", {0.0f, {20.0f, 15.0f}}, false},
};

class BullNoseRest : public BullNoseCheck, public ::testing::WithParamInterface<RestCase>
{
};

TEST_P(BullNoseRest, CutsWhatTheBallLeftAndNothingElse)
{
    const RestCase &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(kTardis)))
        GTEST_SKIP() << kTardis << " is not installed";
    nodeAtStockCorner();
    std::unique_ptr<Tool> ball = starterTool(kBall6);
    ASSERT_NE(ball, nullptr) << kBall6;
    const std::unique_ptr<Tool> bull = starterTool(kBull4);
    ASSERT_NE(bull, nullptr) << kBull4;
    Mesh *part = loadPart(kTardis, 0.3f, c.placement);
    cutsWhatTheFirstToolLeft(part, std::move(ball),
                             [&bull] { return std::make_unique<Tool>(*bull); }, c.finishing,
                             c.name);
}

INSTANTIATE_TEST_SUITE_P(PoliceBox, BullNoseRest, ::testing::ValuesIn(kRestCases),
                         [](const ::testing::TestParamInfo<RestCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck
