/*
 * Implements a message box on top of QDialog with its own layout, icons and button bookkeeping.
 * The static helpers build a box on the stack, run it modally and return the result. Each button
 * is recorded in a list and a role map, and standard buttons also in a map from code to button; a
 * click ends in onButtonClicked(), which turns these records into the dialog result. Text and
 * visibility changes feed updateSize(), which derives the window size from the visible texts, the
 * icon and the button row. initUi() has to run before anything that touches the labels or the
 * button row.
 */
#include "MyMessageBox.h"

#include "internal/Log.h"
#include "internal/Resources.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

constexpr int kMinBoxWidth = 500;
constexpr int kMinBoxHeight = 288;
// Equals the minimum box width less the 30-pixel margins on both sides: 500 - 60.
constexpr int kTextWidth = 440;
// Fixed chrome around the texts: top and bottom spacing, button row and the gaps between.
constexpr int kFixedHeight = 121;
constexpr int kButtonRowMargin = 60;
// Share of the screen's available height that the box may ask for, in percent.
constexpr int kMaxScreenPercent = 70;

// The style template below selects the label by this name, so the two have to change together.
const char *const kIconLabelName = "mymessageBoxIconLabel";
const char *const kIconLabelStyleTemplate =
    "QLabel#mymessageBoxIconLabel { image: url(%1); background: transparent; "
    "min-width: %2px; max-width: %3px; min-height: %4px; max-height: %5px; padding: 0px; }";

// One row per standard button. The text is the untranslated source string; QT_TRANSLATE_NOOP marks
// it for extraction and addStandardButton() translates it when the button is made.
struct StandardButtonInfo
{
    int code;
    const char *text;
    MyMessageBox::ButtonRole role;
};

// Listed in the left-to-right order setStandardButtons() places them in.
const StandardButtonInfo kStandardButtons[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("MyMessageBox", "Ok"), MyMessageBox::AcceptRole},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("MyMessageBox", "Save"), MyMessageBox::AcceptRole},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("MyMessageBox", "SaveAll"), MyMessageBox::AcceptRole},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("MyMessageBox", "Open"), MyMessageBox::AcceptRole},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("MyMessageBox", "Yes"), MyMessageBox::AcceptRole},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("MyMessageBox", "YesToAll"),
     MyMessageBox::AcceptRole},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("MyMessageBox", "Apply"), MyMessageBox::ApplyRole},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("MyMessageBox", "Retry"), MyMessageBox::ActionRole},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("MyMessageBox", "Ignore"), MyMessageBox::ActionRole},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("MyMessageBox", "Close"), MyMessageBox::RejectRole},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("MyMessageBox", "Cancel"), MyMessageBox::RejectRole},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("MyMessageBox", "Discard"),
     MyMessageBox::DestructiveRole},
    {QMessageBox::No, QT_TRANSLATE_NOOP("MyMessageBox", "No"), MyMessageBox::RejectRole},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("MyMessageBox", "NoToAll"), MyMessageBox::RejectRole},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("MyMessageBox", "Abort"), MyMessageBox::ActionRole},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("MyMessageBox", "Help"), MyMessageBox::HelpRole},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("MyMessageBox", "Reset"), MyMessageBox::ResetRole},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("MyMessageBox", "RestoreDefaults"),
     MyMessageBox::ResetRole},
};

// Matches one exact code, so a combination such as Ok | Cancel finds nothing. The pointer refers
// to the static table and must not be deleted.
const StandardButtonInfo *findStandardButton(int code)
{
    for (const StandardButtonInfo &info : kStandardButtons) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

// The fixed width makes the text wrap at the same width that updateSize() measures with.
QLabel *makeTextLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedWidth(kTextWidth);
    // Texts often carry file names or machine replies; only callers that ask get rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Creates a box without buttons; the caller adds them afterwards, as execTwoButtons() and about()
// do.
MyMessageBox::MyMessageBox(QWidget *parent) : QDialog(parent, Qt::WindowFlags())
{
    initUi();
    setMinimumSize(kMinBoxWidth, kMinBoxHeight);
    updateSize();
}

MyMessageBox::MyMessageBox(Icon icon, const QString &title, const QString &text, int buttons,
                           QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_icon(icon), m_strText(text)
{
    // The order matters from here on: initUi() creates the labels and the button row, the next two
    // calls fill them, and updateSize() measures the outcome.
    setWindowTitle(title);
    initUi();
    setStandardButtons(buttons);
    refreshIcon();
    setMinimumSize(kMinBoxWidth, kMinBoxHeight);
    updateSize();
}

MyMessageBox::~MyMessageBox() = default;

void MyMessageBox::initUi()
{
    initWidgetResources();
    m_strInformationIcon = QStringLiteral(":/images/Basic/msgInfo.svg");
    m_strCriticalIcon = QStringLiteral(":/images/Basic/msgCritical.svg");
    m_strQuestionIcon = QStringLiteral(":/images/Basic/msgQuestion.svg");
    m_strWarningIcon = QStringLiteral(":/images/Basic/msgWarning.svg");
    m_strSuccessIcon = QStringLiteral(":/images/Basic/msgSuccess.svg");

    // Removes the "?" title bar button that Windows dialogs may otherwise carry.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    auto *contentWidget = new QWidget(this);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    auto *contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(30, 0, 30, 0);
    contentLayout->addSpacing(33);

    auto *iconSection = new QWidget(contentWidget);
    iconSection->setObjectName(QStringLiteral("iconSection"));
    auto *iconLayout = new QVBoxLayout(iconSection);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setAlignment(Qt::AlignCenter);
    m_iconLabel = new QLabel(iconSection);
    m_iconLabel->setObjectName(QLatin1String(kIconLabelName));
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setFixedSize(m_nIconSize, m_nIconSize);
    m_iconLabel->setScaledContents(true);
    iconLayout->addWidget(m_iconLabel);
    // The icon, text and button sections share the same stretch factor, so spare height is spread
    // over all three.
    contentLayout->addWidget(iconSection, 1);

    auto *contentSection = new QWidget(contentWidget);
    contentSection->setObjectName(QStringLiteral("contentSection"));
    auto *textLayout = new QVBoxLayout(contentSection);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setAlignment(Qt::AlignCenter);
    m_textLabel = makeTextLabel(contentSection, m_strText);
    m_textLabel->setObjectName(QStringLiteral("mymessageBoxTextLabel"));
    m_informativeLabel = makeTextLabel(contentSection, QString());
    m_informativeLabel->setObjectName(QStringLiteral("mymessageBoxInformativeLabel"));
    // The two extra labels stay hidden until they receive text, which keeps them out of both the
    // layout and the height sum.
    m_informativeLabel->hide();
    m_detailedLabel = makeTextLabel(contentSection, QString());
    m_detailedLabel->setObjectName(QStringLiteral("mymessageBoxDetailedLabel"));
    m_detailedLabel->hide();
    textLayout->addWidget(m_textLabel);
    textLayout->addWidget(m_informativeLabel);
    textLayout->addWidget(m_detailedLabel);
    contentLayout->addWidget(contentSection, 1);

    auto *buttonSection = new QWidget(contentWidget);
    buttonSection->setObjectName(QStringLiteral("buttonSection"));
    auto *buttonLayout = new QVBoxLayout(buttonSection);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setAlignment(Qt::AlignCenter | Qt::AlignBottom);
    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setObjectName(QStringLiteral("buttonRowLayout"));
    m_buttonRow->setSpacing(10);
    m_buttonRow->setAlignment(Qt::AlignCenter);
    buttonLayout->addLayout(m_buttonRow);
    contentLayout->addWidget(buttonSection, 1);

    contentLayout->addSpacing(24);
    m_mainLayout->addWidget(contentWidget);
}

// Works out the height from the texts and icon and the width from the button row. With no icon and
// 20 pixels of text, 121 + 20 = 141 is raised to 288; with 700 pixels of text, 821 is cut to 700
// on a screen with 1000 available. Called again whenever a text changes, so the box can shrink as
// well as grow.
void MyMessageBox::updateSize()
{
    const int iconPart = (m_icon != NoIcon && m_iconLabel->isVisibleTo(this)) ? m_nIconSize : 0;

    int textParts = 0;
    for (QLabel *label : {m_textLabel, m_informativeLabel, m_detailedLabel}) {
        // isVisibleTo: the rule must hold before the box is first shown, too.
        if (!label || !label->isVisibleTo(this) || label->text().isEmpty())
            continue;
        label->setFixedWidth(kTextWidth);
        // A label counts for at least one line of its font, even if heightForWidth() reports less.
        textParts += qMax(label->heightForWidth(kTextWidth), QFontMetrics(label->font()).height());
    }

    int height = qMax(kFixedHeight + textParts + iconPart, kMinBoxHeight);
    // Without a primary screen the height is left uncapped.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = qMin(height, screen->availableGeometry().height() * kMaxScreenPercent / 100);

    // The row caches its hint until the next layout pass; button texts may have changed since.
    m_buttonRow->invalidate();
    // A button row of 480 pixels gives 540, while one of 300 stays at the 500 minimum.
    const int width = qMax(m_buttonRow->sizeHint().width() + kButtonRowMargin, kMinBoxWidth);
    // Set anew on each call, so the minimum also drops back when the buttons get narrower.
    setMinimumWidth(width);
    resize(width, height);
}

// Draws the icon in one of two ways: a custom pixmap takes precedence, otherwise the image for
// m_icon is set through the style sheet. Each way first removes what the other may have left on
// the label.
void MyMessageBox::refreshIcon()
{
    m_iconLabel->setFixedSize(m_nIconSize, m_nIconSize);

    if (!m_iconPixmap.isNull()) {
        // Drop an image set by an earlier icon so it is not drawn under the pixmap.
        m_iconLabel->setStyleSheet(QString());
        // Keeps the proportions, so a 200 x 100 pixmap fills the icon width and half its height.
        m_iconLabel->setPixmap(m_iconPixmap.scaled(m_nIconSize, m_nIconSize, Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
        m_iconLabel->show();
        return;
    }

    QString path;
    switch (m_icon) {
    case Question:
        path = m_strQuestionIcon;
        break;
    case Information:
        path = m_strInformationIcon;
        break;
    case Warning:
        path = m_strWarningIcon;
        break;
    case Critical:
        path = m_strCriticalIcon;
        break;
    case Success:
        path = m_strSuccessIcon;
        break;
    case NoIcon:
        break;
    }
    // NoIcon leaves the path empty; hiding the label also makes updateSize() reserve no room for
    // it.
    if (path.isEmpty()) {
        m_iconLabel->hide();
        return;
    }
    // Removes a pixmap left from an earlier setIconPixmap().
    m_iconLabel->clear();
    const QString size = QString::number(m_nIconSize);
    m_iconLabel->setStyleSheet(
        QString::fromLatin1(kIconLabelStyleTemplate).arg(path, size, size, size, size));
    // An icon chosen after NoIcon must come back.
    m_iconLabel->show();
}

// Shared body of the helpers that take a button mask. Blocks until the box is closed and returns
// the clicked button's code, or QDialog::Rejected, which is 0, when it is dismissed without a
// button.
int MyMessageBox::execOneSet(Icon icon, QWidget *parent, const QString &title, const QString &text,
                             int buttons, int defaultButton, Qt::TextFormat format)
{
    MyMessageBox box(icon, title, text, buttons, parent,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The constructor measured the text as plain text, tags included. The format has to be set
    // before setText(), whose updateSize() call then measures the rendered markup.
    if (format != Qt::PlainText) {
        // Laid out again: the size of marked-up text is that of what it shows.
        box.setTextFormat(format);
        box.setText(text);
    }
    // Code 0 matches none of the buttons made from the mask, so no default is chosen here.
    box.setDefaultButton(defaultButton);
    return box.exec();
}

// Shared body of the helpers that take two single codes. The buttons appear in argument order, not
// in the order of kStandardButtons. With secondOptional set, a button1 of 0 means a box with one
// button.
int MyMessageBox::execTwoButtons(Icon icon, QWidget *parent, const QString &title,
                                 const QString &text, int button0, int button1, bool secondOptional)
{
    MyMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    box.addStandardButton(button0);
    if (button1 != 0 || !secondOptional)
        box.addStandardButton(button1);
    // Adding buttons does not resize the box, so the width is worked out once the row is complete.
    box.updateSize();
    return box.exec();
}

int MyMessageBox::question(QWidget *parent, const QString &title, const QString &text, int buttons,
                           int defaultButton)
{
    return execOneSet(Question, parent, title, text, buttons, defaultButton);
}

int MyMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                              int buttons, int defaultButton)
{
    return execOneSet(Information, parent, title, text, buttons, defaultButton);
}

int MyMessageBox::warning(QWidget *parent, const QString &title, const QString &text, int buttons,
                          int defaultButton)
{
    return execOneSet(Warning, parent, title, text, buttons, defaultButton);
}

// The text is rendered as markup, so callers must escape file names or other plain text they put
// into it.
int MyMessageBox::warningRichText(QWidget *parent, const QString &title, const QString &html)
{
    return execOneSet(Warning, parent, title, html, QMessageBox::Ok, 0, Qt::RichText);
}

int MyMessageBox::critical(QWidget *parent, const QString &title, const QString &text, int buttons,
                           int defaultButton)
{
    return execOneSet(Critical, parent, title, text, buttons, defaultButton);
}

int MyMessageBox::questionButtons(QWidget *parent, const QString &title, const QString &text,
                                  int button0, int button1)
{
    return execTwoButtons(Question, parent, title, text, button0, button1, false);
}

int MyMessageBox::informationButtons(QWidget *parent, const QString &title, const QString &text,
                                     int button0, int button1)
{
    // The one caller that passes true: a button1 of 0 leaves a single button here.
    return execTwoButtons(Information, parent, title, text, button0, button1, true);
}

int MyMessageBox::warningButtons(QWidget *parent, const QString &title, const QString &text,
                                 int button0, int button1)
{
    return execTwoButtons(Warning, parent, title, text, button0, button1, false);
}

int MyMessageBox::criticalButtons(QWidget *parent, const QString &title, const QString &text,
                                  int button0, int button1)
{
    return execTwoButtons(Critical, parent, title, text, button0, button1, false);
}

void MyMessageBox::about(QWidget *parent, const QString &title, const QString &text)
{
    MyMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.addStandardButton(QMessageBox::Ok, AcceptRole);
    box.exec();
}

// Takes the role from the table. A code that is not listed is logged and still gets a button,
// without text and with ActionRole.
QPushButton *MyMessageBox::addStandardButton(int code)
{
    const StandardButtonInfo *info = findStandardButton(code);
    if (!info)
        qCDebug(lcWidgets) << "MyMessageBox: no text for standard button code" << code;
    return addStandardButton(code, info ? info->role : ActionRole);
}

QPushButton *MyMessageBox::addStandardButton(int code, ButtonRole role)
{
    const StandardButtonInfo *info = findStandardButton(code);
    // The texts were marked under the MyMessageBox context, which is the one this class's tr()
    // looks in.
    auto *pushButton = new QPushButton(info ? tr(info->text) : QString(), this);
    addButton(pushButton, role);
    m_standardButtons.insert(code, pushButton);
    return pushButton;
}

// Such a button has no standard code, so clicking it ends the dialog with the value of its role.
QPushButton *MyMessageBox::addTextButton(const QString &text, ButtonRole role)
{
    auto *pushButton = new QPushButton(text, this);
    addButton(pushButton, role);
    return pushButton;
}

// Maps the roles by name, so the code does not depend on both enums using the same numbers. Roles
// without a counterpart here become InvalidRole.
QPushButton *MyMessageBox::addTextButton(const QString &text, QMessageBox::ButtonRole role)
{
    ButtonRole ownRole = InvalidRole;
    switch (role) {
    case QMessageBox::AcceptRole:
        ownRole = AcceptRole;
        break;
    case QMessageBox::RejectRole:
        ownRole = RejectRole;
        break;
    case QMessageBox::DestructiveRole:
        ownRole = DestructiveRole;
        break;
    case QMessageBox::ActionRole:
        ownRole = ActionRole;
        break;
    case QMessageBox::HelpRole:
        ownRole = HelpRole;
        break;
    case QMessageBox::YesRole:
        ownRole = YesRole;
        break;
    case QMessageBox::NoRole:
        ownRole = NoRole;
        break;
    case QMessageBox::ResetRole:
        ownRole = ResetRole;
        break;
    case QMessageBox::ApplyRole:
        ownRole = ApplyRole;
        break;
    default:
        break;
    }
    return addTextButton(text, ownRole);
}

// The common end of all the adding methods: it records the button, places it at the right end of
// the row and routes its click to onButtonClicked(). Null is ignored.
void MyMessageBox::addButton(QAbstractButton *button, ButtonRole role)
{
    if (!button)
        return;
    m_lstButtons.append(button);
    m_buttonRoles.insert(button, role);
    m_buttonRow->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, button] { onButtonClicked(button); });
}

// Drops each reference the box holds to the button, so that none dangles once it is deleted.
// Deleting it is left to the caller.
void MyMessageBox::forgetButton(QAbstractButton *button)
{
    m_lstButtons.removeAll(button);
    m_buttonRoles.remove(button);
    // This map is keyed by code, so the button has to be searched for by value; erase() returns
    // the next valid iterator, which is why the increment sits in the else branch.
    for (auto it = m_standardButtons.begin(); it != m_standardButtons.end();) {
        if (it.value() == button)
            it = m_standardButtons.erase(it);
        else
            ++it;
    }
    if (m_clickedButton == button)
        m_clickedButton = nullptr;
    if (m_defaultButton == button)
        m_defaultButton = nullptr;
    if (m_escapeButton == button)
        m_escapeButton = nullptr;
    m_buttonRow->removeWidget(button);
}

void MyMessageBox::removeButton(QAbstractButton *button)
{
    // Buttons that were not added to this box are left alone.
    if (!button || !m_lstButtons.contains(button))
        return;
    forgetButton(button);
    button->hide();
    // Deferred, because a slot may remove a button while that button's click is still being
    // delivered.
    button->deleteLater();
}

// Replaces the whole row, including text buttons added earlier, and deletes the old buttons at
// once, unlike removeButton().
void MyMessageBox::setStandardButtons(int buttons)
{
    // Iterates over a copy because forgetButton() removes entries from m_lstButtons.
    const QList<QAbstractButton *> old = m_lstButtons;
    for (QAbstractButton *button : old) {
        forgetButton(button);
        delete button;
    }
    m_lstButtons.clear();
    m_buttonRoles.clear();
    m_standardButtons.clear();

    // Walking the table rather than the mask fixes the order: Cancel | Ok still places Ok to the
    // left of Cancel. Bits that match no row are ignored.
    for (const StandardButtonInfo &info : kStandardButtons) {
        if (buttons & info.code)
            addStandardButton(info.code);
    }
}

// Rebuilds the mask from the buttons present now; text buttons contribute nothing.
int MyMessageBox::standardButtons() const
{
    int codes = 0;
    for (auto it = m_standardButtons.cbegin(); it != m_standardButtons.cend(); ++it)
        codes |= it.key();
    return codes;
}

// Returns 0 for null and for buttons without a standard code; onButtonClicked() uses that to fall
// back to the role.
int MyMessageBox::standardButton(QAbstractButton *button) const
{
    if (!button)
        return 0;
    return m_standardButtons.key(button, 0);
}

// Null when the box has no button for the code, which the callers below rely on.
QAbstractButton *MyMessageBox::button(int code) const
{
    return m_standardButtons.value(code, nullptr);
}

QList<QAbstractButton *> MyMessageBox::buttons() const
{
    return m_lstButtons;
}

MyMessageBox::ButtonRole MyMessageBox::buttonRole(QAbstractButton *button) const
{
    return m_buttonRoles.value(button, InvalidRole);
}

void MyMessageBox::setButtonText(int code, const QString &text)
{
    QAbstractButton *target = button(code);
    if (!target)
        return;
    target->setText(text);
    // A hidden box is measured again in showEvent(), so resizing can wait until then.
    if (isVisible())
        updateSize();
}

void MyMessageBox::setDefaultButton(int code)
{
    // The cast yields null for a missing button too, so an unknown code keeps the current default.
    if (auto *pushButton = qobject_cast<QPushButton *>(button(code))) {
        m_defaultButton = pushButton;
        pushButton->setDefault(true);
        pushButton->setFocus(Qt::OtherFocusReason);
    }
}

// Unlike the variant that takes a code, this one accepts null, which clears the stored button.
void MyMessageBox::setDefaultPushButton(QPushButton *button)
{
    m_defaultButton = button;
    if (button) {
        button->setDefault(true);
        button->setFocus(Qt::OtherFocusReason);
    }
}

QPushButton *MyMessageBox::defaultButton() const
{
    return m_defaultButton;
}

// Stores the pointer without checking that the button belongs to this box. keyPressEvent() clicks
// it on Escape; null restores the plain rejection.
void MyMessageBox::setEscapeButton(QAbstractButton *button)
{
    m_escapeButton = button;
}

void MyMessageBox::setEscapeButton(int code)
{
    // A code without a button gives null and so clears the escape button.
    m_escapeButton = button(code);
}

QAbstractButton *MyMessageBox::escapeButton() const
{
    return m_escapeButton;
}

QAbstractButton *MyMessageBox::clickedButton() const
{
    return m_clickedButton;
}

QString MyMessageBox::text() const
{
    return m_strText;
}

void MyMessageBox::setText(const QString &text)
{
    m_strText = text;
    m_textLabel->setText(text);
    updateSize();
}

QString MyMessageBox::informativeText() const
{
    return m_strInformativeText;
}

void MyMessageBox::setInformativeText(const QString &text)
{
    m_strInformativeText = text;
    m_informativeLabel->setText(text);
    // Visibility has to be set before updateSize(), which skips hidden labels. An empty text hides
    // the label and gives its height back.
    m_informativeLabel->setVisible(!text.isEmpty());
    updateSize();
}

QString MyMessageBox::detailedText() const
{
    return m_strDetailedText;
}

void MyMessageBox::setDetailedText(const QString &text)
{
    m_strDetailedText = text;
    m_detailedLabel->setText(text);
    m_detailedLabel->setVisible(!text.isEmpty());
    updateSize();
}

MyMessageBox::Icon MyMessageBox::icon() const
{
    return m_icon;
}

// Does not resize the box; the icon's height is counted at the next updateSize(), at the latest
// when the box is shown. A custom pixmap, if set, stays on display.
void MyMessageBox::setIcon(Icon icon)
{
    m_icon = icon;
    refreshIcon();
}

QPixmap MyMessageBox::iconPixmap() const
{
    return m_iconPixmap;
}

// A null pixmap ends the override and brings back the image that belongs to m_icon.
void MyMessageBox::setIconPixmap(const QPixmap &pixmap)
{
    m_iconPixmap = pixmap;
    refreshIcon();
}

Qt::TextFormat MyMessageBox::textFormat() const
{
    // Reading one label is enough, since setTextFormat() gives all three the same format.
    return m_textLabel->textFormat();
}

// Leaves the size as it is; execOneSet() therefore sets the text after the format.
void MyMessageBox::setTextFormat(Qt::TextFormat format)
{
    for (QLabel *label : {m_textLabel, m_informativeLabel, m_detailedLabel})
        label->setTextFormat(format);
}

Qt::TextInteractionFlags MyMessageBox::textInteractionFlags() const
{
    return m_textLabel->textInteractionFlags();
}

void MyMessageBox::setTextInteractionFlags(Qt::TextInteractionFlags flags)
{
    for (QLabel *label : {m_textLabel, m_informativeLabel, m_detailedLabel})
        label->setTextInteractionFlags(flags);
}

// Shows the box without blocking and reports the result through finished(int). The member string
// has to come from the SLOT() or SIGNAL() macro. The unique connection keeps a box that is opened
// repeatedly with the same receiver from calling it more than once.
void MyMessageBox::open(QObject *receiver, const char *member)
{
    if (receiver && member)
        connect(this, SIGNAL(finished(int)), receiver, member, Qt::UniqueConnection);
    QDialog::open();
}

void MyMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fonts and style sheets are settled by now, and this also catches changes made while the box
    // was hidden, such as new button texts.
    updateSize();
}

void MyMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Escape answers with the escape button, as a click would; without one the box is rejected.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_escapeButton &&
        m_escapeButton->isEnabled()) {
        // click() leads to onButtonClicked(), so the box closes with this button's result.
        // Returning afterwards keeps QDialog from rejecting the box as well.
        m_escapeButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ends the dialog for all buttons. A standard code takes precedence over the role: Ok ends with
// QMessageBox::Ok, not with AcceptRole, whereas a text button ends with its role.
void MyMessageBox::onButtonClicked(QAbstractButton *button)
{
    // Stored before the signal goes out, so slots can already call clickedButton().
    m_clickedButton = button;
    emit buttonClicked(button);

    // Looked up after the signal, so a button that a slot has removed meanwhile yields
    // InvalidRole.
    int result = m_buttonRoles.value(button, InvalidRole);
    if (const int code = standardButton(button))
        result = code;
    // Closes the box, makes exec() return this value and emits finished(int).
    done(result);
}

// Ends with QDialog::Rejected and records no clicked button, unlike the Escape path through an
// escape button.
void MyMessageBox::onCloseButtonClicked()
{
    reject();
}
