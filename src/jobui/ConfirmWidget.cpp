/*
 * Builds a small question dialog of fixed size and turns button clicks, keys and closing into
 * calls of done(). The owner sets the texts and the confirming result before exec(); the result is
 * read when the button is clicked.
 */
#include "ConfirmWidget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmWidget::ConfirmWidget(QWidget *parent, const QString &text)
    : QDialog(parent)
{
    setFixedSize(500, 180);
    setWindowTitle(tr("Start probing"));
    messageLabel = new QLabel(text, this);
    messageLabel->setObjectName(QStringLiteral("ConfirmWidget_label"));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    confirmButton = new QPushButton(tr("Confirm && Start"), this);
    confirmButton->setObjectName(QStringLiteral("btnMainConfirmWidget"));
    // At least 130 wide: the owners' longer captions must not be cut off.
    confirmButton->setMinimumWidth(130);
    confirmButton->setFixedHeight(32);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("btnTxtCancel"));
    cancelButton->setFixedSize(104, 32);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(confirmButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);

    // Connected before the closing lambda, and Qt runs slots in connection order, so directly
    // connected listeners of sigConfirm run while the dialog is still open and can still change
    // confirmResult.
    connect(confirmButton, &QPushButton::clicked, this, &ConfirmWidget::sigConfirm);
    connect(confirmButton, &QPushButton::clicked, this, [this] { done(confirmResult); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(kCancelled); });
}

void ConfirmWidget::setMessage(const QString &text)
{
    messageLabel->setText(text);
}

// A single ampersand marks the shortcut key; a literal one must be doubled, as in the
// constructor's caption.
void ConfirmWidget::setConfirmText(const QString &text)
{
    confirmButton->setText(text);
}

void ConfirmWidget::setConfirmResult(int result)
{
    confirmResult = result;
}

void ConfirmWidget::keyPressEvent(QKeyEvent *event)
{
    const bool altF4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier;
    if (event->key() == Qt::Key_Escape || altF4)
        done(kCancelled);
    QDialog::keyPressEvent(event);
}

void ConfirmWidget::closeEvent(QCloseEvent *event)
{
    // Hides the dialog first, so the base handler finds it hidden and accepts the event without
    // calling reject(), which would replace the result with 0.
    done(kCancelled);
    QDialog::closeEvent(event);
}
