/*
 * Turns the signals of the shared status model into recorded texts and puts that model back into a
 * known state around each test. StatusSignalLog subscribes once in its constructor, and its
 * lambdas append to one list in arrival order, so a test can compare whole sequences. SetUp resets
 * through the same report path the tests use and then runs one timer step. TearDown takes the log
 * sink away again.
 */
#include "StatusModelFixture.h"

#include <QMetaObject>

namespace fenrik::test {

StatusSignalLog::StatusSignalLog(CNCStateManager &manager)
{
    // Holds nothing but this, so each lambda below can keep its own copy after the constructor
    // returns.
    auto add = [this](const QString &text) { events.append(text); };
    // With this as context object, Qt drops the connection when the log is destroyed, which
    // matters because the manager outlives each log.
    connect(&manager, &CNCStateManager::sigStatusUpdated, this, [this, add](const CNCStatus &s) {
        updates.push_back(s);
        add(QStringLiteral("sigStatusUpdated"));
    });
    connect(&manager, &CNCStateManager::sigSpindleOverheated, this, [this, add](qlonglong us) {
        overheatTimes.push_back(us);
        add(QStringLiteral("sigSpindleOverheated"));
    });
    connect(&manager, &CNCStateManager::sigStateChanged, this, [add](CNCState from, CNCState to) {
        add(QStringLiteral("sigStateChanged %1 %2").arg(int(from)).arg(int(to)));
    });
    connect(&manager, &CNCStateManager::positionChanged, this,
            [add](double x, double y, double z, double a) {
                add(QStringLiteral("positionChanged %1 %2 %3 %4").arg(x).arg(y).arg(z).arg(a));
            });
    connect(&manager, &CNCStateManager::toolChanged, this, [add](int from, int to) {
        add(QStringLiteral("toolChanged %1 %2").arg(from).arg(to));
    });
    connect(&manager, &CNCStateManager::spindleStateChanged, this, [add](const SpindleState &s) {
        add(QStringLiteral("spindleStateChanged %1").arg(s.speed));
    });
    connect(&manager, &CNCStateManager::alarmTriggered, this, [add](const std::string &message) {
        add(QStringLiteral("alarmTriggered ") + QString::fromStdString(message));
    });
    connect(&manager, &CNCStateManager::machineHomed, this,
            [add] { add(QStringLiteral("machineHomed")); });
    connect(&manager, &CNCStateManager::playbackProgress, this, [add](int p, int line, int total) {
        add(QStringLiteral("playbackProgress %1 %2 %3").arg(p).arg(line).arg(total));
    });
    connect(&manager, &CNCStateManager::sendMachineType, this,
            [add](int code) { add(QStringLiteral("sendMachineType %1").arg(code)); });
    connect(&manager, &CNCStateManager::sigConfigLoaded, this,
            [add] { add(QStringLiteral("sigConfigLoaded")); });
}

QStringList StatusSignalLog::named(const QString &name) const
{
    QStringList result;
    for (const QString &event : events) {
        // The added space stops a name from matching a longer signal name that merely starts with
        // it; equality covers signals logged without arguments.
        if (event == name || event.startsWith(name + QLatin1Char(' ')))
            result.append(event);
    }
    return result;
}

void StatusSignalLog::clear()
{
    events.clear();
    updates.clear();
    overheatTimes.clear();
}

void StatusModelTest::SetUp()
{
    CNCStateManager &m = manager();
    m.setLogCallback({});
    // The inch factor survives resets; a millimetre report puts it back.
    m.onStatusPacket("<Idle|C:3,0,0,1>");
    m.resetStatus();
    tick();
}

void StatusModelTest::TearDown()
{
    // A sink set by captureLog captures this fixture, so it has to go before the fixture is
    // destroyed.
    manager().setLogCallback({});
}

void StatusModelTest::tick()
{
    // A direct call finishes before invokeMethod returns, and a slot name Qt cannot find makes it
    // return false. ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&manager(), "onUpdateTimeout", Qt::DirectConnection));
}

void StatusModelTest::captureLog()
{
    manager().setLogCallback(
        [this](int level, const QByteArray &message) { logLines.emplace_back(level, message); });
}

} // namespace fenrik::test
