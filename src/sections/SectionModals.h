#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;
class Tool;

// Every modal run of the sections, the operations list, its cards and the operation dialogs goes
// through these hooks, so tests answer them instead of blocking. Empty hooks run the program's
// own boxes and the tool library. GUI thread only.
struct SectionModals
{
    enum class Kind { Information, Warning };
    using MessageFn =
        std::function<void(Kind kind, QWidget *parent, const QString &title, const QString &text)>;
    // True for Yes.
    using QuestionFn = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;
    // Runs the library with `current` preselected; true and `chosen` filled when a tool was chosen.
    using ChooseToolFn = std::function<bool(QWidget *parent, const Tool *current, Tool &chosen)>;
    // A question answered by one of the text buttons: its index, or -1 when the box was closed
    // otherwise.
    using ChoiceFn = std::function<int(QWidget *parent, const QString &title, const QString &text,
                                       const QStringList &buttons)>;
    // Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
    using ExecDialogFn = std::function<int(QDialog *dialog)>;
    // A warning whose single button is not OK: `button` is its QMessageBox::StandardButton.
    using WarnWithButtonFn = std::function<void(QWidget *parent, const QString &title,
                                                const QString &text, int button)>;

    static MessageFn &message();
    static QuestionFn &question();
    static ChooseToolFn &chooseTool();
    static ChoiceFn &choice();
    static ExecDialogFn &execDialog();
    static WarnWithButtonFn &warnWithButton();

    static void inform(QWidget *parent, const QString &title, const QString &text);
    static void warn(QWidget *parent, const QString &title, const QString &text);
    // A warning whose text is HTML (every outside text in it escaped); the message hook gets
    // the HTML.
    static void warnRichText(QWidget *parent, const QString &title, const QString &html);
    // Unset warnWithButton: the message hook takes it as a plain warning.
    static void warn(QWidget *parent, const QString &title, const QString &text, int button);
    static bool ask(QWidget *parent, const QString &title, const QString &text);
    static bool pickTool(QWidget *parent, const Tool *current, Tool &chosen);
    static int choose(QWidget *parent, const QString &title, const QString &text,
                      const QStringList &buttons);
    static int exec(QDialog *dialog);
    // Empties every hook.
    static void reset();
};
