/*
 * Checks the check-list dialog that filters tool or toolpath rows: the row texts, the ids it
 * reports, its window flags and its styled look. Two helpers read the dialog from outside, one
 * turning rows into strings, the other turning recorded sigSelectionChanged emissions into id
 * lists. A checked box means a hidden row, so a report lists the ids whose boxes are unchecked.
 * Filling is expected to emit nothing, and the fixture clears its spy after a fill, so the
 * comparisons see just what the test's own steps caused.
 */
#include <monitor/internal/KnifeWorkSettingDlg.h>

#include "../widgets/StyleTestSupport.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ids = std::vector<int>;

// Reads the text the user sees from the QLabel in the row's item widget, not from QListWidgetItem.
// Every row must have both, as the pointers are used unchecked.
QStringList rowTexts(const KnifeWorkSettingDlg &dlg)
{
    QStringList texts;
    for (int i = 0; i < dlg.listWidget()->count(); ++i)
        texts << dlg.listWidget()->itemWidget(dlg.listWidget()->item(i))->findChild<QLabel *>()->text();
    return texts;
}

// Keeps one entry per emission, in order, so {{1, 3}, {1, 2}} means two reports. The ids are the
// first argument; the display mode in the second is dropped.
std::vector<Ids> reports(const QSignalSpy &spy)
{
    std::vector<Ids> out;
    for (const QList<QVariant> &args : spy)
        out.push_back(args.at(0).value<Ids>());
    return out;
}

struct KnifeWorkSettingDlgFixture : ::testing::Test
{
    KnifeWorkSettingDlg dlg;
    // Declared after dlg, so it connects to a finished dialog and is destroyed before it.
    QSignalSpy spy{&dlg, &KnifeWorkSettingDlg::sigSelectionChanged};

    void fillTools(const Ids &tools)
    {
        dlg.setTools(tools, {});
        spy.clear();
    }
    // Takes a row position, not a tool id: after fillTools({1, 2, 3}), row(1) is tool 2.
    QCheckBox *row(int i) { return dlg.rowCheckBoxes().at(i); }
};

TEST(KnifeWorkSettingDlgTest, ToolRowsCarryTheirNamesWhenTheHeaderHasThem)
{
    KnifeWorkSettingDlg dlg;
    QSignalSpy spy(&dlg, &KnifeWorkSettingDlg::sigSelectionChanged);
    // Tool 3 is in the map with a null name, which must read "T3" and not "T3()".
    dlg.setTools({1, 3}, {{1, QStringLiteral("Flat")}, {3, QString()}});
    EXPECT_EQ(rowTexts(dlg), (QStringList{"T1(Flat)", "T3"}));
    EXPECT_EQ(dlg.displayMode(), KnifeWorkSettingDlg::Tool);
    EXPECT_EQ(dlg.width(), KnifeWorkSettingDlg::kToolListWidth);
    // The second fill has to replace the rows and forget the name "Flat"; appended rows would make
    // four.
    dlg.setTools({1, 3}, {});
    EXPECT_EQ(rowTexts(dlg), (QStringList{"T1", "T3"}));
    EXPECT_EQ(spy.count(), 0) << "a fill reports nothing";
    ASSERT_EQ(dlg.rowCheckBoxes().size(), 2);
    EXPECT_EQ(dlg.rowCheckBoxes().at(1)->property("id").toInt(), 3);
    EXPECT_FALSE(dlg.rowCheckBoxes().at(1)->isChecked());
}

TEST(KnifeWorkSettingDlgTest, ToolPathRowsJoinTheHeaderNameAndLongTextsAreElided)
{
    KnifeWorkSettingDlg dlg;
    QMap<int, monitor::ProgramHeader::Toolpath> header;
    // Path 4 has a header name, 5 an empty one and 6 no header entry, so only 4 gets the " : "
    // join.
    header.insert(4, {4, 1, QStringLiteral("Outline")});
    header.insert(5, {5, 1, QString()});
    const QString longLabel(200, QLatin1Char('W'));
    dlg.setToolPaths({{4, QStringLiteral("Contour 1")}, {5, QStringLiteral("Contour 2")},
                      {6, QStringLiteral("Pocket")}, {7, longLabel}},
                     header);
    const QStringList texts = rowTexts(dlg);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.mid(0, 3), (QStringList{"Contour 1 : Outline", "Contour 2", "Pocket"}));
    EXPECT_EQ(dlg.displayMode(), KnifeWorkSettingDlg::ToolPath);
    EXPECT_EQ(dlg.width(), KnifeWorkSettingDlg::kToolPathListWidth);
    EXPECT_EQ(dlg.rowCheckBoxes().at(3)->property("id").toInt(), 7);

    // The limits are pixel widths, so the text is measured in the row label's own font.
    const QFontMetrics metrics(dlg.findChild<QLabel *>(QStringLiteral("label"))->font());
    EXPECT_NE(texts.at(3), longLabel);
    // U+2026 is the ellipsis character; together with the width check it tells elision from plain
    // clipping.
    EXPECT_TRUE(texts.at(3).contains(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(texts.at(3)), KnifeWorkSettingDlg::kToolPathTextWidth);

    dlg.setTools({2}, {{2, longLabel}});
    EXPECT_LE(metrics.horizontalAdvance(rowTexts(dlg).at(0)), KnifeWorkSettingDlg::kToolTextWidth);
    // The cut must spare the start of the text, or the tool number would be lost.
    EXPECT_TRUE(rowTexts(dlg).at(0).startsWith(QStringLiteral("T2(")));
}

TEST_F(KnifeWorkSettingDlgFixture, CheckingARowHidesOnlyThatRow)
{
    fillTools({1, 2, 3});
    // Hiding is exclusive between rows: checking tool 2 reports {1, 3}, then checking tool 3
    // unchecks tool 2 and reports {1, 2}, with no extra report in between.
    row(1)->setChecked(true);
    row(2)->setChecked(true);
    EXPECT_FALSE(row(1)->isChecked());
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{1, 3}, {1, 2}}));
    EXPECT_EQ(spy.at(0).at(1).value<KnifeWorkSettingDlg::DisplayMode>(), KnifeWorkSettingDlg::Tool);
}

TEST_F(KnifeWorkSettingDlgFixture, TheAllRowsBoxHidesAndShowsEveryRow)
{
    fillTools({1, 2, 3});
    dlg.allRowsCheckBox()->setChecked(true);
    dlg.allRowsCheckBox()->setChecked(false);
    // One report per click on the box, not one per row.
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{}, {1, 2, 3}}));

    dlg.allRowsCheckBox()->setChecked(true);
    spy.clear();
    // From all hidden, unchecking tool 1 shows it alone. The all-rows box stays checked although
    // one row is visible again.
    row(0)->setChecked(false);
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{1}}));
    EXPECT_TRUE(dlg.allRowsCheckBox()->isChecked());
}

TEST_F(KnifeWorkSettingDlgFixture, ASingleRowAndTheAllRowsBoxAgree)
{
    fillTools({5});
    row(0)->setChecked(true);
    EXPECT_TRUE(dlg.allRowsCheckBox()->isChecked());
    // With one row the two boxes mirror each other, and each change is expected twice with the
    // same list.
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{}, {}}));
    spy.clear();
    row(0)->setChecked(false);
    EXPECT_FALSE(dlg.allRowsCheckBox()->isChecked());
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{5}, {5}}));
}

TEST_F(KnifeWorkSettingDlgFixture, ClickingARowTogglesItsBox)
{
    fillTools({1, 2});
    // Emits the list's signal directly in place of a mouse click on the row beside its box.
    emit dlg.listWidget()->itemClicked(dlg.listWidget()->item(1));
    EXPECT_TRUE(row(1)->isChecked());
    emit dlg.listWidget()->itemClicked(dlg.listWidget()->item(1));
    EXPECT_FALSE(row(1)->isChecked());
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{1}, {1, 2}}));
}

TEST_F(KnifeWorkSettingDlgFixture, ResetShowsEveryRowAndRefillClearsTheHiddenState)
{
    dlg.resetSelection();
    EXPECT_EQ(spy.count(), 0) << "an empty list reports nothing";

    fillTools({1, 2, 3});
    dlg.allRowsCheckBox()->setChecked(true);
    spy.clear();
    // Three hidden rows come back in a single report, not one per box.
    dlg.resetSelection();
    EXPECT_FALSE(dlg.allRowsCheckBox()->isChecked());
    EXPECT_EQ(reports(spy), (std::vector<Ids>{{1, 2, 3}}));

    dlg.allRowsCheckBox()->setChecked(true);
    spy.clear();
    // Refilling while everything is hidden must start the new rows shown, again without a report.
    dlg.setTools({7, 8}, {});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(dlg.allRowsCheckBox()->isChecked());
    EXPECT_FALSE(row(0)->isChecked());
}

TEST(KnifeWorkSettingDlgTest, IsAFramelessTopPopUpNamedForTheStyleSheet)
{
    KnifeWorkSettingDlg dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("KnifeWorkSettingDlgWidget"));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dlg.allRowsCheckBox()->objectName(), QStringLiteral("checkBox_KnifeWorkSettingDlg"));
}

// Counts the pixels of a grabbed widget close to a colour.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (styletest::sameColour(image.pixelColor(x, y), colour))
                ++count;
    return count;
}

TEST(KnifeWorkSettingDlgTest, TheStyleSheetDrawsAnOpenEyeForShownRowsAndAGreyOneForHidden)
{
    const QString sheet = styletest::loadWhiteStyle();
    ASSERT_FALSE(sheet.isEmpty());
    const styletest::AppStyleSheet style(sheet);
    KnifeWorkSettingDlg dlg;
    dlg.setTools({1}, {});
    QCheckBox *box = dlg.rowCheckBoxes().at(0);
    // The box was never shown or laid out, so it gets its hinted size before it is grabbed.
    box->resize(box->sizeHint());
    const QImage shown = box->grab().toImage();
    box->setChecked(true);
    const QImage hidden = box->grab().toImage();
    // Each picture is tested for both colours, so a blank box fails as well as the wrong eye.
    EXPECT_GT(pixelsOf(shown, QColor(0x1D, 0x1F, 0x21)), 0);
    EXPECT_EQ(pixelsOf(shown, QColor(0xA4, 0xA7, 0xAB)), 0);
    EXPECT_GT(pixelsOf(hidden, QColor(0xA4, 0xA7, 0xAB)), 0);
    EXPECT_EQ(pixelsOf(hidden, QColor(0x1D, 0x1F, 0x21)), 0);
}

} // namespace
