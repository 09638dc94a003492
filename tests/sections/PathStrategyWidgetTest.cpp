/*
 * Checks the strategy section for the path types that have one of its layouts, from stored fields
 * to widgets and back. setPathType takes the path type and a section number, and must run before a
 * record is loaded. The round trip compares whole records, while the other tests click radio
 * buttons or labels and watch enabled states, signals and summaries. Some choices lock others, so
 * the order of the clicks in those tests matters.
 */
#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/Thread2DPath.h>
#include <sections/PathStrategyWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of stored fields. The section number matters for type 8, whose record is tested through
// section 1 and section 2 with different fields.
struct StrategyCase
{
    const char *name;
    int type;
    int section;
    const char *json; // the stored strategy fields
};

class StrategyRoundTripTest : public ::testing::TestWithParam<StrategyCase>
{
};

// A load and save without edits keeps the stored fields, through the project file too.
TEST_P(StrategyRoundTripTest, FieldsSurvive)
{
    const StrategyCase &c = GetParam();
    auto record = Paths::createForType(c.type);
    QJsonObject j = record->toJson();
    const QJsonObject fields = QJsonDocument::fromJson(c.json).object();
    // The fields are laid over a full default record, so whatever a row leaves out keeps its
    // default.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        j.insert(it.key(), it.value());
    record->fromJson(j);
    const QJsonObject before = record->toJson();
    // Stops the case if the record dropped or altered a field on reading. The final comparison
    // could not notice that, since its reference would lack the field too.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        ASSERT_EQ(before.value(it.key()), it.value()) << it.key().toStdString();
    PathStrategyWidget section;
    section.setPathType(c.type, c.section);
    for (int cycle = 0; cycle < 2; ++cycle) {
        section.loadPathParams(record.get());
        section.savePathParams(record.get());
        // Reopened from JSON in each cycle, so the second load works on what the first save put
        // into the project file.
        record = Paths::createFromJson(record->toJson());
        ASSERT_TRUE(record);
    }
    // Compares all fields, including those the current choice does not use. ReliefRingsKeepsAngle,
    // for example, stores strategy 0 and must still return parallel_angle 30.
    EXPECT_EQ(record->toJson(), before);
}

// Key spelling depends on the type: pocket_strategy and parallel_angle for types 0, 6 and 7, but
// pocketStrategy and parallelAngle for type 8. The offsets, such as 0.25 or 1.5, are exact in
// single precision, so a conversion through float leaves them equal.
INSTANTIATE_TEST_SUITE_P(
    Types, StrategyRoundTripTest,
    ::testing::Values(
        StrategyCase{"Pocket2DSpiral", 0, 1,
                     R"({"pocket_strategy":0,"spiral":true,"direction":3,"path_direction":1,)"
                     R"("pathOrder":2,"parallel_angle":30,"position_offset":0.25})"},
        StrategyCase{"Pocket2DParallel", 0, 1,
                     R"({"pocket_strategy":1,"spiral":false,"direction":1,"parallel_angle":45})"},
        StrategyCase{"Contour2DOnVector", 1, 1,
                     R"({"contourPosition":2,"offset":0.5,"workDirection":1,"pathOrder":3})"},
        StrategyCase{"ReliefRingsKeepsAngle", 6, 1,
                     R"({"bounding":2,"bound_offset":1.5,"pocket_strategy":0,"direction":3,)"
                     R"("parallel_angle":30,"path_direction":1,"toolcontainment":1})"},
        StrategyCase{"Pocket3DParallel", 7, 1,
                     R"({"pocket_strategy":1,"direction":1,"parallel_angle":15,)"
                     R"("position_offset":0.5,"pathOrder":1,"toolcontainment":0})"},
        StrategyCase{"Contour3DRings", 8, 1,
                     R"({"contourPosition":0,"position_offset":0.5,"workDirection":1,"pathOrder":7})"},
        StrategyCase{"Contour3DClearKeepsAngle", 8, 2,
                     R"({"pocketStrategy":0,"direction":2,"parallelAngle":30,"position_offset":0.75})"},
        StrategyCase{"Thread2DLayers", 9, 1,
                     R"({"offsetXY":0.25,"fenCengJiaGong":true,"fencengshu":3,"ChongfuJiaGong":true})"},
        StrategyCase{"Chamfer2DOutside", 13, 1, R"({"contourPosition":0,"workDirection":1})"},
        StrategyCase{"VTool", 16, 1, R"({"position_offset":0.5,"path_direction":1})"},
        StrategyCase{"TangentialCut", 17, 1,
                     R"({"contourPosition":0,"offset":0.25,"workDirection":1,"pathOrder":1})"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(PathStrategyWidgetTest, PocketParallelLocksTheMethod)
{
    PathStrategyWidget section;
    section.setPathType(0, 1);
    auto *directly = section.findChild<QRadioButton *>(QStringLiteral("radioBtnDirectly"));
    auto *spiral = section.findChild<QRadioButton *>(QStringLiteral("radioBtnSpiral"));
    auto *offsetDirection = section.findChild<QComboBox *>(QStringLiteral("comboBox_offset"));
    // Starts from spiral, so the switch to parallel has a choice to displace and to remember.
    spiral->click();
    EXPECT_FALSE(offsetDirection->isEnabled());
    // Created after the spiral click, so it counts only what the parallel click sends.
    QSignalSpy spy(&section, &PathStrategyWidget::sigBtnParallelClicked);
    // The label must act like its radio button. QTest delivers the click straight to the widget,
    // so nothing has to be on screen.
    QTest::mouseClick(section.findChild<QLabel *>(QStringLiteral("lblParallel")), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
    // The earlier spiral choice is remembered here, although the visible choice has moved to
    // radioBtnDirectly.
    EXPECT_TRUE(section.spiralBeforeParallel());
    EXPECT_TRUE(directly->isChecked());
    EXPECT_FALSE(directly->isEnabled());
    EXPECT_FALSE(spiral->isEnabled());
    // An outside request to enable spiral must not break the lock while parallel is chosen.
    section.setSpiralEnabled(true);
    EXPECT_FALSE(spiral->isEnabled());
    section.findChild<QRadioButton *>(QStringLiteral("radioBtnOffset"))->click();
    EXPECT_TRUE(spiral->isEnabled());
    // Leaving parallel unlocks the buttons but does not bring the spiral choice back.
    EXPECT_TRUE(directly->isChecked());
}

// Loading a parallel strategy emits the signal once for type 7 and not at all for type 0. The
// spies are attached after setPathType, so they see the load alone.
TEST(PathStrategyWidgetTest, Pocket3DParallelSignalsOnLoadPocket2DDoesNot)
{
    auto pocket3 = Paths::createForType(7);
    static_cast<Pocket3DPath &>(*pocket3).setPocketStrategy(1);
    PathStrategyWidget section3;
    section3.setPathType(7, 1);
    QSignalSpy spy3(&section3, &PathStrategyWidget::sigBtnParallelClicked);
    section3.loadPathParams(pocket3.get());
    ASSERT_EQ(spy3.count(), 1);
    EXPECT_TRUE(spy3.first().first().toBool());

    auto pocket2 = Paths::createForType(0);
    static_cast<Pocket2DPath &>(*pocket2).setPocketStrategy(1);
    // Parallel together with spiral is a pair the section does not keep: although the load is
    // silent, the save writes spiral as false.
    static_cast<Pocket2DPath &>(*pocket2).spiral = true;
    PathStrategyWidget section2;
    section2.setPathType(0, 1);
    QSignalSpy spy2(&section2, &PathStrategyWidget::sigBtnParallelClicked);
    section2.loadPathParams(pocket2.get());
    EXPECT_EQ(spy2.count(), 0);
    section2.savePathParams(pocket2.get());
    EXPECT_FALSE(static_cast<Pocket2DPath &>(*pocket2).spiral);
}

TEST(PathStrategyWidgetTest, ContourOffsetGoesThroughSinglePrecision)
{
    auto record = Paths::createForType(1);
    static_cast<Contour2DPath &>(*record).setOffset(1.23);
    PathStrategyWidget section;
    section.setPathType(1, 1);
    section.loadPathParams(record.get());
    section.savePathParams(record.get());
    // The comparison is exact on purpose. 1.23 has no exact float, so the value comes back as
    // about 1.23000002, and a plain 1.23 would not match.
    EXPECT_EQ(static_cast<Contour2DPath &>(*record).getOffset(), double(1.23f));
}

TEST(PathStrategyWidgetTest, ClearStrategyTitleAndSummaries)
{
    PathStrategyWidget clear;
    clear.setPathType(8, 2);
    EXPECT_EQ(clear.titleButton()->text(), QStringLiteral("Clear Strategy"));
    PathStrategyWidget thread;
    thread.setPathType(9, 1);
    auto record = Paths::createForType(9);
    // A reference into the record, so the fields set through it are what loadPathParams reads
    // below.
    auto &t = static_cast<Thread2DPath &>(*record);
    t.fenCengJiaGong = true;
    t.fencengshu = 3;
    t.ChongfuJiaGong = true;
    thread.loadPathParams(record.get());
    thread.titleButton()->click();
    // Only the end of the text is checked: the layer count of 3 and the repeat mark.
    EXPECT_TRUE(thread.summaryLabel()->text().endsWith(QStringLiteral(" |layer:3 | Repeat")))
        << thread.summaryLabel()->text().toStdString();
    PathStrategyWidget vtool;
    vtool.setPathType(16, 1);
    // No record is loaded here, so the summary shows the section's initial values, with two
    // decimals for the offset.
    vtool.titleButton()->click();
    EXPECT_EQ(vtool.summaryLabel()->text(),
              QStringLiteral("Offset:0.00 | Cutting Direction:Conventional"));
}

TEST(PathStrategyWidgetTest, OnVectorAndVectorBoundDisableTheirOffsets)
{
    PathStrategyWidget contour;
    contour.setPathType(1, 1);
    auto *offset = contour.findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleOffest"));
    // Choosing on-vector disables the offset box, and choosing outside by its label enables it
    // again.
    contour.findChild<QRadioButton *>(QStringLiteral("radioBtnPositionOnVector"))->click();
    EXPECT_FALSE(offset->isEnabled());
    QTest::mouseClick(contour.findChild<QLabel *>(QStringLiteral("lblPositionOutSide")), Qt::LeftButton);
    EXPECT_TRUE(offset->isEnabled());
    PathStrategyWidget relief;
    relief.setPathType(6, 1);
    auto *bound = relief.findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleBoundaryOffset"));
    // The same rule on the relief layout: with the vector boundary chosen, the boundary offset
    // cannot be edited.
    relief.findChild<QRadioButton *>(QStringLiteral("radioBtn_vector_bound"))->click();
    EXPECT_FALSE(bound->isEnabled());
}

} // namespace
