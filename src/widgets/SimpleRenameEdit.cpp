#include "SimpleRenameEdit.h"

#include "TooltipLabel.h"
#include "internal/WidgetClock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

namespace {

const char kLabelStyle[] = "QLabel { padding: 2px; }";
const char kLineEditStyle[] = "QLineEdit { border: 1px solid #4F94F8; }";
// A second press closer than this to the previous one is part of a double click.
constexpr qint64 kQuickPressMs = 300;
constexpr int kRenameDelayMs = 500;

bool isInsideMenu(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMenu *>(w))
            return true;
    }
    return false;
}

} // namespace

SimpleRenameEdit::SimpleRenameEdit(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    nameLabel = new TooltipLabel(this);
    nameLabel->setStyleSheet(QLatin1String(kLabelStyle));
    layout->addWidget(nameLabel);

    lineEdit = new QLineEdit(this);
    lineEdit->setStyleSheet(QLatin1String(kLineEditStyle));
    lineEdit->hide();
    connect(lineEdit, &QLineEdit::editingFinished, this, [this] {
        // Focus moving into a pop-up (a completer, a context menu) does not end the edit.
        if (!QApplication::activePopupWidget())
            commitEdit();
    });

    renameTimer.setSingleShot(true);
    connect(&renameTimer, &QTimer::timeout, this, &SimpleRenameEdit::onRenameTimerTimeout);
    nLastPressMs = WidgetClock::nowMs();

    layout->addWidget(lineEdit);
    qApp->installEventFilter(this);

    nameLabel->setTooltipText(text);
    lineEdit->setText(text);
}

SimpleRenameEdit::~SimpleRenameEdit()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void SimpleRenameEdit::setText(const QString &text)
{
    nameLabel->setTooltipText(text);
    lineEdit->setText(text);
}

QString SimpleRenameEdit::text() const
{
    return nameLabel->tooltipText();
}

void SimpleRenameEdit::startEditing()
{
    strOldName = text();
    nameLabel->hide();
    lineEdit->show();
    lineEdit->setFocus(Qt::OtherFocusReason);
    lineEdit->selectAll();
}

void SimpleRenameEdit::onRenameTimerTimeout()
{
    startEditing();
}

bool SimpleRenameEdit::isRenamePending() const
{
    return renameTimer.isActive();
}

bool SimpleRenameEdit::isEditing() const
{
    return !lineEdit->isHidden();
}

void SimpleRenameEdit::commitEdit()
{
    QString newName = lineEdit->text().trimmed();
    if (newName.isEmpty())
        newName = strOldName;

    // Hiding the focused line edit would otherwise report a second end of editing.
    const bool wasBlocked = lineEdit->blockSignals(true);
    nameLabel->setTooltipText(newName);
    lineEdit->setText(newName);
    lineEdit->hide();
    nameLabel->show();

    const QString oldName = strOldName;
    if (newName != oldName)
        emit textChanged(newName);
    emit editingFinished(oldName, newName);
    lineEdit->blockSignals(wasBlocked);
}

bool SimpleRenameEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !isEditing() || !lineEdit->isVisible())
        return QWidget::eventFilter(watched, event);

    const QPoint globalPos = static_cast<QMouseEvent *>(event)->globalPos();
    if (QWidget *popup = QApplication::activePopupWidget()) {
        if (popup->rect().contains(popup->mapFromGlobal(globalPos)))
            return QWidget::eventFilter(watched, event);
    }
    if (isInsideMenu(QApplication::widgetAt(globalPos)))
        return QWidget::eventFilter(watched, event);
    if (!lineEdit->rect().contains(lineEdit->mapFromGlobal(globalPos)))
        commitEdit();
    return QWidget::eventFilter(watched, event);
}

void SimpleRenameEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        event->ignore();
        return;
    }

    const qint64 now = WidgetClock::nowMs();
    const qint64 sincePrevious = now - nLastPressMs;
    nLastPressMs = now;
    if (sincePrevious < kQuickPressMs) {
        renameTimer.stop();
    } else {
        if (qualifiesForRename(event->pos()))
            renameTimer.start(kRenameDelayMs);
        else
            renameTimer.stop();
        QWidget::mousePressEvent(event);
    }
    // The list below must see the press too, so that it selects the row.
    event->ignore();
}

bool SimpleRenameEdit::qualifiesForRename(const QPoint &pos) const
{
    QListWidget *list = nullptr;
    for (QWidget *w = parentWidget(); w && !list; w = w->parentWidget())
        list = qobject_cast<QListWidget *>(w);
    if (!list)
        return false;
    const QPoint inViewport = list->viewport()->mapFromGlobal(mapToGlobal(pos));
    const QListWidgetItem *item = list->itemAt(inViewport);
    return item && item->isSelected() && list->selectedItems().size() == 1;
}

void SimpleRenameEdit::mouseMoveEvent(QMouseEvent *event)
{
    renameTimer.stop();
    QWidget::mouseMoveEvent(event);
    event->ignore();
}

void SimpleRenameEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    renameTimer.stop();
    QWidget::mouseDoubleClickEvent(event);
    event->ignore();
}
