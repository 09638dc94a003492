/*
 * Shows a number as a label and swaps in a line edit while it is being changed, with m_editing
 * telling which of the two is active. The button or a double click starts editing; the button,
 * Enter or losing the focus ends it through onEditingFinished, which reports the number. Until
 * then the label keeps the former text and the line edit the pending one, which is how Escape can
 * go back. Inside a table, finishEditing also hands the focus to the table and keeps its scroll
 * position.
 */
#include "internal/ToolNumberEditWidget.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

namespace {
const char kEditIcon[] = ":/images/Basic/btnEdit.svg";
const char kConfirmIcon[] = ":/images/ControlImage/Control_confirm.svg";
} // namespace

ToolNumberEditWidget::ToolNumberEditWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolNumberEditWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ToolNumberEditWidget_label"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ToolNumberEditWidget_lineEdit"));
    m_edit->setAlignment(Qt::AlignLeft);
    m_edit->setFrame(false);
    // Typing is limited to one or two digits, so 0 to 99.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,2}")), m_edit));
    m_edit->hide();
    // Focus loss, Escape and Enter in the line edit are handled in eventFilter.
    m_edit->installEventFilter(this);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_edit, 1);
    // Floats over the right end, outside the layout.
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ToolNumberEditWidget_editBtn"));
    m_button->setIconSize(QSize(20, 20));
    m_button->setFixedSize(20, 20);
    m_button->setAutoRaise(true);
    // Taking no focus keeps the editor's focus-out from ending the editing before the click.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &ToolNumberEditWidget::onEditClicked);
    updateEditButton();
}

ToolNumberEditWidget::~ToolNumberEditWidget() = default;

void ToolNumberEditWidget::setValue(int value)
{
    // Both texts are set, so value() and shownText() agree. No signal is sent, so a caller can
    // fill in a number without being told of it.
    m_label->setText(QString::number(value));
    m_edit->setText(QString::number(value));
}

int ToolNumberEditWidget::value() const
{
    // Read from the line edit, so during editing this is the pending number while the label still
    // shows the former one.
    return m_edit->text().toInt();
}

QString ToolNumberEditWidget::shownText() const
{
    return m_label->text();
}

void ToolNumberEditWidget::setHovered(bool hovered)
{
    if (m_rowHovered == hovered)
        return;
    m_rowHovered = hovered;
    updateEditButton();
}

// Without a table, or with a negative row, finishEditing leaves focus, current cell and scrolling
// alone.
void ToolNumberEditWidget::setTable(QTableWidget *table, int row)
{
    m_table = table;
    m_row = row;
}

void ToolNumberEditWidget::updateEditButton()
{
    m_button->setIcon(QIcon(QLatin1String(m_editing ? kConfirmIcon : kEditIcon)));
    m_button->setToolTip(m_editing ? tr("Confirm") : tr("Edit"));
    // One reason is enough: editing, the mouse over this widget, or the mouse elsewhere in its
    // row. The button thus stays up as the way to confirm even after the mouse has gone.
    m_button->setVisible(m_editing || m_mouseInside || m_rowHovered);
}

void ToolNumberEditWidget::startEditing()
{
    m_editing = true;
    m_label->hide();
    // Shown before it is given the focus, since a hidden widget cannot take it at once. With all
    // text selected, the first digit typed replaces the old number.
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
    updateEditButton();
}

void ToolNumberEditWidget::onEditClicked()
{
    if (m_editing)
        onEditingFinished();
    else
        startEditing();
}

void ToolNumberEditWidget::onEditingFinished()
{
    // The button, the Enter key and the focus loss all lead here; a call that comes after editing
    // has ended does nothing.
    if (!m_editing)
        return;
    const int number = value();
    finishEditing();
    emit valueChanged(number);
}

void ToolNumberEditWidget::finishEditing()
{
    int scroll = 0;
    const bool inTable = m_table && m_row >= 0;
    if (inTable) {
        // Making the cell current can scroll the table, so the position is saved here and put back
        // at the end.
        scroll = m_table->verticalScrollBar()->value();
        m_table->selectionModel()->setCurrentIndex(m_table->model()->index(m_row, 0),
                                                   QItemSelectionModel::NoUpdate);
        m_table->setFocus();
    }
    m_editing = false;
    m_label->setText(m_edit->text());
    m_edit->hide();
    m_label->show();
    if (inTable)
        m_table->verticalScrollBar()->setValue(scroll);
    updateEditButton();
}

bool ToolNumberEditWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && m_editing) {
        if (event->type() == QEvent::FocusOut) {
            QWidget *focus = QApplication::focusWidget();
            // A focus loss towards the button is left to its click handler. Ending the editing
            // here would make the click that follows find m_editing false and open the editor
            // again.
            const bool towardsButton =
                m_button->rect().contains(m_button->mapFromGlobal(QCursor::pos())) ||
                (focus && (focus == m_button || m_button->isAncestorOf(focus)));
            if (!towardsButton) {
                onEditingFinished();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                // The old text goes back first, because finishEditing copies the line edit into
                // the label. The key is consumed, as a surrounding dialog would otherwise close on
                // Escape.
                m_edit->setText(m_label->text());
                finishEditing();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEditingFinished();
                // Consumed, so that Enter does not also press a surrounding dialog's default
                // button.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolNumberEditWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // While editing, a double click is left to the base class, so it does not restart the editing
    // and select the text anew.
    if (m_editing)
        return QWidget::mouseDoubleClickEvent(event);
    startEditing();
    event->accept();
}

void ToolNumberEditWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
    updateEditButton();
    emit mouseEntered();
}

void ToolNumberEditWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
    updateEditButton();
    emit mouseLeft();
}

void ToolNumberEditWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is outside the layout and is placed by hand, 2 pixels from the right edge and
    // centred in height. In a 100 x 32 widget the 20 pixel button lands at (78, 6).
    m_button->move(width() - m_button->width() - 2, (height() - m_button->height()) / 2);
}

void ToolNumberEditWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tool tip is the only translated text here, and updateEditButton sets it again.
    if (event->type() == QEvent::LanguageChange)
        updateEditButton();
}
