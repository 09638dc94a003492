/*
 * Runs MyMessageBox through its buttons, keys, static helpers, icons, texts and sizing, and checks
 * what callers get back. Tests that need an answer queue an action with whenModal and then block
 * in exec() or a static helper; the action runs inside that nested event loop and has to end the
 * box. Layout tests skip the modal loop and compare the box with sizes that the helpers below
 * compute on their own. A QApplication must exist before a test runs, because the helpers post to
 * qApp and build widgets. Tables of cases build a new box per row, so no state passes from one row
 * to the next.
 */
#include <widgets/MyMessageBox.h>

#include <support/QtPrinters.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Plain ints, so they combine with | into an int mask and compare directly with the int that
// exec() returns.
constexpr int kOk = QMessageBox::Ok;
constexpr int kCancel = QMessageBox::Cancel;
constexpr int kYes = QMessageBox::Yes;
constexpr int kNo = QMessageBox::No;

using BoxAction = std::function<void(MyMessageBox *)>;

// Acts on the modal box once its event loop runs. A watchdog rejects the box if the action
// left it open, so a broken action fails the test instead of hanging it.
void whenModal(BoxAction action)
{
    // A zero timer fires only once an event loop processes events, so this has to be queued before
    // the blocking exec() call. The lambda keeps its own copy of the action, because it runs after
    // whenModal has returned.
    QTimer::singleShot(0, qApp, [action] {
        // The cast gives null both when nothing is modal and when another kind of dialog is on
        // top, so an action never gets a widget of the wrong type.
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no modal MyMessageBox is running";
            return;
        }
        QPointer<MyMessageBox> guard(box);
        action(box);
        // The box is the timer's context object, so destroying the box cancels the watchdog. A box
        // that has closed but is still alive after two seconds is left alone by the visibility
        // check.
        QTimer::singleShot(2000, box, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the box was still open";
                guard->reject();
            }
        });
    });
}

// Queues the action first and then blocks in exec(). Swapping the two steps would leave the box
// waiting with nobody to answer it.
int execWith(MyMessageBox &box, BoxAction action)
{
    whenModal(std::move(action));
    return box.exec();
}

void pressKey(MyMessageBox *box, int key)
{
    // Keys reach the focused child first and bubble up to the dialog, as typed keys do.
    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack. Only the press is sent, with no matching release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Has to return void because ASSERT_NE returns from the enclosing function. That return leaves
// this helper only: with an unknown code nothing is clicked, the box stays open and whenModal's
// watchdog rejects it two seconds later.
void clickButton(MyMessageBox *box, int code)
{
    QAbstractButton *button = box->button(code);
    ASSERT_NE(button, nullptr) << "no button for code" << code;
    button->click();
}

// Keeps the order of box.buttons(), so comparing the result checks order as well as wording.
QStringList buttonTexts(const MyMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text();
    return texts;
}

// Looks the label up by object name and returns null if no child has it. Hidden labels are found
// too, which the icon tests rely on.
QLabel *iconLabel(const MyMessageBox &box)
{
    return box.findChild<QLabel *>(QStringLiteral("mymessageBoxIconLabel"));
}

// Builds distinct words joined by single spaces, so a wrapping label can break between them:
// longText(3) gives "word0 word1 word2", and 0 gives an empty string.
QString longText(int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QStringLiteral("word%1").arg(i);
    return parts.join(QLatin1Char(' '));
}

int screenCap()
{
    // Multiplies before dividing because this is integer arithmetic; 70 / 100 on its own would be
    // 0. An available height of 1040 gives 72800 / 100 = 728.
    return QGuiApplication::primaryScreen()->availableGeometry().height() * 70 / 100;
}

// The height the box should fit to for its main text alone.
int fittedHeight(const MyMessageBox &box, int iconPart)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("mymessageBoxTextLabel"));
    // heightForWidth can return -1 when a label has no text layout to measure, so one line of the
    // label's font is the least that counts.
    const int textPart = qMax(label->heightForWidth(440), QFontMetrics(label->font()).height());
    // The screen cap is applied last and so wins over the 288 minimum. A text part of 16 with an
    // icon part of 90 gives 227, raised to 288; a text part of 200 gives 411, which stands unless
    // the cap is lower.
    return qMin(qMax(121 + textPart + iconPart, 288), screenCap());
}

} // namespace

// Adds one button per row and checks the mapping both ways: code to button and button to code.
// Running the box then shows that a click makes exec() return the code itself and not the role, so
// Ok answers 1024.
TEST(MyMessageBox, StandardButtonsCarryTheirTextRoleAndCode)
{
    struct Case
    {
        int code;
        const char *text;
        MyMessageBox::ButtonRole role;
    };
    const Case cases[] = {
        {QMessageBox::Ok, "Ok", MyMessageBox::AcceptRole},
        {QMessageBox::Save, "Save", MyMessageBox::AcceptRole},
        {QMessageBox::SaveAll, "SaveAll", MyMessageBox::AcceptRole},
        {QMessageBox::Open, "Open", MyMessageBox::AcceptRole},
        {QMessageBox::Yes, "Yes", MyMessageBox::AcceptRole},
        {QMessageBox::YesToAll, "YesToAll", MyMessageBox::AcceptRole},
        {QMessageBox::No, "No", MyMessageBox::RejectRole},
        {QMessageBox::NoToAll, "NoToAll", MyMessageBox::RejectRole},
        {QMessageBox::Abort, "Abort", MyMessageBox::ActionRole},
        {QMessageBox::Retry, "Retry", MyMessageBox::ActionRole},
        {QMessageBox::Ignore, "Ignore", MyMessageBox::ActionRole},
        {QMessageBox::Close, "Close", MyMessageBox::RejectRole},
        {QMessageBox::Cancel, "Cancel", MyMessageBox::RejectRole},
        {QMessageBox::Discard, "Discard", MyMessageBox::DestructiveRole},
        {QMessageBox::Help, "Help", MyMessageBox::HelpRole},
        {QMessageBox::Apply, "Apply", MyMessageBox::ApplyRole},
        {QMessageBox::Reset, "Reset", MyMessageBox::ResetRole},
        {QMessageBox::RestoreDefaults, "RestoreDefaults", MyMessageBox::ResetRole},
        // Not a standard button: empty text, action role, but still answers with its code.
        {0x40, "", MyMessageBox::ActionRole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        MyMessageBox box;
        QPushButton *button = box.addStandardButton(c.code);
        // Stops the test on null, because the checks below dereference the button.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(box.buttonRole(button), c.role);
        EXPECT_EQ(box.standardButton(button), c.code);
        EXPECT_EQ(box.button(c.code), button);
        EXPECT_EQ(execWith(box, [c](MyMessageBox *b) { clickButton(b, c.code); }), c.code);
        // The clicked button can still be queried after exec() has returned.
        EXPECT_EQ(box.clickedButton(), button);
    }
}

// A mask carries no order, since kNo | kYes equals kYes | kNo, so the sequence has to come from
// the box. It is not numeric order either: Apply has a larger value than No, yet stands before it.
TEST(MyMessageBox, SetStandardButtonsUsesFixedOrderWhateverTheCallerNamed)
{
    struct Case
    {
        int buttons;
        QStringList texts;
    };
    const Case cases[] = {
        {kCancel | kOk, {"Ok", "Cancel"}},
        {kNo | kYes, {"Yes", "No"}},
        {QMessageBox::RestoreDefaults | QMessageBox::Abort | QMessageBox::Apply | kNo |
             QMessageBox::Save,
         {"Save", "Apply", "No", "Abort", "RestoreDefaults"}},
        {0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.join(',').toStdString());
        MyMessageBox box(MyMessageBox::NoIcon, QString(), QString(), c.buttons);
        EXPECT_EQ(buttonTexts(box), c.texts);
        EXPECT_EQ(box.standardButtons(), c.buttons);

        // The row shows them left to right in the same order.
        box.show();
        // Lets the pending show and layout events run first; positions read before that need not
        // be final.
        QCoreApplication::processEvents();
        const QList<QAbstractButton *> buttons = box.buttons();
        // Compares each button with its left neighbour, so the empty row of the mask 0 passes
        // without a comparison. mapTo puts positions into the box's coordinates, even if the
        // buttons sit inside a nested container.
        for (int i = 1; i < buttons.size(); ++i) {
            EXPECT_LT(buttons[i - 1]->mapTo(&box, QPoint()).x(),
                      buttons[i]->mapTo(&box, QPoint()).x());
        }
    }
}

// Replacing the set has to drop the default and escape buttons too, or the box would keep pointers
// to destroyed buttons.
TEST(MyMessageBox, SetStandardButtonsReplacesButtonsAndForgetsTheirState)
{
    MyMessageBox box(MyMessageBox::NoIcon, QString(), QString(), kOk | kCancel);
    box.setDefaultButton(kOk);
    box.setEscapeButton(kCancel);
    QPointer<QAbstractButton> oldOk = box.button(kOk);

    box.setStandardButtons(kYes | kNo);

    // No events are processed between the call and this check, so the old button must be destroyed
    // inside setStandardButtons. removeButton differs: there the deletion is deferred.
    EXPECT_TRUE(oldOk.isNull());
    EXPECT_EQ(buttonTexts(box), QStringList({"Yes", "No"}));
    EXPECT_EQ(box.button(kOk), nullptr);
    EXPECT_EQ(box.defaultButton(), nullptr);
    EXPECT_EQ(box.escapeButton(), nullptr);
    EXPECT_EQ(execWith(box, [](MyMessageBox *b) { clickButton(b, kNo); }), kNo);
}

// A button added by text has no code: standardButton() gives 0 for it, and exec() returns its role
// as an int. Every toolkit role in the table has to arrive as the box's own role of the same name.
TEST(MyMessageBox, TextButtonsAnswerWithTheirRole)
{
    struct Case
    {
        QMessageBox::ButtonRole toolkitRole;
        MyMessageBox::ButtonRole role;
    };
    const Case cases[] = {
        {QMessageBox::AcceptRole, MyMessageBox::AcceptRole},
        {QMessageBox::RejectRole, MyMessageBox::RejectRole},
        {QMessageBox::DestructiveRole, MyMessageBox::DestructiveRole},
        {QMessageBox::ActionRole, MyMessageBox::ActionRole},
        {QMessageBox::HelpRole, MyMessageBox::HelpRole},
        {QMessageBox::YesRole, MyMessageBox::YesRole},
        {QMessageBox::NoRole, MyMessageBox::NoRole},
        {QMessageBox::ResetRole, MyMessageBox::ResetRole},
        {QMessageBox::ApplyRole, MyMessageBox::ApplyRole},
        {QMessageBox::InvalidRole, MyMessageBox::InvalidRole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.role));
        MyMessageBox box;
        // A second button is present, so the answer has to depend on which one was clicked.
        box.addStandardButton(kOk);
        QPushButton *button = box.addTextButton(QStringLiteral("Go"), c.toolkitRole);
        EXPECT_EQ(button->text(), QStringLiteral("Go"));
        EXPECT_EQ(box.buttonRole(button), c.role);
        EXPECT_EQ(box.standardButton(button), 0);
        // Clicks through the pointer, because a button without a code cannot be looked up with
        // clickButton.
        EXPECT_EQ(execWith(box, [button](MyMessageBox *) { button->click(); }),
                  static_cast<int>(c.role));
        EXPECT_EQ(box.clickedButton(), button);
    }
}

TEST(MyMessageBox, ButtonClickedIsEmittedBeforeTheBoxCloses)
{
    MyMessageBox box;
    QPushButton *yes = box.addTextButton(QStringLiteral("Yes"), MyMessageBox::AcceptRole);
    box.addTextButton(QStringLiteral("Cancel"), MyMessageBox::RejectRole);
    QList<QAbstractButton *> clicked;
    bool openWhenEmitted = false;
    // The connection is direct, so the lambda runs during the emission and records whether the box
    // is visible at that moment. Once exec() has returned the box is hidden, and the order could
    // no longer be seen.
    QObject::connect(&box, &MyMessageBox::buttonClicked, &box, [&](QAbstractButton *b) {
        clicked << b;
        openWhenEmitted = box.isVisible();
    });

    EXPECT_EQ(execWith(box, [yes](MyMessageBox *) { yes->click(); }), MyMessageBox::AcceptRole);
    // Comparing the whole list also proves that the signal came exactly once.
    EXPECT_EQ(clicked, QList<QAbstractButton *>({yes}));
    EXPECT_TRUE(openWhenEmitted);
    EXPECT_EQ(box.clickedButton(), yes);
}

// Escape and the close box are separate ways out. Escape acts as a click on the escape button if
// one is set, giving its code and clickedButton(); otherwise the result is 0 with no clicked
// button. Closing the window gives 0 even when Cancel is the escape button.
TEST(MyMessageBox, EscapeAndCloseBox)
{
    enum class Close
    {
        EscapeKey,
        CloseBox
    };
    struct Case
    {
        const char *name;
        std::function<void(MyMessageBox &)> setUp;
        Close how;
        int result;
        int clickedCode; // -1: no button ended the box
    };
    const Case cases[] = {
        {"escape without escape button rejects", [](MyMessageBox &) {}, Close::EscapeKey, 0, -1},
        {"escape clicks the escape button", [](MyMessageBox &b) { b.setEscapeButton(kCancel); },
         Close::EscapeKey, kCancel, kCancel},
        {"escape button given as pointer",
         [](MyMessageBox &b) { b.setEscapeButton(b.button(kOk)); }, Close::EscapeKey, kOk, kOk},
        {"escape code without a button stores null",
         [](MyMessageBox &b) { b.setEscapeButton(kNo); }, Close::EscapeKey, 0, -1},
        {"close box rejects even with an escape button",
         [](MyMessageBox &b) { b.setEscapeButton(kCancel); }, Close::CloseBox, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MyMessageBox box(MyMessageBox::Question, QString(), QStringLiteral("Really?"),
                         kOk | kCancel);
        // Runs after construction because the setups refer to buttons that the constructor has
        // just added.
        c.setUp(box);
        const int result = execWith(box, [&c](MyMessageBox *b) {
            if (c.how == Close::EscapeKey)
                pressKey(b, Qt::Key_Escape);
            else
                b->close();
        });
        EXPECT_EQ(result, c.result);
        if (c.clickedCode < 0)
            EXPECT_EQ(box.clickedButton(), nullptr);
        else
            EXPECT_EQ(box.clickedButton(), box.button(c.clickedCode));
    }
}

// The first two rows use the same buttons with different defaults, so the answer has to follow the
// default and not the position. A focused auto-default push button handles Return itself, so focus
// must not lead to a different answer either.
TEST(MyMessageBox, DefaultButtonAnswersEnter)
{
    struct Case
    {
        int buttons;
        int defaultCode;
        int result;
    };
    const Case cases[] = {
        {kYes | kNo, kNo, kNo},
        {kYes | kNo, kYes, kYes},
        {kOk | kCancel, kCancel, kCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultCode);
        MyMessageBox box(MyMessageBox::Question, QString(), QStringLiteral("?"), c.buttons);
        box.setDefaultButton(c.defaultCode);
        EXPECT_EQ(box.defaultButton(), box.button(c.defaultCode));
        EXPECT_TRUE(box.defaultButton()->isDefault());
        EXPECT_EQ(execWith(box, [](MyMessageBox *b) { pressKey(b, Qt::Key_Return); }), c.result);
    }
}

TEST(MyMessageBox, DefaultButtonForMissingCodeChangesNothing)
{
    MyMessageBox box(MyMessageBox::Question, QString(), QString(), kYes | kNo);
    box.setDefaultButton(kYes);
    // There is no Ok button, so the call is ignored and Yes stays the default. Clearing the
    // default takes the null pointer passed below.
    box.setDefaultButton(kOk);
    EXPECT_EQ(box.defaultButton(), box.button(kYes));

    box.setDefaultPushButton(nullptr);
    EXPECT_EQ(box.defaultButton(), nullptr);
}

TEST(MyMessageBox, SetButtonTextAndRemoveButton)
{
    MyMessageBox box(MyMessageBox::Warning, QString(), QString(), kOk | kCancel);
    box.setButtonText(kOk, QStringLiteral("Delete"));
    // No button has the Yes code, so this neither renames nor adds anything.
    box.setButtonText(kYes, QStringLiteral("ignored"));
    EXPECT_EQ(buttonTexts(box), QStringList({"Delete", "Cancel"}));

    box.setDefaultButton(kCancel);
    // Watches for the destruction. The button leaves the box's lists, mask and default at once,
    // but the object itself lives on until its deferred deletion is handled.
    QPointer<QAbstractButton> cancel = box.button(kCancel);
    box.removeButton(cancel);
    EXPECT_EQ(box.buttons(), QList<QAbstractButton *>({box.button(kOk)}));
    EXPECT_EQ(box.button(kCancel), nullptr);
    EXPECT_EQ(box.standardButtons(), kOk);
    EXPECT_EQ(box.defaultButton(), nullptr);
    // No event loop has run since removeButton, so the deferred deletion is delivered by hand
    // before checking that the button is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cancel.isNull());

    // The renamed button still answers with its code.
    EXPECT_EQ(execWith(box, [](MyMessageBox *b) { clickButton(b, kOk); }), kOk);
}

// The static helpers block and keep their box to themselves, so it can be reached only through the
// modal action. That action copies what it sees and then gives the row's answer, which has to come
// back as the helper's return value.
TEST(MyMessageBox, StaticHelpers)
{
    struct Seen
    {
        MyMessageBox::Icon icon = MyMessageBox::NoIcon;
        QStringList texts;
        QString title;
        QString text;
    };
    struct Case
    {
        const char *name;
        std::function<int()> run;
        MyMessageBox::Icon icon;
        QStringList texts;
        BoxAction answer;
        int result;
    };
    const QString title = QStringLiteral("Title");
    const QString text = QStringLiteral("Text");
    // The code is captured by value because the returned lambda is used after this call has ended.
    const auto clickCode = [](int code) {
        return [code](MyMessageBox *b) { clickButton(b, code); };
    };
    const auto press = [](int key) { return [key](MyMessageBox *b) { pressKey(b, key); }; };
    // Helpers that take a mask use the fixed order, so kCancel | kOk shows Ok, Cancel. Those
    // ending in Buttons take separate codes and keep their order, so kNo, kYes shows No, Yes, and
    // a second code of 0 adds no button. Escape gives 0 even beside a Cancel button, because
    // Cancel is not made the escape button by itself.
    const Case cases[] = {
        {"information with Ok",
         [&] { return MyMessageBox::information(nullptr, title, text); },
         MyMessageBox::Information,
         {"Ok"},
         clickCode(kOk),
         kOk},
        {"warning places Ok left of Cancel",
         [&] { return MyMessageBox::warning(nullptr, title, text, kCancel | kOk, 0); },
         MyMessageBox::Warning,
         {"Ok", "Cancel"},
         clickCode(kCancel),
         kCancel},
        {"question defaults to No",
         [&] { return MyMessageBox::question(nullptr, title, text, kYes | kNo, kNo); },
         MyMessageBox::Question,
         {"Yes", "No"},
         press(Qt::Key_Return),
         kNo},
        {"critical rejected by Escape",
         [&] { return MyMessageBox::critical(nullptr, title, text, kOk, 0); },
         MyMessageBox::Critical,
         {"Ok"},
         press(Qt::Key_Escape),
         0},
        {"questionButtons keeps the given order",
         [&] { return MyMessageBox::questionButtons(nullptr, title, text, kNo, kYes); },
         MyMessageBox::Question,
         {"No", "Yes"},
         clickCode(kYes),
         kYes},
        {"informationButtons with one code",
         [&] { return MyMessageBox::informationButtons(nullptr, title, text, kOk, 0); },
         MyMessageBox::Information,
         {"Ok"},
         clickCode(kOk),
         kOk},
        {"warningButtons",
         [&] {
             return MyMessageBox::warningButtons(nullptr, title, text, QMessageBox::Retry,
                                                 QMessageBox::Abort);
         },
         MyMessageBox::Warning,
         {"Retry", "Abort"},
         clickCode(QMessageBox::Abort),
         QMessageBox::Abort},
        {"criticalButtons rejected by Escape",
         [&] { return MyMessageBox::criticalButtons(nullptr, title, text, kOk, kCancel); },
         MyMessageBox::Critical,
         {"Ok", "Cancel"},
         press(Qt::Key_Escape),
         0},
        {"about has one Ok and no icon",
         [&] {
             // The lambda supplies kOk itself, so this row tests about() through the recorded
             // icon, buttons, title and text, not through the result.
             MyMessageBox::about(nullptr, title, text);
             return kOk;
         },
         MyMessageBox::NoIcon,
         {"Ok"},
         clickCode(kOk),
         kOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        // Has to be queued before run() blocks. Capturing by reference works because the action
        // finishes before run() returns, and the box is read before the answer closes it.
        whenModal([&seen, &c](MyMessageBox *b) {
            seen.icon = b->icon();
            seen.texts = buttonTexts(*b);
            seen.title = b->windowTitle();
            seen.text = b->text();
            c.answer(b);
        });
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.texts, c.texts);
        EXPECT_EQ(seen.title, title);
        EXPECT_EQ(seen.text, text);
    }
}

TEST(MyMessageBox, OneSetHelpersUseFixedSizeDialogFlags)
{
    // Starts as false, so the test also fails if the action never runs.
    bool fixedSize = false;
    // The flags are read while the helper is blocked, the one time its box can be reached;
    // reject() then lets the helper return.
    whenModal([&fixedSize](MyMessageBox *b) {
        fixedSize = b->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint) &&
                    !b->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        b->reject();
    });
    MyMessageBox::warning(nullptr, QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_TRUE(fixedSize);
}

TEST(MyMessageBox, IconsShowTheirImageAndNoIconHidesTheLabel)
{
    struct Case
    {
        MyMessageBox::Icon icon;
        const char *path;
    };
    const Case cases[] = {
        {MyMessageBox::Question, ":/images/Basic/msgQuestion.svg"},
        {MyMessageBox::Information, ":/images/Basic/msgInfo.svg"},
        {MyMessageBox::Warning, ":/images/Basic/msgWarning.svg"},
        {MyMessageBox::Critical, ":/images/Basic/msgCritical.svg"},
        {MyMessageBox::Success, ":/images/Basic/msgSuccess.svg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        MyMessageBox box;
        box.setIcon(MyMessageBox::NoIcon);
        QLabel *label = iconLabel(box);
        ASSERT_NE(label, nullptr);
        // isVisibleTo asks whether the label would show if the box did. The box is never shown
        // here, so isVisible() would be false for every icon.
        EXPECT_FALSE(label->isVisibleTo(&box));

        // Chosen after NoIcon hid the label, the icon must still appear.
        box.setIcon(c.icon);
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_TRUE(label->isVisibleTo(&box));
        EXPECT_EQ(label->size(), QSize(90, 90));
        EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("image: url(%1)").arg(c.path)));
        EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("min-width: 90px")));
        // The image is compiled in and decodes.
        EXPECT_FALSE(QPixmap(QString::fromLatin1(c.path)).isNull());

        box.setIcon(MyMessageBox::NoIcon);
        EXPECT_FALSE(label->isVisibleTo(&box));
    }
}

// A custom pixmap replaces the icon's image on the label, but the room reserved in the height
// still follows the icon value: 90 for Warning, 0 for NoIcon.
TEST(MyMessageBox, IconPixmapTakesPrecedenceButNotInTheSizeRule)
{
    MyMessageBox box(MyMessageBox::Warning, QString(), longText(40), kOk);
    EXPECT_EQ(box.height(), fittedHeight(box, 90));
    QPixmap wide(200, 100);
    wide.fill(Qt::red);

    box.setIconPixmap(wide);
    QLabel *label = iconLabel(box);
    // The label holds a copy scaled to fit 90 by 90 with its proportions kept: 200 by 100 becomes
    // 90 by 45. iconPixmap() still returns the picture at its original size.
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(90, 45));
    // The style sheet carries the built-in icon's image, so it has to be emptied for the pixmap to
    // stand alone.
    EXPECT_TRUE(label->styleSheet().isEmpty());
    EXPECT_EQ(box.iconPixmap().size(), QSize(200, 100));

    // Shown for NoIcon too, but then the box does not make room for it.
    box.setIcon(MyMessageBox::NoIcon);
    EXPECT_TRUE(label->isVisibleTo(&box));
    // Setting the same text again makes the box fit its height anew.
    box.setText(box.text());
    EXPECT_EQ(box.height(), fittedHeight(box, 0));
}

TEST(MyMessageBox, ExtraTextLabelsAppearOnlyWithText)
{
    using Setter = void (MyMessageBox::*)(const QString &);
    using Getter = QString (MyMessageBox::*)() const;
    struct Case
    {
        const char *name;
        Setter set;
        Getter get;
    };
    const Case cases[] = {
        {"informative", &MyMessageBox::setInformativeText, &MyMessageBox::informativeText},
        {"detailed", &MyMessageBox::setDetailedText, &MyMessageBox::detailedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With an icon, 121 + 90 = 211, which leaves 77 pixels below the 288 minimum. The long
        // main text uses up that slack, so that extra text can raise the height and not disappear
        // under the minimum.
        MyMessageBox box(MyMessageBox::Information, QString(), longText(40), kOk);
        const QList<QLabel *> before = box.findChildren<QLabel *>();
        // Searches the children anew on each call, so labels created after the first count are
        // included.
        const auto visibleLabels = [&box] {
            int n = 0;
            for (QLabel *label : box.findChildren<QLabel *>())
                n += label->isVisibleTo(&box) ? 1 : 0;
            return n;
        };
        const int labelsBefore = visibleLabels();
        const int heightBefore = box.height();

        (box.*c.set)(longText(30));
        EXPECT_EQ((box.*c.get)(), longText(30));
        EXPECT_EQ(visibleLabels(), labelsBefore + 1);
        EXPECT_GT(box.height(), heightBefore);

        (box.*c.set)(QString());
        EXPECT_EQ(visibleLabels(), labelsBefore);
        EXPECT_EQ(box.height(), heightBefore);
        // The total must be back at its starting value, so setting and clearing a text leaves no
        // additional label behind.
        EXPECT_EQ(box.findChildren<QLabel *>().size(), before.size());
    }
}

// The size must already be right after construction, before the box is shown. The text column is
// 440 wide and the box 500, the same difference of 60 that the button row test expects.
TEST(MyMessageBox, SizeFitsTextWithinScreenLimit)
{
    struct Case
    {
        const char *name;
        MyMessageBox::Icon icon;
        QString text;
    };
    const Case cases[] = {
        {"short text, no icon", MyMessageBox::NoIcon, QStringLiteral("Saved.")},
        {"short text, icon", MyMessageBox::Success, QStringLiteral("Saved.")},
        {"medium text, no icon", MyMessageBox::NoIcon, longText(60)},
        {"medium text, icon", MyMessageBox::Warning, longText(60)},
        {"long text, icon", MyMessageBox::Warning, longText(2000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MyMessageBox box(c.icon, QString(), c.text, kOk | kCancel);
        auto *textLabel = box.findChild<QLabel *>(QStringLiteral("mymessageBoxTextLabel"));
        ASSERT_NE(textLabel, nullptr);
        EXPECT_EQ(textLabel->width(), 440);
        const int expected = fittedHeight(box, c.icon == MyMessageBox::NoIcon ? 0 : 90);
        EXPECT_EQ(box.size(), QSize(500, expected));

        // Showing the box keeps the fitted size.
        box.show();
        // Showing can trigger another layout pass, so the events are processed before the size is
        // compared again.
        QCoreApplication::processEvents();
        EXPECT_EQ(box.size(), QSize(500, expected));
        box.hide();
    }
}

// Checks the two limits directly. The 288 minimum can hold only where the available screen height
// is at least 412, since 412 * 70 / 100 = 288 in integers.
TEST(MyMessageBox, ShortTextKeepsTheMinimumSizeAndLongTextStopsAtTheScreenLimit)
{
    MyMessageBox shortBox(MyMessageBox::Information, QString(), QStringLiteral("Done"), kOk);
    EXPECT_EQ(shortBox.size(), QSize(500, 288));

    MyMessageBox longBox(MyMessageBox::Information, QString(), longText(3000), kOk);
    EXPECT_EQ(longBox.height(), screenCap());
}

TEST(MyMessageBox, WideButtonRowWidensTheBox)
{
    // A mask of 0 starts the box with no buttons, so the row holds only those added below.
    MyMessageBox box(MyMessageBox::Question, QString(), QStringLiteral("Which?"), 0);
    for (int i = 0; i < 8; ++i)
        box.addTextButton(QStringLiteral("Choice number %1").arg(i), MyMessageBox::ActionRole);
    box.setText(box.text());
    // Eight buttons have seven gaps of 10 between them, so the sum starts at 70 before the button
    // widths are added.
    int rowWidth = 10 * (box.buttons().size() - 1);
    for (QAbstractButton *button : box.buttons())
        rowWidth += button->sizeHint().width();
    // Without a row wider than the 440 text column, the text would set the width and the checks
    // below would prove nothing. A row of 700 should give a box of 760, with the same minimum
    // width so that the buttons cannot be squeezed.
    ASSERT_GT(rowWidth, 440);
    EXPECT_EQ(box.width(), rowWidth + 60);
    EXPECT_EQ(box.minimumWidth(), rowWidth + 60);

    // A longer button text while shown fits the box again.
    box.addStandardButton(kOk);
    box.show();
    QCoreApplication::processEvents();
    const int shownWidth = box.width();
    box.setButtonText(kOk, longText(12));
    // Checked without processing events, so setButtonText has to resize the visible box before it
    // returns.
    EXPECT_GT(box.width(), shownWidth);
}

// Markup in a message, such as a file name containing tags, must appear as typed until the caller
// asks for rich text.
TEST(MyMessageBox, TextsArePlainUnlessRichTextIsAsked)
{
    MyMessageBox box(MyMessageBox::Warning, QString(), QStringLiteral("<b>file.nc</b>"), kOk);
    box.setInformativeText(QStringLiteral("<img src=\"x\">"));
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (label->objectName() != QLatin1String("mymessageBoxIconLabel")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }

    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    EXPECT_EQ(box.textFormat(), Qt::RichText);
    EXPECT_EQ(box.textInteractionFlags(), Qt::TextSelectableByMouse);
    int richLabels = 0;
    for (QLabel *label : box.findChildren<QLabel *>())
        richLabels += label->textFormat() == Qt::RichText ? 1 : 0;
    // Only the main and informative texts were set, yet three labels change, so the format also
    // reaches a label that was given no text here.
    EXPECT_EQ(richLabels, 3);
}

// open() returns at once, unlike exec(), so the test can click directly and needs no queued
// action.
TEST(MyMessageBox, OpenIsWindowModalAndReportsTheAnswer)
{
    MyMessageBox box(MyMessageBox::Question, QString(), QStringLiteral("?"), kYes | kNo);
    // QTimer::start(int) takes finished(int)'s result as its interval: a receiver without a
    // test-only QObject subclass.
    QTimer receiver;
    receiver.setSingleShot(true);
    // The SLOT string is matched by signature at run time, and finished(int) fits start(int).
    box.open(&receiver, SLOT(start(int)));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);

    box.button(kNo)->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(receiver.isActive());
    // The timer took the answer as its interval: No is 65536, about 65 seconds, so it cannot fire
    // before the test stops it.
    EXPECT_EQ(receiver.interval(), kNo);
    receiver.stop();
}
