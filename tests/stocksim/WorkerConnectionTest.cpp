/*
 * Drives the client end of the preview worker's pipe against a scripted process, checking what
 * comes back and the exact text of what is thrown. Starting a connection performs the greeting,
 * which takes request number 1, so the first exchange a test makes is number 2. Scripts are chosen
 * before the worker starts and stay in scope until the connection is gone. Failures arrive as
 * runtime_error and are turned into strings for comparison. The last tests look at the process
 * itself, through its id, to see that it ends with its connection or its parent.
 */
#include "ScriptedWorker.h"

#include <stocksim/worker_ipc/WorkerConnection.h>
#include <stocksim/worker_ipc/WorkerProtocol.h>

#include <support/ProcessState.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace stocksim::worker_ipc;

// The scripted stand-in, built beside this program.
struct FakeWorkerConnection : WorkerConnection
{
    FakeWorkerConnection() { program = fenrik::test::builtFile(FAKE_WORKER); }
};

// Returns the message of an exchange that must fail. An exchange that succeeds is recorded as a
// failure without stopping the test, and the empty string returned then fails the caller's
// comparison too. No batch handler is passed. Exceptions other than runtime_error escape to the
// test framework.
std::string failureOf(WorkerConnection &connection, WorkerCommand command, const QByteArray &body,
                      int timeoutMs = 10000)
{
    try {
        exchangeWorkerRequest(connection, qint32(command), body, timeoutMs);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    ADD_FAILURE() << "exchange succeeded";
    return {};
}

// As failureOf, for the start: no cancel flags are given, so only the worker's own behaviour can
// end it.
std::string startFailure(WorkerConnection &connection)
{
    try {
        startPreviewWorker(connection, nullptr, nullptr);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    ADD_FAILURE() << "start succeeded";
    return {};
}

// The pattern must cover the whole text, so an unexpected prefix or suffix fails as well. Patterns
// are needed because elapsed_ms differs from run to run; literal dots in stage names are escaped
// for the same reason.
void expectMatch(const std::string &text, const char *pattern)
{
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)))
                    .match(QString::fromStdString(text))
                    .hasMatch())
        << text;
}

TEST(WorkerConnection, GreetsThenCarriesRequests)
{
    FakeWorkerConnection connection;
    startPreviewWorker(connection, nullptr, nullptr);
    // The greeting has used number 1; the two exchanges below bring the counter to 3.
    EXPECT_EQ(connection.requestCounter, 1u);
    EXPECT_TRUE(isPreviewWorkerAlive(connection));
    // The body is 7 + 100000 bytes, and the reply must equal it byte for byte. The empty body
    // after it shows that a reply of no bytes is a success and not a disconnect.
    const QByteArray body = QByteArray("columns") + QByteArray(100000, 'x');
    EXPECT_EQ(exchangeWorkerRequest(connection, qint32(WorkerCommand::Map), body, 10000), body);
    EXPECT_EQ(exchangeWorkerRequest(connection, qint32(WorkerCommand::Map), {}, 10000),
              QByteArray());
    EXPECT_EQ(connection.requestCounter, 3u);
}

TEST(WorkerConnection, CacheBatchesReachTheHandlerInOrder)
{
    FakeWorkerConnection connection;
    startPreviewWorker(connection, nullptr, nullptr);
    std::vector<QByteArray> batches;
    // Batches go to the handler while the exchange is still running; the return value holds the
    // final reply alone, without the batch bytes.
    const QByteArray reply =
        exchangeWorkerRequest(connection, qint32(WorkerCommand::Cache), "request", 10000,
                              [&](const QByteArray &batch) { batches.push_back(batch); });
    EXPECT_EQ(reply, "request");
    EXPECT_EQ(batches, (std::vector<QByteArray>{"b1", "b22"}));
}

// Each failure of an exchange, with the context the message carries.
TEST(WorkerConnection, FailedExchangesNameCommandStageAndBytes)
{
    struct Case
    {
        WorkerCommand command;
        QByteArray body;
        const char *pattern;
    };
    // Every pattern says request=2, the first exchange after the greeting. In the Render case the
    // 24 characters of the error text take 4 + 48 = 52 bytes as a streamed QString. ResetSession
    // accepts two messages because the closed socket and the ended process can be noticed in
    // either order.
    const Case cases[] = {
        {WorkerCommand::Render,
         {},
         "command=Render request=2 stage=reply\\.body elapsed_ms=\\d+ received_bytes=52: "
         "Renderer not initialized"},
        {WorkerCommand::Initialize, "path",
         "command=Initialize request=2 stage=cache\\.batch_decode elapsed_ms=\\d+ "
         "received_bytes=1: Unexpected cache batch reply"},
        {WorkerCommand::Delta,
         {},
         "command=Delta request=2 stage=reply\\.body elapsed_ms=\\d+ received_bytes=0: "
         "Unknown OpenCL reply kind"},
        {WorkerCommand::Cache, "oversize",
         "command=Cache request=2 stage=reply\\.header elapsed_ms=\\d+ received_bytes=0: "
         "Invalid OpenCL IPC packet stage=reply\\.header reason=oversized_cache_batch .*"},
        {WorkerCommand::ResetSession,
         {},
         "command=ResetSession request=2 stage=reply\\.header elapsed_ms=\\d+ received_bytes=0: "
         "(OpenCL worker disconnected before complete packet|OpenCL worker exited exitCode=0 "
         "exitStatus=0 protocol=4; verify matching executable/DLL/worker builds)"},
    };
    for (const Case &c : cases) {
        // A failed connection is not used again: one worker per case.
        FakeWorkerConnection connection;
        startPreviewWorker(connection, nullptr, nullptr);
        expectMatch(failureOf(connection, c.command, c.body), c.pattern);
    }
}

TEST(WorkerConnection, SilentWorkerTimesOut)
{
    FakeWorkerConnection connection;
    startPreviewWorker(connection, nullptr, nullptr);
    // The 100 ms limit applies to this exchange alone, so a slow process start does not count
    // against it.
    expectMatch(failureOf(connection, WorkerCommand::FrameBuffer, {}, 100),
                "command=FrameBuffer request=2 stage=reply\\.header elapsed_ms=\\d+ "
                "received_bytes=0: OpenCL worker operation timed out");
}

TEST(WorkerConnection, EitherCancelFlagStopsTheWait)
{
    for (const bool second : {false, true}) {
        // Declared before the connection, so the flags are destroyed after it: the connection is
        // given their addresses at the start and still consults them in later exchanges.
        std::atomic<bool> a{false}, b{false};
        FakeWorkerConnection connection;
        startPreviewWorker(connection, &a, &b);
        (second ? b : a).store(true);
        // The flag is already set when the exchange begins, so the cancel may be noticed while
        // writing the request or while waiting for the reply; both stages are accepted.
        expectMatch(failureOf(connection, WorkerCommand::FrameBuffer, {}),
                    "command=FrameBuffer request=2 stage=(request\\.write|reply\\.header) "
                    "elapsed_ms=\\d+ received_bytes=0: OpenCL worker cancelled");
    }
}

TEST(WorkerConnection, StartRefusesAnotherLayoutWithoutContext)
{
    const ScriptedWorker worker("abi");
    FakeWorkerConnection connection;
    // The text has to begin with the packet error: a command and request prefix, as exchanges
    // carry, would not match.
    expectMatch(startFailure(connection),
                "Invalid OpenCL IPC packet stage=hello\\.reply reason=worker_abi_mismatch "
                "status=Ok .*");
    EXPECT_FALSE(isPreviewWorkerAlive(connection));
}

TEST(WorkerConnection, StartRefusesAPeerOtherThanTheWorker)
{
    const ScriptedWorker worker("stranger");
    FakeWorkerConnection connection;
    EXPECT_EQ(startFailure(connection), "OpenCL worker connection is not from the started worker");
    EXPECT_FALSE(isPreviewWorkerAlive(connection));
}

TEST(WorkerConnection, StartReportsAWorkerThatExitsFirst)
{
    const ScriptedWorker worker("exit");
    FakeWorkerConnection connection;
    EXPECT_EQ(startFailure(connection),
              "OpenCL worker exited exitCode=3 exitStatus=0 protocol=4; verify matching "
              "executable/DLL/worker builds");
}

// A worker that is not there, or cannot run, is told as one that did not start: the tool
// maps then fall back to the processor.
TEST(WorkerConnection, StartReportsAWorkerThatCannotRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\nexit 0\n");
    plain.close();
    // Three ways to be unrunnable: no such path, a file without execute permission, and a
    // directory. All must give the same message.
    for (const QString &program :
         {folder.filePath(QStringLiteral("missing")), plain.fileName(), folder.path()}) {
        SCOPED_TRACE(program.toStdString());
        // The plain base type is used because the derived one would set the path of the scripted
        // worker.
        WorkerConnection connection;
        connection.program = program;
        EXPECT_EQ(startFailure(connection), "Cannot start shadehost");
        // Never started: a start that forked and failed at its exec says FailedToStart.
        EXPECT_EQ(connection.process.error(), QProcess::UnknownError);
        EXPECT_FALSE(isPreviewWorkerAlive(connection));
    }
}

TEST(WorkerConnection, TeardownEndsTheWorker)
{
    qint64 pid = 0;
    {
        FakeWorkerConnection connection;
        startPreviewWorker(connection, nullptr, nullptr);
        pid = connection.process.processId();
        // Zero must be ruled out here, since kill with id 0 addresses the caller's own process
        // group and would succeed below.
        ASSERT_GT(pid, 0);
    }
    // Killed and reaped: the id no longer names a process of ours.
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
}

using fenrik::test::processEnded;

TEST(WorkerConnection, WorkerEndsWhenItsParentIsKilled)
{
    // A worker that no longer reads would outlive a closed socket.
    const ScriptedWorker worker("linger");
    // The worker is a grandchild here, so that its parent can be killed without ending the test.
    QProcess launcher;
    launcher.start(fenrik::test::builtFile(WORKER_LAUNCHER),
                   {fenrik::test::builtFile(FAKE_WORKER)});
    ASSERT_TRUE(launcher.waitForStarted(fenrik::test::guardMs(10000)));
    ASSERT_TRUE(launcher.waitForReadyRead(fenrik::test::guardMs(20000))) << launcher.readAllStandardError().toStdString();
    bool ok = false;
    const qint64 workerPid = launcher.readLine().trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok && workerPid > 0);
    // Checked before the kill, otherwise a worker that had already ended by itself would pass the
    // test.
    EXPECT_FALSE(processEnded(workerPid));
    ::kill(pid_t(launcher.processId()), SIGKILL);
    ASSERT_TRUE(launcher.waitForFinished(fenrik::test::guardMs(10000)));
    // The kernel delivers the signal on the parent's death; wait for it to land.
    QElapsedTimer clock;
    clock.start();
    while (!processEnded(workerPid) && clock.elapsed() < fenrik::test::guardMs(10000))
        QThread::msleep(10);
    EXPECT_TRUE(processEnded(workerPid));
    // A worker that survived has failed the test already; it is killed so that it does not linger
    // after the run.
    if (!processEnded(workerPid))
        ::kill(pid_t(workerPid), SIGKILL);
}

} // namespace
