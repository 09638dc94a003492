// The square icon button: its form, image and caption, and the "state" property that style
// sheets select on.

#include <widgets/internal/MenuIconButton.h>

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <support/QtPrinters.h>

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Counts style-change events per watched widget.
class StyleChangeCounter : public QObject
{
public:
    // Only observes: returning false lets the event go on to the widget, which still has to
    // restyle itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The map creates a missing entry with 0, so the first event for a widget makes its count
        // 1.
        if (event->type() == QEvent::StyleChange)
            ++counts[watched];
        return false;
    }
    QMap<QObject *, int> counts;
};

// Null if the form has no label of this name. The form test asserts that both labels exist; the
// other tests rely on it and use the result directly.
QLabel *imageLabel(const MenuIconButton &button)
{
    return button.findChild<QLabel *>(QStringLiteral("lab_image"));
}

QLabel *textLabel(const MenuIconButton &button)
{
    return button.findChild<QLabel *>(QStringLiteral("label_text"));
}

TEST(MenuIconButtonTest, FormIsAFixedSquareWithImageAboveCaption)
{
    MenuIconButton button;
    EXPECT_EQ(button.objectName(), QStringLiteral("MenuIconButton"));
    EXPECT_EQ(button.minimumSize(), QSize(56, 56));
    EXPECT_EQ(button.maximumSize(), QSize(56, 56));
    EXPECT_TRUE(button.styleSheet().isEmpty());
    ASSERT_NE(imageLabel(button), nullptr);
    ASSERT_NE(textLabel(button), nullptr);
    EXPECT_EQ(imageLabel(button)->minimumSize(), QSize(24, 24));
    EXPECT_EQ(imageLabel(button)->maximumSize(), QSize(24, 24));
    EXPECT_TRUE(imageLabel(button)->hasScaledContents());
    EXPECT_EQ(textLabel(button)->alignment(), Qt::AlignCenter);

    auto *outer = qobject_cast<QVBoxLayout *>(button.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->spacing(), 0);
    // These margins leave 56 - 10 - 10 = 36 pixels of width and 56 - 10 - 8 = 38 of height. With
    // the 24-pixel image and no spacing, at most 14 pixels of height remain for the caption.
    EXPECT_EQ(outer->contentsMargins(), QMargins(10, 10, 10, 8));
    ASSERT_EQ(outer->count(), 2);
    auto *imageRow = qobject_cast<QHBoxLayout *>(outer->itemAt(0)->layout());
    ASSERT_NE(imageRow, nullptr);
    EXPECT_EQ(imageRow->indexOf(imageLabel(button)), 0);
    EXPECT_EQ(outer->itemAt(1)->widget(), textLabel(button));

    // Positions are settled only once the layout has run, so the button is shown and its events
    // processed before the two y values are compared.
    button.show();
    QApplication::processEvents();
    EXPECT_LT(imageLabel(button)->y(), textLabel(button)->y())
        << "the image sits above the caption";
}

TEST(MenuIconButtonTest, CaptionStartsTranslatedAndFollowsTheSetter)
{
    {
        // This button lives and dies before the translator is installed, so it shows the
        // untranslated source text.
        MenuIconButton button;
        EXPECT_EQ(button.labelText(), QStringLiteral("text"));
    }
    widgetstest::ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The translator is installed only while this constructor runs, so the translated caption
    // below must have been looked up during construction. The expected text joins the translation
    // context and the source text with a bar.
    MenuIconButton button;
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(button.labelText(), QStringLiteral("MenuIconButton|text"));
    button.setLabelText(QStringLiteral("Probe"));
    EXPECT_EQ(button.labelText(), QStringLiteral("Probe"));
    EXPECT_EQ(textLabel(button)->text(), QStringLiteral("Probe"));
}

// Under the application style sheet a short caption fits whole below the image, inside the
// 56-pixel square; one too long for it ends in an ellipsis and offers itself as tool tip.
TEST(MenuIconButtonTest, CaptionFitsBelowTheImageOrIsElided)
{
    styletest::AppStyleSheet applied(styletest::loadWhiteStyle());
    struct Case
    {
        const char *caption;
        bool fits;
    };
    for (const Case &c : {Case{"Move", true}, Case{"Rotation(R)", false}}) {
        SCOPED_TRACE(c.caption);
        MenuIconButton button;
        button.setImage(QStringLiteral(":/images/MenuImage/MenuImage_Move_normal.svg"));
        button.setLabelText(QLatin1String(c.caption));
        button.show();
        QApplication::processEvents();

        QLabel *caption = textLabel(button);
        // Read after the button has been shown, when the style sheet's font is in effect; earlier
        // metrics could belong to another font and make the width and height checks meaningless.
        const QFontMetrics metrics = caption->fontMetrics();
        EXPECT_EQ(button.size(), QSize(56, 56));
        EXPECT_TRUE(button.rect().contains(caption->geometry()));
        // QRect::bottom is the last row inside the rectangle, hence the + 1. An image at y 10 with
        // height 24 has bottom 33, so the caption may start at 34.
        EXPECT_GE(caption->y(), imageLabel(button)->geometry().bottom() + 1)
            << "the caption starts below the image";
        EXPECT_GE(caption->height(), metrics.height()) << "the caption is not cut off";
        EXPECT_LE(metrics.horizontalAdvance(caption->text()), caption->width());
        // The button keeps the full caption apart from what the label displays: labelText returns
        // it whole even when the label holds the shortened form.
        EXPECT_EQ(button.labelText(), QLatin1String(c.caption));
        if (c.fits) {
            EXPECT_EQ(caption->text(), QLatin1String(c.caption));
            EXPECT_TRUE(caption->toolTip().isEmpty());
        } else {
            EXPECT_TRUE(caption->text().endsWith(widgetstest::kEllipsis));
            EXPECT_EQ(caption->toolTip(), QLatin1String(c.caption));
        }
    }
}

TEST(MenuIconButtonTest, SetImageLoadsThePictureAndClearsOnABadPath)
{
    MenuIconButton button;
    const QString path = QStringLiteral(":/images/MenuImage/MenuImage_Move_normal.svg");
    button.setImage(path);
    const QPixmap shown = imageLabel(button)->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage(), QPixmap(path).toImage());

    // The good picture is still set at this point, so the null pixmap shows that a failed load
    // clears the label and does not keep the old image.
    button.setImage(QStringLiteral(":/images/MenuImage/no_such_image.svg"));
    EXPECT_TRUE(imageLabel(button)->pixmap(Qt::ReturnByValue).isNull());
}

TEST(MenuIconButtonTest, EverySetStateSendsStyleChangesToButtonAndLabels)
{
    MenuIconButton button;
    StyleChangeCounter counter;
    // A filter sees only the events of the objects it is installed on, so both labels are watched
    // themselves and not through the button.
    QObject *const watched[] = {&button, imageLabel(button), textLabel(button)};
    for (QObject *w : watched)
        w->installEventFilter(&counter);

    // The second round sets the same value again and must still restyle all three widgets. The
    // count is compared with at least the round number because one call may cause several style
    // changes.
    for (int round = 1; round <= 2; ++round) {
        button.setState(QStringLiteral("checked"));
        EXPECT_EQ(button.property("state").toString(), QStringLiteral("checked"));
        for (QObject *w : watched)
            EXPECT_GE(counter.counts.value(w), round) << w->objectName().toStdString()
                                                      << " after round " << round;
    }
}

TEST(MenuIconButtonTest, StyleSheetRulesOnTheStateApplyAgain)
{
    MenuIconButton button;
    // The rules test the button's state but colour a label inside it. Qt does not re-evaluate such
    // rules when a property changes, so setState has to refresh the label too, or it would keep
    // the old colour.
    button.setStyleSheet(QStringLiteral(
        "MenuIconButton[state=\"active\"] QLabel#label_text { color: rgb(23, 119, 252); }"
        "MenuIconButton[state=\"idle\"] QLabel#label_text { color: rgb(29, 31, 33); }"));
    button.setState(QStringLiteral("idle"));
    button.show();
    QApplication::processEvents();
    // A style sheet's text colour ends up in the label's palette, so it can be read there without
    // rendering the label.
    const auto textColour = [&] {
        return textLabel(button)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(textColour(), QColor(29, 31, 33));
    button.setState(QStringLiteral("active"));
    EXPECT_EQ(textColour(), QColor(23, 119, 252));
    // Going back to the first state shows that the rules are matched anew on each change and not
    // only once after the button is shown.
    button.setState(QStringLiteral("idle"));
    EXPECT_EQ(textColour(), QColor(29, 31, 33));
}

} // namespace
