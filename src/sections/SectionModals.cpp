#include "SectionModals.h"

#include <libraryui/CutterLibWgt.h>
#include <project/Tool.h>
#include <widgets/MyMessageBox.h>

#include <QDialog>
#include <QMessageBox>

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

bool SectionModals::ask(QWidget *parent, const QString &title, const QString &text)
{
    if (question())
        return question()(parent, title, text);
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
    if (library->exec() != QDialog::Accepted || !library->isToolChosen())
        return false;
    chosen = library->chosenTool();
    return true;
}

void SectionModals::reset()
{
    message() = nullptr;
    question() = nullptr;
    chooseTool() = nullptr;
}
