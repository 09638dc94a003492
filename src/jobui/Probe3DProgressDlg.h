#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Shows that a probe cycle runs, then how it ended. Neither button closes it: the owner reacts
// to sigStopClicked and sigConfirmClicked. GUI thread only.
class Probe3DProgressDlg : public QDialog
{
    Q_OBJECT

public:
    Probe3DProgressDlg(QWidget *parent = nullptr, const QString &text = QString(),
                       const QString &title = QString());

    void setMessage(const QString &text);
    void showInProgress();
    void showComplete();
    void showFailed();

    QProgressBar *progressBar = nullptr;
    QLabel *statusIcon = nullptr;
    QLabel *textLabel = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *confirmButton = nullptr;

signals:
    void sigStopClicked();
    void sigConfirmClicked();

private:
    void showOutcome(bool succeeded);
};
