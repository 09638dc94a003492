/*
 * Tests the 2D contour item against a fake advisor that records requests, outline measurements and
 * message boxes. The fixture installs the fake before a test builds its item and puts the former
 * advisor back afterwards. The tests work the item through child controls found by object name or
 * through setSchemeInfo(), then compare schemeInfo() with what the advisor was asked.
 */
#include "SchemeTestSupport.h"

#include <schemeui/internal/Contour2DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>

#include <operations/CutterCmbWgt.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>
#include <schemeui/SchemeToolAdvisor.h>

using namespace schemeui_test;

namespace contour2d_test {

class FakeAdvisor : public SchemeToolAdvisor
{
public:
    RecommendationResult recommendContour2DTools(const Recommendation2DRequest &request) override
    {
        // The request is copied before the answer is built, so tests can count the requests and
        // read the latest with back().
        requests.push_back(request);
        RecommendationResult r;
        r.status = 0;
        RecommendedTool entry;
        entry.tool = offeredTool;
        entry.candidates = {offeredTool};
        r.tools = {entry};
        return r;
    }
    void reportResult(QWidget *, const RecommendationResult &r, int mode) override
    {
        // Mode 2 stays silent even for a result that needs a report; in another mode one "report"
        // entry stands for the box.
        if (mode != 2 && r.needsReport())
            boxes << QStringLiteral("report");
    }
    std::vector<std::string> selectedMeshIds() override { return {"o1"}; }
    bool measureOutlines(const std::vector<std::string> &, bool outside, float *radius,
                         float *spacing) override
    {
        // Only the side is recorded. The two measured values are fixed, and binary floats hold
        // them exactly, so tests may compare them with EXPECT_EQ.
        sides.push_back(outside);
        *radius = 1.25f;
        *spacing = 4.0f;
        return true;
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    Tool offeredTool = namedTool("{f3}", "Flat 3", 1, 3.0);
    std::vector<Recommendation2DRequest> requests;
    std::vector<bool> sides;
    QStringList boxes;
};

class Contour2DItem : public ::testing::Test
{
protected:
    Contour2DItem() : advisor(std::make_shared<FakeAdvisor>())
    {
        // This must come before an item is built: an item constructed with objects asks for a tool
        // straight away.
        previous = SchemeToolAdvisor::install(advisor);
        fixture.project().stStockInfo.height = 12.0;
    }
    ~Contour2DItem() override { SchemeToolAdvisor::install(previous); }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
};

TEST_F(Contour2DItem, CuttingThroughTakesTheStockHeight)
{
    Contour2DSchemeItemWgt item(*ProjectManager::instance(), "2D Contour-1", 1, {"o1"}, {});
    auto *end = item.findChild<UnitDoubleSpinBox *>("lineEdit_end_depth");
    EXPECT_FALSE(end->isEnabled());
    EXPECT_DOUBLE_EQ(end->value(), 12.0);
    ASSERT_FALSE(advisor->requests.empty());
    EXPECT_DOUBLE_EQ(advisor->requests.back().endDepth, 12.0);
    EXPECT_EQ(item.schemeInfo().lstTools.size(), 1);
    EXPECT_EQ(item.schemeInfo().lstTools.first().getId(), "{f3}");

    const std::size_t asked = advisor->requests.size();
    item.findChild<QCheckBox *>("chkSwitch_enable_tcut")->setChecked(false);
    EXPECT_TRUE(end->isEnabled());
    // Without the through cut the depth drops from the stock's 12.0 to 3.0, and the next request
    // must carry the new value.
    EXPECT_DOUBLE_EQ(end->value(), 3.0);
    ASSERT_EQ(advisor->requests.size(), asked + 1) << "one recommendation for the switch";
    EXPECT_DOUBLE_EQ(advisor->requests.back().endDepth, 3.0);
    EXPECT_FALSE(item.schemeInfo().cutThrough);
}

TEST_F(Contour2DItem, TheSideDecidesHowTheOutlinesAreMeasured)
{
    Contour2DSchemeItemWgt item(*ProjectManager::instance(), "2D Contour-1", 1, {"o1"}, {});
    auto *side = item.findChild<CusComboBox *>("comboBox");
    side->setCurrentIndex(1);
    ASSERT_EQ(advisor->sides, std::vector<bool>{false});
    EXPECT_EQ(advisor->requests.back().minCornerRadius, 1.25f);
    side->setCurrentIndex(2);
    // Index 2 must replace the 1.25 measured for index 1 with -1; a leftover radius would limit
    // the tool for a cut that was not measured.
    EXPECT_EQ(advisor->requests.back().minCornerRadius, -1.0f);
    EXPECT_EQ(advisor->requests.back().minLineSpacing, -1.0f);
    EXPECT_EQ(advisor->sides.size(), 1u) << "a cut on the vector is not measured";
}

TEST_F(Contour2DItem, ARestoreKeepsTheStoredToolSilently)
{
    // The item starts without objects, so the values checked below can only come from the record.
    Contour2DSchemeItemWgt item(*ProjectManager::instance(), "2D Contour-1", 0, {}, {});
    Contour2DScheme record;
    record.nSelectObjCount = 2;
    record.lstSelectMashID = {"o1", "o2"};
    // The fake offers only {f3}, so {f6} survives only if the restore prefers the stored tool to
    // the recommended one.
    record.lstTools = {namedTool("{f6}", "Flat 6", 1, 6.0)};
    record.startDepth = 0.5;
    record.endDepth = 4.0;
    record.enableTab = true;
    record.cutThrough = false;
    record.contourPosition = 1;
    record.minCornerRadius = 0.5f;
    record.minLineSpacing = 2.0f;
    item.setSchemeInfo(record);
    EXPECT_TRUE(advisor->boxes.isEmpty());
    const Contour2DScheme back = item.schemeInfo();
    ASSERT_EQ(back.lstTools.size(), 1);
    EXPECT_EQ(back.lstTools.first().getId(), "{f6}") << "kept though not offered";
    EXPECT_EQ(back.lstSelectMashID, record.lstSelectMashID);
    EXPECT_DOUBLE_EQ(back.startDepth, 0.5);
    EXPECT_TRUE(back.enableTab);
    EXPECT_FALSE(back.cutThrough);
    EXPECT_EQ(back.contourPosition, 1);
    // The stored 0.5 has to stay; a fresh measurement by the fake would have given 1.25.
    EXPECT_EQ(back.minCornerRadius, 0.5f);
    Contour2DScheme reread;
    reread.fromJson(back.toJson());
    EXPECT_EQ(reread.contourPosition, 1);
    EXPECT_TRUE(reread.enableTab);
    EXPECT_EQ(reread.lstTools.first().getId(), "{f6}");
}

TEST_F(Contour2DItem, WithoutObjectsNothingIsAsked)
{
    Contour2DSchemeItemWgt item(*ProjectManager::instance(), "2D Contour-1", 0, {}, {});
    EXPECT_TRUE(advisor->requests.empty());
    EXPECT_TRUE(item.schemeInfo().lstTools.isEmpty());
    // The button is the one path here that may complain: building the empty item asked nothing,
    // while the click leaves exactly one warning.
    item.findChild<QPushButton *>("btn_RecommendTool")->click();
    EXPECT_EQ(advisor->boxes, QStringList{"Warning|Please select objects"});
}

} // namespace contour2d_test
