/*
 * Builds a clickable card with a framed picture above a title and reports left presses through a
 * callback. A press does not change the selection; whoever owns the cards calls setSelected, and
 * also has to deselect the others.
 */
#include "MountChoiceCard.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace jobui {

MountChoiceCard::MountChoiceCard(const QString &objectName, const QString &title, const QString &imagePath,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("jawDiagramFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The children let the mouse through, so a press anywhere on the card arrives in its own
    // mousePressEvent.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->setSpacing(0);
    auto *picture = new QLabel(frame);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize size = setPicture(picture, imagePath);
    frameLayout->addWidget(picture);
    // Adds the 2 px margins on both sides: 150 x 110 becomes 154 x 114.
    frame->setFixedSize(size + QSize(4, 4));
    titleLabel = new QLabel(title, this);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(false);
    titleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(frame, 0, Qt::AlignHCenter);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
}

// Returns the fixed size even if the image cannot be loaded; the label then stays blank and the
// layout keeps its shape.
QSize MountChoiceCard::setPicture(QLabel *label, const QString &path)
{
    const QSize size(150, 110);
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setStyleSheet(QStringLiteral("padding:0;margin:0;border:none;background:transparent;"));
    QPixmap pixmap(path);
    if (!pixmap.isNull()) {
        // Scales to device pixels for a sharp picture: at ratio 1.5 the pixmap is 225 x 165 and
        // still covers 150 x 110 logical pixels.
        const qreal r = std::max<qreal>(1.0, label->devicePixelRatioF());
        pixmap = pixmap.scaled(qRound(r * size.width()), qRound(r * size.height()), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(r);
        label->setPixmap(pixmap);
    }
    return size;
}

// Property selectors are evaluated when a widget is polished, so the frame is repolished to pick
// up the new value.
void MountChoiceCard::setSelected(bool selected)
{
    setProperty("selected", selected);
    frame->setProperty("selected", selected);
    frame->style()->unpolish(frame);
    frame->style()->polish(frame);
    update();
    frame->update();
}
bool MountChoiceCard::isSelected() const
{
    // False until setSelected is first called, because an unset property converts to false.
    return property("selected").toBool();
}

void MountChoiceCard::setTitle(const QString &title)
{
    titleLabel->setText(title);
}

void MountChoiceCard::mousePressEvent(QMouseEvent *event)
{
    // Calling an empty std::function would throw, hence the test. The card is used again after the
    // callback, which therefore must not delete it directly.
    if (event->button() == Qt::LeftButton && onClicked)
        onClicked();
    QWidget::mousePressEvent(event);
}

} // namespace jobui
