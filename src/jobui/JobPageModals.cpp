/*
 * Shows the job page's question and warning boxes, or passes the request to a replacement function
 * when one is installed. The replacements live in function-local statics, so they stay in force
 * until reset() empties them.
 */
#include "JobPageModals.h"

JobPageModals::QuestionFn &JobPageModals::question()
{
    // Handed out by reference, so a caller can assign the hook as well as call it; it starts
    // empty.
    static QuestionFn fn;
    return fn;
}

JobPageModals::WarningFn &JobPageModals::warning()
{
    static WarningFn fn;
    return fn;
}

QMessageBox::StandardButton JobPageModals::ask(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon)
{
    // The hook does not receive the icon, and its answer goes back without the check against
    // buttons made below.
    if (question())
        return question()(parent, title, text, buttons, defaultButton);
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.exec();
    // Escape or the close button count as no answer, never as the default.
    QAbstractButton *clicked = box.clickedButton();
    const QMessageBox::StandardButton answer = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    return buttons.testFlag(answer) ? answer : QMessageBox::NoButton;
}

void JobPageModals::warn(QWidget *parent, const QString &title, const QString &text)
{
    if (warning()) {
        warning()(parent, title, text);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void JobPageModals::reset()
{
    question() = {};
    warning() = {};
}
