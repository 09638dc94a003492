/*
 * Shows two modal dialogs and tries the ways a user, the program or the window system can close
 * them. The confirm dialog runs through a table of such ways, each on a fresh dialog with signal
 * spies attached before it is shown, and then once more without its cancel button. The progress
 * dialog must stay open on Escape and on a close of its native window, and go away when the
 * program closes it. Each dialog is shown before it is closed, since keys and window closes are
 * meant for a visible one.
 */
#include <widgets/BlockingConfirmDialog.h>
#include <widgets/UnclosableProgressDialog.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>

// A way to close the dialog, run once it is on the screen, and how many confirmed() signals it
// must bring.
struct CloseCase
{
    const char *name;
    std::function<void(BlockingConfirmDialog &)> close;
    int confirmed;
};

// Every way of closing ends with Rejected; only the confirm button says yes, once.
TEST(BlockingConfirmDialog, OnlyTheConfirmButtonConfirms)
{
    const CloseCase cases[] = {
        {"Confirm", [](BlockingConfirmDialog &d) { d.confirmButton()->click(); }, 1},
        {"Cancel", [](BlockingConfirmDialog &d) { d.cancelButton()->click(); }, 0},
        {"Withdrawn", [](BlockingConfirmDialog &d) { d.closeDialog(); }, 0},
        {"Escape", [](BlockingConfirmDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0},
        {"Return", [](BlockingConfirmDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, 1},
        {"WindowClose",
         [](BlockingConfirmDialog &d) {
             QCloseEvent event;
             QSpontaneKeyEvent::setSpontaneous(&event);
             QApplication::sendEvent(&d, &event);
         },
         0},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        BlockingConfirmDialog dialog(QStringLiteral("Tool change"), QStringLiteral("Put in T2."),
                                     QStringLiteral("Done"), QStringLiteral("Later"));
        QSignalSpy confirmed(&dialog, &BlockingConfirmDialog::confirmed);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.close(dialog);
        EXPECT_EQ(confirmed.count(), c.confirmed);
        // Asserted, not just expected, because the next line reads the first entry and there is
        // none if the dialog did not finish.
        ASSERT_EQ(finished.count(), 1);
        // The result is Rejected even after the confirm button, so a caller cannot learn the
        // answer from it and has to listen to confirmed().
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(BlockingConfirmDialog, WithoutACancelCaptionOnlyConfirmRemains)
{
    // A message of 1000 letters without a space offers no place between words to break the line.
    BlockingConfirmDialog dialog(QStringLiteral("Alarm"), QString(1000, QLatin1Char('x')),
                                 QStringLiteral("Unlock"), QString());
    // Code that uses the cancel button has to allow for null, as here, where no caption was given.
    EXPECT_EQ(dialog.cancelButton(), nullptr);
    // The search covers hidden children too, so a cancel button that was merely hidden would be
    // counted.
    EXPECT_EQ(dialog.findChildren<QPushButton *>().size(), 1);
    EXPECT_EQ(dialog.objectName().toStdString(), "BlockingDialog");
    EXPECT_EQ(dialog.confirmButton()->objectName().toStdString(), "btnMain_BlockingConfirm");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    dialog.show();
    EXPECT_GE(dialog.width(), 350);
    dialog.setMessageText(QStringLiteral("short"));
    dialog.closeDialog();
}

// Only the program may close the busy dialog.
TEST(UnclosableProgressDialog, EscapeAndTheWindowCloseAreIgnored)
{
    UnclosableProgressDialog dialog(QStringLiteral("Connecting"), QString(), 0, 0);
    dialog.setMinimumDuration(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.findChildren<QPushButton *>().isEmpty());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // The window's own close, as the window system asks for it.
    ASSERT_TRUE(dialog.windowHandle());
    // QWindow::close() returns false when the window refuses. The QWidget::close() further down
    // comes from the program and must succeed, so the dialog has to tell the two apart.
    EXPECT_FALSE(dialog.windowHandle()->close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}
