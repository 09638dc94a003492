/*
 * Checks how GridLayoutManager turns a width into columns, places its items and deletes them. A
 * test calls build(), adds items, sets a width through setFallbackWidth() or a real scroll area,
 * and mostly calls relayout() before it reads cells back from the QGridLayout. Items are watched
 * through QPointers, so a deletion shows as a null pointer once flushDeletes() has run.
 */
#include <app/internal/GridLayoutManager.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <memory>

namespace {

using fenrik::test::flushDeletes;

// With the spacing of 16 a column takes 326 px, the divisor behind the widths used in these tests.
constexpr int kItemWidth = 310;
constexpr int kItemHeight = 270;

// A container with 16 px side margins around the managed grid, as the start
// page lays it out; optionally inside a scroll area.
struct GridRig
{
    // Has to run before any other member is used, as it fills the raw pointers. The container
    // belongs to the scroll area when there is one, otherwise to ownedContainer.
    void build(bool withScrollArea)
    {
        if (withScrollArea) {
            area = std::make_unique<QScrollArea>();
            // Makes the container follow the viewport's width, so resizing the area changes the
            // room for columns.
            area->setWidgetResizable(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            container = new QWidget();
            area->setWidget(container);
        } else {
            ownedContainer = std::make_unique<QWidget>();
            container = ownedContainer.get();
        }
        // The managed grid is nested in this layout, so the side margins of 16 + 16 lie outside
        // the grid's own.
        auto *outer = new QGridLayout(container);
        outer->setContentsMargins(16, 16, 16, 16);
        grid = new QGridLayout();
        outer->addLayout(grid, 0, 0);
        manager = std::make_unique<GridLayoutManager>(grid, nullptr);
        manager->setContainerWidget(container);
        manager->setItemSize(kItemWidth, kItemHeight);
        manager->setSpacing(16);
    }

    // The items start without a parent and are only listed by the manager; a relayout() has to
    // follow before they have a cell.
    QList<QPointer<QWidget>> addItems(int n)
    {
        QList<QPointer<QWidget>> added;
        for (int i = 0; i < n; ++i) {
            auto *item = new QWidget();
            manager->addWidget(item);
            added << item;
        }
        return added;
    }

    // Row and column of a placed widget; (-1, -1) when it is not in the grid.
    std::pair<int, int> cellOf(QWidget *widget) const
    {
        const int index = grid->indexOf(widget);
        if (index < 0)
            return {-1, -1};
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return {row, column};
    }

    // Members are destroyed in reverse order, so the manager goes before the container that owns
    // the grid it was given.
    std::unique_ptr<QScrollArea> area;
    std::unique_ptr<QWidget> ownedContainer;
    QWidget *container = nullptr;
    QGridLayout *grid = nullptr;
    std::unique_ptr<GridLayoutManager> manager;
};

class GridFixture : public ::testing::Test, public GridRig
{
};

// At 668 the sum is (668 + 16 - 32) / 326 = 2, at 667 it is 651 / 326 = 1. Width 33 would give 17
// / 326 = 0, yet one column is expected: any usable width above zero gets at least one, while 32
// and less get none.
TEST_F(GridFixture, ColumnCountFollowsUsableWidth)
{
    build(false);
    struct Case
    {
        int width;
        int columns;
    };
    // (width + spacing - margins) / (item width + spacing), margins 32.
    const Case cases[] = {{0, 0},   {32, 0},   {33, 1},   {342, 1},  {650, 1},  {667, 1},
                          {668, 2}, {700, 2},  {993, 2},  {994, 3},  {1320, 4}, {-50, 0}};
    for (const Case &c : cases) {
        manager->setFallbackWidth(c.width);
        EXPECT_EQ(manager->columnCount(), c.columns) << "width " << c.width;
    }
    EXPECT_EQ(manager->horizontalMargins(), 32);
    manager->setFallbackWidth(700);
    EXPECT_EQ(manager->usableWidth(), 668);
}

// The two outer margins and the grid's left and right add up: 16 + 16 + 5 + 7 = 44. Top and bottom
// don't count.
TEST_F(GridFixture, GridMarginsCountTowardsHorizontalMargins)
{
    build(false);
    manager->setContentsMargins(5, 1, 7, 1);
    EXPECT_EQ(manager->horizontalMargins(), 44);
    EXPECT_EQ(manager->scrollArea(), nullptr);
}

// 700 gives 684 / 326 = 2 columns and 650 gives 634 / 326 = 1, so the same five items go from
// three rows to five.
TEST_F(GridFixture, FivePlacedRowByRowThenReflowedToOneColumn)
{
    build(false);
    const auto items = addItems(5);
    manager->setFallbackWidth(700);
    manager->relayout();

    const std::pair<int, int> twoColumns[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellOf(items[i]), twoColumns[i]) << "item " << i;
    EXPECT_EQ(grid->columnMinimumWidth(0), kItemWidth);
    EXPECT_EQ(grid->columnMinimumWidth(1), kItemWidth);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(items[0]->size(), QSize(kItemWidth, kItemHeight));
    EXPECT_EQ(manager->lastColumnCount(), 2);

    manager->setFallbackWidth(650);
    manager->relayout();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellOf(items[i]), std::make_pair(i, 0)) << "item " << i;
    EXPECT_EQ(grid->columnMinimumWidth(0), kItemWidth);
    // QGridLayout keeps a column's minimum width even when the column is empty, so a reflow has to
    // reset it or the abandoned column would still claim 310 px.
    EXPECT_EQ(grid->columnMinimumWidth(1), 0);
    EXPECT_EQ(manager->lastColumnCount(), 1);
    EXPECT_EQ(manager->lastItemCount(), 5);
}

// A width of 20 is less than the margins of 32, which makes the column count 0. relayout() then
// leaves both the cells and lastColumnCount() as they were.
TEST_F(GridFixture, NoRoomKeepsThePreviousPlacement)
{
    build(false);
    const auto items = addItems(3);
    manager->setFallbackWidth(700);
    manager->relayout();
    ASSERT_EQ(cellOf(items[1]), std::make_pair(0, 1));

    manager->setFallbackWidth(20);
    manager->relayout();
    EXPECT_EQ(cellOf(items[1]), std::make_pair(0, 1));
    EXPECT_EQ(manager->lastColumnCount(), 2);
}

// addWidget() only lists an item: count() is 2 while the grid is still empty. The parent is set
// when relayout() places it.
TEST_F(GridFixture, ItemsWaitForRelayoutAndGetTheContainerAsParent)
{
    build(false);
    manager->setFallbackWidth(700);
    const auto items = addItems(2);
    EXPECT_EQ(grid->count(), 0);
    EXPECT_EQ(items[0]->parentWidget(), nullptr);
    EXPECT_EQ(manager->count(), 2);

    manager->relayout();
    EXPECT_EQ(grid->count(), 2);
    EXPECT_EQ(items[0]->parentWidget(), container);
    EXPECT_EQ(items[1]->parentWidget(), container);
}

TEST_F(GridFixture, NoScrollAreaAndNoFallbackPlacesNothing)
{
    build(false);
    const auto items = addItems(2);
    manager->relayout();
    EXPECT_EQ(grid->count(), 0);
    EXPECT_EQ(manager->lastColumnCount(), 0);
    // These items never got a parent, so the container would not delete them; clear() deals with
    // unplaced items too.
    manager->clear();
}

TEST_F(GridFixture, RemovingTheOnlyItemEmptiesGridAndDeletesIt)
{
    build(false);
    manager->setFallbackWidth(700);
    const auto items = addItems(1);
    manager->relayout();
    ASSERT_EQ(grid->count(), 1);

    // No relayout() follows: removal updates the grid and the remembered counts by itself.
    manager->removeWidget(items[0]);
    EXPECT_EQ(grid->count(), 0);
    EXPECT_EQ(manager->count(), 0);
    EXPECT_EQ(manager->lastColumnCount(), 0);
    EXPECT_EQ(manager->lastItemCount(), 0);
    flushDeletes();
    EXPECT_TRUE(items[0].isNull());
}

// At two columns the third item sits at (1, 0). Removing the second moves it up to (0, 1) without
// a call to relayout().
TEST_F(GridFixture, RemovingAMiddleItemClosesTheGap)
{
    build(false);
    manager->setFallbackWidth(700);
    const auto items = addItems(3);
    manager->relayout();
    manager->removeWidget(items[1]);
    EXPECT_EQ(cellOf(items[0]), std::make_pair(0, 0));
    EXPECT_EQ(cellOf(items[2]), std::make_pair(0, 1));

    // A widget the manager never listed is none of its business.
    QWidget stranger;
    // This widget lives on the stack, so the manager must not delete it. Null is accepted as well,
    // and the count stays at 2.
    manager->removeWidget(&stranger);
    manager->removeWidget(nullptr);
    EXPECT_EQ(manager->count(), 2);
}

TEST_F(GridFixture, ClearDeletesEveryItemAndPlacesAFreshSetAgain)
{
    build(false);
    manager->setFallbackWidth(700);
    const auto first = addItems(2);
    manager->relayout();
    // Added after the relayout, so it is listed but not in the grid; clear() has to delete both
    // kinds.
    const auto unplaced = addItems(1);

    manager->clear();
    EXPECT_EQ(grid->count(), 0);
    EXPECT_EQ(manager->count(), 0);
    flushDeletes();
    EXPECT_TRUE(first[0].isNull());
    EXPECT_TRUE(first[1].isNull());
    EXPECT_TRUE(unplaced[0].isNull());

    // Same counts as before the clear: still placed.
    const auto second = addItems(2);
    // The fresh set again means two items in two columns. Counts left over from the first set
    // could make it look already placed.
    manager->relayout();
    EXPECT_EQ(cellOf(second[0]), std::make_pair(0, 0));
    EXPECT_EQ(cellOf(second[1]), std::make_pair(0, 1));
}

TEST_F(GridFixture, MinimumWidthWithAndWithoutScrollArea)
{
    build(false);
    // Without a scroll area the reserve is a flat 20: 310 + 32 + 20 = 362. With one, it is the
    // frame on both sides plus the style's scroll bar extent.
    EXPECT_EQ(manager->minimumWidth(), kItemWidth + 32 + 20);

    GridRig withArea;
    withArea.build(true);
    const int extent =
        withArea.area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, withArea.area.get());
    EXPECT_EQ(withArea.manager->scrollArea(), withArea.area.get());
    EXPECT_EQ(withArea.manager->minimumWidth(),
              kItemWidth + 32 + 2 * withArea.area->frameWidth() + extent);
}

// While the bar is hidden, the manager subtracts its extent from the viewport; once shown, the bar
// has narrowed the viewport itself and must not be subtracted again. Otherwise the column count
// could change just because the bar appeared.
TEST_F(GridFixture, ScrollBarAppearingDoesNotChangeTheWidth)
{
    build(true);
    const auto items = addItems(4);
    area->resize(700, 300);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->show();
    // The viewport gets its real size only when the pending show and layout events have run.
    QCoreApplication::processEvents();
    const int withoutBar = manager->viewportWidth();
    const int extent = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area.get());
    EXPECT_EQ(withoutBar, area->viewport()->width() - extent);

    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QCoreApplication::processEvents();
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(manager->viewportWidth(), withoutBar);

    // Real resizes drive the column count through the viewport width.
    manager->relayout();
    const int columnsAt700 = manager->lastColumnCount();
    area->resize(1400, 300);
    QCoreApplication::processEvents();
    manager->relayout();
    EXPECT_GT(manager->lastColumnCount(), columnsAt700);
    // The fourth item in row 0 means at least four columns, which need a container 1320 px wide.
    EXPECT_EQ(cellOf(items[3]).first, 0);
}

} // namespace
