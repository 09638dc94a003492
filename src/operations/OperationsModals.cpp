/*
 * Routes modal questions, warnings and dialogs either to an installed hook or to the real box.
 * Each hook lives in a static inside its accessor, which returns it by reference, so it is shared
 * by the whole program and stays installed until replaced or reset.
 */
#include "OperationsModals.h"

#include <widgets/MyMessageBox.h>

#include <QDialog>
#include <QPushButton>

std::function<bool(QWidget *, const QString &, const QString &)> &OperationsModals::question()
{
    static std::function<bool(QWidget *, const QString &, const QString &)> hook;
    return hook;
}

std::function<void(QWidget *, const QString &, const QString &)> &OperationsModals::warning()
{
    static std::function<void(QWidget *, const QString &, const QString &)> hook;
    return hook;
}

std::function<int(QWidget *, const QString &, const QString &, const QStringList &)> &
OperationsModals::choice()
{
    static std::function<int(QWidget *, const QString &, const QString &, const QStringList &)>
        hook;
    return hook;
}

int OperationsModals::choose(QWidget *parent, const QString &title, const QString &text,
                             const QStringList &buttons)
{
    if (choice())
        return choice()(parent, title, text, buttons);
    MyMessageBox box(MyMessageBox::Question, title, text, 0, parent);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons) {
        // The box is the parent, so the buttons die with it when this function returns. The list
        // keeps them in label order for the lookup below.
        auto *button = new QPushButton(label, &box);
        box.addButton(button, MyMessageBox::ActionRole);
        added.append(button);
    }
    box.exec();
    // With the labels "Keep" and "Replace", clicking the second gives 1. A clicked button that is
    // not in the list gives -1.
    return added.indexOf(box.clickedButton());
}

std::function<int(QDialog *)> &OperationsModals::execDialog()
{
    static std::function<int(QDialog *)> hook;
    return hook;
}

bool OperationsModals::ask(QWidget *parent, const QString &title, const QString &text)
{
    if (question())
        return question()(parent, title, text);
    // Every answer other than Yes counts as false.
    return MyMessageBox::questionButtons(parent, title, text, QMessageBox::Yes,
                                         QMessageBox::No) == QMessageBox::Yes;
}

void OperationsModals::warn(QWidget *parent, const QString &title, const QString &text)
{
    if (warning()) {
        warning()(parent, title, text);
        return;
    }
    MyMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

int OperationsModals::exec(QDialog *dialog)
{
    if (execDialog())
        return execDialog()(dialog);
    // Only the result is passed on; the dialog is not deleted here and stays with the caller.
    return dialog->exec();
}

void OperationsModals::reset()
{
    question() = nullptr;
    warning() = nullptr;
    execDialog() = nullptr;
    choice() = nullptr;
}
