/*
 * Extends a combo box in three ways: the list takes the box's left edge and width, texts too long
 * for their space appear in a delayed tool tip, and, with bClickPopup, a left click on an editable
 * box opens or closes the list. Hover moves reach trackHover() from event() for the box and from
 * eventFilter() for the list and line edit. Clicks on box and line edit meet in handlePress() and
 * handleRelease(), which agree through bPendingOpen and bJustHidden. Change editability with
 * setComboEditable(), so that a new line edit is watched.
 */
#include "CusComboBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <QStylePainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kToolTipDelayMs = 500;
// Tool tips sit this far above the cursor so they do not cover the hovered text.
constexpr int kToolTipLift = 20;
// Room taken by the drop-down arrow and padding of the closed box.
constexpr int kBoxTextMargin = 30;
constexpr int kViewTextMargin = 10;
constexpr int kEditTextMargin = 4;

bool isHoverMove(const QEvent *event)
{
    return event->type() == QEvent::HoverMove;
}

bool isLeave(const QEvent *event)
{
    return event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave;
}

} // namespace

CusComboBox::CusComboBox(QWidget *parent) : QComboBox(parent)
{
    auto *listView = new QListView(this);
    setView(listView);
    listView->setSelectionMode(QAbstractItemView::NoSelection);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Asked after setView(), which moves the list into the popup's container; before it, window()
    // would give the window the box itself sits in.
    QWidget *container = listView->window();
    container->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    container->setAttribute(Qt::WA_TranslucentBackground);

    // StrongFocus leaves out the wheel, so turning it over the box does not give it the focus that
    // wheelEvent() asks for.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CusComboBox::updateToolTip);

    toolTipTimer = new QTimer(this);
    toolTipTimer->setSingleShot(true);
    toolTipTimer->setInterval(kToolTipDelayMs);
    connect(toolTipTimer, &QTimer::timeout, this, &CusComboBox::showDelayedToolTip);

    // The width tool tips are driven by hover moves.
    setAttribute(Qt::WA_Hover);
    listView->setAttribute(Qt::WA_Hover);
    listView->viewport()->setAttribute(Qt::WA_Hover);
    listView->installEventFilter(this);
    listView->viewport()->installEventFilter(this);
    if (lineEdit())
        watchLineEdit();
}

CusComboBox::~CusComboBox() = default;

void CusComboBox::setComboEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable && lineEdit()) {
        watchLineEdit();
        // UniqueConnection: the box may be made editable more than once.
        connect(lineEdit(), &QLineEdit::textChanged, this, &CusComboBox::updateToolTip,
                Qt::UniqueConnection);
    }
    updateToolTip();
}

void CusComboBox::setComboEnabled(bool enabled)
{
    setEnabled(enabled);
    QAbstractItemView *itemView = view();
    if (!enabled || !itemView)
        return;
    // A list that was laid out while disabled keeps stale geometry; nudging its size makes it
    // lay out and repaint again.
    itemView->setStyle(itemView->style());
    const QRect rect = itemView->geometry();
    // Setting the same rectangle would be no change for Qt, so the list goes one pixel taller and
    // back.
    itemView->setGeometry(rect.adjusted(0, 0, 0, 1));
    itemView->setGeometry(rect);
    itemView->update();
}

void CusComboBox::setClickPopupEnabled(bool enabled)
{
    if (enabled == bClickPopup)
        return;
    bClickPopup = enabled;
    // Without a line edit only the flag changes: clicks read it as they come, and
    // setComboEditable() watches the edit that is made later.
    if (!lineEdit())
        return;
    if (enabled)
        watchLineEdit();
    else
        lineEdit()->removeEventFilter(this);
}

bool CusComboBox::isClickPopupEnabled() const
{
    return bClickPopup;
}

bool CusComboBox::isToolTipPending() const
{
    return toolTipTimer->isActive();
}

void CusComboBox::showPopup()
{
    if (QAbstractItemView *itemView = view())
        itemView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    highlightFirstEntryWithoutCurrent();

    // The slide-in effect would start from the base class's width, not ours.
    const bool animate = QApplication::isEffectEnabled(Qt::UI_AnimateCombo);
    // The effect is a setting of the whole application, so it is put back as soon as the base
    // class has opened the list.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QComboBox::showPopup();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, animate);
    // The base class resets the list's current entry to the box's (none); put the first back
    // so keyboard navigation in the open list starts somewhere.
    highlightFirstEntryWithoutCurrent();

    QWidget *container = popupContainer();
    if (!container)
        return;
    if (bClickPopup)
        container->setAttribute(Qt::WA_NoMouseReplay);
    // The base class has chosen y and height, so only the left edge and the width are replaced;
    // this must follow its showPopup().
    container->setGeometry(mapToGlobal(QPoint(0, 0)).x(), container->y(), width(),
                           container->height());
}

void CusComboBox::hidePopup()
{
    // Visibility is asked before the base class hides the list. bJustHidden then tells the rest of
    // the same click that the list was open, so it does not open again.
    if (bClickPopup && isPopupVisible()) {
        bPendingOpen = false;
        bJustHidden = true;
    } else {
        bPendingOpen = false;
    }
    // The press that closes the list must not reach the widget under the cursor again.
    if (QWidget *container = popupContainer())
        container->setAttribute(Qt::WA_NoMouseReplay);
    QComboBox::hidePopup();
    // A zero timer fires once control is back in the event loop, so the flag covers the click that
    // closed the list and not later ones.
    if (bJustHidden)
        QTimer::singleShot(0, this, [this] { bJustHidden = false; });
}

bool CusComboBox::event(QEvent *event)
{
    if (isHoverMove(event)) {
        const QPoint pos = static_cast<QHoverEvent *>(event)->pos();
        // A box 150 wide leaves 150 - 30 = 120 for the text; a current text wider than that gets
        // the tool tip.
        trackHover(currentText(), font(), width() - kBoxTextMargin,
                   mapToGlobal(pos) - QPoint(0, kToolTipLift));
    } else if (isLeave(event)) {
        cancelToolTip();
    } else if (event->type() == QEvent::ToolTip) {
        // Swallowed, so Qt's standard tool tip does not compete with the delayed one.
        return true;
    }
    return QComboBox::event(event);
}

bool CusComboBox::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *itemView = view();
    QWidget *viewport = itemView ? itemView->viewport() : nullptr;
    QLineEdit *edit = lineEdit();
    const bool onView = itemView && (watched == itemView || watched == viewport);
    const bool onEdit = edit && watched == edit;
    if (!onView && !onEdit)
        return QComboBox::eventFilter(watched, event);

    if (event->type() == QEvent::ToolTip)
        return true;
    if (isLeave(event)) {
        cancelToolTip();
    } else if (isHoverMove(event) && onView) {
        QPoint pos = static_cast<QHoverEvent *>(event)->pos();
        // indexAt() expects viewport coordinates, while an event on the list itself is relative to
        // the list.
        if (watched == itemView)
            pos = viewport->mapFromParent(pos);
        const QModelIndex index = itemView->indexAt(pos);
        if (!index.isValid())
            cancelToolTip();
        else
            trackHover(itemText(index.row()), itemView->font(), viewport->width() - kViewTextMargin,
                       viewport->mapToGlobal(pos) - QPoint(0, kToolTipLift));
    } else if (isHoverMove(event) && onEdit) {
        const QPoint pos = static_cast<QHoverEvent *>(event)->pos();
        trackHover(edit->text(), edit->font(), edit->width() - kEditTextMargin,
                   edit->mapToGlobal(pos) - QPoint(0, kToolTipLift));
    } else if (onEdit && event->type() == QEvent::MouseButtonPress) {
        if (handlePress(static_cast<QMouseEvent *>(event)))
            return true;
    } else if (onEdit && event->type() == QEvent::MouseButtonRelease) {
        if (handleRelease(static_cast<QMouseEvent *>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CusComboBox::mousePressEvent(QMouseEvent *event)
{
    if (!handlePress(event))
        QComboBox::mousePressEvent(event);
}

void CusComboBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!handleRelease(event))
        QComboBox::mouseReleaseEvent(event);
}

void CusComboBox::wheelEvent(QWheelEvent *event)
{
    // An unfocused box lets the wheel scroll the page it sits on.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void CusComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void CusComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    updateToolTip();
}

void CusComboBox::updateToolTip()
{
    // Full texts are shown by the width tool tip only; a standard tool tip would double them.
    setToolTip(QString());
    if (isEditable() && lineEdit())
        lineEdit()->setToolTip(QString());
}

void CusComboBox::updateAllItemsToolTip() {}

void CusComboBox::showDelayedToolTip()
{
    if (!strToolTipText.isEmpty())
        QToolTip::showText(ptToolTipPos, strToolTipText);
}

void CusComboBox::hideToolTip()
{
    QToolTip::hideText();
}

QWidget *CusComboBox::popupContainer() const
{
    QAbstractItemView *itemView = view();
    if (!itemView)
        return nullptr;
    return itemView->parentWidget() ? itemView->parentWidget() : itemView->window();
}

bool CusComboBox::isPopupVisible() const
{
    QWidget *container = popupContainer();
    return container && container->isVisible();
}

// Restarts the single-shot timer on each move over a cut text, so the tool tip comes 500 ms after
// the cursor rests, with the last text and position. A text exactly as wide as the space counts as
// fitting and, like an empty one, withdraws a pending or shown tip.
void CusComboBox::trackHover(const QString &text, const QFont &textFont, int space,
                             const QPoint &globalPos)
{
    if (text.isEmpty() || QFontMetrics(textFont).horizontalAdvance(text) <= space) {
        cancelToolTip();
        return;
    }
    strToolTipText = text;
    ptToolTipPos = globalPos;
    toolTipTimer->start();
}

// Sets the current entry of the list view alone: the box's own index stays -1 and no
// currentIndexChanged is sent. An empty box, or one with a choice, is left as it is.
void CusComboBox::highlightFirstEntryWithoutCurrent()
{
    QAbstractItemView *itemView = view();
    if (itemView && currentIndex() < 0 && count() > 0)
        itemView->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
}

void CusComboBox::cancelToolTip()
{
    toolTipTimer->stop();
    hideToolTip();
}

// On a closed list the press only sets bPendingOpen, and the release opens it. On an open list the
// press hides it, which clears bPendingOpen, so the release finds nothing to open. True means the
// event is used up, false that the caller passes it on as usual.
bool CusComboBox::handlePress(QMouseEvent *event)
{
    if (!bClickPopup || !isEditable() || event->button() != Qt::LeftButton)
        return false;
    if (isPopupVisible())
        hidePopup();
    else if (!bJustHidden)
        bPendingOpen = true;
    return true;
}

bool CusComboBox::handleRelease(QMouseEvent *event)
{
    if (!bClickPopup || !isEditable() || event->button() != Qt::LeftButton)
        return false;
    // Spends the flag if the release comes before the zero timer; after the timer bPendingOpen is
    // already false, and the list stays closed as well.
    if (bJustHidden) {
        bJustHidden = false;
        bPendingOpen = false;
    } else if (bPendingOpen) {
        bPendingOpen = false;
        if (!isPopupVisible())
            showPopup();
    }
    return true;
}

// Needs a line edit, which the callers check. Without WA_Hover the edit would get no hover moves
// for the filter to see.
void CusComboBox::watchLineEdit()
{
    QLineEdit *edit = lineEdit();
    edit->setAttribute(Qt::WA_Hover);
    // Installing twice would only move the filter to the front; remove first to keep one.
    edit->removeEventFilter(this);
    edit->installEventFilter(this);
}

void CusComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (!isEditable()) {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        // A field 120 wide with an icon 16 wide leaves 120 - (16 + 4) = 100. A field narrower than
        // that gives a negative room, which std::max turns into 0.
        int room = field.width();
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        option.currentText =
            option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, std::max(room, 0));
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
