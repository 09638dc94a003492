/*
 * Runs path records through the depth and safe-position sections and checks what comes back, as
 * JSON text, through getters or from the boxes and summaries on screen. A test builds a record,
 * calls setPathType on the section, loads the record and, where values must return, saves into the
 * same record. The section has to know its type before the load. The hooks on PathDepthWidget are
 * static and shared by the whole process, so a test that installs one puts nullptr back before the
 * next test starts.
 */
#include <project/Paths.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Thread3DPath.h>
#include <sections/PathDepthWidget.h>
#include <sections/PathSafePositionWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the round trip. The same type number creates the record and configures both sections,
// so the two sides cannot disagree. flagKey is dereferenced without a null check, so a row without
// a switch must give "" and not nullptr.
struct RoundTripCase
{
    const char *name;
    int type;
    double start, end;
    bool lastLayer;
    double finish;
    const char *flagKey; // the start-position switch as the record stores it, or ""
};

// Builds the record for a row. Depth and position go in through setters, but the switch goes in
// through JSON because its key differs from type to type.
std::unique_ptr<Paths> fixture(const RoundTripCase &c)
{
    auto r = Paths::createForType(c.type);
    PathDepth d;
    d.setStartDepth(c.start);
    d.setEndDepth(c.end);
    d.setEnablelastlayer(c.lastLayer);
    d.setFinishStepDown(c.finish);
    r->setDepth(d);
    PathSafePosition s;
    s.setSafeZ(15.25);
    s.setStartZ(3.5);
    s.setStartX(-12.125);
    s.setStartY(40);
    r->setSafePosition(s);
    if (*c.flagKey) {
        // The complete object is edited and read back, so the depths and positions set above
        // travel along with the added flag.
        QJsonObject j = r->toJson();
        j.insert(QString::fromLatin1(c.flagKey), true);
        r->fromJson(j);
    }
    return r;
}

// QJsonObject keeps its keys sorted, so two records with equal fields give equal bytes and can be
// compared as text.
QByteArray json(const Paths &r)
{
    return QJsonDocument(r.toJson()).toJson(QJsonDocument::Compact);
}

class SectionRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    // Also runs when an ASSERT leaves the test body early, so a hook cannot reach the next case.
    void TearDown() override { PathDepthWidget::selectionDepthHook() = nullptr; }
};

// Load, save and a saved project's reload change nothing, cycle after cycle.
TEST_P(SectionRoundTripTest, ValuesSurviveSectionAndProjectFile)
{
    const RoundTripCase &c = GetParam();
    std::unique_ptr<Paths> record = fixture(c);
    if (*c.flagKey) {
        // Proves that the record took the flag. With a key the type does not write out, the
        // comparison below would pass without covering the switch.
        ASSERT_TRUE(record->toJson().value(QString::fromLatin1(c.flagKey)).toBool());
    }
    // Taken once, ahead of the loop. Comparing with this first state, and not with the previous
    // cycle, also catches small changes that add up.
    const QByteArray before = json(*record);
    PathDepthWidget depth;
    depth.setPathType(c.type);
    PathSafePositionWidget safe;
    safe.setPathType(c.type);
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Both sections load before either saves, so neither one reads a record the other has
        // already written to.
        depth.loadPathParams(record.get());
        safe.loadPathParams(record.get());
        depth.savePathParams(record.get());
        safe.savePathParams(record.get());
        std::unique_ptr<Paths> reopened = Paths::createFromJson(record->toJson());
        // Checked before the move, because json(*record) below would dereference a null pointer.
        ASSERT_TRUE(reopened);
        record = std::move(reopened);
        EXPECT_EQ(json(*record), before) << "cycle " << cycle;
    }
}

// The key must match the type's own spelling, which varies between rows, or the ASSERT_TRUE on the
// flag stops the case. The nine-digit depths have to return unchanged like the ordinary ones. The
// row name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, SectionRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Pocket2D", 0, 0, -4.5, true, 0.25, "enablestartposition"},
        RoundTripCase{"Contour2D", 1, 1, -3, false, 0.5, "enablestartposition"},
        RoundTripCase{"Drill2D", 2, 0, -6, false, 0, "enablestartposition"},
        RoundTripCase{"Relief3D", 6, 0.5, 0, true, 8.125, "enablestartposition"},
        RoundTripCase{"Pocket3D", 7, 0, -2.75, false, 0, "enablestartpoition"},
        RoundTripCase{"Contour3D", 8, 0, -7.5, true, 0.3, "bEnableStartPosition"},
        RoundTripCase{"Thread2D", 9, 0, -10, false, -10, "setStartXYZ"},
        RoundTripCase{"Drill3D", 10, 0, 123456789, false, 0, "enablestartposition"},
        RoundTripCase{"RotationRelief", 11, 0, 0, true, 5, "enablestartposition"},
        RoundTripCase{"Thread3D", 12, 123456789, -5, false, 0, "setStartXYZ"},
        RoundTripCase{"Chamfer2D", 13, 0, -1, false, 0, "bEnableStartPosition"},
        RoundTripCase{"Chamfer3D", 14, 123456789, 987654321, false, 0, "bEnableStartPosition"},
        RoundTripCase{"VTool", 16, 0, 0, true, 3.5, "enablestartposition"},
        RoundTripCase{"LaserImageNoFlag", 3, 0, 0, false, 0, ""}),
    [](const auto &param) { return std::string(param.param.name); });

// A comma locale must not change what the boxes hand back.
TEST(PathDepthWidgetTest, CommaLocaleSavesTheSameValues)
{
    // A default-constructed QLocale copies the current default, so this has to come before
    // setDefault.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto record = Paths::createForType(1);
    record->depth().setStartDepth(1.25);
    record->depth().setEndDepth(-3.5);
    PathSafePosition s;
    s.setSafeZ(12.75);
    record->setSafePosition(s);
    const QByteArray before = json(*record);
    {
        // Built after the switch, since a widget without a parent takes the default locale when it
        // is created. German text for 1.25 uses a comma, and reading it by other rules would
        // change the saved depth.
        PathDepthWidget depth;
        depth.setPathType(1);
        PathSafePositionWidget safe;
        safe.setPathType(1);
        depth.loadPathParams(record.get());
        safe.loadPathParams(record.get());
        depth.savePathParams(record.get());
        safe.savePathParams(record.get());
    }
    // No ASSERT stands between the two setDefault calls, as an early return would leave the German
    // locale to later tests.
    QLocale::setDefault(previous);
    EXPECT_EQ(json(*record), before);
}

// The offset is added when a fresh depth is saved, yet reloading a saved depth must not add it
// again. Otherwise -5.0 would become -5.5, then -6.0, then -6.5 over the three cycles.
TEST(PathDepthWidgetTest, ThreadEndDepthDoesNotDriftWithANegativeOffset)
{
    auto record = Paths::createForType(12);
    static_cast<Thread3DPath &>(*record).offset = -0.5;
    record->depth().setEndDepth(-5.0);
    PathDepthWidget depth;
    depth.setPathType(12);
    for (int cycle = 0; cycle < 3; ++cycle) {
        depth.loadPathParams(record.get());
        depth.savePathParams(record.get());
        EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), -5.0);
    }
    // A fresh pick of 5 mm with the offset applies it once.
    depth.setEndDepthText(QStringLiteral("5"));
    // The entered 5 plus the offset of -0.5 gives 4.5, while the stored offset itself stays as it
    // was.
    depth.savePathParams(record.get());
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 4.5);
    EXPECT_DOUBLE_EQ(static_cast<Thread3DPath &>(*record).offset, -0.5);
}

// Covers two answers of the selection hook on one widget: a default SelectionDepth keeps the
// stored -7.5, and Mixed replaces it with kNoSingleDepth.
TEST(PathDepthWidgetTest, ContourWithoutSelectionKeepsItsEndDepth)
{
    auto record = Paths::createForType(8);
    record->depth().setEndDepth(-7.5);
    PathDepthWidget::selectionDepthHook() = [](const std::vector<std::string> &) {
        return PathDepthWidget::SelectionDepth{}; // nothing chosen
    };
    PathDepthWidget depth;
    depth.setPathType(8);
    depth.loadPathParams(record.get());
    depth.savePathParams(record.get());
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), -7.5);

    // The 0 next to Mixed must not be saved as a depth; the kind decides, not the number.
    PathDepthWidget::selectionDepthHook() = [](const std::vector<std::string> &) {
        return PathDepthWidget::SelectionDepth{PathDepthWidget::SelectionDepth::Mixed, 0};
    };
    depth.loadPathParams(record.get());
    depth.savePathParams(record.get());
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), PathDepthWidget::kNoSingleDepth);
    PathDepthWidget::selectionDepthHook() = nullptr;
}

TEST(PathDepthWidgetTest, UnsetContourOffsetLeavesTheBox)
{
    auto record = Paths::createForType(8);
    // A value other than zero goes in first, so a box left alone can be told from one reset to 0.
    static_cast<Contour3DPath &>(*record).setEndOffset(0.75);
    PathDepthWidget depth;
    depth.setPathType(8);
    depth.loadPathParams(record.get());
    auto unset = Paths::createForType(8);
    static_cast<Contour3DPath &>(*unset).setEndOffset(-1e9);
    depth.loadPathParams(unset.get());
    EXPECT_EQ(depth.findChild<UnitDoubleSpinBox *>(QStringLiteral("lineEditEndDepthOffset"))->valueText(),
              QStringLiteral("0.750"));
}

TEST(PathDepthWidgetTest, MaxDepthIsCappedByTheGrid)
{
    // Installed before the widget exists, so the limit of 10 is in place whenever the widget asks
    // for it. The entered 25 then reads 10.000.
    PathDepthWidget::gridHeightHook() = [] { return 10.0; };
    PathDepthWidget depth;
    depth.setPathType(6);
    auto *box = depth.findChild<UnitDoubleSpinBox *>(QStringLiteral("lineEditMaxDepth"));
    box->setValueText(QStringLiteral("25"));
    EXPECT_EQ(box->valueText(), QStringLiteral("10.000"));
    PathDepthWidget::gridHeightHook() = nullptr;
}

TEST(PathDepthWidgetTest, SummaryPerType)
{
    auto record = Paths::createForType(1);
    record->depth().setStartDepth(1);
    record->depth().setEndDepth(-3);
    record->depth().setEnablelastlayer(true);
    record->depth().setFinishStepDown(0.5);
    PathDepthWidget depth;
    depth.setPathType(1);
    depth.loadPathParams(record.get());
    // Clicked after the load, so the summary is read with the record's values in it. The last
    // layer is switched on together with its step of 0.5, which appears as the third part.
    depth.titleButton()->click();
    EXPECT_EQ(depth.summaryLabel()->text(),
              QStringLiteral("Start Depth:1.000 | End Depth:-3.000 | Last Layer Depth:0.500"));
}

TEST(PathSafePositionWidgetTest, SummaryAndRowsFollowTheSwitch)
{
    auto record = Paths::createForType(1);
    PathSafePosition s;
    s.setSafeZ(10);
    s.setStartZ(2.12345);
    record->setSafePosition(s);
    PathSafePositionWidget safe;
    safe.setPathType(1);
    safe.loadPathParams(record.get());
    auto *rows = safe.findChild<QWidget *>(QStringLiteral("wgtEnableStartPositon"));
    // isHidden tells whether the rows themselves were hidden. isVisible would be false throughout,
    // because the section is never shown on screen.
    EXPECT_TRUE(rows->isHidden());
    safe.setStartPositionEnabled(true);
    EXPECT_FALSE(rows->isHidden());
    safe.savePathParams(record.get());
    // The save takes the value from the box, so 2.12345 comes back cut to what the box can hold.
    EXPECT_DOUBLE_EQ(record->getSafePosition().getStartZ(), 2.123); // 3 decimals
    safe.titleButton()->click();
    EXPECT_EQ(safe.summaryLabel()->text(),
              QStringLiteral("Clearance Height:10.000 | Retract Height:2.123 | Start X:0.000, Y:0.000"));
    safe.titleButton()->click();
    // The temporary record lives only until the end of this statement, so the section is not asked
    // to save or load from it afterwards.
    safe.loadPathParams(Paths::createForType(1).get());
    EXPECT_TRUE(rows->isHidden()); // the new record's switch is off
}

} // namespace
