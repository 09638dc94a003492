// Behaviour of the material list's row widget: its form, which buttons each level shows, the
// deferred rename commit, and the confirmed delete.

#include <widgets/internal/MaterialItemWidget.h>
#include <widgets/MyMessageBox.h>

#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using fenrik::test::flushDeletes;
using fenrik::test::waitUntil;

namespace {

// The delete test compares this with the whole text of the box, so a change of wording in the
// widget has to be repeated here.
const QString kDeleteQuestion =
    QStringLiteral("This will permanently delete the group and all its data. This action cannot "
                   "be undone. Delete it?");

// Searches all descendants for an object with both this name and type T, and returns null when
// either does not match. Most callers use the result without a check, so a renamed child in the
// form shows up as a crash in them; the row keeps ownership of what is returned.
template <typename T> T *child(const QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

QLineEdit *lineEditOf(const MaterialItemWidget &row)
{
    return child<QLineEdit>(row, "lineEdit");
}

QPushButton *button(const MaterialItemWidget &row, const char *name)
{
    return child<QPushButton>(row, name);
}

// The only way a rename gets committed: while it is not running, no report is on its way.
QTimer *commitTimerOf(const MaterialItemWidget &row)
{
    return child<QTimer>(row, "MaterialItemWidgetCommitTimer");
}

// A row inside an active window, so that focus changes behave as on screen.
struct MaterialRowHost
{
    // The window owns the row and the second line edit as Qt children, so the raw pointers below
    // need no delete. A row that a test deletes earlier removes itself from the window.
    QWidget window;
    MaterialItemWidget *row = nullptr;
    QLineEdit *other = nullptr;

    // The default label is three spaces and not an empty string, which makes the row an indented
    // entry with a visible icon.
    explicit MaterialRowHost(const QString &label = QStringLiteral("   "),
                             const QString &name = QStringLiteral("Aluminium 6061"),
                             bool official = false)
    {
        window.setGeometry(100, 100, 300, 120);
        auto *layout = new QVBoxLayout(&window);
        row = new MaterialItemWidget(label, name, official, &window);
        // A second focusable widget, so that a test can take the focus away from the row's own
        // line edit.
        other = new QLineEdit(&window);
        layout->addWidget(row);
        layout->addWidget(other);
        window.show();
        // A widget reports focus only inside the active window, so without this and the event
        // processing that follows, the hasFocus checks could fail although the row asked for the
        // focus.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
};

// Replaces the whole text through key events, as a user would, where setText would bypass the
// keyboard path. The edit must already be enabled and writable, so a rename has to be started
// first.
void typeName(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    // Typing an empty string sends no key at all and would leave the old text in place; Backspace
    // removes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Answers the modal delete question with `answer` (0: closes the box) and records what it asked.
struct DeleteAnswer
{
    int answer = 0;
    bool asked = false;
    QString title;
    QString text;
    QStringList buttons;

    // Must be called before the click that opens the box, because that click does not return until
    // the box is closed. The zero timer fires inside the box's own event loop. The lambda keeps a
    // pointer to this object, which therefore has to live until the timer has fired.
    void arm()
    {
        QTimer::singleShot(0, qApp, [this] {
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no modal MyMessageBox is running";
                return;
            }
            // All fields are filled before the box is answered, since answering ends the modal
            // loop. If no box was found, asked stays false and the caller's check fails as well.
            asked = true;
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            // Value 0 stands for no button, so the box is rejected as if closed. Any other value
            // must be a standard button that the box really has, because the lookup result is
            // clicked without a null check.
            if (answer == 0)
                box->reject();
            else
                box->button(answer)->click();
        });
    }
};

} // namespace

TEST(MaterialItemWidget, FormCarriesTheNamedChildrenAndSizes)
{
    MaterialItemWidget row(QStringLiteral("   "), QStringLiteral("Brass"), false);
    EXPECT_EQ(row.objectName(), QStringLiteral("MaterialItemWidget"));
    EXPECT_EQ(row.size(), QSize(228, 28));
    // Equal minimum and maximum sizes keep a layout from stretching or shrinking the row.
    EXPECT_EQ(row.minimumSize(), QSize(228, 28));
    EXPECT_EQ(row.maximumSize(), QSize(228, 28));

    auto *layout = qobject_cast<QHBoxLayout *>(row.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), QStringLiteral("horizontalLayout"));
    EXPECT_EQ(layout->spacing(), 2);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 9, 0));

    const char *order[] = {"label", "label_icon", "lineEdit", "btnAdd", "btnEdit", "btnDelete"};
    // The count is asserted first because itemAt returns null past the end and the loop uses its
    // result directly.
    ASSERT_EQ(layout->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layout->itemAt(i)->widget()->objectName(), QLatin1String(order[i])) << i;

    EXPECT_EQ(child<QLabel>(row, "label_icon")->size(), QSize(16, 16));
    QLineEdit *edit = lineEditOf(row);
    EXPECT_EQ(edit->text(), QStringLiteral("Brass"));
    EXPECT_EQ(edit->height(), 28);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->styleSheet(),
              QStringLiteral("QLineEdit:read-only {border: none; background: transparent;}"));

    for (const char *name : {"btnAdd", "btnEdit", "btnDelete"}) {
        SCOPED_TRACE(name);
        QPushButton *b = button(row, name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->size(), QSize(20, 20));
        EXPECT_TRUE(b->text().isEmpty());
        // The row is never shown here, so isVisible would be false for every child whatever the
        // form does. isHidden reports only whether the child itself is hidden.
        EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(b->styleSheet(), QStringLiteral("border: none; background: transparent;"));
        // The images are compiled in; the delete icon is registered for the disabled mode and
        // must still show on an enabled button.
        EXPECT_FALSE(b->icon().pixmap(QSize(20, 20), QIcon::Normal).isNull());
    }
    EXPECT_EQ(child<QLabel>(row, "label")->text(), QStringLiteral("   "));
}

TEST(MaterialItemWidget, IndentTextDecidesIndentAndOfficialIcon)
{
    struct Case
    {
        const char *label;
        bool official;
        bool shown;
        const char *icon;
    };
    // The label text alone decides whether indent and icon appear; the official flag only chooses
    // between the two icons. An official entry with an empty label therefore shows no icon.
    const Case cases[] = {
        {"", true, false, nullptr},
        {"", false, false, nullptr},
        {"   ", true, true, ":/images/fenrikIcon.svg"},
        {"   ", false, true, ":/images/customIcon.svg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("label '") + c.label + "' official " + (c.official ? "1" : "0"));
        MaterialItemWidget row(QLatin1String(c.label), QStringLiteral("Copper"), c.official);
        auto *label = child<QLabel>(row, "label");
        auto *icon = child<QLabel>(row, "label_icon");
        EXPECT_EQ(!label->isHidden(), c.shown);
        EXPECT_EQ(!icon->isHidden(), c.shown);
        if (!c.icon)
            continue;
        const QPixmap shown = icon->pixmap(Qt::ReturnByValue);
        ASSERT_FALSE(shown.isNull());
        const QImage expected = QPixmap(QLatin1String(c.icon)).toImage();
        ASSERT_FALSE(expected.isNull()) << c.icon;
        // Both images are brought to one pixel format first, so that only their pixels decide the
        // comparison and not how each was stored.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(MaterialItemWidget, LevelDecidesWhichButtonsShow)
{
    struct Case
    {
        int level;
        bool show;
        bool add, edit, del;
    };
    // Starting from all buttons shown by earlier calls, so "hidden" is an effect of the call.
    const Case cases[] = {
        {0, true, true, false, false},
        {0, false, false, false, false},
        {1, true, false, true, true},
        {1, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " show " << c.show);
        MaterialItemWidget row(QStringLiteral("   "), QStringLiteral("Oak"), false);
        // Calling show on a child of a row that is not on screen only clears its hidden flag,
        // which is enough for the isHidden checks below.
        for (const char *name : {"btnAdd", "btnEdit", "btnDelete"})
            button(row, name)->show();
        row.setItemLevel(c.level, c.show);
        EXPECT_EQ(!button(row, "btnAdd")->isHidden(), c.add);
        EXPECT_EQ(!button(row, "btnEdit")->isHidden(), c.edit);
        EXPECT_EQ(!button(row, "btnDelete")->isHidden(), c.del);
    }
}

// Level 2 has no button rule of its own. The visibility set for level 0 stays, even though show is
// false, while the new level is still stored and sent with the next add.
TEST(MaterialItemWidget, OtherLevelsKeepTheButtonsButAreSentWithAdd)
{
    MaterialItemWidget row(QString(), QStringLiteral("Metals"), false);
    QSignalSpy added(&row, &MaterialItemWidget::sigAddItem);

    // click works on a hidden button as long as it is enabled, so this first report shows the
    // level before any setItemLevel call: 0.
    button(row, "btnAdd")->click();
    row.setItemLevel(0, true);
    row.setItemLevel(2, false);
    EXPECT_FALSE(button(row, "btnAdd")->isHidden());
    EXPECT_TRUE(button(row, "btnEdit")->isHidden());
    button(row, "btnAdd")->click();

    // One entry per click: the first carries the initial level 0, the second carries 2 from the
    // last setItemLevel call.
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toInt(), 0);
    EXPECT_EQ(added.at(1).at(0).toInt(), 2);
}

TEST(MaterialItemWidget, SelectionRestylesTheName)
{
    MaterialItemWidget row(QStringLiteral("   "), QStringLiteral("PMMA"), false);
    row.setSelected(true);
    EXPECT_EQ(lineEditOf(row)->styleSheet(),
              QStringLiteral("border: none; background-color: rgb(255,255,255);"));
    // Deselecting does not bring back the sheet the form starts with, which has a read-only
    // selector; it sets a plain transparent one.
    row.setSelected(false);
    EXPECT_EQ(lineEditOf(row)->styleSheet(),
              QStringLiteral("border: none; background-color: transparent;"));
}

TEST(MaterialItemWidget, RenameEndsOnceWhateverEndsTheEditing)
{
    struct Case
    {
        const char *name;
        // The step that ends the editing. It gets the host because one case needs the row's line
        // edit and the other needs the second edit next to it.
        std::function<void(MaterialRowHost &)> finish;
    };
    const std::vector<Case> cases = {
        {"Enter", [](MaterialRowHost &h) { QTest::keyClick(lineEditOf(*h.row), Qt::Key_Return); }},
        {"focus moves away", [](MaterialRowHost &h) { h.other->setFocus(Qt::MouseFocusReason); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MaterialRowHost host;
        QLineEdit *edit = lineEditOf(*host.row);
        QSignalSpy finished(host.row, &MaterialItemWidget::siglineEditEditFinshed);

        // The flag passed here is not visible in the row; it comes back as the second argument of
        // the finished signal, checked below.
        host.row->sltEditLineEdit(true);
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(edit->hasFocus());

        // Kept as typed: not trimmed.
        typeName(edit, QStringLiteral(" Alu 7075 "));
        c.finish(host);
        // The commit waits for the line edit's repeated end-of-editing reports.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(commitTimerOf(*host.row)->isActive());
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        // The wait returns at the first signal, too early for the count alone to rule out a later
        // duplicate. A stopped timer shows that no second commit is pending.
        EXPECT_FALSE(commitTimerOf(*host.row)->isActive()) << "a second commit is on its way";

        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral(" Alu 7075 "));
        EXPECT_TRUE(finished.at(0).at(1).toBool());
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->text(), QStringLiteral(" Alu 7075 "));
    }
}

// A blank entry still ends the rename and still sends the signal, but with the previous name, and
// the field is put back to it. Receivers thus get one report per rename and no blank name.
TEST(MaterialItemWidget, BlankNameKeepsTheOldName)
{
    for (const QString &typed : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        SCOPED_TRACE(typed.toStdString());
        MaterialRowHost host(QStringLiteral("   "), QStringLiteral("Walnut"));
        QLineEdit *edit = lineEditOf(*host.row);
        QSignalSpy finished(host.row, &MaterialItemWidget::siglineEditEditFinshed);

        host.row->sltEditLineEdit(false);
        // setText puts the tab character into the field, where pressing the Tab key would move the
        // focus.
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_FALSE(commitTimerOf(*host.row)->isActive()) << "a second commit is on its way";

        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("Walnut"));
        EXPECT_EQ(edit->text(), QStringLiteral("Walnut"));
        EXPECT_TRUE(edit->isReadOnly());
    }
}

TEST(MaterialItemWidget, RowDestroyedBeforeTheCommitSendsNothing)
{
    MaterialRowHost host;
    // The guarded pointer turns null when the row is deleted, which is how the test sees the
    // deletion; host.row is a plain pointer and would not change.
    QPointer<MaterialItemWidget> row = host.row;
    int received = 0;
    QObject receiver;
    QObject::connect(row, &MaterialItemWidget::siglineEditEditFinshed, &receiver,
                     [&received] { ++received; });

    row->sltEditLineEdit(true);
    typeName(lineEditOf(*row), QStringLiteral("Gone"));
    QTest::keyClick(lineEditOf(*row), Qt::Key_Return);
    QPointer<QTimer> commit = commitTimerOf(*row);
    // Without a commit known to be waiting, the zero count at the end would also pass if Enter had
    // scheduled nothing.
    ASSERT_TRUE(commit && commit->isActive()) << "the commit waits";
    // From here on host.row dangles, so only the guarded pointers may be used. The window has
    // already dropped the row from its children and will not delete it twice.
    delete row.data();
    flushDeletes();

    EXPECT_TRUE(row.isNull());
    EXPECT_TRUE(commit.isNull()) << "the pending commit goes with the row";
    EXPECT_EQ(received, 0);
}

// The signal's second argument tells the two ways of starting a rename apart: the slot reports the
// flag it was given, the edit button reports false.
TEST(MaterialItemWidget, EditButtonStartsARenameOfAnExistingEntry)
{
    MaterialRowHost host;
    QLineEdit *edit = lineEditOf(*host.row);
    QSignalSpy finished(host.row, &MaterialItemWidget::siglineEditEditFinshed);
    host.row->setItemLevel(1, true);

    // Sets the flag to true first, so that the false reported after the button click must come
    // from the click and is not just a starting value.
    host.row->sltEditLineEdit(true);
    button(*host.row, "btnEdit")->click();
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->hasFocus());
    typeName(edit, QStringLiteral("Renamed"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_FALSE(commitTimerOf(*host.row)->isActive()) << "a second commit is on its way";

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("Renamed"));
    EXPECT_FALSE(finished.at(0).at(1).toBool());

    // A later rename through the slot reports its own flag again.
    host.row->sltEditLineEdit(true);
    // Enter without typing commits the unchanged name, so a rename is reported even when nothing
    // was edited.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 1; }));
    EXPECT_TRUE(finished.at(1).at(1).toBool());
}

TEST(MaterialItemWidget, DeleteAsksAndOnlyOkDeletes)
{
    struct Case
    {
        const char *name;
        int answer;
        int deletions;
    };
    // Only the Ok answer may lead to a deletion. Closing the box without choosing a button counts
    // as a refusal, just like Cancel.
    const Case cases[] = {
        {"Ok", QMessageBox::Ok, 1},
        {"Cancel", QMessageBox::Cancel, 0},
        {"closed", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MaterialItemWidget row(QStringLiteral("   "), QStringLiteral("Birch"), false);
        row.setItemLevel(1, true);
        QSignalSpy deleted(&row, &MaterialItemWidget::sigDeleteItem);
        DeleteAnswer answer;
        answer.answer = c.answer;
        answer.arm();

        // Returns only after the armed answer has closed the box, so the recorded question and the
        // signal count can be checked at once without waiting.
        button(row, "btnDelete")->click();

        EXPECT_TRUE(answer.asked);
        EXPECT_EQ(answer.title, QStringLiteral("Information"));
        EXPECT_EQ(answer.text, kDeleteQuestion);
        EXPECT_EQ(answer.buttons, (QStringList{QStringLiteral("Ok"), QStringLiteral("Cancel")}));
        EXPECT_EQ(deleted.count(), c.deletions);
    }
}
