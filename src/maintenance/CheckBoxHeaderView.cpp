/*
 * Paints a table header with a tick box in section 0 and an arrow in each section. The owner sets
 * the box through setChecked; the user flips it by pressing and releasing on it, which emits
 * checkBoxClicked. Other presses go to QHeaderView, which handles clicking, moving and resizing.
 * Sort state is only drawn here, so the owner must do the sorting and call setSortState.
 */
#include "internal/CheckBoxHeaderView.h"
#include "internal/MaintenanceResources.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBoxSize = 20;
constexpr int kBoxInset = 4;
constexpr int kArrowSize = 16;

// Must give the same place as checkBoxRect, which computes it in viewport coordinates for the
// mouse; otherwise clicks miss the painted box.
QRect boxIn(const QRect &section)
{
    return QRect(section.left() + kBoxInset, section.top() + (section.height() - kBoxSize) / 2,
                 kBoxSize, kBoxSize);
}

} // namespace

CheckBoxHeaderView::CheckBoxHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    registerMaintenanceResources();
    iconChecked = QIcon(QStringLiteral(":/images/chkChecked.svg"));
    iconUnchecked = QIcon(QStringLiteral(":/images/chkUnChecked.svg"));
    iconBlank = QIcon(QStringLiteral(":/images/blank.svg"));
    iconUp = QIcon(QStringLiteral(":/images/arrow_up.svg"));
    iconDown = QIcon(QStringLiteral(":/images/arrow_down.svg"));
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(true);
    setStretchLastSection(false);
}

CheckBoxHeaderView::~CheckBoxHeaderView() = default;

// Emits nothing, so the owner can mirror its own state here without getting checkBoxClicked back.
void CheckBoxHeaderView::setChecked(bool value)
{
    checked = value;
    viewport()->update();
}

void CheckBoxHeaderView::setSingleSelectionMode(bool single)
{
    if (single == singleSelectionMode)
        return;
    singleSelectionMode = single;
    updateSection(0);
}

// Repaints the whole viewport because both the old and the new sort section change their arrow.
void CheckBoxHeaderView::setSortState(int section, Qt::SortOrder order)
{
    m_sortSection = section;
    m_sortOrder = order;
    viewport()->update();
}

QRect CheckBoxHeaderView::checkBoxRect() const
{
    return QRect(sectionViewportPosition(0) + kBoxInset, (height() - kBoxSize) / 2, kBoxSize,
                 kBoxSize);
}

void CheckBoxHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (!singleSelectionMode && logicalIndexAt(event->pos()) == 0
        && checkBoxRect().contains(event->pos())) {
        // Taken here: a press on the box neither sorts nor moves the section.
        pressed = true;
        updateSection(0);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// Only a release that follows a press on the box is handled here. Releasing outside the box
// cancels: the state stays and no signal is sent.
void CheckBoxHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (singleSelectionMode || !pressed) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    pressed = false;
    if (checkBoxRect().contains(event->pos())) {
        checked = !checked;
        emit checkBoxClicked(checked);
    }
    updateSection(0);
    event->accept();
}

void CheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                            | QPainter::TextAntialiasing);
    painter->fillRect(rect, QColor(255, 255, 255));
    QString title;
    switch (logicalIndex) {
    case 0:
        title = tr("Name");
        break;
    case 1:
        title = tr("DateModified");
        break;
    case 2:
        title = tr("Size");
        break;
    default:
        break;
    }
    painter->setFont(font());
    const int w = painter->fontMetrics().horizontalAdvance(title);
    int x = rect.left() + 8;
    if (logicalIndex == 0) {
        const QRect box = boxIn(rect);
        // Single selection draws the blank icon in the same box, so the title does not shift.
        const QIcon &icon = singleSelectionMode ? iconBlank : (checked ? iconChecked : iconUnchecked);
        icon.paint(painter, box);
        x = box.right() + 8;
    } else if (logicalIndex == 2) {
        // Centres title, gap and arrow together: 18 is the 2 pixel gap plus the 16 pixel arrow. A
        // section 200 wide with a 32 wide title starts it at (200 - 32 - 18) / 2 = 75.
        x = rect.left() + (rect.width() - w - 18) / 2;
    }
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(QRect(x, rect.top(), w, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      title);
    const bool sorted = m_sortSection >= 0 && logicalIndex == m_sortSection;
    // Sections that are not sorted show the down arrow too, the same as a descending one.
    const QIcon &arrow = sorted && m_sortOrder == Qt::AscendingOrder ? iconUp : iconDown;
    arrow.paint(painter, QRect(x + w + 2, rect.top() + (rect.height() - kArrowSize) / 2,
                               kArrowSize, kArrowSize));
    painter->restore();
}
