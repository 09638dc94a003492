#include "EditModals.h"

#include "EditNames.h"

#include <widgets/MyMessageBox.h>

#include <QCoreApplication>

#include <QMessageBox>

EditModals::WarningFn &EditModals::warning()
{
    static WarningFn hook;
    return hook;
}

void EditModals::warn(QWidget *parent, const QString &title, const QString &text)
{
    if (warning()) {
        warning()(parent, title, text);
        return;
    }
    MyMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void EditModals::warnNoSelection(QWidget *parent)
{
    warn(parent, QCoreApplication::translate(EditNames::kTextContext, EditNames::kNoGraphicsTitle),
         QCoreApplication::translate(EditNames::kTextContext, EditNames::kNoGraphicsText));
}
