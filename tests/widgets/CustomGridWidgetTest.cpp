// Behaviour of the grid container: row-by-row placing, insertion rules, the size hint,
// column count changes, ownership of removed and cleared widgets, and counts below 1.

#include <widgets/CustomGridWidget.h>

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item with chosen size hints; the container sizes rows from them.
class SizedItem : public QLabel
{
public:
    SizedItem(const QSize &hint, const QSize &minimumHint = QSize(0, 0))
        : m_hint(hint), m_minimumHint(minimumHint)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimumHint; }

private:
    QSize m_hint;
    QSize m_minimumHint;
};

// Counts how often a widget changes parent: each re-layout takes every item out and back.
class ParentChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

QGridLayout *gridOf(CustomGridWidget &grid)
{
    return qobject_cast<QGridLayout *>(grid.layout());
}

struct Cell
{
    int row;
    int column;
};

Cell cellOf(CustomGridWidget &grid, QWidget *item)
{
    QGridLayout *layout = gridOf(grid);
    const int index = layout->indexOf(item);
    if (index < 0)
        return {-1, -1};
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

std::vector<SizedItem *> addItems(CustomGridWidget &grid, int count,
                                  const QSize &hint = QSize(30, 20))
{
    std::vector<SizedItem *> items;
    for (int i = 0; i < count; ++i) {
        auto *item = new SizedItem(hint);
        item->setText(QString::number(i));
        grid.addItemWidget(item);
        items.push_back(item);
    }
    return items;
}

TEST(CustomGridWidget, StartsWithAnEmptyGridWithoutSpacingOrMargins)
{
    CustomGridWidget grid(nullptr, 4);
    QGridLayout *layout = gridOf(grid);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->horizontalSpacing(), 0);
    EXPECT_EQ(layout->verticalSpacing(), 0);
    EXPECT_EQ(grid.sizeHint(), QSize(0, 0));

    grid.setLayoutContentsMargins(3, 5, 7, 11);
    EXPECT_EQ(grid.sizeHint(), QSize(10, 16));
}

TEST(CustomGridWidget, PlacesItemsRowByRowInTheColumnCount)
{
    CustomGridWidget grid(nullptr, 4);
    const std::vector<SizedItem *> items = addItems(grid, 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const Cell cell = cellOf(grid, items[i]);
        EXPECT_EQ(cell.row, i / 4);
        EXPECT_EQ(cell.column, i % 4);
        EXPECT_EQ(items[i]->parentWidget(), &grid);
    }
    EXPECT_EQ(gridOf(grid)->count(), 9);
    EXPECT_EQ(gridOf(grid)->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

TEST(CustomGridWidget, SizeHintIsTheWidestRowAndTheSumOfRowHeights)
{
    CustomGridWidget grid(nullptr, 4);
    grid.setLayoutContentsMargins(2, 3, 4, 5);
    grid.setHorizontalSpacing(6);
    grid.setVerticalSpacing(8);
    // Row 0: four items 30 wide, one 25 high; row 1: four items, one 50 wide; row 2: one item
    // whose minimum hint is larger than its hint.
    const std::vector<std::pair<QSize, QSize>> hints = {
        {{30, 20}, {0, 0}}, {{30, 25}, {0, 0}}, {{30, 20}, {0, 0}},
        {{30, 20}, {0, 0}}, {{50, 10}, {0, 0}}, {{30, 10}, {0, 0}},
        {{30, 10}, {0, 0}}, {{30, 10}, {0, 0}}, {{20, 15}, {90, 12}},
    };
    for (const auto &hint : hints)
        grid.addItemWidget(new SizedItem(hint.first, hint.second));

    const int row0 = 4 * 30 + 3 * 6;      // 138
    const int row1 = 50 + 3 * 30 + 3 * 6; // 158
    const int row2 = 90;                  // minimum hint widens the single item
    const int width = std::max({row0, row1, row2}) + 2 + 4;
    const int height = 25 + 10 + 15 + 2 * 8 + 3 + 5;
    EXPECT_EQ(grid.sizeHint(), QSize(width, height));
}

TEST(CustomGridWidget, InsertPositionsAndOutOfRangeIndexesAppend)
{
    struct Case
    {
        const char *name;
        int index;
        int expectedPosition;
    };
    const std::vector<Case> cases = {
        {"front", 0, 0},     {"middle", 2, 2},        {"end", 3, 3},
        {"negative", -1, 3}, {"far negative", -7, 3}, {"beyond the end", 9, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CustomGridWidget grid(nullptr, 2);
        addItems(grid, 3);
        auto *inserted = new SizedItem(QSize(30, 20));
        grid.insertItemWidget(c.index, inserted);
        const Cell cell = cellOf(grid, inserted);
        EXPECT_EQ(cell.row, c.expectedPosition / 2);
        EXPECT_EQ(cell.column, c.expectedPosition % 2);
        EXPECT_EQ(gridOf(grid)->count(), 4);
    }
}

TEST(CustomGridWidget, PrependMovesEveryItemOneCellOn)
{
    CustomGridWidget grid(nullptr, 2);
    const std::vector<SizedItem *> items = addItems(grid, 2);
    auto *first = new SizedItem(QSize(30, 20));
    grid.prependItemWidget(first);
    EXPECT_EQ(cellOf(grid, first).row, 0);
    EXPECT_EQ(cellOf(grid, first).column, 0);
    EXPECT_EQ(cellOf(grid, items[0]).column, 1);
    EXPECT_EQ(cellOf(grid, items[1]).row, 1);
    EXPECT_EQ(cellOf(grid, items[1]).column, 0);
}

TEST(CustomGridWidget, ColumnCountChangesRelayoutOnceAndIgnoreCountsBelowOne)
{
    CustomGridWidget grid(nullptr, 4);
    const std::vector<SizedItem *> items = addItems(grid, 5);
    ParentChangeCounter counter;
    items[4]->installEventFilter(&counter);

    grid.setColumnCount(3);
    EXPECT_EQ(cellOf(grid, items[4]).row, 1);
    EXPECT_EQ(cellOf(grid, items[4]).column, 1);
    const int afterChange = counter.count;
    EXPECT_GT(afterChange, 0);

    grid.setColumnCount(3);
    EXPECT_EQ(counter.count, afterChange);

    for (int count : {0, -2}) {
        SCOPED_TRACE(count);
        grid.setColumnCount(count);
        EXPECT_EQ(counter.count, afterChange);
        EXPECT_EQ(cellOf(grid, items[4]).row, 1);
        EXPECT_EQ(cellOf(grid, items[4]).column, 1);
    }
}

TEST(CustomGridWidget, ConstructedWithCountBelowOneKeepsEveryItemInOneColumn)
{
    for (int count : {0, -4}) {
        SCOPED_TRACE(count);
        CustomGridWidget grid(nullptr, count);
        const std::vector<SizedItem *> items = addItems(grid, 3, QSize(40, 10));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cellOf(grid, items[i]).row, i);
            EXPECT_EQ(cellOf(grid, items[i]).column, 0);
        }
        EXPECT_EQ(grid.sizeHint(), QSize(40, 30));
    }
}

TEST(CustomGridWidget, RemovedWidgetIsReleasedAndClearedWidgetsAreDeleted)
{
    CustomGridWidget grid(nullptr, 2);
    const std::vector<SizedItem *> items = addItems(grid, 4);
    QPointer<QWidget> removed(items[1]);

    grid.removeItemWidget(items[1]);
    ASSERT_FALSE(removed.isNull());
    EXPECT_EQ(removed->parentWidget(), nullptr);
    EXPECT_EQ(gridOf(grid)->indexOf(removed), -1);
    // The rest close the gap.
    EXPECT_EQ(cellOf(grid, items[2]).row, 0);
    EXPECT_EQ(cellOf(grid, items[2]).column, 1);

    QPointer<QWidget> kept0(items[0]);
    QPointer<QWidget> kept3(items[3]);
    grid.clearItemWidgets();
    EXPECT_TRUE(kept0.isNull());
    EXPECT_TRUE(kept3.isNull());
    EXPECT_EQ(gridOf(grid)->count(), 0);
    EXPECT_EQ(grid.sizeHint(), QSize(0, 0));
    ASSERT_FALSE(removed.isNull());
    delete removed.data();
}

TEST(CustomGridWidget, RemovingAnUnlistedWidgetStillReleasesIt)
{
    QWidget other;
    auto *stranger = new QLabel(&other);
    CustomGridWidget grid(nullptr, 2);
    addItems(grid, 2);
    grid.removeItemWidget(stranger);
    EXPECT_EQ(stranger->parentWidget(), nullptr);
    EXPECT_EQ(gridOf(grid)->count(), 2);
    delete stranger;
}

TEST(CustomGridWidget, ItemDeletedElsewhereDropsOutAtTheNextChange)
{
    CustomGridWidget grid(nullptr, 2);
    std::vector<SizedItem *> items = addItems(grid, 3);
    delete items[0];
    EXPECT_EQ(grid.sizeHint(), QSize(60, 20));
    auto *added = new SizedItem(QSize(30, 20));
    grid.addItemWidget(added);
    EXPECT_EQ(cellOf(grid, items[1]).column, 0);
    EXPECT_EQ(cellOf(grid, added).row, 1);
    EXPECT_EQ(cellOf(grid, added).column, 0);
    grid.clearItemWidgets();
}

TEST(CustomGridWidget, ItemsStayVisibleAfterRelayoutOfAShownGrid)
{
    CustomGridWidget grid(nullptr, 2);
    const std::vector<SizedItem *> items = addItems(grid, 3);
    grid.show();
    QApplication::processEvents();
    grid.setColumnCount(3);
    QApplication::processEvents();
    for (SizedItem *item : items)
        EXPECT_TRUE(item->isVisible());
}

} // namespace
