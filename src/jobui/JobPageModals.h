#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every modal box of the job page goes through these hooks, so tests answer them instead of
// blocking. Empty hooks run the program's own boxes. GUI thread only.
struct JobPageModals
{
    using QuestionFn = std::function<QMessageBox::StandardButton(
        QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)>;
    using WarningFn = std::function<void(QWidget *parent, const QString &title, const QString &text)>;

    static QuestionFn &question();
    static WarningFn &warning();

    // The clicked button; closing the box gives QMessageBox::NoButton.
    static QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           QMessageBox::Icon icon = QMessageBox::Question);
    static void warn(QWidget *parent, const QString &title, const QString &text);
    static void reset();
};
