#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every modal box the operations list, its cards and the operation dialogs open goes through
// these hooks, so tests answer them instead of blocking in exec(). Empty hooks run the
// program's own boxes. GUI thread only.
struct OperationsModals
{
    // A Yes / No question; true for Yes.
    static std::function<bool(QWidget *parent, const QString &title, const QString &text)> &
    question();
    // A warning with one Ok button.
    static std::function<void(QWidget *parent, const QString &title, const QString &text)> &
    warning();
    // A question answered by one of the text buttons: its index, or -1 when the box was
    // closed otherwise.
    static std::function<int(QWidget *parent, const QString &title, const QString &text,
                             const QStringList &buttons)> &
    choice();
    // Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
    static std::function<int(QDialog *dialog)> &execDialog();

    static bool ask(QWidget *parent, const QString &title, const QString &text);
    static int choose(QWidget *parent, const QString &title, const QString &text,
                      const QStringList &buttons);
    static void warn(QWidget *parent, const QString &title, const QString &text);
    static int exec(QDialog *dialog);
    // Empties every hook.
    static void reset();
};
