/*
 * Lets the user rename the machine through a small modal dialog. The dialog passes its text to
 * renameMachine(), which checks it, sends the console command and reports the outcome in a message
 * box. Its result decides whether the dialog closes or stays open for another try.
 */
#include "ControlWidget.h"

#include "internal/ControlTexts.h"

#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ControlTexts;

// Returns true once sendCommand() has accepted the line; the machine's own answer is not waited
// for.
bool ControlWidget::renameMachine(const QString &name)
{
    if (name.isEmpty()) {
        MyMessageBox::warning(this, tr(kWarningTitle), tr(kNameEmpty), QMessageBox::Ok);
        return false;
    }
    // The name travels in one console line: a line break would start another command.
    for (const QChar c : name) {
        // "Mill\n2" is refused because the line feed is a control character. The line and
        // paragraph separators have Unicode categories of their own, so they are tested by name.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            MyMessageBox::warning(this, tr(kWarningTitle), tr(kInvalidCharacters), QMessageBox::Ok);
            return false;
        }
    }
    if (!m_pMachineControl
        || !m_pMachineControl->sendCommand(QString::fromLatin1(kRenameCommand).arg(name), false)) {
        MyMessageBox::warning(this, tr(kWarningTitle), tr(kRenameNotSent), QMessageBox::Ok);
        return false;
    }
    MyMessageBox::information(this, tr(kInformationTitle), tr(kRenameSuccess), QMessageBox::Ok);
    return true;
}

void ControlWidget::on_btnImgDevRename_clicked()
{
    // These texts are filed under kRenameContext, where the tr() of this class would not look.
    auto translate = [](const char *text) {
        return QCoreApplication::translate(kRenameContext, text);
    };
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RenameWidget"));
    dialog.resize(400, 114);
    dialog.setWindowTitle(translate(kRenameTitle));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("lineEdit"));
    edit->setMinimumSize(200, 32);
    edit->setMaximumHeight(32);
    // Set before the text, so a longer current name is cut to the limit as well.
    edit->setMaxLength(kMachineNameMaxLength);
    // The whole name, not the header's shortened one.
    edit->setText(m_strDeviceName);
    top->addStretch(1);
    top->addWidget(edit);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    auto *cancel = new QPushButton(translate(kRenameCancel), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *ok = new QPushButton(translate(kRenameOk), &dialog);
    ok->setObjectName(QStringLiteral("btnMainOK"));
    for (QPushButton *button : {cancel, ok}) {
        button->setMinimumSize(97, 32);
        button->setMaximumHeight(32);
        // Return in the field is connected to apply below; an auto-default button could react to
        // the same key press.
        button->setAutoDefault(false);
    }
    bottom->addStretch(1);
    bottom->addWidget(cancel);
    bottom->addWidget(ok);
    layout->addLayout(top);
    layout->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Capturing the dialog by reference holds because exec() keeps this function's frame alive
    // until the dialog ends.
    auto apply = [this, edit, &dialog] {
        if (renameMachine(edit->text()))
            dialog.accept();
    };
    connect(ok, &QPushButton::clicked, &dialog, apply);
    connect(edit, &QLineEdit::returnPressed, &dialog, apply);
    dialog.exec();
}
