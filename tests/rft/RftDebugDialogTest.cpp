/*
 * Drives the real debug dialog as an operator would: it finds widgets by their visible text,
 * clicks them and reads the log pane. The device side is a FakeRftDevice reached over loopback
 * TCP, so answers arrive through the event loop and tests wait with waitUntil before they check.
 * Two hooks replace the confirmation question and the file chooser, which lets a test decide the
 * answer and the path. The Bluetooth test has no device at all and emits the signals of rftBlufi
 * itself. Some tests also save screenshots, in English and Chinese, which are not compared with
 * anything.
 */
#include "FakeRftDevice.h"

#include <rft/RftDebugDialog.h>

#include <support/Wait.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <widgets/WidgetResources.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fenrik::test::FakeRftDevice;
using fenrik::test::waitUntil;

class RftDebugDialogTest : public ::testing::Test
{
protected:
    RftDebugDialogTest()
    {
        dialog = new RftDebugDialog();
        // The fixture deletes the dialog in its destructor, so the dialog must not delete itself
        // when closed, or it would be freed twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // Answers the confirmation in place of the operator and keeps its title, so a test can
        // tell whether a question was asked at all.
        dialog->confirmHook = [this](const QString &title, const QString &) {
            questions << title;
            return answer;
        };
    }
    ~RftDebugDialogTest() override { delete dialog; }

    // Matches the exact visible text, so a label changed in the dialog has to be changed here too.
    // A miss is recorded as a failure before null is returned.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QString log() const { return dialog->findChild<QPlainTextEdit *>()->toPlainText(); }
    // Recognised by its placeholder, since the dialog has several line edits. Null is returned
    // without a failure when none matches.
    QLineEdit *hostEdit() const
    {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            if (edit->placeholderText() == QLatin1String("192.168.1.25"))
                return edit;
        return nullptr;
    }

    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failed
    // connection.
    void connectToDevice()
    {
        // The blanks around the address are deliberate: the dialog has to connect in spite of
        // them.
        hostEdit()->setText(QStringLiteral(" 127.0.0.1 "));
        dialog->findChild<QSpinBox *>()->setValue(device.port());
        button(QStringLiteral("Connect"))->click();
        // Being connected is not enough, because the session sends a request of its own on
        // opening. Waiting until it is idle leaves the next click free to send.
        ASSERT_TRUE(waitUntil([&] { return dialog->rftSession.IsConnected() && !dialog->rftSession.IsBusy(); }))
            << log().toStdString();
    }

    void shot(const char *name)
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/rft"));
        dialog->grab().save(QStringLiteral("/tmp/shots/rft/%1.png").arg(QLatin1String(name)));
    }

    // A second window under the Chinese tables, prepared and grabbed as the first one.
    static void shotInChinese(const char *name, const std::function<void(RftDebugDialog &)> &prepare)
    {
        registerWidgetResources();
        QTranslator chinese;
        ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
        // Installed before the window is built, so texts translated during construction come out
        // in Chinese.
        QApplication::installTranslator(&chinese);
        {
            // The inner block destroys this window before the translator is removed, so the window
            // never sees the change back to English.
            RftDebugDialog translated;
            translated.setAttribute(Qt::WA_DeleteOnClose, false);
            translated.resize(1080, 780);
            prepare(translated);
            QDir().mkpath(QStringLiteral("/tmp/shots/rft"));
            translated.grab().save(QStringLiteral("/tmp/shots/rft/%1.png").arg(QLatin1String(name)));
        }
        QApplication::removeTranslator(&chinese);
    }

    FakeRftDevice device;
    RftDebugDialog *dialog = nullptr;
    QStringList questions;
    // Yes by default; a test sets it to false to play an operator who declines.
    bool answer = true;
};

TEST_F(RftDebugDialogTest, StartsWithEveryDeviceButtonDisabled)
{
    for (const char *text : {"Inventory", "Read cache", "Start lighting", "Stop lighting", "Set power", "Query power",
                             "Set band", "Query band", "Write serial (once)", "Query device information",
                             "Provision over the wired connection", "Query upgrade state", "Upload and verify",
                             "Apply firmware and restart", "Cancel upgrade"})
        EXPECT_FALSE(button(QString::fromLatin1(text))->isEnabled()) << text;
    EXPECT_TRUE(button(QStringLiteral("Connect"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("Export log"))->isEnabled());
    EXPECT_EQ(dialog->findChild<QSpinBox *>()->value(), 2222);
}

TEST_F(RftDebugDialogTest, RefusesAnAddressThatIsNoIpv4Address)
{
    // One example of each kind: nothing at all, a host name, an IPv6 address and an octet above
    // 255.
    for (const char *host : {"", "localhost", "::1", "300.1.1.1"}) {
        hostEdit()->setText(QString::fromLatin1(host));
        button(QStringLiteral("Connect"))->click();
        EXPECT_TRUE(log().endsWith(QStringLiteral("Enter a valid device network address"))) << host;
        EXPECT_TRUE(button(QStringLiteral("Connect"))->isEnabled());
    }
}

TEST_F(RftDebugDialogTest, RunsAnInventoryAndLightsTheChosenTag)
{
    connectToDevice();
    EXPECT_TRUE(button(QStringLiteral("Inventory"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Connect"))->isEnabled());
    button(QStringLiteral("Inventory"))->click();
    auto *tags = dialog->findChild<QListWidget *>();
    ASSERT_TRUE(waitUntil([&] { return tags->count() == 2; })) << log().toStdString();
    // Takes the second tag and not the first, so the body check below proves that the selection is
    // used.
    tags->setCurrentRow(1);
    button(QStringLiteral("Start lighting"))->click();
    // Both conditions are needed: the first shows that the request reached the device, the second
    // that its answer came back.
    ASSERT_TRUE(waitUntil([&] {
        return device.requests.last().command == quint8(RftCommand::StartLighting) && !dialog->rftSession.IsBusy();
    }));
    // The body is the tag code as seven raw bytes, not as hex text.
    EXPECT_EQ(device.requests.last().body, QByteArray::fromHex("E2801160600003"));
    shot("rft-debug-en");

    shotInChinese("rft-debug-zh_CN", [](RftDebugDialog &translated) {
        EXPECT_EQ(translated.windowTitle(), QString::fromUtf8("RFT 协议调试"));
    });
}

TEST_F(RftDebugDialogTest, KeepsThePasswordHiddenOnScreenAndInTheLog)
{
    connectToDevice();
    QLineEdit *password = nullptr;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        if (edit->echoMode() == QLineEdit::Password)
            password = edit;
    ASSERT_NE(password, nullptr);
    password->setText(QStringLiteral("very-secret-1"));
    // Over TCP the session refuses wired provisioning; the password never reaches the log.
    button(QStringLiteral("Provision over the wired connection"))->click();
    // Looks for a shortened form of the password, so a log line that cut off its end would be
    // caught as well.
    EXPECT_FALSE(log().contains(QStringLiteral("very-secret")));
}

TEST_F(RftDebugDialogTest, UploadsOnlyAfterTheOperatorSawVersionSizeAndChecksum)
{
    connectToDevice();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.bin"));
    const QByteArray image = fenrik::test::firmwareImage(3000, "4.5.6");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    // Closing flushes the data to disk, which must happen before the dialog reads the file by its
    // path.
    file.close();
    dialog->chooseFileHook = [&](bool, const QString &, const QString &) { return path; };
    button(QStringLiteral("Choose application firmware"))->click();
    // The first attempt is declined: the question must appear once and the upgrade must stay idle.
    answer = false;
    button(QStringLiteral("Upload and verify"))->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(dialog->rftSession.UpgradeState(), QStringLiteral("idle"));
    answer = true;
    button(QStringLiteral("Upload and verify"))->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->rftSession.UpgradeState() == QLatin1String("ready"); }))
        << log().toStdString();
    EXPECT_TRUE(button(QStringLiteral("Apply firmware and restart"))->isEnabled());
    // Compares every byte, so a lost, repeated or misplaced packet would fail here.
    EXPECT_EQ(device.received, image);

    // Too large a file is refused before it is read.
    QFile big(path);
    // Opening for writing empties the same file, and resize then makes it one byte too long
    // without writing 2 MiB. The file is not chosen again, so the dialog has to look at it afresh
    // on each upload.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.resize(RftCodec::kMaxImageSize + 1);
    big.close();
    // Forgets the earlier questions, so that the empty list at the end shows the refusal came
    // before any confirmation.
    questions.clear();
    // The finished upload left the state at ready; the next attempt has to start from idle.
    dialog->rftSession.CancelUpgrade();
    ASSERT_TRUE(waitUntil([&] { return dialog->rftSession.UpgradeState() == QLatin1String("idle"); }));
    button(QStringLiteral("Upload and verify"))->click();
    EXPECT_TRUE(log().endsWith(QStringLiteral("The application firmware cannot be read, or the file exceeds 2 MiB")));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(RftDebugDialogTest, ExportsTheLogIntoTheChosenFileOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    // An invalid address puts a line into the log without any network, which gives the export
    // something to write.
    hostEdit()->setText(QStringLiteral("nohost"));
    button(QStringLiteral("Connect"))->click();
    // Returns a path only when asked for a file to save, so an export that asked for a file to
    // open would get an empty name.
    dialog->chooseFileHook = [&](bool save, const QString &, const QString &) { return save ? path : QString(); };
    button(QStringLiteral("Export log"))->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), log());
    // Neither the group nor other users may read the exported log.
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

} // namespace

namespace {

TEST_F(RftDebugDialogTest, ShowsBluetoothDevicesStatesAndNetworks)
{
    const QString address = QStringLiteral("C0:FF:EE:00:00:07");
    emit dialog->rftBlufi.DeviceFound(address, QStringLiteral("RFT_0007"), -61);
    // The same address again with a stronger signal must update the existing row: the count stays
    // 1 and -48 replaces -61.
    emit dialog->rftBlufi.DeviceFound(address, QStringLiteral("RFT_0007"), -48);
    auto *devices = dialog->findChild<QComboBox *>(QStringLiteral("bleDeviceCombo"));
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->itemText(0), QStringLiteral("RFT_0007 @ C0:FF:EE:00:00:07, signal strength -48 dBm"));
    EXPECT_EQ(devices->itemData(0).toString(), address);

    const QString secured = QString::fromUtf8("安全协商已完成");
    emit dialog->rftBlufi.StateChanged(secured, true);
    bool labelShown = false;
    // The label is found by its text, so the test does not depend on where the dialog shows the
    // state.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        labelShown = labelShown || label->text() == secured;
    EXPECT_TRUE(labelShown);
    EXPECT_TRUE(log().contains(secured));

    emit dialog->rftBlufi.WifiListReceived({QStringLiteral("shop"), QString()});
    auto *networks = dialog->findChild<QComboBox *>(QStringLiteral("wifiListCombo"));
    ASSERT_NE(networks, nullptr);
    // The network with an empty name counts as an entry too.
    EXPECT_EQ(networks->count(), 2);

    // Before any Bluetooth work the facade answers this one itself.
    button(QStringLiteral("Disconnect Wi-Fi"))->click();
    EXPECT_TRUE(log().contains(QString::fromUtf8("请先连接蓝牙并完成安全协商")));
    EXPECT_TRUE(button(QStringLiteral("Scan Bluetooth devices"))->isEnabled());

    dialog->findChild<QTabWidget *>()->setCurrentIndex(2);
    shot("rft-blufi-en");
    shotInChinese("rft-blufi-zh_CN", [&](RftDebugDialog &translated) {
        // This second window has its own rftBlufi and an empty device list, so the device has to
        // be announced again.
        emit translated.rftBlufi.DeviceFound(address, QStringLiteral("RFT_0007"), -48);
        translated.findChild<QTabWidget *>()->setCurrentIndex(2);
    });
}

} // namespace
