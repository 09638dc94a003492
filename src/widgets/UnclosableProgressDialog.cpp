#include "UnclosableProgressDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

UnclosableProgressDialog::UnclosableProgressDialog(QWidget *parent)
    : QProgressDialog(parent)
{
    makeUnclosable();
}

UnclosableProgressDialog::UnclosableProgressDialog(const QString &labelText,
                                                   const QString &cancelButtonText, int minimum,
                                                   int maximum, QWidget *parent)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, parent)
{
    makeUnclosable();
}

UnclosableProgressDialog::~UnclosableProgressDialog() = default;

void UnclosableProgressDialog::makeUnclosable()
{
    setCancelButton(nullptr);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::WindowModal);
}

void UnclosableProgressDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UnclosableProgressDialog::closeEvent(QCloseEvent *event)
{
    // A close from the window system is the user's; only the program may close it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QProgressDialog::closeEvent(event);
}
