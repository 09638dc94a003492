/*
 * Drives the upload rename dialog through its real widgets and checks what the user would see.
 * Each test builds a fixture that opens the dialog with a small naming rule and looks up its
 * widgets by object name, then types, clicks or reads them. The rule answers with a message for a
 * refused name and an empty string for a good one; that message is what the error label and the
 * accessible description must show.
 */
#include <control/internal/UploadRenameDialog.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Refuses names that end in a blank or hold a slash, as a caller's rules might.
QString refuseSlashesAndTrailingBlanks(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Enter a name.");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("No slashes.");
    // An empty answer accepts the name. Blanks are not looked at, so " new name.nc " passes as it
    // is.
    return {};
}

// Counts how often the name field is polished again.
class PolishCounter : public QProxyStyle
{
public:
    using QProxyStyle::polish;
    // Overriding one overload hides the others of the base class, so the using line above brings
    // them back.
    void polish(QWidget *widget) override
    {
        if (widget && widget->objectName() == QLatin1String("lineEdit_UploadFileName"))
            ++polishes;
        QProxyStyle::polish(widget);
    }
    int polishes = 0;
};

// The pointers belong to the dialog's widget tree and live as long as it does. A renamed widget
// leaves its pointer null, and the tests use them unchecked.
struct Dialog
{
    explicit Dialog(const QString &proposed, const QString &source = QStringLiteral("job.nc"))
        : dialog(source, proposed, refuseSlashesAndTrailingBlanks)
    {
        edit = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_UploadFileName"));
        error = dialog.findChild<QLabel *>(QStringLiteral("lblUploadRenameError"));
        original = dialog.findChild<QLabel *>(QStringLiteral("lblUploadOriginalName"));
        ok = dialog.findChild<QPushButton *>(QStringLiteral("btnMainUploadRenameConfirm"));
        cancel = dialog.findChild<QPushButton *>(QStringLiteral("btnTxtUploadRenameCancel"));
    }
    bool invalid() const { return edit->property("invalid").toBool(); }

    UploadRenameDialog dialog;
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
    QLabel *original = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

TEST(UploadRenameDialog, SelectsTheBaseNameOfTheProposal)
{
    // The selection ends before the last dot, so "part.v2.nc" gives "part.v2". With nothing before
    // that dot, or no dot, the whole name is selected.
    const struct
    {
        const char *proposed;
        const char *selected;
    } cases[] = {{"part.v2.nc", "part.v2"}, {".nc", ".nc"}, {"noext", "noext"}};
    for (const auto &c : cases) {
        Dialog d(QString::fromLatin1(c.proposed));
        EXPECT_EQ(d.edit->selectedText(), QString::fromLatin1(c.selected)) << c.proposed;
    }
}

TEST(UploadRenameDialog, RefusedProposalOpensWithItsMessage)
{
    Dialog d(QStringLiteral("a/b.nc"));
    EXPECT_EQ(d.error->text(), "No slashes.");
    EXPECT_TRUE(d.invalid());
    EXPECT_EQ(d.edit->accessibleDescription(), "No slashes.");
    EXPECT_EQ(d.dialog.width(), UploadRenameDialog::kWidth);
}

TEST(UploadRenameDialog, TypingClearsTheMarkAndRepolishesOnlyOnChange)
{
    // Only the name is kept, because setStyle() deletes the style it replaces.
    const QString previous = QApplication::style()->objectName();
    auto *counter = new PolishCounter;
    QApplication::setStyle(counter); // the application owns it
    Dialog d(QStringLiteral("a/b.nc"));
    d.dialog.show();
    d.edit->clear();
    EXPECT_TRUE(d.invalid());
    EXPECT_EQ(d.error->text(), "Enter a name.");
    // Taken after show() and clear(), so only the polishing caused by typing is counted.
    const int before = counter->polishes;
    QTest::keyClicks(d.edit, QStringLiteral("good"));
    EXPECT_FALSE(d.invalid());
    EXPECT_TRUE(d.error->text().isEmpty());
    // "g" turned it valid; "ood" changed nothing the style sheet sees.
    EXPECT_EQ(counter->polishes, before + 1);
    // This deletes the counter, so its count has to be read before.
    QApplication::setStyle(previous);
}

TEST(UploadRenameDialog, OkClosesOnlyWithAnAcceptedName)
{
    Dialog d(QStringLiteral("x/y"));
    d.dialog.show();
    QTest::mouseClick(d.ok, Qt::LeftButton);
    EXPECT_TRUE(d.dialog.isVisible());
    // Where the platform activates no window, no widget has the focus, and that passes too.
    EXPECT_TRUE(d.edit->hasFocus() || QApplication::focusWidget() == nullptr);

    d.edit->setText(QStringLiteral(" new name.nc "));
    QTest::mouseClick(d.ok, Qt::LeftButton);
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    // The name comes back with its outer blanks untrimmed.
    EXPECT_EQ(d.dialog.newFileName(), " new name.nc ");
}

TEST(UploadRenameDialog, CancelAlwaysRejects)
{
    Dialog d(QStringLiteral("x/y"));
    d.dialog.show();
    QTest::mouseClick(d.cancel, Qt::LeftButton);
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
}

TEST(UploadRenameDialog, RunsModallyUntilAnswered)
{
    Dialog d(QStringLiteral("ok.nc"));
    // The modal loop's own events answer it, as a user would.
    QTimer::singleShot(0, &d.dialog, [&d] { QTest::mouseClick(d.ok, Qt::LeftButton); });
    // exec() blocks until the dialog is answered, so the click had to be queued first.
    EXPECT_EQ(d.dialog.exec(), QDialog::Accepted);
}

TEST(UploadRenameDialog, LongSourceNameIsShortenedInTheMiddle)
{
    const QString longName = QString(200, QLatin1Char('w')) + QStringLiteral("_end.nc");
    Dialog d(QStringLiteral("a.nc"), longName);
    EXPECT_NE(d.original->text(), longName);
    // The character is the single ellipsis, not three dots.
    EXPECT_TRUE(d.original->text().contains(QChar(0x2026)));
    EXPECT_TRUE(d.original->text().endsWith("_end.nc"));
    EXPECT_EQ(d.original->toolTip(), longName);
}

} // namespace
