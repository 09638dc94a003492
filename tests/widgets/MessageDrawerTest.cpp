// The message list drawer: rows kept under a maximum, removal and closing with their signals,
// the fitted list height, plain-text messages, the default picture, the link line, and the
// floating entries with their two-line preview.

#include <widgets/internal/MessageDrawer.h>

#include "WidgetsTestSupport.h"

#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTranslator>
#include <QUrl>
#include <QtMath>

#include <gtest/gtest.h>

using fenrik::test::flushDeletes;

namespace {

// The drawer tests add messages that become either rows of the list or floating windows, then read
// the entries back through the helpers here, which find buttons by their text and floating entries
// by their parent. Signal spies tell announced removals from silent ones. This text is repeated
// wherever a message has to be too long for a few lines. Entries are deleted late, so tests that
// check their release flush the pending deletes first.
const QString kLong = QStringLiteral(
    "The machine lost its connection while uploading the program. Check the cable and the "
    "Wi-Fi signal, then start the upload again from the beginning of the file. ");

// Catches what the link line would open, instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices calls the handler by slot name through the meta-object, which is why open()
    // is a slot and the class carries Q_OBJECT.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    // The handlers are registered for the whole process, so they have to go before this object
    // does, or later URLs would be sent to a destroyed receiver.
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The row has to be below messageCount(): beyond that there is no item to look up.
QWidget *entryAt(const MessageDrawer &drawer, int row)
{
    QListWidget *list = drawer.listWidget();
    return list->itemWidget(list->item(row));
}

QString textAt(const MessageDrawer &drawer, int row)
{
    return entryAt(drawer, row)->findChild<QTextEdit *>()->toPlainText();
}

// Entries hold two push buttons, and the close button is recognised by its "×" text. Gives null
// when there is none.
QPushButton *closeButtonOf(const QWidget *entry)
{
    const QList<QPushButton *> buttons = entry->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == QStringLiteral("×"))
            return button;
    }
    return nullptr;
}

// The toggle is the entry's other push button.
QPushButton *toggleButtonOf(const QWidget *entry)
{
    const QList<QPushButton *> buttons = entry->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() != QStringLiteral("×"))
            return button;
    }
    return nullptr;
}

QStringList texts(const MessageDrawer &drawer)
{
    QStringList all;
    for (int row = 0; row < drawer.messageCount(); ++row)
        all << textAt(drawer, row);
    return all;
}

// The top-level floating entries the drawer has open.
QList<QWidget *> floatingEntries(const MessageDrawer &drawer)
{
    QList<QWidget *> windows;
    // Entries are windows that still have the drawer as parent. The list is a direct child too but
    // no window, so isWindow() tells them apart.
    const QList<QWidget *> children = drawer.findChildren<QWidget *>(QString(),
                                                                      Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            windows << child;
    }
    return windows;
}

// Shorthand for the plain case: no picture of its own, and a row in the list rather than a
// floating window.
void add(MessageDrawer &drawer, const QString &text)
{
    drawer.addMessage(text, QPixmap(), false);
}

TEST(MessageDrawerTest, ListStartsEmptyWithoutSelectionOrFocus)
{
    MessageDrawer drawer;
    QListWidget *list = drawer.listWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // 0 stands for no limit, as the test for non-positive maximums shows.
    EXPECT_EQ(drawer.maxMessages(), 0);
    EXPECT_EQ(drawer.messageCount(), 0);
    EXPECT_TRUE(drawer.isAncestorOf(list)) << "the drawer owns and shows its list";
}

TEST(MessageDrawerTest, MaximumDropsOldestSilentlyOnAddAndAnnouncesWhenLowered)
{
    MessageDrawer drawer;
    QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
    drawer.setMaxMessages(2);
    add(drawer, QStringLiteral("one"));
    add(drawer, QStringLiteral("two"));
    // The third message exceeds the limit of 2, so "one" has to leave from the top.
    add(drawer, QStringLiteral("three"));
    EXPECT_EQ(texts(drawer), (QStringList{"two", "three"}));
    EXPECT_EQ(closed.count(), 0) << "dropping on add is silent";

    drawer.setMaxMessages(1);
    EXPECT_EQ(texts(drawer), QStringList{"three"});
    ASSERT_EQ(closed.count(), 1);
    // "two" was the oldest row left and stood at row 0 when it was dropped.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 0);
}

TEST(MessageDrawerTest, LoweringTheMaximumAnnouncesEachDroppedRowAsRowZero)
{
    MessageDrawer drawer;
    for (const char *text : {"a", "b", "c", "d", "e"})
        add(drawer, QLatin1String(text));
    QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
    // Going from five rows to two drops a, b and c from the top. The rest moves up after each
    // removal, so the three signals carry 0, 0, 0 and not 0, 1, 2.
    drawer.setMaxMessages(2);
    EXPECT_EQ(texts(drawer), (QStringList{"d", "e"}));
    ASSERT_EQ(closed.count(), 3);
    for (const QList<QVariant> &args : closed)
        EXPECT_EQ(args.at(0).toInt(), 0);
}

TEST(MessageDrawerTest, NonPositiveMaximumMeansUnlimited)
{
    for (int limit : {0, -1, -50}) {
        MessageDrawer drawer;
        for (const char *text : {"a", "b", "c"})
            add(drawer, QLatin1String(text));
        QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
        drawer.setMaxMessages(limit);
        // Negative limits are stored as 0, so maxMessages() has a single value for unlimited.
        EXPECT_EQ(drawer.maxMessages(), 0) << limit;
        add(drawer, QStringLiteral("d"));
        // Neither setting the limit with three rows present nor adding a fourth may drop anything.
        EXPECT_EQ(drawer.messageCount(), 4) << limit;
        EXPECT_EQ(closed.count(), 0) << limit;
    }
}

TEST(MessageDrawerTest, RemoveMessageTakesOnlyRowsInRange)
{
    MessageDrawer drawer;
    for (const char *text : {"a", "b", "c"})
        add(drawer, QLatin1String(text));
    QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
    // With three rows the valid indexes are 0 to 2, so 3 is the first one past the end. Such calls
    // change nothing and send no signal.
    for (int index : {-1, 3, 99}) {
        drawer.removeMessage(index);
        EXPECT_EQ(drawer.messageCount(), 3) << index;
    }
    EXPECT_EQ(closed.count(), 0);

    drawer.removeMessage(1);
    EXPECT_EQ(texts(drawer), (QStringList{"a", "c"}));
    ASSERT_EQ(closed.count(), 1);
    // The signal carries the row the message had before its removal.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);

    drawer.clearMessages();
    EXPECT_EQ(drawer.messageCount(), 0);
    EXPECT_EQ(closed.count(), 1) << "clearing is silent";
}

TEST(MessageDrawerTest, CloseButtonRemovesItsOwnRowAtItsCurrentIndex)
{
    MessageDrawer drawer;
    drawer.show();
    for (const char *text : {"a", "b", "c", "d"})
        add(drawer, QLatin1String(text));
    QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
    // A QPointer turns null when the widget is destroyed, which the end of the test uses to see
    // the release.
    QPointer<QWidget> third = entryAt(drawer, 2);
    QPushButton *closeThird = closeButtonOf(third);
    ASSERT_NE(closeThird, nullptr);

    drawer.removeMessage(0); // "c" moves up to row 1
    // Forgets the signal from removeMessage(), so that the one from the click is counted alone.
    closed.clear();
    QTest::mouseClick(closeThird, Qt::LeftButton);
    EXPECT_EQ(texts(drawer), (QStringList{"b", "d"}));
    ASSERT_EQ(closed.count(), 1);
    // The entry was added as row 2 and stands at row 1 when clicked, so the row has to be looked
    // up at the click and cannot be remembered from the time it was added.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);
    // The entry is deleted later and not during the click, so the pending deletes have to run
    // before the check.
    flushDeletes();
    EXPECT_TRUE(third.isNull()) << "the closed entry is released";
}

TEST(MessageDrawerTest, ListHeightFitsAtMostThreeRows)
{
    MessageDrawer drawer;
    QListWidget *list = drawer.listWidget();
    EXPECT_EQ(list->height(), 300) << "an empty list";
    EXPECT_GE(list->width(), 300);

    // Adds the frame at top and bottom, the spacing between rows and each row's size hint: three
    // rows give two frame widths, two spacings and three hints.
    const auto expected = [list](int rows) {
        int height = 2 * list->frameWidth() + (rows - 1) * list->spacing();
        for (int row = 0; row < rows; ++row)
            height += list->item(row)->sizeHint().height();
        return height;
    };
    add(drawer, QStringLiteral("short"));
    EXPECT_EQ(list->height(), expected(1));
    add(drawer, kLong.repeated(3));
    EXPECT_EQ(list->height(), expected(2));
    EXPECT_GT(list->item(1)->sizeHint().height(), list->item(0)->sizeHint().height())
        << "a long message gets a taller row";
    add(drawer, QStringLiteral("third"));
    // Computed before the longer list exists, so the later comparison has a fixed value to hold
    // against.
    const int three = expected(3);
    EXPECT_EQ(list->height(), three);
    // A very tall fourth row would show up at once if the height followed more than the first
    // three.
    add(drawer, kLong.repeated(6));
    add(drawer, QStringLiteral("fifth"));
    EXPECT_EQ(list->height(), three) << "rows past the third do not count";

    drawer.clearMessages();
    // Clearing brings back the height of an empty list and does not keep the last fitted one.
    EXPECT_EQ(list->height(), 300);
}

TEST(MessageDrawerTest, ListedEntryShowsTheWholeTextWithoutToggle)
{
    MessageDrawer drawer;
    add(drawer, kLong.repeated(4));
    QWidget *entry = entryAt(drawer, 0);
    auto *edit = entry->findChild<QTextEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), kLong.repeated(4));
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(edit->minimumHeight(), edit->maximumHeight()) << "fixed height";
    // More than three lines high, so the two-line preview of floating entries is not applied to
    // rows.
    EXPECT_GT(edit->height(), 3 * edit->fontMetrics().lineSpacing());
    // isHidden() is true only when the button itself was hidden. The drawer is not shown here, so
    // isVisible() would be false in any case and prove nothing.
    EXPECT_TRUE(toggleButtonOf(entry)->isHidden());
}

// Room the text box leaves beyond its text, checked for every entry the list shows: its text is
// never cut off, and the box is at most the 5 pixels of room taller than it.
void expectTextBoxesHugTheirTexts(const MessageDrawer &drawer)
{
    QListWidget *list = drawer.listWidget();
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        QWidget *entry = entryAt(drawer, row);
        auto *edit = entry->findChild<QTextEdit *>();
        // The document height is fractional and is rounded up, then the frame is added at top and
        // bottom. A document of 34.2 with a frame of 1 needs 35 + 2 = 37, so a box of 37 to 42
        // passes.
        const int needed = qCeil(edit->document()->size().height()) + 2 * edit->frameWidth();
        EXPECT_GE(edit->height(), needed) << "the text is cut off";
        EXPECT_LE(edit->height(), needed + 5) << "the box is taller than its text";
        EXPECT_EQ(list->item(row)->sizeHint().height(), entry->sizeHint().height())
            << "the row follows its entry";
    }
}

// Entries are built before the list has its width; their text boxes follow the width the list
// gives them once shown, and again when it widens.
TEST(MessageDrawerTest, ListedTextBoxesFitTheirTextsAtTheListsWidth)
{
    MessageDrawer drawer;
    add(drawer, QStringLiteral("The job finished in 42 minutes."));
    add(drawer, kLong);
    add(drawer, kLong.repeated(3));
    // The second width is larger, so the long texts wrap into fewer lines and their boxes have to
    // shrink; a height kept from the first width would break the upper bound.
    for (const int width : {420, 640}) {
        SCOPED_TRACE(width);
        drawer.resize(width, 600);
        drawer.show();
        // The width reaches the list and its entries through layout events, so the boxes can be
        // measured only after this.
        QApplication::processEvents();
        expectTextBoxesHugTheirTexts(drawer);
    }
}

TEST(MessageDrawerTest, MessagesAreShownAsPlainTextNeverAsMarkup)
{
    MessageDrawer drawer;
    const QString hostile = QStringLiteral(
        "<b>Alarm</b> <a href=\"file:///C:/Windows\">details</a> <img src=\"http://x/y.png\">");
    add(drawer, hostile);
    // The same text goes into a floating entry too, so both ways of showing a message are checked.
    drawer.addMessage(hostile, QPixmap(), true);

    QList<QTextEdit *> edits = entryAt(drawer, 0)->findChildren<QTextEdit *>();
    ASSERT_EQ(floatingEntries(drawer).size(), 1);
    edits << floatingEntries(drawer).at(0)->findChildren<QTextEdit *>();
    ASSERT_EQ(edits.size(), 2);
    for (QTextEdit *edit : edits) {
        // If the tags were parsed they would vanish from the plain text, so an exact match already
        // rules that out; the formats below confirm it piece by piece.
        EXPECT_EQ(edit->toPlainText(), hostile);
        const QTextDocument *doc = edit->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                EXPECT_FALSE(format.isAnchor());
                EXPECT_FALSE(format.isImageFormat());
                EXPECT_NE(format.fontWeight(), QFont::Bold);
            }
        }
    }
}

TEST(MessageDrawerTest, NullPictureShowsTheDefaultPicture)
{
    MessageDrawer drawer;
    QPixmap given(40, 30);
    given.fill(Qt::darkGreen);
    drawer.addMessage(QStringLiteral("with"), given, false);
    add(drawer, QStringLiteral("without"));

    const QPixmap fallback(QStringLiteral(":/default.png"));
    // Without the resource the second case would compare against an empty image.
    ASSERT_FALSE(fallback.isNull());
    const struct
    {
        int row;
        QImage expected;
    } cases[] = {{0, given.toImage()}, {1, fallback.toImage()}};
    for (const auto &c : cases) {
        QLabel *picture = nullptr;
        const QList<QLabel *> labels = entryAt(drawer, c.row)->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            // An entry has labels for the picture and for the link; the one holding a pixmap is
            // the picture.
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                picture = label;
        }
        ASSERT_NE(picture, nullptr) << c.row;
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).toImage(), c.expected) << c.row;
        // The label stretches the picture to 100 by 100 while its pixmap keeps its own size, so
        // the 40 by 30 image can still be compared unscaled.
        EXPECT_EQ(picture->size(), QSize(100, 100)) << c.row;
        EXPECT_TRUE(picture->hasScaledContents()) << c.row;
    }
}

TEST(MessageDrawerTest, LinkLineOpensTheWebsiteThroughTheDesktop)
{
    MessageDrawer drawer;
    add(drawer, QStringLiteral("hello"));
    QLabel *link = nullptr;
    const QList<QLabel *> labels = entryAt(drawer, 0)->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text().contains(QLatin1String("<a ")))
            link = label;
    }
    ASSERT_NE(link, nullptr) << "every entry has a link line";
    EXPECT_EQ(link->height(), 25);
    // The label must not open the address by itself; it reports the activation, and the drawer
    // passes the address on.
    EXPECT_FALSE(link->openExternalLinks());

    QTextDocument doc;
    // Parses the label's rich text to get the address from its anchor, so the test does not repeat
    // the address itself.
    doc.setHtml(link->text());
    QString href;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isAnchor())
            href = it.fragment().charFormat().anchorHref();
    }
    const QUrl url(href);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(url.host().isEmpty());

    // Has to exist before the link is activated, otherwise the address would go to the real
    // desktop handler.
    UrlCatcher catcher;
    // Sends the label's own signal with the parsed address, so no pixel position of the link has
    // to be found.
    emit link->linkActivated(href);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.at(0), url);
}

TEST(MessageDrawerTest, FloatingEntryIsAFramelessWindowOutsideTheList)
{
    MessageDrawer drawer;
    drawer.addMessage(QStringLiteral("Tool change done."), QPixmap(), true);
    // A floating message does not count as a row, and so takes no part in the row maximum.
    EXPECT_EQ(drawer.messageCount(), 0);
    const QList<QWidget *> windows = floatingEntries(drawer);
    ASSERT_EQ(windows.size(), 1);
    QWidget *entry = windows.at(0);
    EXPECT_TRUE(entry->windowFlags().testFlag(Qt::Window));
    EXPECT_TRUE(entry->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(toggleButtonOf(entry)->isHidden()) << "a short text needs no toggle";
    EXPECT_EQ(entry->findChild<QTextEdit *>()->toPlainText(), QStringLiteral("Tool change done."));
}

TEST(MessageDrawerTest, FloatingLongTextTogglesBetweenPreviewAndWholeText)
{
    MessageDrawer drawer;
    const QString first = kLong.repeated(2);
    // Three lines, the first far too wide: this exercises both ways of shortening, the elided line
    // and the left-out third one.
    const QString text = first + QStringLiteral("\nsecond line\nthird line");
    drawer.addMessage(text, QPixmap(), true);
    ASSERT_EQ(floatingEntries(drawer).size(), 1);
    QWidget *entry = floatingEntries(drawer).at(0);
    auto *edit = entry->findChild<QTextEdit *>();
    QPushButton *toggle = toggleButtonOf(entry);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isHidden());
    EXPECT_EQ(toggle->width(), 100);
    const int twoLines = 2 * QFontMetrics(edit->font()).lineSpacing();

    const auto checkPreview = [&] {
        EXPECT_EQ(toggle->text(), QStringLiteral("Show All"));
        const QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.at(0).endsWith(QChar(0x2026))) << "the long first line is elided";
        // Without its ellipsis character the line has to be an unchanged beginning of the
        // original.
        EXPECT_TRUE(first.startsWith(lines.at(0).chopped(1)));
        // The second line fits, so it is kept whole; the three dots mark the third line that was
        // left out.
        EXPECT_EQ(lines.at(1), QStringLiteral("second line..."));
        // Two lines of text plus 10 pixels of room, the height that also applies to a single long
        // line.
        EXPECT_EQ(edit->height(), twoLines + 10);
    };
    checkPreview();

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), QStringLiteral("Collapse"));
    EXPECT_EQ(edit->toPlainText(), text);
    EXPECT_GT(edit->height(), twoLines + 10);

    // Collapsing has to rebuild the same preview from the whole text, so the full message must be
    // kept while the shortened one is shown.
    QTest::mouseClick(toggle, Qt::LeftButton);
    checkPreview();
}

// Without a line break there is no second line to cut at, so the text stays complete and the
// height alone limits what is seen.
TEST(MessageDrawerTest, FloatingSingleLongLinePreviewsTheWholeTextClipped)
{
    MessageDrawer drawer;
    const QString text = kLong.repeated(3);
    drawer.addMessage(text, QPixmap(), true);
    QWidget *entry = floatingEntries(drawer).at(0);
    auto *edit = entry->findChild<QTextEdit *>();
    EXPECT_EQ(edit->toPlainText(), text);
    EXPECT_EQ(edit->height(), 2 * QFontMetrics(edit->font()).lineSpacing() + 10);
    EXPECT_EQ(toggleButtonOf(entry)->text(), QStringLiteral("Show All"));
}

TEST(MessageDrawerTest, ToggleTextsAreTranslatedInTheDrawerContext)
{
    widgetstest::ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    MessageDrawer drawer;
    drawer.addMessage(kLong.repeated(3), QPixmap(), true);
    QPushButton *toggle = toggleButtonOf(floatingEntries(drawer).at(0));
    // Read before the click, which replaces the text on the same button.
    const QString preview = toggle->text();
    // The translator is still installed here, because the second caption is set during the click.
    QTest::mouseClick(toggle, Qt::LeftButton);
    const QString whole = toggle->text();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(preview, QStringLiteral("MessageDrawer|Show All"));
    EXPECT_EQ(whole, QStringLiteral("MessageDrawer|Collapse"));
}

TEST(MessageDrawerTest, ClosingAFloatingEntryDeletesItSafely)
{
    MessageDrawer drawer;
    drawer.addMessage(kLong, QPixmap(), true);
    QPointer<QWidget> entry = floatingEntries(drawer).at(0);
    QSignalSpy closed(&drawer, &MessageDrawer::messageClosed);
    // The click is still being handled by the button when the entry closes.
    QTest::mouseClick(closeButtonOf(entry), Qt::LeftButton);
    // Deleting the entry at once would destroy the close button while its own click is still being
    // delivered.
    ASSERT_FALSE(entry.isNull()) << "deleted only once the click is over";
    EXPECT_FALSE(entry->isVisible());
    flushDeletes();
    EXPECT_TRUE(entry.isNull());
    EXPECT_EQ(closed.count(), 0) << "floating entries are not rows";
}

TEST(MessageDrawerTest, OpenFloatingEntriesGoWithTheDrawer)
{
    QPointer<QWidget> entry;
    {
        MessageDrawer drawer;
        drawer.addMessage(QStringLiteral("bye"), QPixmap(), true);
        entry = floatingEntries(drawer).at(0);
        ASSERT_FALSE(entry.isNull());
    }
    // No flush is needed: the entry is a child of the drawer, and a parent deletes its children in
    // its destructor.
    EXPECT_TRUE(entry.isNull());
}

} // namespace

#include "MessageDrawerTest.moc"
