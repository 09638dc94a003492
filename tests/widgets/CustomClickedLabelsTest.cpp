// Behaviour of the clickable image card: its form, the picture height for a width (aspect,
// minimum, cap, rounding), size hints, content and style re-polish, clicks, dimming and the
// animation rules.

#include <widgets/CustomClickedLabels.h>

#include <support/Gui.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fenrik::test::click;

namespace {

// Exercises CustomClickedLabels through its public calls and the two QLabel children found inside
// it. The helpers build tiny GIF files, fetch the labels, send raw mouse events and collect the
// ids carried by sigClicked. Height checks combine the picture height with the caption height and
// the spacing, so the two constants here enter most expected sizes. Plain tests build their own
// card on the stack, while the animation tests share a fixture that owns a shown host window and a
// temporary folder with two GIFs. The labels have to be looked up before setContent runs, because
// that call renames them.
constexpr int kCaptionHeight = 20;
// Gap between picture and caption. With the defaults a 178 wide card is 20 + 6 + 100 = 126 high.
constexpr int kCaptionSpacing = 6;

// A 1 x 1 GIF with one frame per colour index (0 red, 1 blue), each shown for `delayCs`
// hundredths of a second, looping. Each frame's data is one LZW-coded pixel.
QByteArray makeGif(const std::vector<int> &frameIndexes, int delayCs)
{
    QByteArray gif("GIF89a");
    // The lengths are passed explicitly because the data contains zero bytes; without them the
    // append would stop at the first zero.
    gif.append("\x01\x00\x01\x00\x80\x00\x00", 7);
    gif.append("\xff\x00\x00\x00\x00\xff", 6);
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int index : frameIndexes) {
        gif.append("\x21\xf9\x04\x00", 4);
        // GIF stores the delay low byte first: 500 hundredths is 0x01F4, so 0xF4 is written here
        // and 0x01 next.
        gif.append(static_cast<char>(delayCs & 0xff));
        gif.append(static_cast<char>((delayCs >> 8) & 0xff));
        gif.append("\x00\x00", 2);
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // Clear code, the pixel's index, end code; 3-bit codes packed from the low bit.
        gif.append(index == 0 ? QByteArray("\x02\x02\x44\x01\x00", 5)
                              : QByteArray("\x02\x02\x4c\x01\x00", 5));
    }
    gif.append('\x3b');
    return gif;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open is not reported here; the path comes back either way, and the test that uses
    // it fails on its own expectations.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Borrowed pointers to the card's children. They are valid only while the card lives, and they
// stay usable after the labels are renamed.
struct Labels
{
    QLabel *picture = nullptr;
    QLabel *caption = nullptr;
};

Labels labelsOf(CustomClickedLabels &card)
{
    // Finds the labels by the names they carry on a new card. After setContent has given them
    // other names this search returns null pointers, so tests that need the labels later keep the
    // result from before that call.
    return {card.findChild<QLabel *>(QStringLiteral("lblImage")),
            card.findChild<QLabel *>(QStringLiteral("lblDescription"))};
}

void sendButton(QWidget *target, QEvent::Type type, Qt::MouseButton button)
{
    const QPoint pos = target->rect().center();
    // Qt reports in buttons() what is held after the event, so a press includes its own button and
    // a release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event can live on the stack and its effects can be
    // checked on the next line.
    QCoreApplication::sendEvent(target, &event);
}

// Collects the id of each sigClicked emission in order, so a test can check both how often the
// card reported and with which id. It has to be declared after the card, since its destructor then
// runs while the card still exists.
struct ClickRecorder
{
    std::vector<int> ids;
    QMetaObject::Connection connection;
    explicit ClickRecorder(CustomClickedLabels &card)
    {
        connection = QObject::connect(&card, &CustomClickedLabels::sigClicked, &card,
                                      [this](int id) { ids.push_back(id); });
    }
    // The lambda holds this recorder's address, so the connection must end with the recorder; a
    // later click would otherwise write into a destroyed vector.
    ~ClickRecorder() { QObject::disconnect(connection); }
    // A copy would share the connection while the lambda kept filling the first object, and
    // whichever was destroyed first would cut it.
    ClickRecorder(const ClickRecorder &) = delete;
    ClickRecorder &operator=(const ClickRecorder &) = delete;
};

TEST(CustomClickedLabels, BuildsThePictureAboveTheCaption)
{
    CustomClickedLabels card;
    EXPECT_EQ(card.objectName(), QStringLiteral("CustomClickedLabels"));
    EXPECT_TRUE(card.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(card.sizePolicy().hasHeightForWidth());
    EXPECT_EQ(card.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(card.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_TRUE(card.hasHeightForWidth());

    auto *layout = qobject_cast<QVBoxLayout *>(card.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), QStringLiteral("verticalLayout"));
    EXPECT_EQ(layout->spacing(), kCaptionSpacing);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));

    const Labels labels = labelsOf(card);
    ASSERT_NE(labels.picture, nullptr);
    ASSERT_NE(labels.caption, nullptr);
    EXPECT_EQ(layout->indexOf(labels.picture), 0);
    EXPECT_EQ(layout->indexOf(labels.caption), 1);
    EXPECT_EQ(labels.picture->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(labels.picture->minimumWidth(), 0);
    // The picture already has the default base height before the card has been shown or resized.
    EXPECT_EQ(labels.picture->height(), 100);
    EXPECT_EQ(labels.caption->minimumHeight(), kCaptionHeight);
    EXPECT_EQ(labels.caption->maximumHeight(), kCaptionHeight);
    EXPECT_TRUE(labels.caption->wordWrap());
    EXPECT_TRUE(labels.caption->text().isEmpty());
}

// The expected height is width * base height / base width, rounded to nearest, then cut to the cap
// and finally raised to the minimum of 40. A cap of 0 means no cap.
TEST(CustomClickedLabels, PictureHeightKeepsTheAspectWithinMinimumAndCap)
{
    struct Case
    {
        const char *name;
        // An empty initialiser gives QSize(-1, -1), which isValid() rejects, so such rows never
        // call setPictureBaseSize.
        QSize base; // invalid: keep the default 178 x 100
        int maxHeight;
        int width;
        int expectedPicture;
    };
    // With the 178 x 100 base, width 212 gives 119.1 and so 119, one below the cap of 120, while
    // 213 gives 119.7 and rounds to 120. Width 50 gives 28 and is raised to 40. A cap of 30 also
    // ends at 40, because the minimum wins over the cap. For rounding, 81 / 2 = 40.5 becomes 41
    // and 201 / 4 = 50.25 becomes 50.
    const std::vector<Case> cases = {
        {"default base at its own width", {}, 0, 178, 100},
        {"double width", {}, 0, 356, 200},
        {"narrow card stops at the minimum", {}, 0, 50, 40},
        {"zero width uses the base width", {}, 0, 0, 100},
        {"negative width uses the base width", {}, 0, -20, 100},
        {"just below the cap", {}, 120, 212, 119},
        {"reaches the cap", {}, 120, 213, 120},
        {"far beyond the cap", {}, 120, 900, 120},
        {"cap below the minimum", {}, 30, 300, 40},
        {"square probe picture", {118, 118}, 0, 236, 236},
        {"half rounds upward", {2, 1}, 0, 81, 41},
        {"below half rounds down", {4, 1}, 0, 201, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The card is a child without a layout around it, so it takes the exact width asked for,
        // down to 50 pixels, where a top-level window could be held to a larger size by the
        // platform.
        QWidget host;
        host.resize(1000, 500);
        auto *card = new CustomClickedLabels(&host);
        // The card is created before this call so that it is shown together with its host; a child
        // added to a visible parent stays hidden until shown itself.
        host.show();
        if (c.base.isValid())
            card->setPictureBaseSize(c.base.width(), c.base.height());
        card->setMaxPictureHeight(c.maxHeight);
        EXPECT_EQ(card->heightForWidth(c.width),
                  kCaptionHeight + kCaptionSpacing + c.expectedPicture);

        // A shown card resized to the width gives its picture that height.
        if (c.width > 0) {
            // The height of 400 is arbitrary: the picture must follow the width alone.
            card->resize(c.width, 400);
            EXPECT_EQ(labelsOf(*card).picture->height(), c.expectedPicture);
        }
    }
}

TEST(CustomClickedLabels, BaseSizeWithANonPositiveSideKeepsThePreviousOne)
{
    CustomClickedLabels card;
    card.setPictureBaseSize(118, 118);
    // Zero and negative sides are both tried. If one replaced the square base, or reset it to 178
    // x 100, width 200 would no longer give a picture of 200; the default base would give 112.
    for (const QSize &ignored : {QSize(0, 50), QSize(50, 0), QSize(-3, 40)}) {
        card.setPictureBaseSize(ignored.width(), ignored.height());
        EXPECT_EQ(card.heightForWidth(200), kCaptionHeight + kCaptionSpacing + 200);
    }
}

TEST(CustomClickedLabels, SizeHintsFollowBaseAndCaption)
{
    CustomClickedLabels card;
    EXPECT_EQ(card.sizeHint(), QSize(178, kCaptionHeight + kCaptionSpacing + 100));
    // The 46 is the minimum picture height of 40 plus the spacing of 6, so only the caption part
    // changes when the caption grows.
    EXPECT_EQ(card.minimumSizeHint(), QSize(40, kCaptionHeight + 46));

    // The 3D-probe wizard's cards.
    card.setPictureBaseSize(118, 118);
    card.setCaptionSize(118, 20);
    EXPECT_EQ(card.sizeHint(), QSize(118, 20 + kCaptionSpacing + 118));

    card.setCaptionSize(118, 32);
    EXPECT_EQ(labelsOf(card).caption->minimumHeight(), 32);
    EXPECT_EQ(labelsOf(card).caption->maximumHeight(), 32);
    EXPECT_EQ(card.sizeHint(), QSize(118, 32 + kCaptionSpacing + 118));
    EXPECT_EQ(card.minimumSizeHint(), QSize(40, 32 + 46));

    // A height of 0 falls back to the default caption height, and the width of 500 puts no upper
    // limit on the label: QWIDGETSIZE_MAX is Qt's value for an unlimited size.
    card.setCaptionSize(500, 0);
    EXPECT_EQ(labelsOf(card).caption->maximumHeight(), kCaptionHeight);
    EXPECT_EQ(labelsOf(card).caption->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(CustomClickedLabels, LayoutGivesTheCardItsHeightForWidth)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomClickedLabels(&host);
    QLabel *picture = labelsOf(*card).picture;
    // Pages always give a caption; a word-wrapped caption text is what makes the card's own
    // layout answer height-for-width questions.
    card->setContent(1, QStringLiteral("Corner"), QStringLiteral("probePicture"),
                     QStringLiteral("probeCaption"));
    layout->addWidget(card);
    // The stretch takes the rest of the 600 pixels, so the card is left with its height for width,
    // 20 + 6 + 200 = 226, rather than being pulled to the bottom of the host.
    layout->addStretch(1);
    host.resize(356, 600);
    host.show();
    // Layouts are activated through posted events, so sizes are read only after these have run.
    QApplication::processEvents();
    EXPECT_EQ(card->width(), 356);
    EXPECT_EQ(picture->height(), 200);
    EXPECT_EQ(card->height(), kCaptionHeight + kCaptionSpacing + 200);
}

TEST(CustomClickedLabels, MaxPictureHeightReshapesAShownCard)
{
    CustomClickedLabels card;
    card.resize(356, 300);
    card.show();
    QApplication::processEvents();
    QLabel *picture = labelsOf(card).picture;
    EXPECT_EQ(picture->height(), 200);
    // No events are processed between the call and the check, so the setter itself has to reshape
    // the picture. Setting 0 afterwards lifts the cap, and the height returns to the 200 that
    // width 356 asks for.
    card.setMaxPictureHeight(120);
    EXPECT_EQ(picture->height(), 120);
    card.setMaxPictureHeight(0);
    EXPECT_EQ(picture->height(), 200);
}

TEST(CustomClickedLabels, NewCardReportsIdMinusOneOnRelease)
{
    CustomClickedLabels card;
    ClickRecorder recorder(card);
    sendButton(&card, QEvent::MouseButtonPress, Qt::LeftButton);
    // The press alone must stay silent; the report belongs to the release.
    EXPECT_TRUE(recorder.ids.empty());
    sendButton(&card, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(recorder.ids, std::vector<int>{-1});
}

TEST(CustomClickedLabels, SetContentNamesTheLabelsAndAppliesRulesKeyedOnThem)
{
    CustomClickedLabels card;
    // The rules name object names that the labels do not have yet. The card is shown first so that
    // it is styled under the old names; Qt does not re-evaluate a style sheet when an object name
    // changes, so the colours can match only if setContent polishes the labels again after
    // renaming them.
    card.setStyleSheet(QStringLiteral("QLabel#probeCaption { color: #1777FC; } "
                                      "QLabel#probePicture { color: #9BA3AF; }"));
    const Labels labels = labelsOf(card);
    card.resize(200, 200);
    card.show();
    QApplication::processEvents();

    card.setContent(7, QStringLiteral("Corner"), QStringLiteral("probePicture"),
                    QStringLiteral("probeCaption"));
    EXPECT_EQ(labels.caption->text(), QStringLiteral("Corner"));
    EXPECT_EQ(labels.picture->objectName(), QStringLiteral("probePicture"));
    EXPECT_EQ(labels.caption->objectName(), QStringLiteral("probeCaption"));
    EXPECT_EQ(labels.caption->palette().color(QPalette::WindowText), QColor(0x17, 0x77, 0xFC));
    EXPECT_EQ(labels.picture->palette().color(QPalette::WindowText), QColor(0x9B, 0xA3, 0xAF));

    ClickRecorder recorder(card);
    click(&card);
    EXPECT_EQ(recorder.ids, std::vector<int>{7});
}

TEST(CustomClickedLabels, ReleasesOfAnyButtonAnywhereOnTheCardClick)
{
    CustomClickedLabels card;
    const Labels labels = labelsOf(card);
    card.setContent(3, QStringLiteral("Probe"), QStringLiteral("a"), QStringLiteral("b"));
    card.resize(200, 200);
    card.show();
    QApplication::processEvents();
    ClickRecorder recorder(card);

    // Two clicks on the card itself with different buttons and one on each label must give four
    // reports, all with the id from setContent.
    click(&card, {}, Qt::LeftButton);
    click(&card, {}, Qt::RightButton);
    // Releases on the labels travel up to the card.
    click(labels.picture);
    click(labels.caption);
    EXPECT_EQ(recorder.ids, (std::vector<int>{3, 3, 3, 3}));
}

TEST(CustomClickedLabels, ClickableSwitchesTheReportOffAndOnOnce)
{
    CustomClickedLabels card;
    card.setContent(5, QString(), QStringLiteral("a"), QStringLiteral("b"));
    ClickRecorder recorder(card);

    card.setClickable(false);
    click(&card);
    EXPECT_TRUE(recorder.ids.empty());

    // Enabling twice must not double the report: one click afterwards has to yield a single 5, not
    // two.
    card.setClickable(true);
    card.setClickable(true);
    click(&card);
    EXPECT_EQ(recorder.ids, std::vector<int>{5});
}

TEST(CustomClickedLabels, InactivePictureIsDimmedAndActiveRestoresIt)
{
    CustomClickedLabels card;
    QLabel *picture = labelsOf(card).picture;
    card.setPictureActive(false);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(picture->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.45);

    // The widget owns its effect and deletes it on replacement, so the pointer taken above must
    // not be used from here on.
    card.setPictureActive(true);
    EXPECT_EQ(picture->graphicsEffect(), nullptr);
}

TEST(CustomClickedLabels, PictureStyleSheetGoesToThePictureLabel)
{
    CustomClickedLabels card;
    // Only the stored text is compared, so the test does not depend on the image being present in
    // the resources.
    const QString sheet = QStringLiteral("image: url(:/images/Basic/btnImportImg.svg);");
    card.setPictureStyleSheet(sheet);
    EXPECT_EQ(labelsOf(card).picture->styleSheet(), sheet);
    card.setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(labelsOf(card).caption->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

// Provides two GIFs of three frames each and a shown card 236 wide, twice the 118 base used by the
// tests. Members are destroyed in reverse order, so the host, with the card and its movie, goes
// before the folder holding the files.
class CustomClickedLabelsAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Long frames: nothing advances on its own while a test looks.
        first = writeFile(dir, QStringLiteral("first.gif"), makeGif({0, 1, 0}, 500));
        // Three frames here as well, with the colours swapped, so frame 2 exists in both files and
        // a wrongly kept frame number would show.
        second = writeFile(dir, QStringLiteral("second.gif"), makeGif({1, 0, 1}, 500));
        host.resize(400, 400);
        card = new CustomClickedLabels(&host);
        card->resize(236, 300);
        host.show();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    QString first;
    QString second;
    QWidget host;
    // Owned by the host as its child, so it is not deleted here.
    CustomClickedLabels *card = nullptr;
};

TEST_F(CustomClickedLabelsAnimation, PlaysTheFileScaledToThePicture)
{
    card->setAnimation(first, 118, 118);
    QLabel *picture = labelsOf(*card).picture;
    QMovie *movie = picture->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->fileName(), first);
    EXPECT_EQ(movie->state(), QMovie::Running);
    // Starting a movie shows its next frame at once, so a fresh start stands on frame 0 or 1.
    EXPECT_LE(movie->currentFrameNumber(), 1);
    // The two sizes passed to setAnimation also act as the picture base: a 118 x 118 base at width
    // 236 gives 236, where the default base would give 133.
    EXPECT_EQ(picture->height(), 236);
    EXPECT_EQ(movie->scaledSize(), picture->size());
    EXPECT_TRUE(card->updatesEnabled());

    // Resizing must rescale the running movie as well as the label, without another setAnimation
    // call.
    card->resize(118, 300);
    EXPECT_EQ(movie->scaledSize(), QSize(118, 118));
}

TEST_F(CustomClickedLabelsAnimation, SameFileAgainKeepsItsFrameAndAnotherFileStartsAtZero)
{
    card->setAnimation(first, 118, 118);
    QMovie *movie = labelsOf(*card).picture->movie();
    ASSERT_NE(movie, nullptr);
    // Pausing keeps the movie on the frame chosen next. Frame 2 is the last one and cannot be
    // reached by a fresh start, which stands on 0 or 1, so it tells continuing from restarting.
    movie->setPaused(true);
    ASSERT_TRUE(movie->jumpToFrame(2));

    card->setAnimation(first, 118, 118);
    EXPECT_EQ(movie->currentFrameNumber(), 2);
    EXPECT_EQ(movie->state(), QMovie::Running);

    movie->setPaused(true);
    card->setAnimation(second, 118, 118);
    // The same QMovie object is pointed at the new file, so pointers to it stay valid across a
    // change of animation.
    EXPECT_EQ(labelsOf(*card).picture->movie(), movie);
    EXPECT_EQ(movie->fileName(), second);
    EXPECT_LE(movie->currentFrameNumber(), 1);
    EXPECT_EQ(movie->state(), QMovie::Running);
}

TEST_F(CustomClickedLabelsAnimation, UnreadableFileLeavesThePictureAndKeepsUpdates)
{
    QLabel *picture = labelsOf(*card).picture;
    card->setAnimation(dir.filePath(QStringLiteral("missing.gif")), 118, 118);
    EXPECT_EQ(picture->movie(), nullptr);
    EXPECT_TRUE(card->updatesEnabled());

    const QString broken = writeFile(dir, QStringLiteral("broken.gif"), QByteArray("not a gif"));
    card->setAnimation(first, 118, 118);
    QMovie *movie = picture->movie();
    // A file that exists but is no image must leave the earlier movie in place, just as a missing
    // file leaves a card without one.
    card->setAnimation(broken, 118, 118);
    EXPECT_EQ(picture->movie(), movie);
    EXPECT_TRUE(card->updatesEnabled());

    // Updates frozen by the caller stay frozen.
    card->setUpdatesEnabled(false);
    card->setAnimation(broken, 118, 118);
    EXPECT_FALSE(card->updatesEnabled());
    card->setUpdatesEnabled(true);
}

} // namespace
