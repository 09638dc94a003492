/*
 * Gives session tests a fixture that joins real loopback traffic with a clock set by hand. Tests
 * call connectDevice first, then send commands and wait for the recorded signals. Network waits do
 * not move the clock, so a request expires only when a test calls expire.
 */
#pragma once

#include "FakeRftDevice.h"

#include <rft/RftSession.h>

#include <support/Wait.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace fenrik::test {

// A session on a fake clock, connected over loopback to a fake reader.
class RftSessionTest : public ::testing::Test
{
protected:
    RftSessionTest() : session(nullptr, [this] { return now; })
    {
        QObject::connect(&session, &RftSession::LogMessage, [this](const QString &line) { log << line; });
        QObject::connect(&session, &RftSession::DeviceInfoChanged, [this](const QString &info) { infos << info; });
        QObject::connect(&session, &RftSession::LedStateChanged,
                         [this](const QString &epc, const QString &state) { leds << epc + QLatin1Char('|') + state; });
        QObject::connect(&session, &RftSession::OtaProgressChanged, [this](const QString &message, int percent) {
            progress << message + QLatin1Char('|') + QString::number(percent);
        });
    }

    void connectDevice()
    {
        // Counts the device information received so far, so a second connection waits for a new
        // report and is not satisfied by the old one.
        const int before = infos.size();
        emit session.transport.ConnectTcp(QStringLiteral("127.0.0.1"), device.port());
        ASSERT_TRUE(waitUntil([&] { return infos.size() > before && !session.IsBusy(); })) << dump();
    }

    // Moves the clock past the request's deadline and lets the session see it.
    void expire(int ms = RftSession::kRequestTimeoutMs)
    {
        now += ms;
        session.OnTick();
    }

    // Matches a complete log line, not a part of one.
    bool logged(const QString &line) const { return log.contains(line); }
    bool waitLogged(const QString &line) { return waitUntil([&] { return logged(line); }); }
    std::string dump() const { return log.join(QLatin1Char('\n')).toStdString(); }

    // Declared before the session, whose clock callback reads it, so it outlives the session.
    qint64 now = 1000;
    FakeRftDevice device;
    RftSession session;
    QStringList log;
    QStringList infos;
    QStringList leds;
    QStringList progress;
};

} // namespace fenrik::test
