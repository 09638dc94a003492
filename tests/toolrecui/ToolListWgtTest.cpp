// The tool rows of a scheme item: rows from recommendations, empty rows, deleting and
// adding rows with the tools kept one per row, and the section as the user sees it.

#include <operations/CutterCmbWgt.h>
#include <toolrecui/ToolListWgt.h>
#include <support/ScreenLanguage.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The name follows from the diameter: 6 gives "Flat 6 mm" and 0.5 would give "Flat 0.5 mm".
Tool tool(const QString &id, double d)
{
    Tool t;
    t.setId(id);
    t.setToolName(QStringLiteral("Flat %1 mm").arg(d));
    t.setDiameter(d);
    return t;
}

RecommendedTool entry(const Tool &t, const QList<Tool> &candidates, const char *role)
{
    RecommendedTool r;
    r.tool = t;
    r.candidates = candidates;
    r.role = QLatin1String(role);
    return r;
}

// The button is found by its object name. If the widget renames it, this returns null and the
// clicks in the tests crash.
QPushButton *deleteButton(CutterCmbWgt *row)
{
    return row->findChild<QPushButton *>(QStringLiteral("btnDeleteCutter"));
}

} // namespace

TEST(ToolListWgt, RowsFromRecommendationsAndEmptyRows)
{
    ToolListWgt w;
    QSignalSpy heights(&w, &ToolListWgt::sigHeightChanged);
    QSignalSpy changed(&w, &ToolListWgt::sigToolsChanged);
    EXPECT_EQ(w.rowCount(), 0);
    // The widget is never shown here, so isVisible would be false for every child. isVisibleTo
    // tells whether the title would appear once its parent does.
    EXPECT_FALSE(w.findChild<QWidget *>("wgtCutterListTitle")->isVisibleTo(&w));
    const QListWidget *list = w.findChild<QListWidget *>("lwCutterList");
    // With no rows the list shrinks to its frame, top and bottom, plus 4 pixels.
    EXPECT_EQ(list->height(), 2 * list->frameWidth() + 4);

    w.ensureRowCount(0);
    EXPECT_EQ(heights.count(), 0);
    // Neither tool is among its own candidates: "a" comes with "b" alone and "c" with none. Each
    // row must still start on the recommended tool.
    w.setToolChoices({entry(tool("a", 6), {tool("b", 3)}, "roughing_main_tool"),
                      entry(tool("c", 1), {}, "cleanup_small_tool")});
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(w.tools()[0].getId(), "a");
    EXPECT_EQ(w.tools()[1].getId(), "c");
    EXPECT_EQ(w.rowWidget(0)->currentCutter().getId(), "a");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(w.findChild<QWidget *>("wgtCutterListTitle")->isVisibleTo(&w));
    EXPECT_EQ(w.rowWidget(5), nullptr);

    // The count is taken first because filling the rows may already have sent height signals.
    // Asking for one row when there are two removes nothing, yet it reports the height once more,
    // unlike the call with 0 on an empty list.
    const int before = heights.count();
    w.ensureRowCount(1);
    EXPECT_EQ(w.rowCount(), 2);
    EXPECT_EQ(heights.count(), before + 1);
}

TEST(ToolListWgt, ShorterStoredToolListsDoNotOverrun)
{
    ToolListWgt w;
    w.resetRows(3);
    // A stored record with one tool for three rows.
    w.selectTools({tool("x", 2)});
    EXPECT_EQ(w.rowWidget(0)->currentCutter().getId(), "x");
    // The tool list keeps one entry per row, so the two rows beyond the stored record still have
    // theirs.
    EXPECT_EQ(w.tools().size(), 3);
    EXPECT_EQ(w.tools()[0].getId(), "x");
}

TEST(ToolListWgt, DeletingAndAddingKeepsOneToolPerRow)
{
    ToolListWgt w;
    w.setRowsDeletable(true);
    w.setToolChoices({entry(tool("a", 6), {}, ""), entry(tool("b", 4), {}, ""),
                      entry(tool("c", 2), {}, "")});
    // The spy starts after the rows are filled, so the single signal counted below belongs to the
    // deletion.
    QSignalSpy changed(&w, &ToolListWgt::sigToolsChanged);
    // The middle row is deleted, so removing the wrong index would show: "a" and "c" must remain,
    // in that order. The signal carries the whole remaining list, not just the row that went.
    deleteButton(w.rowWidget(1))->click();
    ASSERT_EQ(changed.count(), 1);
    const QList<Tool> left = changed.last().at(0).value<QList<Tool>>();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].getId(), "a");
    EXPECT_EQ(left[1].getId(), "c");

    // A row added by hand has its place in the tool list: a change there lands on it.
    w.setAddButtonVisible(true);
    w.findChild<QPushButton *>("btnAddKnifeTool")->click();
    ASSERT_EQ(w.rowCount(), 3);
    EXPECT_EQ(w.tools().size(), 3);

    QStringList told;
    // The notice is caught as a title and a text, so the refusal to delete the last row can be
    // compared word for word.
    w.setInformForTest([&](const QString &title, const QString &text) { told << title << text; });
    w.resetRows(1);
    w.setRowsDeletable(true);
    w.resetRows(1);
    deleteButton(w.rowWidget(0))->click();
    EXPECT_EQ(told, QStringList({"Tips", "At least one cutting tool is required."}));
    EXPECT_EQ(w.rowCount(), 1);
}

class ToolListScreens : public ::testing::TestWithParam<QString>
{
};

TEST_P(ToolListScreens, TitleIsTranslatedAndFits)
{
    // The language is set before the list is built, so the list's texts are made in it, and this
    // object stays in scope until the checks are done.
    const fenrik::test::ScreenLanguage language(GetParam());
    ASSERT_TRUE(language.loaded(GetParam()));
    QWidget frame;
    frame.setFixedWidth(356);
    // The layout and the list have the frame as parent, which deletes them when it goes out of
    // scope.
    auto *layout = new QVBoxLayout(&frame);
    auto *list = new ToolListWgt(&frame);
    layout->addWidget(list);
    layout->addStretch();
    list->setToolChoices({entry(tool("a", 6), {tool("b", 3)}, "roughing_main_tool"),
                          entry(tool("c", 1), {}, "cleanup_small_tool")});
    list->setAddButtonVisible(true);
    frame.resize(356, list->height() + 20);
    frame.show();
    // The pending layout events have to run before the title's width is read below.
    QApplication::processEvents();
    const QLabel *title = list->findChild<QLabel *>("label_2");
    EXPECT_EQ(title->text(), GetParam() == QLatin1String("zh_CN") ? QString::fromUtf8("刀具")
                                                                   : QStringLiteral("Tool"));
    // A label narrower than its size hint would cut its text off.
    EXPECT_GE(title->width(), title->sizeHint().width());
    // A picture is written only when the variable names a directory, one per language, such as
    // tool_list_en.png.
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        frame.grab().save(dir + QStringLiteral("/tool_list_%1.png").arg(GetParam()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolListScreens, ::testing::Values("en", "zh_CN"));
