// The preview side panel and the scheme item header.
#include <operations/PathControlHeaderWgt.h>
#include <operations/PreviewWidget.h>
#include <project/ProjectManager.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Writes three signals of the panel into one list, so a test can check their order across signals
// as well as their values. A bool is written as 0 or 1. The lambdas hold this, so the spy must
// stay where it is for as long as the panel may emit.
struct ToggleSpy
{
    QStringList events;
    explicit ToggleSpy(PreviewWidget &panel)
    {
        QObject::connect(&panel, &PreviewWidget::showToolPathChanged,
                         [this](bool b) { events << QStringLiteral("path %1").arg(b); });
        QObject::connect(&panel, &PreviewWidget::showToolChanged,
                         [this](bool b) { events << QStringLiteral("tool %1").arg(b); });
        QObject::connect(&panel, &PreviewWidget::onDisplayModelStateChanged,
                         [this](int s) { events << QStringLiteral("model %1").arg(s); });
    }
};

TEST(PreviewWidget, PreviewStartReportsChangesAndAlwaysTheModelState)
{
    PreviewWidget panel{*ProjectManager::instance()};
    // Attached after construction, so only what setDisplaySettings() causes is in the list.
    ToggleSpy spy(panel);
    panel.setDisplaySettings(PreviewDisplayFlags{});
    // Tool path lines go off, the tool comes on; the model is reported though unchanged.
    EXPECT_EQ(spy.events, (QStringList{"path 0", "tool 1", "model 0"}));
}

TEST(PreviewWidget, FoldedSummaryListsTheCheckedOptions)
{
    PreviewWidget panel{*ProjectManager::instance()};
    PreviewDisplayFlags none;
    // The flags not named here keep their defaults, and the expected "None" requires that those
    // add nothing to the summary.
    none.showMaterial = none.showTool = none.showTexture = false;
    panel.setDisplaySettings(none);
    panel.findChild<QPushButton *>("pushButton_fold_show_setting")->click();
    ASSERT_TRUE(panel.isFolded());
    auto *summary = panel.findChild<QLabel *>("label_tip_show_setting");
    EXPECT_EQ(summary->text(), QStringLiteral("Show Setting:None"));
    PreviewDisplayFlags some = none;
    some.showTool = some.showModel = true;
    some.quickRender = true;
    // The settings change while the block is folded, so the summary has to follow at once and not
    // just at the moment of folding.
    panel.setDisplaySettings(some);
    EXPECT_EQ(summary->text(),
              QStringLiteral("Show Setting:Display Tool | Display Model | Quick Render"));
    panel.findChild<QPushButton *>("pushButton_fold_show_setting")->click();
    EXPECT_FALSE(panel.isFolded());
    // isHidden() is used because the panel is never shown here: isVisible() would be false in
    // either state.
    EXPECT_TRUE(summary->isHidden());
}

TEST(PreviewWidget, ExitTellsTheWorkAreaAndHides)
{
    PreviewWidget panel{*ProjectManager::instance()};
    // Shown first, since a panel that was never shown would pass the last check without hiding.
    panel.show();
    int exits = 0;
    QObject::connect(&panel, &PreviewWidget::sigExitPreview, [&] { ++exits; });
    panel.findChild<QPushButton *>("btnTxtExitPreview")->click();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(panel.isVisible());
}

TEST(PathControlHeaderWgt, RenameEditsTheNameAfterTheToolPrefix)
{
    PathControlHeaderWgt header;
    header.setButtonsVisible(true);
    // Only the leading "[T3]" counts as prefix; the second pair of brackets belongs to the name
    // and must stay in the edit.
    header.setTitle(QStringLiteral("[T3]Outline [old]"));
    QStringList renamed;
    QObject::connect(&header, &PathControlHeaderWgt::sigRenameFinished,
                     [&](const QString &n) { renamed << n; });
    header.findChild<QPushButton *>("btnImgRenamePath")->click();
    auto *edit = header.findChild<QLineEdit *>("lineEdt_knifeWorkTitle");
    EXPECT_EQ(edit->text(), QStringLiteral("Outline [old]"));
    EXPECT_FALSE(edit->isReadOnly());
    edit->setText(QStringLiteral("Rim"));
    header.finishRename();
    // The signal carries the bare name, without the "[T3]" in front.
    EXPECT_EQ(renamed, QStringList{QStringLiteral("Rim")});
    EXPECT_TRUE(edit->isReadOnly());

    header.startRename();
    // Starts from the accepted name "Rim", so that is the text an abandoned rename must bring
    // back, not the older "Outline [old]".
    edit->clear();
    header.finishRename();
    // An empty name is no rename: the title comes back and nothing is reported.
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("Rim"));
}

TEST(PathControlHeaderWgt, CollapseMarksHeaderAndParentAndShowBoxCanBeSetQuietly)
{
    // The header is allocated with item as its parent, which deletes it at the end of the test.
    // The parent is needed because the collapsed mark has to appear on it too.
    QWidget item;
    auto *header = new PathControlHeaderWgt(&item);
    bool collapsed = false;
    int visibility = 0;
    QObject::connect(header, &PathControlHeaderWgt::sigCollapsedToggled, [&](bool c) { collapsed = c; });
    QObject::connect(header, &PathControlHeaderWgt::sigVisibilityChanged, [&](bool) { ++visibility; });
    header->findChild<QCheckBox *>("checkBox_Arrow")->click();
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(header->property("collapsed").toBool());
    EXPECT_TRUE(item.property("collapsed").toBool());
    // Clears the box from code: the count of visibility signals must stay 0, although the box
    // itself ends up unchecked.
    header->setAllChecked(false);
    EXPECT_EQ(visibility, 0);
    EXPECT_FALSE(header->findChild<QCheckBox *>("chkIsShowKnife")->isChecked());
}

} // namespace
