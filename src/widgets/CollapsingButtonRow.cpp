/*
 * Shows or hides the texts of all buttons together, depending on whether the row is wide enough.
 * m_texts holds the full texts, so the width they need can be worked out while they are hidden.
 * updateTexts() compares it with the current width after a button is added or a text, the size,
 * the font or the style changes.
 */
#include "CollapsingButtonRow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The size `button` asks for when it shows `text`, as the button itself computes it.
QSize buttonSize(const QPushButton *button, const QString &text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    int width = 0;
    int height = 0;
    if (!option.icon.isNull()) {
        // The styles set the icon four pixels before the text.
        width = option.iconSize.width() + (text.isEmpty() ? 0 : 4);
        height = option.iconSize.height();
    }
    if (!text.isEmpty()) {
        // An icon 16 wide with a text 50 wide asks for 16 + 4 + 50 = 70 before the style adds its
        // frame; with no text it is 16.
        const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, text);
        width += textSize.width();
        height = qMax(height, textSize.height());
    }
    return button->style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), button)
        .expandedTo(QApplication::globalStrut());
}

} // namespace

CollapsingButtonRow::CollapsingButtonRow(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The row's least width is its icons', not what its texts would need.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

CollapsingButtonRow::~CollapsingButtonRow() = default;

void CollapsingButtonRow::addButton(QPushButton *button)
{
    button->setParent(this);
    m_buttons.append(button);
    // The text is remembered as it is now. Later changes must go through setButtonText(), since
    // updateTexts() overwrites a text set on the button itself.
    m_texts.insert(button, button->text());
    m_layout->addWidget(button);
    updateTexts();
}

void CollapsingButtonRow::addStretch()
{
    m_layout->addStretch(1);
}

void CollapsingButtonRow::setButtonText(QPushButton *button, const QString &text)
{
    m_texts.insert(button, text);
    updateTexts();
}

int CollapsingButtonRow::rowWidth(bool withTexts) const
{
    int width = 0;
    int shown = 0;
    for (QPushButton *button : m_buttons) {
        if (button->isHidden())
            continue;
        width += buttonSize(button, withTexts ? m_texts.value(button) : QString()).width();
        ++shown;
    }
    // Three shown buttons have two gaps, and the qMax keeps an empty row from a negative width.
    return width + qMax(0, shown - 1) * m_layout->spacing();
}

QSize CollapsingButtonRow::minimumSizeHint() const
{
    int height = 0;
    for (const QPushButton *button : m_buttons)
        height = qMax(height, button->minimumSizeHint().height());
    return QSize(rowWidth(false), height);
}

void CollapsingButtonRow::updateTexts()
{
    // A row exactly as wide as needed keeps its texts. Measured from m_texts, the answer is the
    // same in either state, so the row does not flicker between them.
    m_bCollapsed = rowWidth(true) > width();
    for (QPushButton *button : m_buttons) {
        const QString text = m_bCollapsed ? QString() : m_texts.value(button);
        if (button->text() != text)
            button->setText(text);
    }
}

void CollapsingButtonRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTexts();
}

void CollapsingButtonRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateTexts();
        // The icons' widths may have changed too, so the parent layout has to ask for the minimum
        // again.
        updateGeometry();
    }
}
