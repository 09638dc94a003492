#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// Asks for another name for a program about to be uploaded under a name the machine already
// holds. The caller's validator decides: it returns an error text for a refused name, an
// empty text for an accepted one, and runs on every change of the text; OK closes the dialog
// only when it has no objection. GUI thread only.
class UploadRenameDialog : public QDialog
{
public:
    using Validator = std::function<QString(const QString &name)>;

    // validator must be callable.
    UploadRenameDialog(const QString &sourceName, const QString &proposedName, Validator validator,
                       QWidget *parent = nullptr);

    // The name as typed, not trimmed.
    QString newFileName() const;
    // Runs the validator on the current name, shows its answer and returns it.
    QString validateFileName();

    void accept() override;

    static constexpr int kWidth = 520;
    static constexpr int kNameWidth = 448;

private:
    Validator m_validator;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_errorLabel = nullptr;
};
