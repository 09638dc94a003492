#include "DrawerDialogBase.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int kAnimationMs = 200;
// The card is inset by this much so the rounded corners have room to stay transparent.
constexpr int kCardInset = 5;
constexpr int kCardCornerRadius = 8;
// Below this height the card would be a degenerate sliver; paint nothing.
constexpr int kMinPaintHeight = 9;

} // namespace

DrawerDialogBase::DrawerDialogBase(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

DrawerDialogBase::~DrawerDialogBase() = default;

void DrawerDialogBase::updateDrawerHeight()
{
    adjustSize();
    nFullHeight = height();
}

void DrawerDialogBase::showDrawerAt(const QPoint &globalPos)
{
    if (nFullHeight < 1)
        updateDrawerHeight();
    bClosing = false;
    ptAnchor = globalPos;

    // The contents keep their size and are uncovered while the height grows, not squeezed.
    if (QLayout *lay = layout()) {
        for (int i = 0; i < lay->count(); ++i) {
            if (QWidget *child = lay->itemAt(i)->widget())
                child->setMinimumHeight(child->height());
        }
    }

    // A close still running would hide the drawer again when it ends.
    if (animDrawer)
        animDrawer->stop();

    setFixedHeight(0);
    move(ptAnchor);
    show();

    auto *animation = new QPropertyAnimation(this, "drawerHeight", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(0);
    animation->setEndValue(nFullHeight);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animDrawer = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);

    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void DrawerDialogBase::closeDrawer()
{
    if (bClosing || !isVisible())
        return;
    bClosing = true;

    // An opening still running would keep pulling the height up against the close.
    if (animDrawer)
        animDrawer->stop();

    auto *animation = new QPropertyAnimation(this, "drawerHeight", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(height());
    animation->setEndValue(0);
    animation->setEasingCurve(QEasingCurve::InQuad);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit sigDrawerClosed();
        accept();
        bClosing = false;
    });
    animDrawer = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DrawerDialogBase::setDrawerHeight(int height)
{
    setFixedHeight(height);
    if (!ptAnchor.isNull())
        move(ptAnchor);
}

bool DrawerDialogBase::isAnimating() const
{
    return animDrawer && animDrawer->state() == QAbstractAnimation::Running;
}

void DrawerDialogBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Not passed on: the standard handling would reject and hide without the animation.
        closeDrawer();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DrawerDialogBase::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (height() <= kMinPaintHeight)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(
        QRect(kCardInset, kCardInset, width() - 2 * kCardInset, height() - 2 * kCardInset),
        kCardCornerRadius, kCardCornerRadius, Qt::AbsoluteSize);
}

void DrawerDialogBase::changeEvent(QEvent *event)
{
    // Clicking anywhere outside folds the drawer up.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        closeDrawer();
    QDialog::changeEvent(event);
}
