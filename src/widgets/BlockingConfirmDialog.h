#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

/// A question that must be answered before the program goes on: a title, a message and a
/// confirm button, with a cancel button when a cancel caption is given. Application-modal and
/// kept on top. Only `confirmed` tells a confirmation apart: exec() returns Rejected for every
/// way of closing. GUI thread only.
class BlockingConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    /// An empty `cancelText` leaves the cancel button out.
    BlockingConfirmDialog(const QString &title, const QString &text, const QString &confirmText,
                          const QString &cancelText, QWidget *parent = nullptr);
    ~BlockingConfirmDialog() override;

    /// Withdraws the prompt without `confirmed`.
    void closeDialog();
    void setMessageText(const QString &text);

    QPushButton *confirmButton() const { return m_pConfirm; }
    QPushButton *cancelButton() const { return m_pCancel; }

signals:
    void confirmed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onBtnOkClicked();
    void onBtnCancelClicked();

private:
    QLabel *m_pLabel = nullptr;
    QPushButton *m_pConfirm = nullptr;
    QPushButton *m_pCancel = nullptr;
};
