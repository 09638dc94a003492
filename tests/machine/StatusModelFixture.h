#pragma once

#include <machine/CNCStateManager.h>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace fenrik::test {

// Records the status model's signals, in order, as short texts such as
// "sigStateChanged 1 7" or "positionChanged 1 2 3 0". Connected directly, so
// only signals emitted on the recording thread are seen as they happen.
class StatusSignalLog : public QObject
{
public:
    explicit StatusSignalLog(CNCStateManager &manager);

    QStringList events;
    // Arguments that do not fit a short text.
    std::vector<CNCStatus> updates;
    std::vector<qlonglong> overheatTimes;

    // Events whose text starts with name.
    QStringList named(const QString &name) const;
    void clear();
};

// The process-wide status model, returned to a fresh state before each test:
// millimetre positions, default record, empty history, no log sink, and the
// update timer's memory of playback and spindle speed matching the record.
class StatusModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CNCStateManager &manager() { return CNCStateManager::instance(); }
    void feed(const QByteArray &report) { manager().onStatusPacket(report); }
    CNCStatus status() { return manager().machineStatus(); }
    // One step of the 100 ms update timer, run now on this thread.
    void tick();
    // Collects the log sink's lines from now on.
    void captureLog();

    std::vector<std::pair<int, QByteArray>> logLines;
};

} // namespace fenrik::test
