#pragma once

#include "ManualLinkClock.h"
#include "fake/FakeMachine.h"

#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/WIFIStream.h>

#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fenrik::test {

// Supervision timings the fixture's settings file sets, in ms. Apart from the
// defaults, so that the tests also pin that the file is read.
constexpr int kHeartbeatInterval = 20;
constexpr int kHeartbeatTimeout = 400;
constexpr int kGracePeriod = 400;
constexpr int kReconnectDelay = 60;
constexpr int kStableTime = 300;

// A connection manager over its own settings file and a manual clock, with its
// log lines, state numbers, console messages and reconnect attempts recorded,
// and a fake machine on loopback TCP. The supervision timers run only when a
// test moves the clock; stream reports still come through the event loop.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path =
            QDir(settingsDir.path()).filePath(QStringLiteral("cnc_controller.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[link]\nheartbeat_interval=" + QByteArray::number(kHeartbeatInterval)
                   + "\nheartbeat_timeout=" + QByteArray::number(kHeartbeatTimeout)
                   + "\ngrace_period=" + QByteArray::number(kGracePeriod)
                   + "\nreconnect_delay=" + QByteArray::number(kReconnectDelay)
                   + "\nstable_time=" + QByteArray::number(kStableTime) + "\n");
        file.close();
        ASSERT_TRUE(ConfigManager::instance().loadFromFile(path));

        machine = std::make_unique<FakeMachine>();
        port = machine->listenTcp();
        ASSERT_NE(port, 0);

        auto ownClock = std::make_unique<ManualLinkClock>();
        clock = ownClock.get();
        manager = std::make_unique<ConnectionManager>(std::move(ownClock));
        manager->setLogCallback([this](LogLevel level, const std::string &message) {
            logs.emplace_back(level, message);
        });
        QObject::connect(manager.get(), &ConnectionManager::sigConnectionState, &context,
                         [this](ConnectionState s) { states.push_back(static_cast<int>(s)); });
        QObject::connect(manager.get(), &ConnectionManager::sigMdiLog, &context,
                         [this](const QString &m, MdiLogType) { console.append(m); });
        QObject::connect(manager.get(), &ConnectionManager::reconnecting, &context,
                         [this](int attempt, int) {
                             attempts.push_back(attempt);
                             attemptTimes.push_back(clock->nowMs());
                         });
        // Connected after the manager's own, so each count follows its handling.
        QObject::connect(qobject_cast<WIFIStream *>(manager->stream(ConnectionType::Wifi)),
                         &WIFIStream::disconnected, &context, [this] { ++wifiDropsHandled; });
    }

    void TearDown() override
    {
        manager.reset();
        machine.reset();
    }

    QByteArray address() const { return "127.0.0.1:" + QByteArray::number(port); }

    // Opens the link and waits until the machine has taken it, so that what
    // the machine sends or drops next reaches this link. The stream's report
    // of the open, posted before the open returned, is handled too.
    bool connectWifi()
    {
        const int before = machine->connectionCount();
        if (!manager->openConnection(ConnectionType::Wifi, address()))
            return false;
        QCoreApplication::sendPostedEvents();
        return machine->waitForConnections(before + 1);
    }

    bool logged(const std::string &part) const
    {
        for (const auto &line : logs)
            if (line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Waits until the manager has handled count reports of a closed or
    // dropped Wi-Fi link in all.
    bool waitForWifiDrops(int count)
    {
        return waitUntil([&] { return wifiDropsHandled >= count; });
    }

    // Reads from the link (as the controller's I/O loop does) until bytes arrive.
    QByteArray readSome()
    {
        QByteArray bytes;
        waitUntil([&] {
            bytes += manager->readAll();
            return !bytes.isEmpty();
        });
        return bytes;
    }

    TempAppData appData;
    QTemporaryDir settingsDir;
    QObject context;
    std::unique_ptr<FakeMachine> machine;
    quint16 port = 0;
    std::vector<std::pair<LogLevel, std::string>> logs;
    std::vector<int> states;
    QStringList console;
    std::vector<int> attempts;
    // Clock readings of the attempts.
    std::vector<qint64> attemptTimes;
    int wifiDropsHandled = 0;
    // The manager's; valid while it lives.
    ManualLinkClock *clock = nullptr;
    // Last, so its shutdown log lines still find the members above.
    std::unique_ptr<ConnectionManager> manager;
};

} // namespace fenrik::test
