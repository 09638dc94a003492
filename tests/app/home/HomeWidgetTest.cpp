/*
 * Drives the start page the way a user would and checks its widgets, its navigation and the cards
 * of recent projects. A test usually writes project archives, adds their paths to the shared
 * ProjectManager and only then builds the page, because the first show is what reads the list into
 * the grid. Cards and named widgets are then looked up in the live widget tree, clicked or sent
 * events, and compared with the emitted signals and the stored list. Thumbnails arrive later than
 * their cards, so checks on them wait, while checks on names and positions do not. Message boxes
 * block inside the click that opens them, so a ModalAnswerer has to exist before that click.
 */
#include "fakes/BrowserCatcher.h"
#include "home/HomeTestSupport.h"

#include <app/internal/HomeWidget.h>

#include <project/ProjectManager.h>
#include <archive/ZipUtil.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QVector>

using namespace fenrik::test;

namespace {

// The scroll area carries this style while the grid has cards and kEmptyStyle while it has none.
// Both are compared as whole strings, so even a changed space fails the tests.
const QString kListStyle = QStringLiteral("QScrollArea{border: none;}");
const QString kEmptyStyle = QStringLiteral(
    "QScrollArea{ background-image: "
    "url(:/images/HomeEmptyImg.svg);background-repeat:no-repeat;background-position:center;}");
// Size of the button that shows the picture on a card, and the box a decoded thumbnail is fitted
// into.
const QSize kThumbSize(254, 191);

// Searches the whole tree below the page, not just direct children. The result is null when the
// name is unknown or belongs to another widget type, so a test that is not sure of a name asserts
// on it before use.
template <typename T>
T *child(const QWidget &page, const char *name)
{
    return page.findChild<T *>(QLatin1String(name));
}

// Reads the list from ProjectManager and not from the cards, so a test can tell a change of the
// stored list from a change of the grid. The path added last comes first.
QVector<QString> recentList()
{
    QVector<QString> files;
    ProjectManager::instance()->loadRecentFiles(files);
    return files;
}

class HomePageTest : public HomeFixture
{
protected:
    // A project archive; with a thumbnail filled in `colour` unless it is invalid.
    QString makeProject(const QString &name, const QColor &colour)
    {
        // Holds the unpacked content only until the archive is made; the folder is deleted when
        // the function returns. The archive itself goes below appData.
        QTemporaryDir source;
        QFile json(source.path() + "/project.json");
        // The ASSERT macros need a function returning void, so the helpers that return a value use
        // EXPECT.
        EXPECT_TRUE(json.open(QIODevice::WriteOnly));
        json.write("{}");
        // Closing flushes the buffered bytes, otherwise the archive could pack an empty
        // project.json.
        json.close();
        // An invalid colour such as QColor() leaves the picture out, which gives a project whose
        // card has to stay on the placeholder.
        if (colour.isValid()) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(colour);
            EXPECT_TRUE(image.save(source.path() + "/prjImg.png", "PNG"));
        }
        const QString path = appData.root() + "/projects/" + name;
        // ZipUtil gets a path whose folder exists, also for the first project of a test.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(ZipUtil::tryCompressDirectory(source.path(), path));
        return path;
    }

    // Width and height are set before the show, as the number of card columns depends on the
    // width. The events run afterwards let the show and the layout take effect, so geometry can be
    // checked; thumbnail reads may still be under way.
    std::unique_ptr<HomeWidget> shownPage()
    {
        auto page = makePage();
        page->resize(977, 608);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    // Cards come in the index order of the layout, which the tests rely on as newest first. The
    // pointers belong to the current grid content: after a refresh or a removal the list has to be
    // fetched again.
    static QList<QWidget *> cards(const HomeWidget &page)
    {
        QList<QWidget *> result;
        const auto *grid = child<QGridLayout>(page, "gridLayout");
        for (int i = 0; i < grid->count(); ++i)
            result << grid->itemAt(i)->widget();
        return result;
    }
    // Label texts in child order: the file name first, then the time stamp, which is empty for a
    // missing file.
    static QStringList cardTexts(QWidget *card)
    {
        QStringList texts;
        for (const QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
    // Goes through the icon at the button's size and returns an image, since QImage can be
    // compared by pixels and QPixmap cannot.
    static QImage thumbOf(QWidget *card)
    {
        return card->findChild<QPushButton *>()->icon().pixmap(kThumbSize).toImage();
    }
    // A single pixel far from the edges, so scaling at the border cannot change the colour. For
    // 254 x 191 it is the pixel (127, 95).
    static QColor centreOf(const QImage &image)
    {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // Takes the default picture along the same way as thumbOf, through QIcon and
    // pixmap(kThumbSize), so that both images are scaled alike and can be compared exactly.
    static QImage placeholderThumb()
    {
        const QImage fallback(QStringLiteral(":/images/DefaultPrjImg.svg"));
        // Without this check a picture that failed to load would give a null image, which equals
        // another null image.
        EXPECT_FALSE(fallback.isNull());
        return QIcon(QPixmap::fromImage(fallback)).pixmap(kThumbSize).toImage();
    }
};

TEST_F(HomePageTest, FormHasTheNamedWidgetsSizesAndTexts)
{
    // The page is never shown here, so the sizes are those the widget sets up itself and no recent
    // file is read.
    const auto page = makePage();
    EXPECT_EQ(page->objectName(), "HomeWidget");
    EXPECT_EQ(page->size(), QSize(977, 608));
    EXPECT_EQ(page->windowTitle(), "Form");
    EXPECT_TRUE(page->testAttribute(Qt::WA_StyledBackground));
    EXPECT_TRUE(page->autoFillBackground());

    const auto *panel = child<QWidget>(*page, "widget_3");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->minimumWidth(), 268);
    EXPECT_EQ(panel->maximumWidth(), 268);

    const auto *login = child<QPushButton>(*page, "btnTxtLoginOrRegister");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->minimumSize(), QSize(236, 48));
    EXPECT_EQ(login->maximumSize(), QSize(236, 48));
    EXPECT_EQ(login->text(), kHomeSignedOut);

    struct Text
    {
        const char *name;
        const char *text;
    };
    const Text texts[] = {{"btnTxtMainCreatePrj", "Create Project"},
                          {"btnTxtOpenProject", "Open Project"},
                          {"btnTxtClear", "Clear"}};
    for (const Text &t : texts) {
        const auto *button = child<QPushButton>(*page, t.name);
        ASSERT_NE(button, nullptr) << t.name;
        EXPECT_EQ(button->text(), t.text) << t.name;
    }
    for (const char *name : {"btnTxtMainCreatePrj", "btnTxtOpenProject"}) {
        const auto *button = child<QPushButton>(*page, name);
        EXPECT_EQ(button->minimumSize(), QSize(236, 32)) << name;
        EXPECT_EQ(button->maximumHeight(), 32) << name;
        // QWIDGETSIZE_MAX is Qt's value for no maximum: these buttons have a fixed height of 32
        // but may grow wider than 236, unlike the login button.
        EXPECT_EQ(button->maximumWidth(), QWIDGETSIZE_MAX) << name;
    }
    const Text labels[] = {{"label_Latest_Used_Files", "Recent Project Files"},
                           {"label_Online_Community", "Online Community"},
                           {"label_widget_Usage_Guide", "Usage Guide"},
                           {"label", "Online Community"},
                           {"label_2", "Usage Guide"},
                           {"label_Latest_Used", "Recent Project Files"}};
    for (const Text &t : labels) {
        const auto *label = child<QLabel>(*page, t.name);
        ASSERT_NE(label, nullptr) << t.name;
        EXPECT_EQ(label->text(), t.text) << t.name;
    }
    for (const char *name : {"lblRecentListImg2", "label_8", "lblGuideImg", "label_dropRight",
                             "label_dropRight_2", "label_dropRight_3", "lblRecentListImg"}) {
        const auto *label = child<QLabel>(*page, name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->text().isEmpty()) << name;
    }
    EXPECT_EQ(child<QLabel>(*page, "label_dropRight")->size(), QSize(12, 12));
    EXPECT_NE(child<QFrame>(*page, "line"), nullptr);

    const char *entries[] = {"widget_Latest_Used_Files", "widget_Online_Community",
                             "widget_Usage_Guide"};
    for (const char *name : entries) {
        const auto *entry = child<QWidget>(*page, name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->minimumHeight(), 40) << name;
        EXPECT_EQ(entry->maximumHeight(), 40) << name;
        // With WA_Hover Qt repaints a widget when the mouse enters or leaves it, which a hover
        // rule in a style sheet needs on a plain QWidget.
        EXPECT_TRUE(entry->testAttribute(Qt::WA_Hover)) << name;
    }
    // The marked entry is kept in a dynamic property, which style sheet rules can select on. A
    // property that was never set also reads as false.
    EXPECT_TRUE(child<QWidget>(*page, "widget_Latest_Used_Files")->property("selected").toBool());
    EXPECT_FALSE(child<QWidget>(*page, "widget_Usage_Guide")->property("selected").toBool());
    // isHidden() tells an explicit hide. isVisible() would be no use, as it is false for every
    // child of a page that is not shown.
    EXPECT_TRUE(child<QWidget>(*page, "widget_Online_Community")->isHidden());

    const auto *stack = child<QStackedWidget>(*page, "stackedWidget");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 3);
    // Index 2 holds the recent files, matching the entry marked as selected above.
    EXPECT_EQ(stack->currentIndex(), 2);
    EXPECT_EQ(stack->currentWidget()->objectName(), "page_3");

    // The scroll area keeps room for one whole card column.
    const auto *area = child<QScrollArea>(*page, "scrollArea");
    ASSERT_NE(area, nullptr);
    const int extent = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    // A card is 310 wide and 32 pixels are added to it; frame and scroll bar depend on the style
    // and are therefore measured. With a frame of 0 and a bar of 16 the minimum is 358. The
    // horizontal bar is off, so a narrower area would cut cards with no way to scroll to the rest.
    EXPECT_EQ(area->minimumWidth(), 310 + 32 + 2 * area->frameWidth() + extent);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area->widgetResizable());
    EXPECT_EQ(area->widget()->objectName(), "scrollAreaWidgetContents");
}

TEST_F(HomePageTest, NavigationEntriesSwitchPagesOrOpenTheGuide)
{
    // Covers both web schemes, so a guide address of either kind ends up in browser.urls.
    BrowserCatcher browser{{QStringLiteral("http"), QStringLiteral("https")}};
    const auto page = shownPage();
    auto *stack = child<QStackedWidget>(*page, "stackedWidget");
    // Delivers one press straight to the entry and returns after it was handled, so the checks can
    // follow at once. No release is sent: the entries have to react to the press alone.
    auto press = [&](const char *name, Qt::MouseButton button = Qt::LeftButton) {
        QWidget *entry = child<QWidget>(*page, name);
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(entry, &event);
    };

    // This entry is hidden on the page, but sendEvent does not ask for visibility, so its handler
    // still runs and switches to page 0.
    press("widget_Online_Community");
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_TRUE(child<QWidget>(*page, "widget_Online_Community")->property("selected").toBool());
    EXPECT_FALSE(child<QWidget>(*page, "widget_Latest_Used_Files")->property("selected").toBool());

    // The guide has no page of its own: the entry becomes selected and the address goes to the
    // browser, while the stack stays where it was.
    press("widget_Usage_Guide");
    EXPECT_EQ(stack->currentIndex(), 0);
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first().scheme(), "https");
    EXPECT_TRUE(child<QWidget>(*page, "widget_Usage_Guide")->property("selected").toBool());

    // Only the left button navigates. Had the right one worked, the stack would be at 2 here.
    press("widget_Latest_Used_Files", Qt::RightButton);
    EXPECT_EQ(stack->currentIndex(), 0);

    press("widget_Latest_Used_Files");
    EXPECT_EQ(stack->currentIndex(), 2);
    EXPECT_EQ(browser.urls.size(), 1);
}

TEST_F(HomePageTest, UsageGuideAddressComesFromTheSettings)
{
    {
        // The inner block ends the QSettings object, which writes the value to config.ini before
        // the page is made.
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Home/UsageGuideUrl"),
                          QStringLiteral("https://guide.example.test/start"));
    }
    BrowserCatcher browser{{QStringLiteral("https")}};
    const auto page = makePage();
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(child<QWidget>(*page, "widget_Usage_Guide"), &event);
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first(), QUrl("https://guide.example.test/start"));
}

TEST_F(HomePageTest, CardsFollowTheRecentListNewestFirst)
{
    const QString red = makeProject("Red plate.fks", Qt::red);
    const QString plain = makeProject("No picture.fks", QColor());
    // This path is only listed and never created, so its card has a name but no time stamp and no
    // picture of its own.
    const QString gone = appData.root() + "/projects/Gone.fks";
    auto *projects = ProjectManager::instance();
    // Added oldest first: the red project goes in last and so becomes card 0.
    for (const QString &path : {gone, plain, red})
        ASSERT_TRUE(projects->addRecentFile(path));

    const auto page = shownPage();
    const QList<QWidget *> shown = cards(*page);
    ASSERT_EQ(shown.size(), 3);
    // The expected stamp is derived from the archive itself, since its modification time is the
    // moment this test ran.
    const QString stamp =
        QFileInfo(red).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(cardTexts(shown[0]), (QStringList{"Red plate.fks", stamp}));
    EXPECT_EQ(cardTexts(shown[1]).first(), "No picture.fks");
    EXPECT_EQ(cardTexts(shown[2]), (QStringList{"Gone.fks", QString()}));
    for (QWidget *card : shown) {
        EXPECT_EQ(card->size(), QSize(310, 270));
        EXPECT_EQ(card->findChild<QPushButton *>()->size(), kThumbSize);
        EXPECT_EQ(card->parentWidget(), child<QWidget>(*page, "scrollAreaWidgetContents"));
    }

    // The archive's own thumbnail once it has been read, else the default picture.
    EXPECT_TRUE(waitUntil([&]() { return centreOf(thumbOf(shown[0])) == QColor(Qt::red); }));
    const QImage expected = placeholderThumb();
    // The wait above covers the red card only. The other two have nothing to read and are compared
    // after it, so a wrong picture has had time to appear.
    EXPECT_EQ(thumbOf(shown[1]), expected);
    EXPECT_EQ(thumbOf(shown[2]), expected);
    EXPECT_EQ(child<QScrollArea>(*page, "scrollArea")->styleSheet(), kListStyle);

    // At 977 px the page fits two columns.
    const auto *grid = child<QGridLayout>(*page, "gridLayout");
    // Cards fill the rows from the left: 0 and 1 in the first row, 2 at the start of the second. A
    // third column would need 930 pixels for the cards alone, and the side panel already takes 268
    // of the 977.
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), shown[1]);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), shown[2]);
}

// Thumbnails are read off the GUI thread: the cards come up with the
// placeholder, and each thumbnail follows, decoded at the size shown.
TEST_F(HomePageTest, ThumbnailsFollowThePlaceholderAtTheSizeShown)
{
    const QString red = makeProject("Red plate.fks", Qt::red);
    const QString blue = makeProject("Blue plate.fks", Qt::blue);
    ProjectManager::instance()->addRecentFile(red);
    ProjectManager::instance()->addRecentFile(blue);
    // makePage and not shownPage, which would run events and could let a finished thumbnail in
    // before the placeholder is checked.
    const auto page = makePage();

    // No event runs before this check, so no finished read can have arrived.
    page->refreshRecentFiles();
    const QList<QWidget *> shown = cards(*page);
    ASSERT_EQ(shown.size(), 2);
    const QImage placeholder = placeholderThumb();
    EXPECT_EQ(thumbOf(shown[0]), placeholder);
    EXPECT_EQ(thumbOf(shown[1]), placeholder);

    // Both cards are tested in one condition because the reads may finish in either order. Blue
    // was added last and is therefore card 0.
    EXPECT_TRUE(waitUntil([&]() {
        return centreOf(thumbOf(shown[0])) == QColor(Qt::blue)
               && centreOf(thumbOf(shown[1])) == QColor(Qt::red);
    }));
    // The 400 x 300 source is kept only at the size of the button.
    for (QWidget *card : shown) {
        const QList<QSize> sizes = card->findChild<QPushButton *>()->icon().availableSizes();
        ASSERT_EQ(sizes.size(), 1);
        // 400 x 300 fitted into 254 x 191 is limited by the height: 191 * 400 / 300 gives 254 in
        // whole numbers, so the size is 254 x 191. A second available size would mean that the
        // full picture was kept as well.
        EXPECT_EQ(sizes.first(), QSize(400, 300).scaled(kThumbSize, Qt::KeepAspectRatio));
    }
}

// A refresh while reads are under way drops the old cards; their late
// results must not reach anything.
TEST_F(HomePageTest, RefreshDuringThumbnailReadsIsSafe)
{
    ProjectManager::instance()->addRecentFile(makeProject("Red plate.fks", Qt::red));
    const auto page = makePage();
    page->refreshRecentFiles();
    // No event runs between the two calls, so no result of the first round can have been delivered
    // when its cards are replaced.
    page->refreshRecentFiles();
    flushDeletes();
    // Fetched only after both refreshes, as cards of the first round may be gone by now.
    const QList<QWidget *> shown = cards(*page);
    ASSERT_EQ(shown.size(), 1);
    // The surviving card must still get its picture: dropping late results must not drop those of
    // the current round.
    EXPECT_TRUE(waitUntil([&]() { return centreOf(thumbOf(shown[0])) == QColor(Qt::red); }));
}

TEST_F(HomePageTest, FileNamesAreShownAsPlainText)
{
    // Holds tags and an entity, which a label would swallow or convert if it took the name for
    // rich text.
    const QString path = makeProject("<b>bold&amp;<i>.fks", Qt::blue);
    ProjectManager::instance()->addRecentFile(path);
    const auto page = shownPage();
    const QList<QWidget *> shown = cards(*page);
    ASSERT_EQ(shown.size(), 1);
    // text() returns the raw string whatever the format, so the format has to be checked as well
    // to know that the name is drawn literally.
    for (const QLabel *label : shown.first()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(cardTexts(shown.first()).first(), "<b>bold&amp;<i>.fks");
}

// A name too long for one line wrapped and overlapped the thumbnail.
TEST_F(HomePageTest, LongNameStaysOnOneLineBelowTheThumbnail)
{
    const QString name = QStringLiteral("Bracket for the left side of the long workbench drawer "
                                        "with two pockets and a chamfer.fks");
    ProjectManager::instance()->addRecentFile(makeProject(name, Qt::blue));
    // Made before the page, so the page is laid out with the program's font and rules. Being
    // declared first it is also destroyed last, after the page is gone.
    const AppStyle style;
    const auto page = shownPage();
    const QList<QWidget *> shown = cards(*page);
    ASSERT_EQ(shown.size(), 1);
    QWidget *card = shown.first();
    const QPushButton *thumb = card->findChild<QPushButton *>();
    const QList<QLabel *> labels = card->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    const QLabel *nameLabel = labels.at(0);
    const QLabel *timeLabel = labels.at(1);

    // The label shows a shortened name ending in an ellipsis (U+2026), and the tool tip keeps the
    // full one.
    EXPECT_NE(nameLabel->text(), name);
    EXPECT_TRUE(nameLabel->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(nameLabel->toolTip(), name);
    EXPECT_GE(nameLabel->geometry().top(), thumb->geometry().bottom());
    EXPECT_GE(timeLabel->geometry().top(), nameLabel->geometry().bottom());
    EXPECT_LE(timeLabel->geometry().bottom(), card->height());
    // Measured with the label's own font, so a name shortened for another font size would be
    // caught when it runs past the label.
    EXPECT_LE(nameLabel->fontMetrics().horizontalAdvance(nameLabel->text()), nameLabel->width());
}

TEST_F(HomePageTest, EmptyRecentListShowsTheEmptyPicture)
{
    const auto page = shownPage();
    EXPECT_TRUE(cards(*page).isEmpty());
    EXPECT_EQ(child<QScrollArea>(*page, "scrollArea")->styleSheet(), kEmptyStyle);
}

TEST_F(HomePageTest, ClickingAnExistingCardAsksToOpenIt)
{
    const QString path = makeProject("Open me.fks", Qt::green);
    ProjectManager::instance()->addRecentFile(path);
    const auto page = shownPage();
    QSignalSpy opened(page.get(), &HomeWidget::sigOpenPrjFilePath);
    // No box is expected. Should one open, this answers and counts it, so the test fails instead
    // of hanging in the click.
    ModalAnswerer noBox(QMessageBox::No);
    cards(*page).first()->findChild<QPushButton *>()->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toString(), path);
    EXPECT_EQ(noBox.boxesSeen, 0);
}

TEST_F(HomePageTest, MissingFileCardIsRemovedOnlyOnYes)
{
    const QString kept = makeProject("Kept.fks", Qt::red);
    const QString gone = appData.root() + "/projects/Gone.fks";
    ProjectManager::instance()->addRecentFile(kept);
    // Added last, so the missing file is the first card, the one clicked below.
    ProjectManager::instance()->addRecentFile(gone);
    const auto page = shownPage();
    QSignalSpy opened(page.get(), &HomeWidget::sigOpenPrjFilePath);
    ASSERT_EQ(cards(*page).size(), 2);

    {
        // The box runs its own event loop inside click(), in which the answerer's timer fires. The
        // block ends this answerer before the one saying Yes is made, so two of them never compete
        // for a box.
        ModalAnswerer answer(QMessageBox::No);
        cards(*page).first()->findChild<QPushButton *>()->click();
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.title, "Tips");
        EXPECT_EQ(answer.text, "The current file does not exist. Remove this file from the "
                               "Recent Files list?");
    }
    // After No both the grid and the stored list are unchanged.
    EXPECT_EQ(cards(*page).size(), 2);
    EXPECT_EQ(recentList(), (QVector<QString>{gone, kept}));

    {
        ModalAnswerer answer(QMessageBox::Yes);
        cards(*page).first()->findChild<QPushButton *>()->click();
        ASSERT_TRUE(answer.answered());
    }
    ASSERT_EQ(cards(*page).size(), 1);
    EXPECT_EQ(cardTexts(cards(*page).first()).first(), "Kept.fks");
    // The entry has left the stored list too, so a later refresh would not bring it back.
    EXPECT_EQ(recentList(), QVector<QString>{kept});
    EXPECT_EQ(child<QScrollArea>(*page, "scrollArea")->styleSheet(), kListStyle);
    // Covers both clicks: a missing file is never offered for opening, whatever the answer.
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(HomePageTest, RemovingTheLastMissingCardShowsTheEmptyPicture)
{
    const QString gone = appData.root() + "/projects/Gone.fks";
    ProjectManager::instance()->addRecentFile(gone);
    const auto page = shownPage();
    ASSERT_EQ(cards(*page).size(), 1);
    ModalAnswerer answer(QMessageBox::Yes);
    cards(*page).first()->findChild<QPushButton *>()->click();
    // No events are run after the click, so the card has to be out of the grid by the time click()
    // returns.
    EXPECT_TRUE(cards(*page).isEmpty());
    EXPECT_TRUE(recentList().isEmpty());
    EXPECT_EQ(child<QScrollArea>(*page, "scrollArea")->styleSheet(), kEmptyStyle);
}

TEST_F(HomePageTest, ClearEmptiesGridAndListWithoutAsking)
{
    for (const char *name : {"A.fks", "B.fks", "C.fks"})
        ProjectManager::instance()->addRecentFile(makeProject(name, Qt::red));
    const auto page = shownPage();
    ASSERT_EQ(cards(*page).size(), 3);
    ModalAnswerer noBox(QMessageBox::Ok);
    child<QPushButton>(*page, "btnTxtClear")->click();
    // Runs work the click may have posted before grid and list are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(noBox.boxesSeen, 0);
    EXPECT_TRUE(cards(*page).isEmpty());
    EXPECT_TRUE(recentList().isEmpty());
    EXPECT_EQ(child<QScrollArea>(*page, "scrollArea")->styleSheet(), kEmptyStyle);
}

TEST_F(HomePageTest, RefreshFollowsTheRecentListAndSecondPageSkipsFirstShow)
{
    const auto page = shownPage();
    ASSERT_TRUE(cards(*page).isEmpty());
    ProjectManager::instance()->addRecentFile(makeProject("Later.fks", Qt::red));
    // The page does not watch the list: a new entry appears only after a refresh.
    EXPECT_TRUE(cards(*page).isEmpty());

    page->refreshRecentFiles();
    ASSERT_EQ(cards(*page).size(), 1);
    // A second refresh with the same list must replace the card and not add another.
    page->refreshRecentFiles();
    EXPECT_EQ(cards(*page).size(), 1);

    // Only the first start page of the process reads the list on show.
    const auto second = shownPage();
    // The list holds Later.fks by now, so the empty grid comes from the skipped read.
    // HomeFixture::SetUp resets the first show, which keeps this state from reaching other tests.
    EXPECT_TRUE(cards(*second).isEmpty());
}

TEST_F(HomePageTest, WideningThePageAddsColumns)
{
    for (const char *name : {"A.fks", "B.fks", "C.fks", "D.fks"})
        ProjectManager::instance()->addRecentFile(makeProject(name, Qt::red));
    const auto page = shownPage();
    const auto *grid = child<QGridLayout>(*page, "gridLayout");
    ASSERT_EQ(cards(*page).size(), 4);
    // Four cards in two columns.
    EXPECT_EQ(grid->rowCount(), 2);

    page->resize(1700, 608);
    QCoreApplication::processEvents();
    // The position of the last card is used because rowCount() of a QGridLayout does not shrink
    // when rows become empty. Row 0 and column 3 mean that all four share one row: they need 1240
    // pixels, which 1700 has and 977 has not.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(cards(*page).last()), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
}

TEST_F(HomePageTest, CreateAndOpenButtonsEmitTheirSignals)
{
    const auto page = makePage();
    // Both signals are watched throughout, so a button wired to the wrong one, or to both, is
    // noticed.
    QSignalSpy created(page.get(), &HomeWidget::sigNewProject);
    QSignalSpy opened(page.get(), &HomeWidget::sigOpenProject);
    child<QPushButton>(*page, "btnTxtMainCreatePrj")->click();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(opened.count(), 0);
    child<QPushButton>(*page, "btnTxtOpenProject")->click();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(opened.count(), 1);
}

} // namespace
