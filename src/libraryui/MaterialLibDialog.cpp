#include "MaterialLibDialog.h"

#include <QCoreApplication>

MaterialLibDialog::MaterialLibDialog(QWidget *parent) : QDialog(parent)
{
    // The dialog's texts share the translation context of its form.
    setWindowTitle(QCoreApplication::translate("MaterialLibDlg", "Material Library"));
}

MaterialLibDialog::~MaterialLibDialog() = default;
