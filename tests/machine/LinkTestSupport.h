#pragma once

#include "fake/FakeMachine.h"

#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>

#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fenrik::test {

// Short supervision timings, so tests wait milliseconds rather than minutes.
inline const QByteArray kFastLinkSettings = "[link]\n"
                                            "heartbeat_interval=20\n"
                                            "heartbeat_timeout=400\n"
                                            "grace_period=400\n"
                                            "reconnect_delay=60\n"
                                            "stable_time=300\n";

// A connection manager over its own settings file, with its log lines, state
// numbers and console messages recorded, and a fake machine on loopback TCP.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path =
            QDir(settingsDir.path()).filePath(QStringLiteral("cnc_controller.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kFastLinkSettings);
        file.close();
        ASSERT_TRUE(ConfigManager::instance().loadFromFile(path));

        machine = std::make_unique<FakeMachine>();
        port = machine->listenTcp();
        ASSERT_NE(port, 0);

        manager = std::make_unique<ConnectionManager>();
        manager->setLogCallback([this](LogLevel level, const std::string &message) {
            logs.emplace_back(level, message);
        });
        QObject::connect(manager.get(), &ConnectionManager::sigConnectionState, &context,
                         [this](ConnectionState s) { states.push_back(static_cast<int>(s)); });
        QObject::connect(manager.get(), &ConnectionManager::sigMdiLog, &context,
                         [this](const QString &m, MdiLogType) { console.append(m); });
    }

    void TearDown() override
    {
        manager.reset();
        machine.reset();
    }

    QByteArray address() const { return "127.0.0.1:" + QByteArray::number(port); }

    bool connectWifi() { return manager->openConnection(ConnectionType::Wifi, address()); }

    bool logged(const std::string &part) const
    {
        for (const auto &line : logs)
            if (line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    static void spin(int ms) { settle(ms); }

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

    QTemporaryDir settingsDir;
    QObject context;
    std::unique_ptr<FakeMachine> machine;
    quint16 port = 0;
    std::vector<std::pair<LogLevel, std::string>> logs;
    std::vector<int> states;
    QStringList console;
    // Last, so its shutdown log lines still find the members above.
    std::unique_ptr<ConnectionManager> manager;
};

} // namespace fenrik::test
