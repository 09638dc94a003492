#pragma once

#include <QProgressDialog>

/// A busy dialog only the program can close: no cancel button, no close button, Escape and
/// the window system's close request are ignored. Window-modal. GUI thread only.
class UnclosableProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit UnclosableProgressDialog(QWidget *parent = nullptr);
    UnclosableProgressDialog(const QString &labelText, const QString &cancelButtonText,
                             int minimum, int maximum, QWidget *parent = nullptr);
    ~UnclosableProgressDialog() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void makeUnclosable();
};
