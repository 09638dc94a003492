/*
 * Shows the warning, information, yes/no and colour boxes of the edit dialogs. Each kind has a
 * replaceable function: if one is set it answers in place of the box, otherwise the real modal box
 * opens and blocks until the user closes it.
 */
#include "internal/EditModals.h"

#include "internal/EditNames.h"

#include <widgets/MyMessageBox.h>

#include <QColorDialog>
#include <QCoreApplication>

#include <QMessageBox>

EditModals::WarningFn &EditModals::warning()
{
    // Created empty at the first call and returned by reference, so assigning to the result sets
    // the hook for later calls.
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

EditModals::InformationFn &EditModals::information()
{
    static InformationFn hook;
    return hook;
}

void EditModals::inform(QWidget *parent, const QString &title, const QString &text)
{
    if (information())
        return information()(parent, title, text);
    MyMessageBox::information(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

EditModals::ConfirmFn &EditModals::confirmation()
{
    static ConfirmFn hook;
    return hook;
}

bool EditModals::confirm(QWidget *parent, const QString &title, const QString &text)
{
    if (confirmation())
        return confirmation()(parent, title, text);
    // Only Yes counts as agreement; any other result is false.
    return MyMessageBox::information(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::NoButton) == QMessageBox::Yes;
}

EditModals::ColorFn &EditModals::colorPicker()
{
    static ColorFn hook;
    return hook;
}

QColor EditModals::pickColor(QWidget *parent, const QColor &initial, const QString &title)
{
    if (colorPicker())
        return colorPicker()(parent, initial, title);
    // Cancelling yields an invalid QColor, so callers must test isValid() before using it. Note
    // that the initial colour comes first here, but second in the hook.
    return QColorDialog::getColor(initial, parent, title);
}
