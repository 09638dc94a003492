/*
 * Sends message boxes, questions, tool picks and dialog runs to a replaceable function when one is
 * set, and otherwise to the real widgets. Each hook lives in a static inside its accessor, so one
 * assignment affects all callers in the program until reset(). The entry points test their hook on
 * every call. pickTool() and exec() are chained: without a tool hook, the library dialog still
 * runs through the dialog hook.
 */
#include "SectionModals.h"

#include <libraryui/CutterLibWgt.h>
#include <project/Tool.h>
#include <widgets/MyMessageBox.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

// Returns a reference so that a caller can assign to it: `message() = fn` installs a hook. The
// static starts empty on first use, so initialisation order between source files does not matter.
// The other accessors work alike.
SectionModals::MessageFn &SectionModals::message()
{
    static MessageFn fn;
    return fn;
}

SectionModals::QuestionFn &SectionModals::question()
{
    static QuestionFn fn;
    return fn;
}

SectionModals::ChooseToolFn &SectionModals::chooseTool()
{
    static ChooseToolFn fn;
    return fn;
}

SectionModals::ChoiceFn &SectionModals::choice()
{
    static ChoiceFn fn;
    return fn;
}

SectionModals::ExecDialogFn &SectionModals::execDialog()
{
    static ExecDialogFn fn;
    return fn;
}

SectionModals::WarnWithButtonFn &SectionModals::warnWithButton()
{
    static WarnWithButtonFn fn;
    return fn;
}

void SectionModals::inform(QWidget *parent, const QString &title, const QString &text)
{
    if (message())
        return message()(Kind::Information, parent, title, text);
    MyMessageBox::information(parent, title, text, QMessageBox::Ok, 0);
}

void SectionModals::warn(QWidget *parent, const QString &title, const QString &text)
{
    if (message())
        return message()(Kind::Warning, parent, title, text);
    MyMessageBox::warning(parent, title, text, QMessageBox::Ok, 0);
}

void SectionModals::warnRichText(QWidget *parent, const QString &title, const QString &html)
{
    if (message())
        return message()(Kind::Warning, parent, title, html);
    MyMessageBox::warningRichText(parent, title, html);
}

void SectionModals::warn(QWidget *parent, const QString &title, const QString &text, int button)
{
    // The specific hook wins. The plain message hook comes second and does not learn which button
    // was asked for.
    if (warnWithButton())
        return warnWithButton()(parent, title, text, button);
    if (message())
        return message()(Kind::Warning, parent, title, text);
    MyMessageBox::warning(parent, title, text, button, 0);
}

bool SectionModals::ask(QWidget *parent, const QString &title, const QString &text)
{
    if (question())
        return question()(parent, title, text);
    // Any result other than Yes counts as a refusal, including a box closed without an answer.
    return MyMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, 0) ==
           QMessageBox::Yes;
}

bool SectionModals::pickTool(QWidget *parent, const Tool *current, Tool &chosen)
{
    if (chooseTool())
        return chooseTool()(parent, current, chosen);
    CutterLibWgt *library = CutterLibWgt::instance();
    if (!library)
        return false;
    library->setChooseButtonVisible(true);
    library->selectTool(current ? current->getId() : QString(),
                        current ? current->getMaterialPropertyId() : QString());
    // `chosen` is written only on success, so after false the caller's tool is as it was.
    if (exec(library) != QDialog::Accepted || !library->isToolChosen())
        return false;
    chosen = library->chosenTool();
    return true;
}

int SectionModals::choose(QWidget *parent, const QString &title, const QString &text,
                          const QStringList &buttons)
{
    if (choice())
        return choice()(parent, title, text, buttons);
    MyMessageBox box(MyMessageBox::Question, title, text, 0, parent);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons) {
        // The box is the parent and lives on the stack, so the buttons are deleted with it at
        // return.
        auto *button = new QPushButton(label, &box);
        box.addButton(button, MyMessageBox::ActionRole);
        added.append(button);
    }
    box.exec();
    // The position in `added` equals that in `buttons`: a click on the second label gives 1. A
    // clicked button that is not in the list gives -1.
    return added.indexOf(box.clickedButton());
}

int SectionModals::exec(QDialog *dialog)
{
    if (execDialog())
        return execDialog()(dialog);
    return dialog->exec();
}

void SectionModals::reset()
{
    // Assigning nullptr empties a std::function, which then tests false and brings the real box
    // back.
    message() = nullptr;
    question() = nullptr;
    chooseTool() = nullptr;
    choice() = nullptr;
    execDialog() = nullptr;
    warnWithButton() = nullptr;
}
