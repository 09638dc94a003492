#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A question with Cancel and one confirming button, run with exec(). Confirm ends it with
// confirmResult; Cancel, the window's close button and Alt+F4 end it with kCancelled, and
// Escape ends it with kCancelled before the dialog's own Escape handling rejects it (exec()
// then returns 0). The owner reaches the members directly. GUI thread only.
class ConfirmWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCancelled = 15;

    explicit ConfirmWidget(QWidget *parent = nullptr, const QString &text = QString());

    void setMessage(const QString &text);
    void setConfirmText(const QString &text);
    void setConfirmResult(int result);

    QLabel *messageLabel = nullptr;
    QPushButton *confirmButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // Until the owner sets one, Confirm ends the dialog like Cancel.
    qint32 confirmResult = kCancelled;

signals:
    void sigConfirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
