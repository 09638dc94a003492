// Behaviour of the drag-and-drop list and of its self-dragging row base: set-up, row widgets,
// the insertion line, reordering by drops, the drag picture, and the handle of a drag item.
//
// Qt only treats a drop as an internal move while a real drag started by the list is under way,
// and the offscreen platform ends every drag at once. The RealDragScenarios tests therefore run
// their scenarios again in a child process on the minimal platform, whose drag stays under way
// until cancelled: there a real drag is started with the mouse, and enter, move, leave and drop
// events are delivered while it runs. The child runs once at scale 1 and once at scale 2.

#include <widgets/BaseDragDropListWidget.h>
#include <widgets/internal/BaseDragItem.h>

#include "WidgetsTestSupport.h"

#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

using fenrik::test::flushDeletes;
using fenrik::test::waitUntil;
using widgetstest::sendMouse;

namespace {

// Environment variable that marks a child process. Only its presence counts; runWithRealDrags()
// sets it to "1".
const char *const kChildMarker = "FENRIK_WIDGETS_DRAG_CHILD";
// Magenta occurs in none of the cards and not in the white the image is filled with, so outside
// the rows a pixel of this colour belongs to the insertion line.
const QColor kLineColour(255, 0, 255);
constexpr int kRowSpacing = 6;
// The line above the first row and the one below the last lie this far from the row, 3 pixels for
// a spacing of 6.
constexpr int kHalfRowSpacing = kRowSpacing / 2;
constexpr int kDragCardHeight = 40;

bool inDragChild()
{
    // Both conditions are needed. With the marker alone, a variable left over in the environment
    // would make an ordinary offscreen run try the drags there, where they end at once.
    return qEnvironmentVariableIsSet(kChildMarker) &&
           QGuiApplication::platformName() != QLatin1String("offscreen");
}

QLabel *makeCard(const QString &name, const QColor &colour, const QSize &size)
{
    auto *card = new QLabel(name);
    // CardList::order() reads this name to tell which card sits in which row, so it has to differ
    // from card to card.
    card->setObjectName(name);
    card->setAlignment(Qt::AlignCenter);
    card->setAutoFillBackground(true);
    // Children of a list's viewport would take its Base role otherwise.
    card->setBackgroundRole(QPalette::Window);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, colour);
    card->setPalette(palette);
    // addItemWidget() takes the row's size from the widget at the time of the call, so the card
    // needs its size before it is added. It has no parent until then.
    card->resize(size);
    return card;
}

// Four cards A-D with spacing between the rows.
struct CardList
{
    BaseDragDropListWidget list;

    explicit CardList(int spacing = kRowSpacing)
    {
        list.resize(240, 320);
        list.setSpacing(spacing);
        // lineRows() finds the insertion line by its colour alone. The list paints the line in its
        // Highlight colour, so that role is set to one that stands out.
        QPalette palette = list.palette();
        palette.setColor(QPalette::Highlight, kLineColour);
        list.setPalette(palette);
        const QColor colours[] = {QColor(0x17, 0x77, 0xFC), QColor(0x9B, 0xA3, 0xAF),
                                  QColor(0x1D, 0x1F, 0x21), QColor(0xE5, 0xE7, 0xEB)};
        int i = 0;
        for (const char *name : {"A", "B", "C", "D"}) {
            list.addItemWidget(
                makeCard(QLatin1String(name), colours[i++], QSize(200, kDragCardHeight)));
            // The row's text is separate from the card: a drag carries the text, while order()
            // goes by the card's name. A drop that moved a row without its card would therefore
            // show up in order().
            list.item(list.count() - 1)->setText(QLatin1String(name));
        }
        list.show();
        // Lets the list lay out its rows. Until then the rectangles from visualItemRect(), which
        // the tests use as drop positions, are not reliable.
        QCoreApplication::processEvents();
    }

    QRect rect(int row) const { return list.visualItemRect(list.item(row)); }

    QString order() const
    {
        QString names;
        for (int i = 0; i < list.count(); ++i) {
            // A row that lost its widget counts as "?". A drop that moved the last row's text but
            // not its card could read "BCD?", which no expected order equals.
            QWidget *card = list.itemWidget(list.item(i));
            names += card ? card->objectName() : QStringLiteral("?");
        }
        return names;
    }
};

// The pixel rows that show the insertion line, looked for outside every row (the card widgets
// cover the rows) in the middle of the viewport.
std::set<int> lineRows(const BaseDragDropListWidget &list)
{
    QWidget *viewport = list.viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawWindowBackground without DrawChildren leaves the cards out of the picture, so the rows'
    // own painting shows. A selected row can be painted in the Highlight colour as well, which is
    // why pixels inside a row are skipped below.
    viewport->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    std::set<int> found;
    // One column is enough, as the line runs across the list. The result is a set of pixel rows,
    // empty when no line is drawn.
    const int x = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        bool onItem = false;
        for (int row = 0; row < list.count(); ++row)
            onItem = onItem || list.visualItemRect(list.item(row)).contains(x, y);
        if (!onItem && QColor(image.pixel(x, y)) == kLineColour)
            found.insert(y);
    }
    return found;
}

// A two-pixel line centred on `y` covers the pixel rows y - 1 and y.
std::set<int> lineAt(int y)
{
    return {y - 1, y};
}

bool sendDrag(QWidget *target, QEvent::Type type, const QPoint &pos, const QMimeData *mime)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // Sends one drag event to the target and returns whether it was accepted. sendEvent() delivers
    // at once, so the answer can be read from the event afterwards. A leave event has neither
    // position nor data, so both are ignored for it, and a type not listed here is sent as a drop.
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    if (type == QEvent::DragMove) {
        QDragMoveEvent event(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    if (type == QEvent::DragLeave) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    QDropEvent event(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// What a drag carried, seen while it was under way.
struct DragSeen
{
    // Stays false when the action starts no drag. The other fields then keep their empty defaults,
    // so tests check this one first.
    bool started = false;
    QString text;
    QPixmap pixmap;
    QPoint hotSpot;
};

// Runs `act`; if it starts a drag from `source`, records the drag and runs `inFlight` while it
// is under way, then cancels it with Escape.
DragSeen watchDrag(QObject *source, const std::function<void()> &act,
                   const std::function<void(QDrag *)> &inFlight = {})
{
    // A finished drag can still be a child of `source`, waiting for its deferred deletion.
    // findChild() would then take it for a new one, which matters when one item is watched twice
    // in a row.
    flushDeletes();
    DragSeen seen;
    QTimer probe;
    probe.setSingleShot(true);
    // act() does not return while a drag is under way, so the drag can only be examined from
    // inside its event loop. A single-shot timer set to 0 fires there. The lambda's references
    // stay valid because this function waits for the timer before it returns.
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        QDrag *drag = source->findChild<QDrag *>();
        if (!drag)
            return;
        seen.started = true;
        // Everything is copied now, because the QDrag and its data are gone by the time the caller
        // looks at the result.
        seen.text = drag->mimeData() ? drag->mimeData()->text() : QString();
        seen.pixmap = drag->pixmap();
        seen.hotSpot = drag->hotSpot();
        if (inFlight)
            inFlight(drag);
        // Ends the drag. Without the Escape its event loop would keep running and act() would not
        // come back.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(source, &escape);
    });
    // Has to be started before act(): if the action starts a drag, nothing after it runs until the
    // drag is over.
    probe.start(0);
    act();
    // If act() started no drag, the timer has not fired yet. Waiting for it gives a late drag the
    // chance to be noticed and makes sure the probe has run.
    waitUntil([&] { return !probe.isActive(); });
    flushDeletes();
    return seen;
}

// Drags `row` of the list with the mouse, as a user starts it.
DragSeen dragRow(BaseDragDropListWidget &list, int row,
                 const std::function<void(QDrag *)> &inFlight)
{
    QWidget *viewport = list.viewport();
    const QPoint start = list.visualItemRect(list.item(row)).center();
    // Five pixels beyond the start distance, so the move surely counts as a drag: with a distance
    // of 10 the mouse goes 15 pixels down.
    const QPoint far = start + QPoint(0, QApplication::startDragDistance() + 5);
    return watchDrag(
        &list,
        [&] {
            sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
            // Two moves are needed. With the button held, the first one only puts
            // QAbstractItemView into its dragging state, and a later move past the start distance
            // begins the drag.
            sendMouse(viewport, QEvent::MouseMove, start + QPoint(0, 1), Qt::NoButton,
                      Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
            // Arrives after the drag has ended, since the move before it returns only then. It
            // tells the list that the button is up again.
            sendMouse(viewport, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
        },
        inFlight);
}

QColor pixelAt(const QPixmap &pixmap, const QPoint &logical)
{
    // The position is given in logical pixels and the image has device pixels. At a ratio of 2 the
    // point (227, 67) is read at (454, 134).
    const QImage image = pixmap.toImage();
    const qreal ratio = pixmap.devicePixelRatio();
    return QColor(image.pixel(qFloor(logical.x() * ratio), qFloor(logical.y() * ratio)));
}

// A row widget whose handle is its bottom strip.
class BottomHandleItem : public BaseDragItem
{
public:
    using BaseDragItem::BaseDragItem;
    // In an item 60 high the handle covers rows 40 to 59, so HighlightIsDecidedWhenTheCursorEnters
    // expects a cursor at y = 50 to light it and one at y = 5 not to.
    QRect dragAreaRect() const override { return QRect(0, height() - 20, width(), 20); }
};

// A drag item in a list row, inside a shown window.
struct ItemInList
{
    QWidget window;
    QListWidget *list = nullptr;
    BaseDragItem *item = nullptr;

    explicit ItemInList(bool bottomHandle = false)
    {
        // The window is placed away from the screen's corner so that there is room around it. A
        // cursor 50 pixels left of the item is then at x = 50, outside the window but still on the
        // screen.
        window.setGeometry(100, 100, 260, 200);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new QListWidget(&window);
        layout->addWidget(list);
        list->addItem(QStringLiteral("Other row"));
        // Giving the list as parent appends the row, which makes it row 1 below "Other row".
        auto *row = new QListWidgetItem(QStringLiteral("Pocket 1"), list);
        item = bottomHandle ? new BottomHandleItem() : new BaseDragItem();
        item->resize(200, 60);
        item->setAutoFillBackground(true);
        item->setBackgroundRole(QPalette::Window);
        QPalette palette = item->palette();
        // White is the ground that handleHighlighted() measures the fill against.
        palette.setColor(QPalette::Window, Qt::white);
        item->setPalette(palette);
        // The item has to be resized before this, as the row takes its height from it.
        // setItemWidget() then gives the item to the list, which deletes it.
        row->setSizeHint(item->size());
        list->setItemWidget(row, item);
        // Tells the item which row it stands for. Putting it into the list does not do that, and
        // without a row the item starts no drag.
        item->setListItem(row);
        list->setCurrentRow(0);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    void moveCursorTo(const QPoint &local)
    {
        // Moves the real cursor instead of sending the item an event, so entering and leaving come
        // from Qt itself. Processing the events delivers them before the caller grabs the item.
        QCursor::setPos(item->mapToGlobal(local));
        QCoreApplication::processEvents();
    }
};

bool handleHighlighted(BaseDragItem &item, const QPoint &inHandle)
{
    const QImage image = item.grab().toImage();
    // The point is scaled from logical to device pixels. White has 255 in all three channels and
    // fails the green and blue limits, while the pink passes because only its red stays above 240.
    const QColor colour(image.pixel(inHandle * image.devicePixelRatio()));
    // The pink fill over white; white elsewhere.
    return colour.red() > 240 && colour.green() < 240 && colour.blue() < 240;
}

// In the child process: runs `scenarios`. Otherwise starts the child for `testName` on the
// minimal platform at scales 1 and 2 (a high-density screen for the drag picture) and checks
// that it passed.
void runWithRealDrags(const char *testName, const std::function<void()> &scenarios)
{
    // The child comes through this same function and runs the scenarios right here. `testName` has
    // to be the full name of the calling test, as the child uses it as its filter to get back to
    // this call.
    if (inDragChild()) {
        scenarios();
        return;
    }
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child runs just this test: a shard, repeat or shuffle setting of this run would
        // make it run none or run it again.
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("GTEST_")))
                env.remove(name);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        env.insert(QLatin1String(kChildMarker), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
        QProcess child;
        child.setProcessEnvironment(env);
        // Both output channels end up in one string, so a failed child's messages appear in this
        // run's report.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QLatin1String(testName),
                     QStringLiteral("--gtest_color=no")});
        // If the child can't be started or doesn't finish within the limit, the assertion leaves
        // this function, and the remaining scale is not tried.
        ASSERT_TRUE(child.waitForFinished(fenrik::test::guardMs(120000)));
        const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        // A run whose filter matches no test also exits with 0. Asking for exactly one passed test
        // catches a `testName` that no longer fits the test's real name.
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// BaseDragDropListWidget

TEST(BaseDragDropListWidget, ConstructorPreparesInternalMoves)
{
    BaseDragDropListWidget list;
    EXPECT_TRUE(list.dragEnabled());
    EXPECT_TRUE(list.acceptDrops());
    // Qt's own indicator is off because the list draws its insertion line itself; both together
    // would show two marks.
    EXPECT_FALSE(list.showDropIndicator());
    EXPECT_EQ(list.dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.defaultDropAction(), Qt::MoveAction);
    EXPECT_EQ(list.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    // The model asks the list for these.
    EXPECT_EQ(list.model()->mimeTypes(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(list.model()->supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

TEST(BaseDragDropListWidget, DragDropCanBeSwitchedWithoutQtsIndicator)
{
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        BaseDragDropListWidget list;
        // Qt's indicator is switched on first, so the last check shows that setDragDropEnabled()
        // turns it off for either value, and not merely that it was off from the start.
        list.setDropIndicatorShown(true);
        list.setDragDropEnabled(enabled);
        EXPECT_EQ(list.dragEnabled(), enabled);
        EXPECT_EQ(list.acceptDrops(), enabled);
        EXPECT_FALSE(list.showDropIndicator());
    }
}

TEST(BaseDragDropListWidget, AddItemWidgetAppendsARowSizedToTheWidget)
{
    BaseDragDropListWidget list;
    // A null widget is ignored and adds no empty row.
    list.addItemWidget(nullptr);
    EXPECT_EQ(list.count(), 0);

    QLabel *card = makeCard(QStringLiteral("A"), Qt::blue, QSize(180, 52));
    list.addItemWidget(card);
    ASSERT_EQ(list.count(), 1);
    QListWidgetItem *row = list.item(0);
    EXPECT_EQ(list.itemWidget(row), card);
    // The viewport is now the card's parent, so the list owns it and the test must not delete it.
    EXPECT_EQ(card->parentWidget(), list.viewport());
    EXPECT_EQ(row->sizeHint(), QSize(180, 52));
    EXPECT_TRUE(row->flags() & Qt::ItemIsDragEnabled);

    // The size at the time of the call counts.
    card->resize(180, 90);
    EXPECT_EQ(row->sizeHint(), QSize(180, 52));
}

TEST(BaseDragDropListWidget, ChangeItemHeightOnlyLogs)
{
    // Has to exist before the slot is called, as it collects the messages written while it lives.
    fenrik::test::LogCapture log({QStringLiteral("fenrik.widgets")});
    CardList cards;
    const QSize before = cards.list.item(1)->sizeHint();
    cards.list.sltChangeItemHeight(QSize(200, 120));

    // Other messages (the platform's) may arrive meanwhile; this slot writes exactly one line.
    const QStringList messages = log.messages().filter(QStringLiteral("sltChangeItemHeight"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(
        QStringLiteral("BaseDragDropListWidget::sltChangeItemHeight changSize: QSize(200, 120)")))
        << messages.first().toStdString();
    EXPECT_EQ(cards.list.item(1)->sizeHint(), before);
    // The row is still 40 high although the slot was called with a height of 120.
    EXPECT_EQ(cards.rect(1).height(), kDragCardHeight);
}

TEST(BaseDragDropListWidget, PerPixelScrollingStepsTenPixels)
{
    struct Case
    {
        QAbstractItemView::ScrollMode mode;
        bool tenPixels;
    };
    for (const Case &c : {Case{QAbstractItemView::ScrollPerPixel, true},
                          Case{QAbstractItemView::ScrollPerItem, false}}) {
        SCOPED_TRACE(c.mode);
        CardList cards;
        // The list is made lower than its content: four rows of 40 need at least 160 pixels and
        // get 100. That gives the scroll bar a range, which the assertion below checks before the
        // step is read.
        cards.list.resize(240, 100);
        cards.list.setVerticalScrollMode(c.mode);
        QCoreApplication::processEvents();
        ASSERT_GT(cards.list.verticalScrollBar()->maximum(), 0);
        // Compares two yes-or-no answers: the step is 10 when scrolling by pixel and has to be
        // something else when scrolling by item.
        EXPECT_EQ(cards.list.verticalScrollBar()->singleStep() == 10, c.tenPixels);
    }
}

// A drag from anywhere but the list itself (another list, another program) is refused.
TEST(BaseDragDropListWidget, ForeignDragIsRefusedWithoutLine)
{
    CardList cards;
    // The data looks just like that of a real row, a plain text "A", so the refusal has to come
    // from where the drag started and not from the format.
    QMimeData mime;
    mime.setText(QStringLiteral("A"));
    QWidget *viewport = cards.list.viewport();
    const QPoint overC = cards.rect(2).center();

    EXPECT_FALSE(sendDrag(viewport, QEvent::DragEnter, overC, &mime));
    EXPECT_FALSE(sendDrag(viewport, QEvent::DragMove, overC, &mime));
    EXPECT_TRUE(lineRows(cards.list).empty());
    // The drop is sent although enter and move were refused, so the order also shows that the drop
    // handler does not rely on those answers.
    sendDrag(viewport, QEvent::Drop, overC, &mime);
    EXPECT_EQ(cards.order(), QStringLiteral("ABCD"));
    EXPECT_EQ(cards.list.count(), 4);
}

namespace {

void dropPutsTheRowWhereTheLineShowedIt()
{

    // Each case drags one row of ABCD. The two positions are functions because the row rectangles
    // exist only once the case has built its own CardList.
    struct Case
    {
        const char *name;
        int from;
        // Where the drop happens, and where the line must show for it.
        std::function<QPoint(const CardList &)> at;
        std::function<std::set<int>(const CardList &)> line;
        // Expected result: dragging row 0 to the upper half of C puts A between B and C, "BACD".
        // Dropping it on the lower half of D puts it at the end, "BCDA".
        const char *order;
    };
    auto centreX = [](const CardList &c) { return c.rect(0).center().x(); };
    // Rows are 40 high, so 8 pixels from a centre lies well inside one half. Between two rows the
    // line is expected midway, and beyond the first or last row half a spacing away. The empty
    // area below counts as the end of the list.
    const std::vector<Case> cases = {
        {"lower half of the last row", 0,
         [](const CardList &c) { return c.rect(3).center() + QPoint(0, 8); },
         [](const CardList &c) { return lineAt(c.rect(3).bottom() + 1 + kHalfRowSpacing); },
         "BCDA"},
        {"upper half of the first row", 3,
         [](const CardList &c) { return c.rect(0).center() - QPoint(0, 8); },
         [](const CardList &c) { return lineAt(c.rect(0).top() - kHalfRowSpacing); }, "DABC"},
        {"upper half of a middle row", 0,
         [](const CardList &c) { return c.rect(2).center() - QPoint(0, 5); },
         [](const CardList &c) { return lineAt((c.rect(2).top() + c.rect(1).bottom() + 1) / 2); },
         "BACD"},
        {"gap between two rows", 0,
         [centreX](const CardList &c) { return QPoint(centreX(c), c.rect(2).bottom() + 3); },
         [](const CardList &c) { return lineAt((c.rect(3).top() + c.rect(2).bottom() + 1) / 2); },
         "BCAD"},
        {"gap above the first row", 2,
         [centreX](const CardList &c) { return QPoint(centreX(c), c.rect(0).top() - 2); },
         [](const CardList &c) { return lineAt(c.rect(0).top() - kHalfRowSpacing); }, "CABD"},
        {"empty area below the rows", 1,
         [centreX](const CardList &c) { return QPoint(centreX(c), c.rect(3).bottom() + 40); },
         [](const CardList &c) { return lineAt(c.rect(3).bottom() + 1 + kHalfRowSpacing); },
         "ACDB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardList cards;
        ASSERT_GT(cards.rect(0).top(), 2) << "the rows need spacing above the first";
        // The reordering has to be a single move in the model. Removing and inserting the row
        // instead could give the same order of texts but would lose the card set on it.
        QSignalSpy moved(cards.list.model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy finished(&cards.list, &BaseDragDropListWidget::sigDropFinished);
        QWidget *viewport = cards.list.viewport();
        // Worked out before the drag starts, while the rows are in their first order.
        const QPoint at = c.at(cards);
        std::set<int> lineBeforeDrop;
        bool dropped = false;

        const DragSeen seen = dragRow(cards.list, c.from, [&](QDrag *drag) {
            const QPoint start = cards.rect(c.from).center();
            // The drag enters over its own row, as it does for a user, and then moves. Enter has
            // to be accepted, because Qt delivers no further moves to a widget that refused it.
            EXPECT_TRUE(sendDrag(viewport, QEvent::DragEnter, start, drag->mimeData()));
            sendDrag(viewport, QEvent::DragMove, start + QPoint(0, 1), drag->mimeData());
            EXPECT_TRUE(sendDrag(viewport, QEvent::DragMove, at, drag->mimeData()));
            // Has to be read before the drop, as dropping removes the line.
            lineBeforeDrop = lineRows(cards.list);
            dropped = sendDrag(viewport, QEvent::Drop, at, drag->mimeData());
        });

        ASSERT_TRUE(seen.started);
        // c.line() is evaluated after the rows have changed places. That works because all cards
        // have the same size, so the rectangles of the four rows stay the same.
        EXPECT_EQ(lineBeforeDrop, c.line(cards));
        EXPECT_TRUE(dropped);
        EXPECT_EQ(cards.order(), QLatin1String(c.order));
        EXPECT_EQ(moved.count(), 1);
        // The list does not send this signal for an internal move; rowsMoved is what tells that
        // the order changed.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(cards.list.count(), 4);
        EXPECT_TRUE(lineRows(cards.list).empty());
    }
}

void dropAtItsOwnPlaceChangesNothing()
{
    struct Case
    {
        const char *name;
        std::function<QPoint(const CardList &)> at;
        // The list refuses a drag over the dragged row itself and shows no line there.
        bool refused;
    };
    // Row 1, card B, is dragged in each case. The upper half of C and the gap below B both mean a
    // place between B and C, where B already is. The list accepts these and shows its line, while
    // over B itself it does neither.
    const std::vector<Case> cases = {
        {"its own row", [](const CardList &c) { return c.rect(1).center(); }, true},
        {"upper half of the next row",
         [](const CardList &c) { return c.rect(2).center() - QPoint(0, 8); }, false},
        {"gap below itself",
         [](const CardList &c) { return QPoint(c.rect(1).center().x(), c.rect(1).bottom() + 3); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardList cards;
        QSignalSpy moved(cards.list.model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(cards.list.model(), &QAbstractItemModel::rowsInserted);
        QWidget *viewport = cards.list.viewport();
        std::set<int> lineElsewhere;
        std::set<int> lineThere;
        bool accepted = false;

        const DragSeen seen = dragRow(cards.list, 1, [&](QDrag *drag) {
            const QMimeData *mime = drag->mimeData();
            sendDrag(viewport, QEvent::DragEnter, cards.rect(1).center(), mime);
            // The drag goes to the end of the list first, where a line has to appear. Only then
            // does an empty result afterwards mean that the line was taken away, and not that none
            // was ever drawn.
            sendDrag(viewport, QEvent::DragMove, cards.rect(3).center() + QPoint(0, 8), mime);
            lineElsewhere = lineRows(cards.list);
            accepted = sendDrag(viewport, QEvent::DragMove, c.at(cards), mime);
            lineThere = lineRows(cards.list);
            sendDrag(viewport, QEvent::Drop, c.at(cards), mime);
        });

        ASSERT_TRUE(seen.started);
        EXPECT_FALSE(lineElsewhere.empty());
        EXPECT_EQ(accepted, !c.refused);
        EXPECT_EQ(lineThere.empty(), c.refused);
        EXPECT_EQ(cards.order(), QStringLiteral("ABCD"));
        EXPECT_EQ(cards.list.count(), 4);
        EXPECT_EQ(moved.count(), 0);
        // Moves and insertions are both counted, as a drop that took the row out and put it back
        // would leave the order "ABCD" just the same.
        EXPECT_EQ(inserted.count(), 0);
    }
}

void leavingOrDroppingForgetsTheLine()
{
    struct Case
    {
        const char *name;
        QEvent::Type end;
    };
    for (const Case &c : {Case{"leave", QEvent::DragLeave}, Case{"drop", QEvent::Drop}}) {
        SCOPED_TRACE(c.name);
        CardList cards;
        QWidget *viewport = cards.list.viewport();
        std::set<int> lineWhileOver;
        std::set<int> lineAfterReentry;

        const DragSeen seen = dragRow(cards.list, 0, [&](QDrag *drag) {
            const QMimeData *mime = drag->mimeData();
            // The lower half of the last row is a place where a line has to show, checked through
            // `lineWhileOver`. Its absence afterwards is then due to the leave or the drop.
            const QPoint overD = cards.rect(3).center() + QPoint(0, 8);
            sendDrag(viewport, QEvent::DragEnter, cards.rect(0).center(), mime);
            sendDrag(viewport, QEvent::DragMove, overD, mime);
            lineWhileOver = lineRows(cards.list);
            // The two cases differ only in this event. For a leave, sendDrag() ignores the
            // position and the data.
            sendDrag(viewport, c.end, overD, mime);
            EXPECT_TRUE(lineRows(cards.list).empty());
            // Entering again must not bring back the old line before the next move.
            sendDrag(viewport, QEvent::DragEnter, cards.rect(1).center(), mime);
            lineAfterReentry = lineRows(cards.list);
            // The list must not stay the drop target once it is gone.
            sendDrag(viewport, QEvent::DragLeave, cards.rect(1).center(), mime);
        });

        ASSERT_TRUE(seen.started);
        EXPECT_FALSE(lineWhileOver.empty());
        EXPECT_TRUE(lineAfterReentry.empty());
    }
}

void pictureShowsTheWholeCardSharply()
{
    const QColor colour(0x17, 0x77, 0xFC);
    // The second card is larger than its 40-pixel row and, at 230, also wider than the list at
    // 220, so a picture cut to the row or to the visible part would be too small.
    struct Case
    {
        const char *name;
        QSize cardAfterAdding;
    };
    for (const Case &c : {Case{"card fits its row", QSize(200, kDragCardHeight)},
                          Case{"card overhangs its row", QSize(230, 70)}}) {
        SCOPED_TRACE(c.name);
        BaseDragDropListWidget list;
        list.resize(220, 200);
        list.addItemWidget(makeCard(QStringLiteral("Card"), colour, QSize(200, kDragCardHeight)));
        list.item(0)->setText(QStringLiteral("Contour 2D"));
        // A card that grew after it was added: the list cannot shrink it below its minimum.
        list.itemWidget(list.item(0))->setMinimumSize(c.cardAfterAdding);
        list.show();
        QCoreApplication::processEvents();
        const QSize rowSize = list.visualItemRect(list.item(0)).size();
        // Takes the larger value in each direction. For a 70-pixel card in a 40-pixel row the
        // picture has to be 70 high, with the hot spot at 35.
        const QSize logical = rowSize.expandedTo(c.cardAfterAdding);

        const DragSeen seen = dragRow(list, 0, {});

        ASSERT_TRUE(seen.started);
        EXPECT_EQ(seen.text, QStringLiteral("Contour 2D"));
        const qreal ratio = list.devicePixelRatioF();
        // The variable was set by runWithRealDrags(). The comparison makes sure the scale took
        // effect; otherwise the run at 2 would merely repeat the one at 1.
        EXPECT_EQ(ratio, qgetenv("QT_SCALE_FACTOR").toDouble());
        EXPECT_EQ(seen.pixmap.devicePixelRatio(), ratio);
        // The picture is drawn in device pixels, so at a ratio of 2 a card 70 high needs 140 pixel
        // rows. A picture of the logical size would be stretched and blurred.
        EXPECT_EQ(seen.pixmap.size(), logical * ratio);
        EXPECT_EQ(seen.hotSpot, QPoint(logical.width() / 2, logical.height() / 2));
        // The card's far corner is in the picture, too.
        const QPoint corner(c.cardAfterAdding.width() - 3, c.cardAfterAdding.height() - 3);
        EXPECT_EQ(pixelAt(seen.pixmap, corner), colour);
    }
}

} // namespace

TEST(BaseDragDropListWidget, RealDragScenarios)
{
    // The name has to match this test's suite and name exactly, as the child selects itself by it.
    runWithRealDrags("BaseDragDropListWidget.RealDragScenarios", [] {
        // The scenarios share one test, so one child for each scale covers them. An assertion that
        // fails inside a scenario leaves only that function, and the next ones still run.
        const std::pair<const char *, void (*)()> scenarios[] = {
            {"drop puts the row where the line showed it", dropPutsTheRowWhereTheLineShowedIt},
            {"drop at its own place changes nothing", dropAtItsOwnPlaceChangesNothing},
            {"leaving or dropping forgets the line", leavingOrDroppingForgetsTheLine},
            {"picture shows the whole card sharply", pictureShowsTheWholeCardSharply},
        };
        for (const auto &scenario : scenarios) {
            SCOPED_TRACE(scenario.first);
            scenario.second();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// BaseDragItem

TEST(BaseDragItem, HandleIsTheTopStrip)
{
    BaseDragItem item;
    item.resize(200, 60);
    EXPECT_EQ(item.dragAreaRect(), QRect(0, 0, 200, 20));
    item.resize(150, 45);
    // The strip stays 20 high when the item gets lower and follows its width, so it is derived
    // from the current size and not fixed on creation.
    EXPECT_EQ(item.dragAreaRect(), QRect(0, 0, 150, 20));
    EXPECT_TRUE(item.isDragEnabled());
    EXPECT_EQ(item.listItem(), nullptr);
    EXPECT_EQ(item.ownerList(), nullptr);
    // Without mouse tracking Qt sends move events only while a button is held.
    EXPECT_TRUE(item.testAttribute(Qt::WA_MouseTracking));
    EXPECT_FALSE(item.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(BaseDragItem, OwnerListIsTheRowsListOrTheNearestListAround)
{
    QListWidget list;
    QListWidget otherList;
    // The row is owned by `list`, while `loose` belongs to no list and lives on the stack. Both
    // lists are declared earlier, so they outlive the items created in the loop.
    auto *inList = new QListWidgetItem(QStringLiteral("in list"), &list);
    QListWidgetItem loose(QStringLiteral("loose"));

    struct Case
    {
        const char *name;
        QListWidgetItem *row;
        QWidget *parent;
        QListWidget *expected;
    };
    // The row's own list comes first and the chain of parents is only searched for a row without
    // one. With no row there is no owner, even for an item placed inside a list.
    const Case cases[] = {
        {"no row", nullptr, otherList.viewport(), nullptr},
        {"row in a list wins over the ancestors", inList, otherList.viewport(), &list},
        {"loose row inside a list", &loose, otherList.viewport(), &otherList},
        {"loose row outside any list", &loose, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BaseDragItem item(c.parent);
        item.setListItem(c.row);
        EXPECT_EQ(item.listItem(), c.row);
        EXPECT_EQ(item.ownerList(), c.expected);
        item.setParent(nullptr);
    }
}

TEST(BaseDragItem, HighlightIsDecidedWhenTheCursorEnters)
{
    struct Case
    {
        const char *name;
        bool bottomHandle;
        QPoint enterAt;
        bool highlighted;
    };
    // The top handle covers rows 0 to 19, so y = 19 is the last that lights it and y = 20 the
    // first that does not. In the derived item the handle is at rows 40 to 59, and its top strip
    // has no effect.
    const Case cases[] = {
        {"top of the handle", false, QPoint(5, 2), true},
        {"last handle row", false, QPoint(5, 19), true},
        {"just below the handle", false, QPoint(5, 20), false},
        {"middle of the row", false, QPoint(5, 40), false},
        {"derived bottom handle", true, QPoint(5, 50), true},
        {"top strip of a bottom-handle row", true, QPoint(5, 5), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemInList host(c.bottomHandle);
        // A point 6 pixels in and halfway down the 20-pixel strip, taken from the item's own
        // handle so that it fits both kinds.
        const QPoint inHandle = host.item->dragAreaRect().topLeft() + QPoint(6, 10);
        // The cursor goes outside first, so the following move makes it enter the item anew. The
        // highlight depends on the position at that moment.
        host.moveCursorTo(QPoint(-50, -50));
        host.moveCursorTo(c.enterAt);
        EXPECT_EQ(handleHighlighted(*host.item, inHandle), c.highlighted);

        // Moving onto the handle afterwards changes nothing.
        host.moveCursorTo(inHandle);
        EXPECT_EQ(handleHighlighted(*host.item, inHandle), c.highlighted);

        host.moveCursorTo(QPoint(-50, -50));
        // Leaving clears the highlight, whether or not the handle was lit before.
        EXPECT_FALSE(handleHighlighted(*host.item, inHandle));
    }
}

// A lit handle too narrow for its text shows it cut off with an ellipsis, never running over
// the handle's ends, and offers it whole as tool tip; a wide one shows it whole, without a tip.
TEST(BaseDragItem, NarrowHandleElidesItsTextAndOffersItAsToolTip)
{
    const QString text = QStringLiteral("可拖拽区域");
    // The cursor belongs to the whole process, so its place is remembered here and restored at the
    // end of each round.
    const QPoint cursor = QCursor::pos();
    struct Case
    {
        int width;
        bool elided;
    };
    // The wide case first: a tip once shown takes a while to fade.
    for (const Case &c : {Case{240, false}, Case{44, true}}) {
        SCOPED_TRACE(c.width);
        QToolTip::hideText();
        // Outside the window, so the item is entered over its handle below.
        QCursor::setPos(QPoint(0, 0));
        QWidget window;
        window.setGeometry(100, 100, 300, 100);
        auto *item = new BaseDragItem(&window);
        item->setGeometry(0, 0, c.width, 60);
        window.show();
        QCoreApplication::processEvents();
        // Enters over the middle of the handle, 10 pixels down, which lights it. The text is drawn
        // on a lit handle only.
        QCursor::setPos(item->mapToGlobal(QPoint(c.width / 2, 10)));
        QCoreApplication::processEvents();

        const QRect handle = item->dragAreaRect();
        const QImage image = item->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Picks out the text's ink by strong green with little red and blue. The pink fill fails
        // on its red, and so does white; blurred edge pixels may fail too, so this finds the
        // letters' solid parts.
        const auto green = [&image](int x, int y) {
            const QColor colour = image.pixelColor(x, y);
            return colour.green() > 150 && colour.red() < 120 && colour.blue() < 120;
        };
        int inked = 0;
        int atTheEnds = 0;
        for (int y = handle.top(); y <= handle.bottom(); ++y) {
            for (int x = handle.left(); x <= handle.right(); ++x)
                inked += green(x, y) ? 1 : 0;
            // The first and last columns have to stay clear. Text running past the handle would
            // put ink there, while elided text ends before them.
            atTheEnds += (green(handle.left(), y) ? 1 : 0) + (green(handle.right(), y) ? 1 : 0);
        }
        EXPECT_GT(inked, 0) << "the handle shows text";
        EXPECT_EQ(atTheEnds, 0) << "text pixels on the handle's first and last columns";

        // Sending the help event directly asks for the tip at once, without waiting for the delay
        // a resting cursor needs.
        QHelpEvent help(QEvent::ToolTip, handle.center(), item->mapToGlobal(handle.center()));
        QCoreApplication::sendEvent(item, &help);
        QCoreApplication::processEvents();
        // The tip exists only where the text was cut: at 44 pixels it shows the full text, at 240
        // there is none.
        EXPECT_EQ(QToolTip::isVisible(), c.elided);
        if (c.elided) {
            EXPECT_EQ(QToolTip::text(), text);
        }
        QCursor::setPos(cursor);
        QCoreApplication::processEvents();
    }
    QToolTip::hideText();
}

TEST(BaseDragItem, LeftPressOnTheHandleMakesTheRowCurrent)
{
    struct Case
    {
        const char *name;
        QPoint at;
        Qt::MouseButton button;
        bool dragEnabled;
        bool current;
    };
    // The first case is the one that works. Each of the others changes one thing, the position,
    // the button or the enabled state, and has to leave row 0 current.
    const Case cases[] = {
        {"left on the handle", QPoint(10, 5), Qt::LeftButton, true, true},
        {"left below the handle", QPoint(10, 30), Qt::LeftButton, true, false},
        {"right on the handle", QPoint(10, 5), Qt::RightButton, true, false},
        {"drag disabled", QPoint(10, 5), Qt::LeftButton, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Outside the list, so that only the item can change the list's current row.
        QWidget window;
        QListWidget list(&window);
        list.addItems({QStringLiteral("Other row"), QStringLiteral("Pocket 1")});
        list.setCurrentRow(0);
        BaseDragItem item(&window);
        // The item lies in the window below the list and is linked to row 1 through setListItem()
        // alone.
        item.setGeometry(0, 120, 200, 60);
        item.setListItem(list.item(1));
        item.setDragEnabled(c.dragEnabled);
        window.show();
        QCoreApplication::processEvents();

        sendMouse(&item, QEvent::MouseButtonPress, c.at, c.button, c.button);
        EXPECT_EQ(list.currentRow(), c.current ? 1 : 0);
        // Completes the press, so the item is not left with a button held down when the round
        // ends.
        sendMouse(&item, QEvent::MouseButtonRelease, c.at, c.button, Qt::NoButton);
    }
}

namespace {

void handleDragCarriesTheRowOnce()
{
    ItemInList host;
    const QPoint press(10, 5);
    // Exactly the start distance, which is already enough. The "short move" case in
    // noDragWithoutAPressOnTheHandle, one pixel less, starts nothing.
    const QPoint reached = press + QPoint(QApplication::startDragDistance(), 0);

    const DragSeen seen = watchDrag(host.item, [&] {
        sendMouse(host.item, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        sendMouse(host.item, QEvent::MouseMove, reached, Qt::NoButton, Qt::LeftButton);
    });
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.text, QStringLiteral("Pocket 1"));
    // Compared with the logical size at both scales: this picture has one pixel for each logical
    // one, unlike the list's, which grows with the device pixel ratio.
    EXPECT_EQ(seen.pixmap.size(), host.item->size());
    EXPECT_EQ(seen.hotSpot, QPoint(host.item->width() / 2, host.item->height() / 2));
    // The point is 50 pixels down, below the 20-pixel handle. White there shows that the picture
    // holds the item's body and not just its handle.
    EXPECT_EQ(pixelAt(seen.pixmap, QPoint(host.item->width() / 2, 50)), QColor(Qt::white));

    // The press is used up by the drag: moving on with the button held starts none.
    const DragSeen again = watchDrag(host.item, [&] {
        sendMouse(host.item, QEvent::MouseMove, reached + QPoint(30, 0), Qt::NoButton,
                  Qt::LeftButton);
    });
    EXPECT_FALSE(again.started);
}

void noDragWithoutAPressOnTheHandle()
{
    const int distance = QApplication::startDragDistance();
    struct Case
    {
        const char *name;
        QPoint press;
        Qt::MouseButton button;
        bool dragEnabled;
        bool withRow;
        int moveBy;
    };
    // Each case leaves out one condition of a drag that would otherwise start: the handle, the
    // left button, the enabled state, the row or the distance. The first four move well past the
    // start distance, so a move that is too short can't be what stops them.
    const Case cases[] = {
        {"press below the handle", QPoint(10, 30), Qt::LeftButton, true, true, distance + 10},
        {"right button", QPoint(10, 5), Qt::RightButton, true, true, distance + 10},
        {"drag disabled", QPoint(10, 5), Qt::LeftButton, false, true, distance + 10},
        {"no row", QPoint(10, 5), Qt::LeftButton, true, false, distance + 10},
        {"short move", QPoint(10, 5), Qt::LeftButton, true, true, distance - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemInList host;
        host.item->setDragEnabled(c.dragEnabled);
        if (!c.withRow)
            host.item->setListItem(nullptr);
        const DragSeen seen = watchDrag(host.item, [&] {
            sendMouse(host.item, QEvent::MouseButtonPress, c.press, c.button, c.button);
            // The button stays in the pressed state during the move, as a move without it would
            // start no drag for that reason alone.
            sendMouse(host.item, QEvent::MouseMove, c.press + QPoint(c.moveBy, 0), Qt::NoButton,
                      c.button);
        });
        EXPECT_FALSE(seen.started);
    }
}

} // namespace

TEST(BaseDragItem, RealDragScenarios)
{
    // As with the list, the child finds its way back by this name. Each block has its own trace,
    // which ends with the block, so a failure names just the scenario it belongs to.
    runWithRealDrags("BaseDragItem.RealDragScenarios", [] {
        {
            SCOPED_TRACE("handle drag carries the row once");
            handleDragCarriesTheRowOnce();
        }
        {
            SCOPED_TRACE("no drag without a press on the handle");
            noDragWithoutAPressOnTheHandle();
        }
    });
}
