// The fold button: its arrow icon for the open and closed section and its two inner labels.

#include <widgets/LockerButton.h>

#include "WidgetsTestSupport.h"

#include <QBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

const QString kOpenArrow = QStringLiteral(":/images/btnUpFoldArrow.svg");
const QString kClosedArrow = QStringLiteral(":/images/btnUpFoldRightArrow.svg");

// Every arrow comparison renders at 20 pixels, the icon size the button is expected to have, so a
// mismatch means a different picture and not a different scale.
QImage arrowImage(const QIcon &icon)
{
    return widgetstest::iconImage(icon, 20);
}

// The path is wrapped in a QIcon and sent through arrowImage, so the expected picture is rendered
// the same way as the button's own icon and the two can be compared exactly.
QImage resourceImage(const QString &path)
{
    return arrowImage(QIcon(path));
}

TEST(LockerButtonTest, ArrowImagesAreDistinctPictures)
{
    LockerButton button; // registers the compiled-in images
    const QImage open = resourceImage(kOpenArrow);
    const QImage closed = resourceImage(kClosedArrow);
    // If only one path failed to load, the two images would still differ, so the inequality below
    // cannot by itself show that both pictures exist.
    ASSERT_FALSE(QPixmap(kOpenArrow).isNull());
    ASSERT_FALSE(QPixmap(kClosedArrow).isNull());
    EXPECT_NE(open, closed);
}

TEST(LockerButtonTest, NewButtonShowsClosedArrowAtTwentyPixels)
{
    LockerButton button;
    EXPECT_EQ(button.iconSize(), QSize(20, 20));
    EXPECT_EQ(arrowImage(button.icon()), resourceImage(kClosedArrow));
    EXPECT_TRUE(button.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(LockerButtonTest, FoldIconFollowsTheSectionState)
{
    LockerButton button;
    // Each step: flag passed, arrow expected. Repeating a value keeps the same arrow.
    const struct
    {
        bool unfolded;
        const QString &arrow;
    } steps[] = {{true, kOpenArrow}, {true, kOpenArrow}, {false, kClosedArrow},
                 {false, kClosedArrow}, {true, kOpenArrow}};
    int step = 0;
    // The steps share one button, so each starts from the state the previous one left: step 2 is
    // the first change from open to closed, and step 4 opens the section again.
    for (const auto &s : steps) {
        button.setFoldIcon(s.unfolded);
        EXPECT_EQ(arrowImage(button.icon()), resourceImage(s.arrow)) << "step " << step;
        EXPECT_EQ(button.iconSize(), QSize(20, 20)) << "step " << step;
        ++step;
    }
}

TEST(LockerButtonTest, InnerLabelsSitSideBySideImageFirst)
{
    LockerButton button;
    QLabel *image = button.imageLabelWidget();
    QLabel *text = button.textLabelWidget();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(image->parentWidget(), &button);
    EXPECT_EQ(text->parentWidget(), &button);

    // The cast gives null for any layout other than a horizontal one, and the assertion then ends
    // the test before the layout is used.
    auto *layout = qobject_cast<QHBoxLayout *>(button.layout());
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), image);
    EXPECT_EQ(layout->itemAt(1)->widget(), text);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));

    // Equal minimum and maximum pin the image width at 20; the height is left unchecked.
    EXPECT_EQ(image->minimumWidth(), 20);
    EXPECT_EQ(image->maximumWidth(), 20);
    EXPECT_TRUE(image->hasScaledContents());
    const QString transparent = QStringLiteral("QLabel{background-color:transparent;}");
    EXPECT_EQ(image->styleSheet(), transparent);
    EXPECT_EQ(text->styleSheet(), transparent);
}

TEST(LockerButtonTest, SettersFillTheInnerLabels)
{
    LockerButton button;
    // The label returns the pixmap it was given, not the scaled picture it paints, so an 8 by 8
    // source compares exactly even though the label scales its contents.
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    button.setImagePixmap(pixmap);
    button.setLabelText(QStringLiteral("Depth"));
    EXPECT_EQ(button.imageLabelWidget()->pixmap(Qt::ReturnByValue).toImage(), pixmap.toImage());
    EXPECT_EQ(button.textLabelWidget()->text(), QStringLiteral("Depth"));
    EXPECT_EQ(button.text(), QString()) << "the button's own text stays the page's";
}

} // namespace
