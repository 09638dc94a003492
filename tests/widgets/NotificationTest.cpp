/*
 * Drives the toast and the notification drawer box through their public calls, then inspects the
 * child widgets behind them, which helpers look up by object name. A toast is held by a guard
 * whose pointer turns null once the widget is destroyed, so tests can observe closing as well as
 * avoid leaks. Clicks, double clicks and expiry are simulated by sending events, emitting label
 * signals or restarting the close timer, so no test waits out a real lifetime. Deletion is
 * deferred, so flushDeletes has to run before a test asks whether a closed widget is gone. One
 * table of link cases serves both the toast and the box, which keeps their link handling in step.
 */
#include <widgets/MessageDrawerBox.h>
#include <widgets/MessageItem.h>
#include <widgets/ToastNotification.h>

#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using fenrik::test::flushDeletes;

namespace {

// The default link of makeToast, also used for box entries in tests where the link itself is not
// the subject.
const QString kHttps = QStringLiteral("https://downloads.example.com/studio/setup.exe");
const QString kFirmware = QStringLiteral("firmware://update");

// Deletes a toast the test left open; closed toasts delete themselves.
struct ToastGuard
{
    // QPointer resets itself when the toast is destroyed, so after a toast has closed itself the
    // destructor below deletes a null pointer, which does nothing.
    QPointer<ToastNotification> toast;
    ~ToastGuard() { delete toast.data(); }
    // Yields null once the toast is gone; check the pointer before reaching through it in a test
    // that closes the toast.
    ToastNotification *operator->() const { return toast.data(); }
};

// Builds the toast without showing it; each test decides between show() and showToast(). With no
// linkText argument the toast falls back to its own wording, see the "Download" rows in
// linkCases().
ToastGuard makeToast(int type, const QString &message, const QString &link = kHttps,
                     const QString &linkText = QString())
{
    // The guard is built directly in the caller's variable. Copying a guard would be wrong: the
    // first copy to die deletes the toast and leaves the other one null.
    return ToastGuard{new ToastNotification(type, message, link, linkText)};
}

// Sends the double-click event alone, without the press and release that a real mouse would
// deliver first, so a test sees the effect of the double-click handler and nothing else. Delivery
// is synchronous: the widget has reacted by the time this returns.
void doubleClick(QWidget *widget, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Returns null if no timer with that name exists below the toast. The name is therefore part of
// what these tests depend on and has to change on both sides together.
QTimer *closeTimer(ToastNotification *toast)
{
    return toast->findChild<QTimer *>(QStringLiteral("ToastNotificationCloseTimer"));
}

// What a rich-text label shows, and the targets of its anchors.
struct ShownLink
{
    QString text;
    QStringList anchors;
};

// Parses the label text as HTML, just as a rich-text label would, instead of comparing markup.
// Escaped text comes back decoded: "&lt;b&gt;x&lt;/b&gt;" yields the text "<b>x</b>" and no
// anchor, while a real anchor tag adds its target to the list.
ShownLink shownLink(const QLabel *label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    ShownLink shown{doc.toPlainText(), {}};
    // Anchors are a property of character formats, so every fragment of every block is visited. An
    // anchor split into several fragments would be listed once per fragment, which the comparison
    // with a single-entry list would report.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                shown.anchors << format.anchorHref();
        }
    }
    return shown;
}

// Formats a rectangle for failure messages, for example "48,40 1872x1040".
std::string rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
        .toStdString();
}

// ---- toast ----

struct PlacementCase
{
    // The inputs are the free area of a screen and the toast size; expected is the top-left corner
    // of the toast in the same global coordinates.
    QRect available;
    QSize size;
    QPoint expected;
};

TEST(ToastNotificationTest, PlacedFromTheAvailableAreasBottomRightEdges)
{
    // First row: the area ends at x = 1920 and y = 1040, so a 480 by 200 toast with a gap of 50
    // starts at 1920 - 50 - 480 = 1390 and 1040 - 50 - 200 = 790.
    const PlacementCase cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(480, 200), QPoint(1390, 790)},
        // A second screen right of the first, and one above-left of the origin.
        {QRect(1920, 0, 1280, 984), QSize(480, 200), QPoint(2670, 734)},
        {QRect(-1280, -300, 1280, 1024), QSize(480, 160), QPoint(-530, 514)},
        // Task bar on the left/top: the area starts past the screen's origin.
        {QRect(48, 40, 1872, 1040), QSize(480, 300), QPoint(1390, 730)},
    };
    // The gap is checked a second time from the edges. QRect::right() is left + width - 1, but the
    // offset is the same for both rectangles and cancels out: 1919 - 1869 = 50 in the first row.
    // With negative origins it still holds: -1 - (-51) = 50.
    for (const PlacementCase &c : cases) {
        const QPoint pos = ToastNotification::toastPosition(c.available, c.size);
        EXPECT_EQ(pos, c.expected) << rectText(c.available);
        const QRect placed(pos, c.size);
        EXPECT_EQ(c.available.right() - placed.right(), 50) << rectText(c.available);
        EXPECT_EQ(c.available.bottom() - placed.bottom(), 50) << rectText(c.available);
    }
}

TEST(ToastNotificationTest, ShowToastPlacesOnPrimaryScreenAndStartsTenSecondLife)
{
    const QString longText = QStringLiteral("A new firmware version is ready. ").repeated(20);
    // Zero means that no toast has been measured yet. The first pass stores the height of the
    // short message and the second compares the long one against it, so the order of the messages
    // in the loop matters.
    int shortHeight = 0;
    for (const QString &message : {QStringLiteral("Version 2.1 is out."), longText}) {
        ToastGuard toast = makeToast(4, message);
        toast->showToast();
        // The expected corner is derived from the screen the test runs on, so no fixed resolution
        // is assumed.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placed = toast->geometry();
        EXPECT_EQ(placed.width(), 480);
        EXPECT_EQ(available.right() - placed.right(), 50);
        EXPECT_EQ(available.bottom() - placed.bottom(), 50);
        if (shortHeight == 0)
            shortHeight = placed.height();
        else
            EXPECT_GT(placed.height(), shortHeight) << "a long message makes the toast taller";

        QTimer *timer = closeTimer(toast.toast);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 10000);
        EXPECT_TRUE(toast->isVisible());
    }
}

// Each row performs its double clicks and then forces the expiry. Two left double clicks cancel
// each other out, so that toast closes like an untouched one, and a right double click does not
// count as expanding.
TEST(ToastNotificationTest, ExpiryClosesUnlessExpandedByLeftDoubleClick)
{
    struct Case
    {
        const char *name;
        int leftDoubleClicks;
        Qt::MouseButton otherButton;
        bool survives;
    };
    const Case cases[] = {
        {"untouched", 0, Qt::NoButton, false},
        {"expanded", 1, Qt::NoButton, true},
        {"expanded and collapsed", 2, Qt::NoButton, false},
        {"right double click", 0, Qt::RightButton, false},
    };
    for (const Case &c : cases) {
        ToastGuard toast = makeToast(4, QStringLiteral("Update available"));
        toast->showToast();
        for (int i = 0; i < c.leftDoubleClicks; ++i)
            doubleClick(toast.toast, Qt::LeftButton);
        if (c.otherButton != Qt::NoButton)
            doubleClick(toast.toast, c.otherButton);
        // Let the lifetime run out now instead of in ten seconds.
        closeTimer(toast.toast)->start(0);
        // Restarting the timer makes it fire even if expanding had stopped it, so an expanded
        // toast has to withstand the timeout itself. processEvents delivers that timeout but
        // leaves deferred deletions pending; flushDeletes carries them out, and only then does the
        // guard's pointer tell whether the toast closed.
        QCoreApplication::processEvents();
        flushDeletes();
        EXPECT_EQ(!toast.toast.isNull(), c.survives) << c.name;
        if (c.survives) {
            EXPECT_TRUE(toast->isVisible()) << c.name;
            EXPECT_EQ(toast->width(), 480) << c.name;
        }
    }
}

TEST(ToastNotificationTest, CloseButtonClosesAndDestroysAtOnce)
{
    ToastGuard toast = makeToast(2, QStringLiteral("Connection lost"));
    toast->showToast();
    auto *button = toast->findChild<QPushButton *>(
        QStringLiteral("ToastNotificationTitleCloseButton"));
    ASSERT_NE(button, nullptr);
    QTimer *timer = closeTimer(toast.toast);
    // click() runs the connected slots before it returns, but the toast may not be destroyed
    // inside its own button's signal, so its end is checked after flushDeletes.
    button->click();
    flushDeletes();
    EXPECT_TRUE(toast.toast.isNull());
    Q_UNUSED(timer) // gone with the toast, so its later expiry has nothing to close
}

// clickable says whether the link must become an anchor and be reported when activated; shown is
// the text a user reads after the markup has been decoded.
struct LinkCase
{
    QString link;
    QString linkText;
    bool clickable;
    QString shown;
};

// Clickable rows use the https, firmware and machine schemes, with https matched regardless of
// letter case. Other schemes, an empty link and a malformed address keep their text but lose the
// anchor. An empty linkText is replaced by "Download". The toast and the box run through the same
// rows, so a new row tests both.
std::vector<LinkCase> linkCases()
{
    return {
        {kHttps, QStringLiteral("Get it"), true, QStringLiteral("Get it")},
        {kFirmware, QString(), true, QStringLiteral("Download")},
        // The answers to the machine's own notices.
        {QStringLiteral("machine://maintenance-done"), QStringLiteral("Done"), true,
         QStringLiteral("Done")},
        {QStringLiteral("HTTPS://example.com/a?b=1&c=2"), QStringLiteral("x"), true,
         QStringLiteral("x")},
        {QStringLiteral("http://example.com/setup.exe"), QStringLiteral("Get it"), false,
         QStringLiteral("Get it")},
        {QStringLiteral("javascript:alert(1)"), QString(), false, QStringLiteral("Download")},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("open"), false,
         QStringLiteral("open")},
        {QString(), QString(), false, QStringLiteral("Download")},
        // Hostile link texts show literally, inside or outside an anchor.
        {kHttps, QStringLiteral("<b>x</b>"), true, QStringLiteral("<b>x</b>")},
        {QStringLiteral("ftp://a"), QStringLiteral("<a href=\"javascript:x\">y</a>"), false,
         QStringLiteral("<a href=\"javascript:x\">y</a>")},
        // Markup characters make the address malformed: it must not become an anchor.
        {QStringLiteral("https://example.com/\"><a href=\"javascript:x\">"),
         QStringLiteral("t"), false, QStringLiteral("t")},
    };
}

// Call this after activating the link, since it judges what has already been collected in emitted.
// The link must arrive unchanged in both the anchor and the signal: "?b=1&c=2" has to survive
// being escaped into HTML and parsed back.
void expectLinkLabel(const QLabel *label, const LinkCase &c, const std::vector<QString> &emitted,
                     const QString &what)
{
    const ShownLink shown = shownLink(label);
    const std::string where = (what + QStringLiteral(" link '") + c.link + "'").toStdString();
    EXPECT_EQ(shown.text, c.shown) << where;
    if (c.clickable) {
        EXPECT_EQ(shown.anchors, QStringList{c.link}) << where;
        // Guards the front() call below, which is undefined on an empty vector. A failing ASSERT
        // leaves just this helper; the calling loop goes on with the next case.
        ASSERT_EQ(emitted.size(), 1u) << where;
        EXPECT_EQ(emitted.front(), c.link) << where;
    } else {
        EXPECT_TRUE(shown.anchors.isEmpty()) << where;
        EXPECT_TRUE(emitted.empty()) << where;
    }
}

TEST(ToastNotificationTest, OnlyHttpsAndFirmwareLinksAreClickableAndTextsAreEscaped)
{
    for (const LinkCase &c : linkCases()) {
        ToastGuard toast = makeToast(4, QStringLiteral("msg"), c.link, c.linkText);
        // The signal is connected directly, so the vector is filled by the time the emit below
        // returns and no event processing is needed.
        std::vector<QString> emitted;
        QObject::connect(toast.toast, &ToastNotification::linkClicked, toast.toast,
                         [&emitted](const QString &link) { emitted.push_back(link); });
        auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastNotificationLinkLabel"));
        ASSERT_NE(label, nullptr);
        // What the label emits for a click on its anchor; for unclickable links, a forged one.
        emit label->linkActivated(c.link);
        expectLinkLabel(label, c, emitted, QStringLiteral("toast"));
        EXPECT_FALSE(toast.toast.isNull()) << "a link click does not close the toast";
    }
}

// A notice without a link (the export's "file written") showed a "Download" leading nowhere.
TEST(ToastNotificationTest, ANoticeWithoutALinkShowsNoLinkText)
{
    ToastGuard plain = makeToast(4, QStringLiteral("written"), QString(), QString());
    // The toast must be shown first: a child of a hidden window reports isVisible() as false
    // whatever its own state, and the check would pass for the wrong reason. The second toast,
    // which has a link, proves that the label does become visible otherwise.
    plain->show();
    auto *label = plain->findChild<QLabel *>(QStringLiteral("ToastNotificationLinkLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    ToastGuard linked = makeToast(4, QStringLiteral("update"), kHttps, QString());
    linked->show();
    EXPECT_TRUE(linked->findChild<QLabel *>(QStringLiteral("ToastNotificationLinkLabel"))->isVisible());
}

TEST(ToastNotificationTest, MessageIsShownAsPlainTextWithTypeIcon)
{
    struct Case
    {
        int type;
        QString message;
        bool icon;
    };
    // Types 0, 2 and 4 carry an icon and type 5 does not. The messages contain markup that would
    // turn bold, become a link or load a local file if the label guessed its format as rich text.
    const Case cases[] = {
        {0, QStringLiteral("<b>x</b>"), true},
        {2, QStringLiteral("<a href=\"javascript:x\">y</a>"), true},
        {4, QStringLiteral("<img src=\"file:///etc/passwd\">"), true},
        {5, QStringLiteral("plain & simple"), false},
    };
    for (const Case &c : cases) {
        ToastGuard toast = makeToast(c.type, c.message);
        toast->show();
        auto *message =
            toast->findChild<QLabel *>(QStringLiteral("ToastNotificationMessageLabel"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->textFormat(), Qt::PlainText) << c.message.toStdString();
        EXPECT_EQ(message->text(), c.message);
        auto *icon = toast->findChild<QLabel *>(QStringLiteral("ToastNotificationIconLabel"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisible(), c.icon) << c.type;
        if (c.icon) {
            // Cuts the path out of the style sheet: everything after the first "(" and then up to
            // the first ")", so "url(:/a.png)" gives ":/a.png". A sheet without brackets gives an
            // empty path, which does not exist, and so fails the check.
            const QString sheet = icon->styleSheet();
            const QString path = sheet.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            EXPECT_TRUE(QFile::exists(path)) << sheet.toStdString();
        }
    }
}

// ---- notification box ----

std::vector<MessageItem *> itemsTopDown(MessageDrawerBox &box)
{
    // Reads the order from the layout and not from findChildren, because the layout position is
    // what the user sees from top to bottom. Without the column or its layout the result is empty.
    auto *column = box.findChild<QWidget *>(QStringLiteral("MessageDrawerBoxMessagesWidget"));
    std::vector<MessageItem *> items;
    if (!column || !column->layout())
        return items;
    for (int i = 0; i < column->layout()->count(); ++i) {
        // Layout entries that are no widgets, such as stretches, return a null widget;
        // qobject_cast passes null through, so they are skipped.
        if (auto *item = qobject_cast<MessageItem *>(column->layout()->itemAt(i)->widget()))
            items.push_back(item);
    }
    return items;
}

QString titleOf(MessageItem *item)
{
    return item->findChild<QLabel *>(QStringLiteral("MessageItemTitleLabel"))->text();
}

bool separatorShown(MessageItem *item)
{
    // Asks isHidden() and not isVisible(): the box need not be on screen, and in an unshown box
    // isVisible() would be false for every separator.
    return !item->findChild<QWidget *>(QStringLiteral("MessageItemSeparator"))->isHidden();
}

TEST(MessageDrawerBoxTest, SizeFollowsItemCountClampedToOneToFour)
{
    // The index is the number of entries. The height is 90 + 120 per entry with the count held
    // between 1 and 4: an empty box is as tall as one with a single entry (210), four give 90 +
    // 480 = 570, and further entries leave it there.
    const int expectedHeights[] = {210, 210, 330, 450, 570, 570, 570};
    MessageDrawerBox box;
    for (int n = 0; n < 7; ++n) {
        if (n > 0)
            box.addMessage(4, QStringLiteral("new version :"), QStringLiteral("m%1").arg(n),
                           kHttps, QString());
        EXPECT_EQ(box.size(), QSize(480, expectedHeights[n])) << n << " items";
        // Equal minimum and maximum sizes mean a fixed size, so the user cannot resize the box.
        // Both limits have to move together whenever an entry is added.
        EXPECT_EQ(box.minimumSize(), box.maximumSize()) << n << " items";
    }
}

TEST(MessageDrawerBoxTest, NewestOnTopAndDeletionKeepsSeparatorsAndSize)
{
    MessageDrawerBox box;
    for (const char *title : {"a", "b", "c"})
        box.addMessage(4, QString::fromLatin1(title), QStringLiteral("msg"), kHttps, QString());

    // Entries were added as a, b, c and are read back as c, b, a. A separator belongs below each
    // entry except the last.
    std::vector<MessageItem *> items = itemsTopDown(box);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(titleOf(items[0]), QStringLiteral("c"));
    EXPECT_EQ(titleOf(items[2]), QStringLiteral("a"));
    EXPECT_TRUE(separatorShown(items[0]));
    EXPECT_TRUE(separatorShown(items[1]));
    EXPECT_FALSE(separatorShown(items[2]));

    // Delete the bottom entry: the one now last hides its line.
    QPointer<MessageItem> removed = items[2];
    removed->findChild<QPushButton *>(QStringLiteral("MessageItemDeleteButton"))->click();
    flushDeletes();
    EXPECT_TRUE(removed.isNull());
    // The list is read again because the old vector still holds the pointer of the destroyed
    // entry.
    items = itemsTopDown(box);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(titleOf(items[0]), QStringLiteral("c"));
    EXPECT_TRUE(separatorShown(items[0]));
    EXPECT_FALSE(separatorShown(items[1]));
    EXPECT_EQ(box.height(), 330);

    // Walks the vector and not the layout, whose indexes shift as entries leave it.
    for (MessageItem *item : items)
        item->findChild<QPushButton *>(QStringLiteral("MessageItemDeleteButton"))->click();
    flushDeletes();
    EXPECT_TRUE(itemsTopDown(box).empty());
    // Also catches an entry that was taken out of the layout but is still alive as a child of the
    // box.
    EXPECT_TRUE(box.findChildren<MessageItem *>().isEmpty());
    EXPECT_EQ(box.size(), QSize(480, 210));
}

TEST(MessageDrawerBoxTest, ItemLinksAreForwardedWithTheItemAndEscaped)
{
    for (const LinkCase &c : linkCases()) {
        MessageDrawerBox box;
        box.addMessage(4, QStringLiteral("new version :"), QStringLiteral("m"), c.link,
                       c.linkText);
        // at() throws if the box has no entry, which fails the test instead of reading past the
        // end.
        MessageItem *item = itemsTopDown(box).at(0);
        std::vector<QString> emitted;
        MessageItem *from = nullptr;
        // The signal hands over the entry by reference; its address is kept to prove that the box
        // names the entry that was clicked. For an unclickable link the slot must not run and from
        // stays null.
        QObject::connect(&box, &MessageDrawerBox::sigOneItemlinkClicked, &box,
                         [&](MessageItem &itemSelf, const QString &link) {
                             from = &itemSelf;
                             emitted.push_back(link);
                         });
        auto *label = item->findChild<QLabel *>(QStringLiteral("MessageItemLinkLabel"));
        ASSERT_NE(label, nullptr);
        emit label->linkActivated(c.link);
        expectLinkLabel(label, c, emitted, QStringLiteral("box"));
        if (c.clickable) {
            EXPECT_EQ(from, item);
        }
        flushDeletes();
        EXPECT_EQ(itemsTopDown(box).size(), 1u) << "the entry stays after a link click";
    }
}

TEST(MessageDrawerBoxTest, TitlesAndMessagesArePlainTextAndTypeWrapsModuloSix)
{
    struct Case
    {
        int type;
        bool icon;
    };
    // The type is taken modulo six: 10 becomes 4 and 6 becomes 0, both with an icon, while 11
    // becomes 5, which has none.
    const Case cases[] = {{4, true}, {10, true}, {5, false}, {11, false}, {6, true}};
    const QString hostile = QStringLiteral("<b>x</b><a href=\"javascript:x\">y</a>");
    for (const Case &c : cases) {
        MessageItem item(c.type, hostile, hostile, kHttps, QString());
        // Shown on its own, without a box, since isVisible() of the icon means something only in a
        // visible window.
        item.show();
        for (const char *name : {"MessageItemTitleLabel", "MessageItemMessageLabel"}) {
            auto *label = item.findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
            EXPECT_EQ(label->text(), hostile) << name;
        }
        auto *icon = item.findChild<QLabel *>(QStringLiteral("MessageItemIconLabel"));
        EXPECT_EQ(icon->isVisible(), c.icon) << c.type;
    }
}

TEST(MessageDrawerBoxTest, LongMessageElidesUntilExpandedByLeftDoubleClick)
{
    MessageDrawerBox box;
    const QString longText = QStringLiteral("Release notes: many things were improved. ")
                                 .repeated(15);
    box.addMessage(4, QStringLiteral("new version :"), longText, kHttps, QString());
    box.show();
    MessageItem *item = itemsTopDown(box).at(0);
    auto *message = item->findChild<QLabel *>(QStringLiteral("MessageItemMessageLabel"));
    // The label holds shortened text ending in the ellipsis character U+2026, while the full
    // message has to be kept elsewhere for expanding.
    EXPECT_NE(message->text(), longText);
    EXPECT_TRUE(message->text().endsWith(QChar(0x2026)));

    doubleClick(item, Qt::RightButton);
    EXPECT_FALSE(item->isExpanded());

    doubleClick(item, Qt::LeftButton);
    EXPECT_TRUE(item->isExpanded());
    EXPECT_EQ(message->text(), longText);
    // A collapsed entry is fixed at 120 pixels. Expanding raises the maximum of the entry but
    // leaves the box at its one-entry size of 480 by 210.
    EXPECT_GT(item->maximumHeight(), 120);
    EXPECT_EQ(box.size(), QSize(480, 210));

    doubleClick(item, Qt::LeftButton);
    EXPECT_FALSE(item->isExpanded());
    // Collapsing has to restore both limits; with just one of them reset the entry would no longer
    // have a fixed height.
    EXPECT_EQ(item->minimumHeight(), 120);
    EXPECT_EQ(item->maximumHeight(), 120);
}

} // namespace
