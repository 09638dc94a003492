// Behaviour of the hover button: its form, the overlay on enter and leave (never on a disabled
// button), the import caption and icon, and the stretched picture.

#include <widgets/internal/HoverButton.h>

#include "WidgetsTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using widgetstest::sendEnter;
using widgetstest::sendLeave;

namespace {

const QString kIconSheet = QStringLiteral(
    "background-color:transparent; padding-top:40px; image: url(:/images/Basic/btnImportImg.svg);");

QWidget *overlayOf(HoverButton &button)
{
    return button.findChild<QWidget *>(QStringLiteral("hoverWidget"));
}

struct Shown
{
    QWidget host;
    HoverButton *button = nullptr;
    Shown()
    {
        host.resize(200, 200);
        button = new HoverButton(&host);
        host.show();
        QApplication::processEvents();
    }
};

TEST(HoverButton, BuildsAHiddenOverlayWithIconAndCaption)
{
    HoverButton button;
    EXPECT_EQ(button.objectName(), QStringLiteral("HoverButton"));
    EXPECT_EQ(button.size(), QSize(120, 120));
    EXPECT_EQ(button.windowTitle(), QStringLiteral("Form"));

    auto *grid = qobject_cast<QGridLayout *>(button.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("gridLayout"));
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));

    QWidget *overlay = overlayOf(button);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(grid->indexOf(overlay), 0);
    EXPECT_TRUE(overlay->isHidden());

    auto *inner = qobject_cast<QVBoxLayout *>(overlay->layout());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->objectName(), QStringLiteral("verticalLayout"));
    EXPECT_EQ(inner->spacing(), 8);
    auto *icon = overlay->findChild<QLabel *>(QStringLiteral("lblIcon"));
    auto *text = overlay->findChild<QLabel *>(QStringLiteral("lblText"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(inner->indexOf(icon), 0);
    EXPECT_EQ(inner->indexOf(text), 1);
    EXPECT_EQ(icon->alignment(), Qt::AlignHCenter | Qt::AlignBottom);
    EXPECT_EQ(text->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(text->maximumHeight(), 50);
    EXPECT_EQ(text->text(), QStringLiteral("Import image"));
    EXPECT_TRUE(icon->text().isEmpty());
}

TEST(HoverButton, OverlayFollowsTheMouseOnlyWhileEnabled)
{
    struct Case
    {
        const char *name;
        bool enabled;
        bool shownAfterEnter;
    };
    const std::vector<Case> cases = {
        {"enabled", true, true},
        {"disabled", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        shown.button->setEnabled(c.enabled);
        QWidget *overlay = overlayOf(*shown.button);
        sendEnter(shown.button);
        EXPECT_EQ(overlay->isVisible(), c.shownAfterEnter);
        sendLeave(shown.button);
        EXPECT_FALSE(overlay->isVisible());
    }
}

TEST(HoverButton, LeaveHidesAnOverlayShownDirectly)
{
    Shown shown;
    shown.button->setEnabled(false);
    shown.button->showOverlay();
    EXPECT_TRUE(overlayOf(*shown.button)->isVisible());
    sendLeave(shown.button);
    EXPECT_FALSE(overlayOf(*shown.button)->isVisible());
}

TEST(HoverButton, ImportCaptionSetsTheIconSheetAndRefreshRestoresIt)
{
    HoverButton button;
    auto *icon = button.findChild<QLabel *>(QStringLiteral("lblIcon"));
    auto *text = button.findChild<QLabel *>(QStringLiteral("lblText"));
    button.setImportCaption(QStringLiteral("Replace picture"));
    EXPECT_EQ(icon->styleSheet(), kIconSheet);
    EXPECT_EQ(text->text(), QStringLiteral("Replace picture"));

    icon->setStyleSheet(QString());
    text->setText(QStringLiteral("other"));
    button.refreshOverlay();
    EXPECT_EQ(icon->styleSheet(), kIconSheet);
    EXPECT_EQ(text->text(), QStringLiteral("Replace picture"));
}

TEST(HoverButton, ImportIconIsCompiledIn)
{
    HoverButton button;
    QImage image(QStringLiteral(":/images/Basic/btnImportImg.svg"));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
}

TEST(HoverButton, PictureIsStretchedOverTheWholeButton)
{
    Shown shown;
    QPixmap tall(10, 40);
    tall.fill(Qt::red);
    shown.button->setPicture(tall);
    const QImage image = shown.button->grab().toImage();
    const int last = 119;
    for (const QPoint &p :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last), QPoint(60, 60)}) {
        SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()));
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::red));
    }
}

TEST(HoverButton, WithoutPictureOnlyThePushButtonIsPainted)
{
    QWidget host;
    host.resize(300, 200);
    auto *hover = new HoverButton(&host);
    auto *plain = new QPushButton(&host);
    plain->setGeometry(150, 0, 120, 120);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(hover->grab().toImage(), plain->grab().toImage());
}

} // namespace
