/*
 * Builds a modal question box and reports the answer by signal rather than by result code. Both
 * buttons end in close(), and the confirm button emits confirmed() before it. Escape and the title
 * bar's close button go through QDialog's own handling, so they count as no confirmation.
 */
#include "BlockingConfirmDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 40;
constexpr int kMinimumWidth = 350;
constexpr int kMessagePointSize = 12;

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

BlockingConfirmDialog::BlockingConfirmDialog(const QString &title, const QString &text,
                                             const QString &confirmText,
                                             const QString &cancelText, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    // setWindowFlags() replaces all flags, so the dialog type is named again; with
    // CustomizeWindowHint the title bar gets just the parts listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("BlockingDialog"));
    setWindowModality(Qt::ApplicationModal);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->setContentsMargins(30, 30, 30, 30);
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pLabel->setWordWrap(true);
    QFont font = m_pLabel->font();
    font.setPointSize(kMessagePointSize);
    m_pLabel->setFont(font);
    m_pConfirm = makeButton(confirmText, "btnMain_BlockingConfirm", this);
    // Without a cancel caption m_pCancel stays null, and cancelButton() returns null, so callers
    // must check it.
    if (!cancelText.isEmpty())
        m_pCancel = makeButton(cancelText, "btnTxt_BlockingCancel", this);
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    row->addStretch();
    row->addWidget(m_pConfirm);
    if (m_pCancel)
        row->addWidget(m_pCancel);
    row->addStretch();
    column->addWidget(m_pLabel);
    column->addLayout(row);
    connect(m_pConfirm, &QPushButton::clicked, this, &BlockingConfirmDialog::onBtnOkClicked);
    if (m_pCancel)
        connect(m_pCancel, &QPushButton::clicked, this, &BlockingConfirmDialog::onBtnCancelClicked);
    // At 350 wide the margins leave 350 - 2 * 30 = 290, enough for two buttons of least width: 120
    // + 20 + 120 = 260.
    setMinimumWidth(kMinimumWidth);
    m_pLabel->setText(text);
}

BlockingConfirmDialog::~BlockingConfirmDialog() = default;

void BlockingConfirmDialog::closeDialog()
{
    close();
}

void BlockingConfirmDialog::setMessageText(const QString &text)
{
    m_pLabel->setText(text);
}

void BlockingConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
}

void BlockingConfirmDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void BlockingConfirmDialog::onBtnOkClicked()
{
    // Directly connected slots run here while the dialog is still open. They must not delete it,
    // since close() follows.
    emit confirmed();
    close();
}

void BlockingConfirmDialog::onBtnCancelClicked()
{
    close();
}
