#pragma once

#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"

#include <control/ControlWidget.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/FileTransferManager.h>
#include <machine/session/MachineController.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <platform/AppDataPaths.h>
#include <widgets/MyMessageBox.h>

#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

// Named: the files of one test program may be built as one unit.
namespace controlpagetest {

using fenrik::test::waitUntil;

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// Why Run refuses a program file that is not the one checked.
inline constexpr char kRunChanged[] = "The program file is not the one checked before the run, so it was not "
                                      "started. Load it again to check it and start it.";

// Any file the page asked the machine to take.
inline bool sawAnyUpload(const FakeMachine &machine)
{
    const QList<FakeMachine::Frame> frames = machine.receivedFrames();
    return std::any_of(frames.begin(), frames.end(), [](const FakeMachine::Frame &frame) {
        return frame.command == static_cast<quint8>(MachinePacketType::FILE_COMMAND)
               && frame.payload.startsWith("upload ");
    });
}

// Files named `name` below the program's cache folder: the copies runs send.
inline QStringList cachedCopies(const QString &name)
{
    QStringList found;
    QDirIterator it(AppDataPaths::cacheDir(), {name}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// A program of about `lines` moves; large ones go compressed to an "lz" machine.
inline QByteArray program(int lines)
{
    QByteArray text = "G21\nG90\n";
    for (int i = 0; i < lines; ++i)
        text += "G1 X" + QByteArray::number(i % 100) + " Y" + QByteArray::number(i % 37) + " F600\n";
    return text;
}

// The page against the fake machine: its own session on the system clock, the real lzpack,
// and every message box answered (and remembered) as soon as it opens.
class ControlPageMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settingsDir.path()));
        CNCStateManager::instance().resetStatus();

        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        machine.addFile(QStringLiteral("/sd/config.txt"), "coordinate.worksize_x = 420\n");
        page = std::make_unique<ControlWidget>();
        page->resize(1100, 700);
        link()->fileTransferManager()->setLzpackProgram(
            fenrik::test::builtFile(FENRIK_LZPACK));
        link()->setAutoReconnect(false, 0);

        boxes.setInterval(10);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->text();
            QAbstractButton *button = box->button(QMessageBox::Cancel);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->reject();
        });
        boxes.start();
    }

    void TearDown() override
    {
        boxes.stop();
        page.reset();
        CNCStateManager::instance().resetStatus();
    }

    ConnectionManager *link() const { return page->machineController()->connectionManager(); }

    bool connectPage(ConnectionType type, const QString &address, const QString &name)
    {
        QSignalSpy finished(page->machineController(), &MachineController::initSequenceFinished);
        if (!page->sltConnectDev(address, type, name))
            return false;
        if (!waitUntil([&] { return finished.count() == 1; }, 20000))
            return false;
        return finished.at(0).at(0).toBool();
    }

    // Connects over Wi-Fi to the fake machine, listening on a port the system chose.
    bool connectWifi(const QString &name = QStringLiteral("Bench"))
    {
        const quint16 port = machine.listenTcp();
        return port != 0
               && connectPage(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port), name);
    }

    // Connects over Wi-Fi to the fake machine and waits for its Idle report: the panel then
    // takes requests. Null when either fails.
    ControlWidgetDisplayPanel *connectIdlePanel()
    {
        if (!connectWifi())
            return nullptr;
        if (!waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }))
            return nullptr;
        return page->monitorPanel();
    }

    // Connects over Wi-Fi to a machine that names its model in the status report's identity
    // field and in its model reply, and waits until the model is known.
    bool connectModel(int identity, const char *modelReply, MachineModel model)
    {
        machine.setStatusReport(QByteArray("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:")
                                + QByteArray::number(identity) + ",0,0,0|FS:0,0>");
        machine.setConsoleReplies("model", {modelReply});
        if (!connectWifi())
            return false;
        return waitUntil([&] {
            return CNCStateManager::instance().machineStatus().info.modelCode == qint32(model);
        });
    }

    QString writeProgram(const QString &name, const QByteArray &content)
    {
        const QString path = work.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return path;
    }

    // Loads the program on the page and waits until the device-control panel has read it.
    bool loadIntoPanel(const QString &path)
    {
        page->loadProgram(path);
        ControlWidgetDisplayPanel *panel = page->monitorPanel();
        return waitUntil([&] { return panel->gCodeFilePath() == path && !panel->isLoading(); });
    }

    // Writes the program and loads it on the page, waiting for the panel's read: a start sends
    // only the program the panel read. Its path; empty when either failed.
    QString loadOnPage(const QString &name, const QByteArray &content)
    {
        const QString path = writeProgram(name, content);
        return !path.isEmpty() && loadIntoPanel(path) ? path : QString();
    }

    // Clicks the run button from the event loop, as a user does, and waits until the machine
    // is told to play its file.
    bool clickUntilPlaying(QPushButton *run, const QByteArray &file)
    {
        QTimer::singleShot(0, run, &QPushButton::click);
        return waitUntil([&] { return sawLine("play " + file); }, 20000);
    }

    // Why a run did not start: the panel's message and the boxes shown.
    std::string notStarted() const
    {
        return page->monitorPanel()->lastMessage().toStdString() + " | "
               + shown.join('|').toStdString();
    }

    QList<QByteArray> consoleLines() const
    {
        QList<QByteArray> lines;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND))
                lines << frame.payload;
        }
        return lines;
    }

    bool sawLine(const QByteArray &line) const
    {
        const QList<QByteArray> lines = consoleLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QByteArray &each) { return each == line; });
    }

    QString label(const char *name) const
    {
        const auto *widget = page->findChild<QLabel *>(QLatin1String(name));
        return widget ? widget->text() : QString();
    }

    // Runs startJob in the event loop, doing `during` every 10 ms while it waits.
    bool runJob(const std::function<void()> &during)
    {
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, during);
        tick.start();
        return page->startJob(true);
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    FakeMachine machine;
    std::unique_ptr<ControlWidget> page;
    QTimer boxes;
    QStringList shown;
};

} // namespace controlpagetest
