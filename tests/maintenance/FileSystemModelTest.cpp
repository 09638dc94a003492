/*
 * Checks the table model behind the file list, which keeps a full list of items and a shown list
 * that is sorted and filtered from it. Tests fill it with setItems(), act through the calls a view
 * would make, then compare the shown rows with allItems(). The points at stake are where the two
 * lists may differ: marks on hidden rows, renames that leave the path alone, and removals that
 * must reach both.
 */
#include <maintenance/FileSystemModel.h>

#include "FileTableTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using fenrik::test::fileEntry;

// Reads through index() and data() as a view does, so the result reflects the current order and
// search.
QStringList names(const FileSystemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

// One sort order and the names it must give; the name also labels the test, so it has to be a
// valid identifier.
struct SortCase
{
    const char *name;
    int column;
    Qt::SortOrder order;
    QStringList expected;
};

class FileSystemModelSort : public ::testing::TestWithParam<SortCase>
{
};

// Directories first in both orders; equal keys fall back to the path (case-sensitive).
TEST_P(FileSystemModelSort, DirectoriesFirstThenKeyThenPath)
{
    FileSystemModel model;
    // A.nc and a.nc differ only in case and share size 20, which forces the fall back to the path.
    // The last number sets the date.
    model.setItems({fileEntry(QStringLiteral("b.nc"), GCode, 10, 3), fileEntry(QStringLiteral("A.nc"), GCode, 20, 1),
                    fileEntry(QStringLiteral("a.nc"), GCode, 20, 2), fileEntry(QStringLiteral("zeta"), Directory, 0, 9),
                    fileEntry(QStringLiteral("Alpha"), Directory, 0, 5)});
    const SortCase &c = GetParam();
    model.sort(c.column, c.order);
    EXPECT_EQ(names(model), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FileSystemModelSort,
    ::testing::Values(
        SortCase{"NameAscending", 0, Qt::AscendingOrder, {"Alpha", "zeta", "A.nc", "a.nc", "b.nc"}},
        SortCase{"NameDescending", 0, Qt::DescendingOrder, {"zeta", "Alpha", "b.nc", "a.nc", "A.nc"}},
        SortCase{"DateAscending", 1, Qt::AscendingOrder, {"Alpha", "zeta", "A.nc", "a.nc", "b.nc"}},
        SortCase{"SizeAscending", 2, Qt::AscendingOrder, {"Alpha", "zeta", "b.nc", "A.nc", "a.nc"}},
        SortCase{"SizeDescending", 2, Qt::DescendingOrder, {"zeta", "Alpha", "a.nc", "A.nc", "b.nc"}}),
    [](const ::testing::TestParamInfo<SortCase> &param) { return std::string(param.param.name); });

TEST(FileSystemModel, SearchIsTrimmedIgnoresCaseAndOnlyLooksAtTheName)
{
    FileSystemModel model;
    // The photo lies in a folder called nc, so a search that looked at paths would wrongly find
    // it.
    model.setItems({fileEntry(QStringLiteral("part.nc"), GCode),
                    fileEntry(QStringLiteral("photo.jpg"), Image, 0, 1, QStringLiteral("/sd/nc/"))});
    model.setFilterText(QStringLiteral("  NC "));
    EXPECT_EQ(names(model), QStringList{"part.nc"});
    EXPECT_EQ(model.filterText(), QStringLiteral("NC"));
    model.setFilterText(QString());
    EXPECT_EQ(model.rowCount(), 2);
}

// A sort while some shown row is checked makes the shown marks the selection; with none
// checked no mark is touched.
TEST(FileSystemModel, MarksHiddenByTheSearchFollowTheShownSelection)
{
    // The search for "A" hides B, which is checked both times. With A checked, the shown marks
    // become the selection and B loses its mark; with A unchecked, no shown row is marked and B
    // keeps its own. B therefore always ends as the opposite of A.
    for (const bool aChecked : {true, false}) {
        SCOPED_TRACE(aChecked ? "A checked" : "A not checked");
        FileSystemModel model;
        model.setItems({fileEntry(QStringLiteral("A.nc"), GCode), fileEntry(QStringLiteral("B.nc"), GCode)});
        model.setRowChecked(0, aChecked);
        model.setRowChecked(1, true);
        model.setFilterText(QStringLiteral("A"));
        model.setFilterText(QString());
        EXPECT_EQ(model.itemAt(model.indexForRow(0)).checked, aChecked);
        EXPECT_EQ(model.itemAt(model.indexForRow(1)).checked, !aChecked);
    }
}

TEST(FileSystemModel, CheckAllReachesHiddenRowsAndAnEmptyTableIsNotAllChecked)
{
    FileSystemModel model;
    EXPECT_FALSE(model.isAllChecked());
    model.setItems({fileEntry(QStringLiteral("a.nc"), GCode), fileEntry(QStringLiteral("b.jpg"), Image)});
    // Hides b.jpg, so the checks below prove that checkAll() and uncheckAll() work on the full
    // list.
    model.setFilterText(QStringLiteral("a.nc"));
    model.checkAll();
    for (const FileItem &item : model.allItems())
        EXPECT_TRUE(item.checked) << item.name.toStdString();
    EXPECT_TRUE(model.isAllChecked());
    model.uncheckAll();
    EXPECT_FALSE(model.allItems()[1].checked);
}

TEST(FileSystemModel, CheckStateRoleTogglesOnceAndReportsTheRow)
{
    FileSystemModel model;
    model.setItems({fileEntry(QStringLiteral("a.nc"), GCode)});
    QSignalSpy toggled(&model, &FileSystemModel::checkBoxToggled);
    const QModelIndex cell = model.index(0, 0);
    EXPECT_TRUE(model.setData(cell, Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(toggled.count(), 1);
    // The signal carries the row first and the new mark second.
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(toggled.at(0).at(1).toBool());
    // An unchanged mark is accepted quietly; another column is refused.
    EXPECT_TRUE(model.setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.allItems()[0].checked);
    // Views see the mark only in the record.
    EXPECT_FALSE(cell.data(Qt::CheckStateRole).isValid());
}

TEST(FileSystemModel, RenameTrimsRefusesEmptyAndKeepsThePath)
{
    FileSystemModel model;
    model.setItems({fileEntry(QStringLiteral("a.nc"), GCode)});
    QSignalSpy failed(&model, &FileSystemModel::renameFailed);
    QSignalSpy renamed(&model, &FileSystemModel::renameSuccess);
    const QModelIndex cell = model.index(0, 0);
    EXPECT_FALSE(model.setData(cell, QStringLiteral("   "), Qt::EditRole));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QString());
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("Name cannot be empty."));
    // Trimmed, this is the name the item already has: the edit is accepted, but no rename is
    // announced.
    EXPECT_TRUE(model.setData(cell, QStringLiteral("  a.nc "), Qt::EditRole));
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_TRUE(model.setData(cell, QStringLiteral(" b.nc"), Qt::EditRole));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("b.nc"));
    EXPECT_EQ(model.allItems()[0].name, QStringLiteral("b.nc"));
    // The model changes only the name; the path still tells where the file lies on the machine.
    EXPECT_EQ(model.allItems()[0].path, QStringLiteral("/sd/gcodes/a.nc"));
}

TEST(FileSystemModel, RowsOutOfRangeGiveNothingAndRemovalTakesBothCopies)
{
    FileSystemModel model;
    model.setItems({fileEntry(QStringLiteral("a.nc"), GCode), fileEntry(QStringLiteral("b.nc"), GCode)});
    // A row that does not exist gives a default item, whose type is Directory, so callers cannot
    // tell a miss from the type alone.
    const FileItem none = model.itemAt(model.index(7, 0));
    EXPECT_EQ(none.type, Directory);
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_FALSE(model.indexForRow(2).isValid());
    EXPECT_FALSE(model.indexForRow(-1).isValid());
    EXPECT_FALSE(model.data(model.index(5, 0)).isValid());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("2026-01-01 08:00:00"));
    // The name in column 0 can be edited, the size in column 2 cannot.
    EXPECT_EQ(model.flags(model.index(0, 0)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    QSignalSpy selection(&model, &FileSystemModel::selectionChanged);
    model.removeItemAt(0);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    // The full list must shrink along with the shown one, or the removed file would return with
    // the next search.
    ASSERT_EQ(model.allItems().size(), 1u);
    EXPECT_EQ(model.allItems()[0].name, QStringLiteral("b.nc"));
    // The item passed in is built anew, so it is found by its contents and not by its address.
    EXPECT_EQ(model.indexOfItem(fileEntry(QStringLiteral("b.nc"), GCode)).row(), 0);
    // Row 4 is past the end, and the removal is ignored.
    model.removeItemAt(4);
    EXPECT_EQ(model.rowCount(), 1);
}

} // namespace
