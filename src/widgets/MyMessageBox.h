#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

/// The program's modal message box: a centred 90x90 icon above centred, word-wrapped text and a
/// centred row of buttons. Standard buttons use QMessageBox::StandardButton codes; exec() returns
/// the code of the clicked standard button, the ButtonRole of a text button, or 0 when the box is
/// rejected (Escape without an escape button, close box). Texts are plain text unless
/// setTextFormat() says otherwise. GUI thread only.
class MyMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum Icon
    {
        NoIcon = 0,
        Question = 1,
        Information = 2,
        Warning = 3,
        Critical = 4,
        Success = 5
    };
    Q_ENUM(Icon)

    // Numbered apart from QMessageBox::ButtonRole (whose AcceptRole is 0): 0 means "no role",
    // which exec() also returns on rejection.
    enum ButtonRole
    {
        InvalidRole = 0,
        AcceptRole = 1,
        RejectRole = 2,
        DestructiveRole = 3,
        ActionRole = 4,
        HelpRole = 5,
        YesRole = 6,
        NoRole = 7,
        ApplyRole = 8,
        ResetRole = 9,
        NRoles = 10
    };
    Q_ENUM(ButtonRole)

    explicit MyMessageBox(QWidget *parent = nullptr);
    /// `buttons` is an OR of QMessageBox::StandardButton codes (0: none).
    MyMessageBox(Icon icon, const QString &title, const QString &text, int buttons,
                 QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MyMessageBox() override;

    // One-call boxes, run modally; they return exec()'s result.
    static int question(QWidget *parent, const QString &title, const QString &text,
                        int buttons = QMessageBox::Ok, int defaultButton = 0);
    static int information(QWidget *parent, const QString &title, const QString &text,
                           int buttons = QMessageBox::Ok, int defaultButton = 0);
    static int warning(QWidget *parent, const QString &title, const QString &text,
                       int buttons = QMessageBox::Ok, int defaultButton = 0);
    static int critical(QWidget *parent, const QString &title, const QString &text,
                        int buttons = QMessageBox::Ok, int defaultButton = 0);
    // A warning with one OK whose text is HTML: every outside text in it must be escaped.
    static int warningRichText(QWidget *parent, const QString &title, const QString &html);
    // Two standard buttons placed in the order given.
    static int questionButtons(QWidget *parent, const QString &title, const QString &text,
                               int button0, int button1);
    /// `button1` may be 0 for a single button.
    static int informationButtons(QWidget *parent, const QString &title, const QString &text,
                                  int button0, int button1 = 0);
    static int warningButtons(QWidget *parent, const QString &title, const QString &text,
                              int button0, int button1);
    static int criticalButtons(QWidget *parent, const QString &title, const QString &text,
                               int button0, int button1);
    static void about(QWidget *parent, const QString &title, const QString &text);

    // Buttons are owned by the box.
    QPushButton *addStandardButton(int code);
    QPushButton *addStandardButton(int code, ButtonRole role);
    QPushButton *addTextButton(const QString &text, ButtonRole role);
    QPushButton *addTextButton(const QString &text, QMessageBox::ButtonRole role);
    /// Takes ownership of `button`.
    void addButton(QAbstractButton *button, ButtonRole role);
    /// Takes the button out of the box and deletes it later.
    void removeButton(QAbstractButton *button);
    /// Replaces every button by the standard buttons of `buttons`, in a fixed order.
    void setStandardButtons(int buttons);
    int standardButtons() const;
    int standardButton(QAbstractButton *button) const;
    /// The button recorded under `code`, or null.
    QAbstractButton *button(int code) const;
    QList<QAbstractButton *> buttons() const;
    ButtonRole buttonRole(QAbstractButton *button) const;
    void setButtonText(int code, const QString &text);

    void setDefaultButton(int code);
    void setDefaultPushButton(QPushButton *button);
    QPushButton *defaultButton() const;
    /// Escape clicks this button when it is set.
    void setEscapeButton(QAbstractButton *button);
    void setEscapeButton(int code);
    QAbstractButton *escapeButton() const;
    QAbstractButton *clickedButton() const;

    QString text() const;
    void setText(const QString &text);
    QString informativeText() const;
    void setInformativeText(const QString &text);
    QString detailedText() const;
    void setDetailedText(const QString &text);

    Icon icon() const;
    void setIcon(Icon icon);
    QPixmap iconPixmap() const;
    /// A non-null pixmap is shown instead of the icon's image.
    void setIconPixmap(const QPixmap &pixmap);

    Qt::TextFormat textFormat() const;
    void setTextFormat(Qt::TextFormat format);
    Qt::TextInteractionFlags textInteractionFlags() const;
    void setTextInteractionFlags(Qt::TextInteractionFlags flags);

    using QDialog::open;
    /// Opens window-modally; connects finished(int) to `member` of `receiver` when both are given.
    void open(QObject *receiver, const char *member);

signals:
    void buttonClicked(QAbstractButton *button);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onButtonClicked(QAbstractButton *button);
    void onCloseButtonClicked();

private:
    void initUi();
    void updateSize();
    void refreshIcon();
    void forgetButton(QAbstractButton *button);
    static int execTwoButtons(Icon icon, QWidget *parent, const QString &title, const QString &text,
                              int button0, int button1, bool secondOptional);
    static int execOneSet(Icon icon, QWidget *parent, const QString &title, const QString &text,
                          int buttons, int defaultButton, Qt::TextFormat format = Qt::PlainText);

    Icon m_icon = NoIcon;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_informativeLabel = nullptr;
    QLabel *m_detailedLabel = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QList<QAbstractButton *> m_lstButtons;
    QMap<QAbstractButton *, ButtonRole> m_buttonRoles;
    QMap<int, QAbstractButton *> m_standardButtons;
    // Guarded: a removed or replaced button must not leave these dangling.
    QPointer<QAbstractButton> m_clickedButton;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QAbstractButton> m_escapeButton;
    QString m_strText;
    QString m_strInformativeText;
    QString m_strDetailedText;
    QPixmap m_iconPixmap;
    QString m_strInformationIcon;
    QString m_strCriticalIcon;
    QString m_strQuestionIcon;
    QString m_strWarningIcon;
    QString m_strSuccessIcon;
    int m_nIconSize = 90;
};
