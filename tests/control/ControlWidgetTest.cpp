/*
 * Drives a ControlWidget with no machine connected and checks the page it shows, the disabled
 * firmware page, and a send that can do no more than ask to connect. The send test runs once for
 * the Ok answer and once for Cancel. Its box is modal and holds up sendToMachine, so a queued
 * timer reads the box and presses the button from inside that call.
 */
#include <control/ControlWidget.h>

#include <maintenance/ControlFirmwareUpdate.h>
#include <widgets/MyMessageBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// One page takes the steps in turn, so a refused index has to leave the one before it in place: 5
// and -1 both keep 4, and 100 keeps 2.
TEST(ControlWidget, KeepsOnlyPageIndicesThatExist)
{
    struct Step
    {
        int requested;
        int expected;
    };
    const Step steps[] = {{3, 3}, {4, 4}, {5, 4}, {-1, 4}, {0, 0}, {2, 2}, {100, 2}};
    ControlWidget page;
    EXPECT_EQ(page.currentPage(), 0);
    for (const Step &step : steps) {
        page.setCurrentPage(step.requested);
        EXPECT_EQ(page.currentPage(), step.expected) << "after " << step.requested;
    }
}

// The Firmware Update entry leads to the firmware page, which stays off without a machine.
TEST(ControlWidget, TheFirmwarePageWaitsForAMachine)
{
    ControlWidget page;
    ASSERT_TRUE(page.firmwarePage());
    page.setCurrentPage(ControlWidget::PageFirmwareUpdate);
    auto *stack = page.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget(), page.firmwarePage());
    EXPECT_FALSE(page.firmwarePage()->isEnabled());
    EXPECT_FALSE(page.firmwarePage()->isChecking());
    // The reset the page offers after an upload starts the watch of the machine's upgrade.
    emit page.firmwarePage()->sigResetFirmware();
    auto *watch = page.findChild<QProgressDialog *>(QStringLiteral("otaProgress"));
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->isVisible());
}

class SendToMachine : public ::testing::TestWithParam<int>
{
};

// With no machine link every send asks to connect; neither answer may touch
// the G-code file.
TEST_P(SendToMachine, AsksToConnectAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("part.nc");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("G0 X0 Y0\n");
    }
    ControlWidget page;
    QString shownText;
    int buttonsShown = 0;
    const int answer = GetParam();
    // The page as context: if no box ever opens, the answer dies with the test.
    QTimer::singleShot(0, &page, [&] {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no modal MyMessageBox is running";
            return;
        }
        // Text and buttons are copied out before the click, since the box may be gone once
        // sendToMachine returns and the checks run.
        shownText = box->text();
        buttonsShown = box->standardButtons();
        QPointer<MyMessageBox> guard(box);
        // A box without the expected button is left open here; the timer below then reports it and
        // rejects it, so the test fails instead of hanging.
        if (QAbstractButton *button = box->button(answer))
            button->click();
        QTimer::singleShot(2000, box, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the box was still open";
                guard->reject();
            }
        });
    });

    // Returns after the box has closed, so the captured values are complete and the locals the
    // lambda refers to are still alive while it runs.
    page.sendToMachine(path);

    EXPECT_EQ(shownText.toStdString(),
              "No machine is currently connected. Do you want to connect to a machine?");
    EXPECT_EQ(buttonsShown, int(QMessageBox::Ok | QMessageBox::Cancel));
    EXPECT_TRUE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Answers, SendToMachine,
                         ::testing::Values(int(QMessageBox::Ok), int(QMessageBox::Cancel)),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return std::string(p.param == QMessageBox::Ok ? "Ok" : "Cancel");
                         });
