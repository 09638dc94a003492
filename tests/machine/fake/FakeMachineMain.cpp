// fenrik-fake-machine: the tests' fake machine as a program, for a person (or a test) to
// connect the program's Device page to. It listens on 127.0.0.1 only.
#include "fake/FakeAnnouncer.h"
#include "fake/FakeMachine.h"

#include <machine/discovery/MachineDetector.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the event loop: the one safe way out of a handler.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls such as write() may run in a signal handler, so it sends one byte;
// the QSocketNotifier set up in main turns that byte into a normal quit().
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// A model name as --model takes it, with the number passed on as Settings::identity. 0 must stay
// free: main uses it to mean that no name matched.
struct Model
{
    const char *name;
    int identity;
};

constexpr Model kModels[] = {{"q5", 1}, {"qv5", 2}, {"q7", 3}, {"q7pro", 4}};

// Counted in UTF-16 units of the QString, not in bytes: a name of 64 units can come to 192 bytes
// once main turns it into UTF-8.
constexpr int kMaxNameChars = 64;
// Longest fault line taken on standard input.
constexpr int kMaxInputLine = 4096;
// How often a machine on the network says it is there.
constexpr int kAnnounceMs = 1000;

// Both ends of the range are valid, and value is written only on success, so a caller's variable
// keeps what it had after a refusal. Empty text, other text and numbers too large for int fail in
// toInt; "70000" for the port converts and fails on the range.
bool readBounded(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Returns the exit status 2, so that main can print the reason and leave in one statement.
int refuse(const QString &text)
{
    QTextStream(stderr) << "fenrik-fake-machine: " << text << '\n';
    return 2;
}

// Flushes each line, because stdout into a pipe is buffered in blocks and a parent process waiting
// for a line such as "ready" would otherwise not see it in time.
void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

} // namespace

// Checks the options before it makes or opens anything, then sets up the card, the firmware and
// the faults before the first link opens, so a client does not meet a half-configured machine. The
// local objects are cleaned up only when main returns, which is why a signal is led into the event
// loop instead of ending the process.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fenrik-fake-machine"));

    QCommandLineParser parser;
    QString description = QStringLiteral(
        "A stand-in for a desktop CNC machine on this computer. It speaks the machine's framed "
        "link on 127.0.0.1 over TCP (as a machine on Wi-Fi does) and, with --pty, on a pseudo "
        "terminal (as over a serial cable); it answers status, configuration, SD card and file "
        "transfer commands, keeps its SD card in a folder and runs uploaded programs line by "
        "line.\n\nIt prints what it opened, one line each, then \"ready\":\n"
        "  sd <folder>\n  tcp 127.0.0.1:<port>\n  pty <path>\n\n"
        "In the program: Device > Add device > via IP connection > 127.0.0.1 (port 2222).\n\n"
        "While it runs, a line \"fault FAULT\" (as --fault takes it) on standard input switches a fault on, \"clear\" "
        "switches them all off.\n\n"
        "Faults (--fault, repeatable):\n");
    for (const QString &line : FakeMachineFaults::help())
        description += QStringLiteral("  ") + line + QLatin1Char('\n');
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("TCP port on 127.0.0.1 (default 2222, the port the program dials for an "
                       "address without one; 0 picks a free one)."),
        QStringLiteral("N"), QStringLiteral("2222"));
    const QCommandLineOption noTcp(QStringLiteral("no-tcp"), QStringLiteral("Do not listen on TCP."));
    const QCommandLineOption announce(
        QStringLiteral("announce"),
        QStringLiteral("Say every second on UDP 127.0.0.1:3333 that the machine is there, as "
                       "machines on the network do, so the Add Device list shows it."));
    const QCommandLineOption pty(QStringLiteral("pty"),
                                 QStringLiteral("Also open a pseudo terminal for a serial link."));
    const QCommandLineOption sd(QStringLiteral("sd"),
                                QStringLiteral("Folder holding the SD card (default: a new "
                                               "temporary folder, removed on exit)."),
                                QStringLiteral("folder"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("Machine model: q5, qv5, q7 or q7pro (default q7)."),
                                   QStringLiteral("name"), QStringLiteral("q7"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("Machine name in its configuration (default "
                                                 "\"Fake Mill\")."),
                                  QStringLiteral("text"), QStringLiteral("Fake Mill"));
    const QCommandLineOption lineMs(QStringLiteral("line-ms"),
                                    QStringLiteral("Milliseconds per program line (default 50)."),
                                    QStringLiteral("ms"), QStringLiteral("50"));
    const QCommandLineOption maxFile(QStringLiteral("max-file-mb"),
                                     QStringLiteral("Largest file the card takes (default 64)."),
                                     QStringLiteral("MB"), QStringLiteral("64"));
    const QCommandLineOption cardSize(QStringLiteral("card-mb"),
                                      QStringLiteral("Size of the card (default 256)."),
                                      QStringLiteral("MB"), QStringLiteral("256"));
    const QCommandLineOption inches(QStringLiteral("report-inches"),
                                    QStringLiteral("Report positions and offsets in inches."));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Switch on a fault (see above)."),
                                   QStringLiteral("spec"));
    parser.addOptions({port, noTcp, announce, pty, sd, model, name, lineMs, maxFile, cardSize, inches, fault});
    // process() itself ends the program on --help and on unknown options; the checks below deal
    // with values and leftover words.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    FakeFirmware::Settings settings;
    settings.identity = 0;
    for (const Model &known : kModels) {
        if (parser.value(model).compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            settings.identity = known.identity;
    }
    if (settings.identity == 0)
        return refuse(QStringLiteral("unknown model: %1").arg(parser.value(model)));
    const QString machineName = parser.value(name);
    if (machineName.isEmpty() || machineName.size() > kMaxNameChars
        || std::any_of(machineName.begin(), machineName.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c == QLatin1Char('='); }))
        return refuse(QStringLiteral("the name must be 1 to %1 characters, no control characters "
                                     "and no \"=\"").arg(kMaxNameChars));
    settings.name = machineName.toUtf8();
    if (!readBounded(parser.value(lineMs), 1, 10000, settings.lineMs))
        return refuse(QStringLiteral("--line-ms must be 1 to 10000"));
    int tcpPort = 0;
    if (!readBounded(parser.value(port), 0, 65535, tcpPort))
        return refuse(QStringLiteral("--port must be 0 to 65535"));
    int fileMb = 0;
    int cardMb = 0;
    if (!readBounded(parser.value(maxFile), 1, 1024, fileMb)
        || !readBounded(parser.value(cardSize), 1, 4096, cardMb))
        return refuse(QStringLiteral("--max-file-mb must be 1 to 1024, --card-mb 1 to 4096"));
    FakeMachineFaults faults;
    for (const QString &spec : parser.values(fault)) {
        QString error;
        if (!faults.add(spec, &error))
            return refuse(error);
    }
    // The alarm line is passed on twice, here in the firmware settings and below with the whole
    // set in setFaults().
    settings.alarmAtLine = faults.alarmAtLine;
    settings.reportInches = parser.isSet(inches);
    if (parser.isSet(noTcp) && !parser.isSet(pty))
        return refuse(QStringLiteral("--no-tcp needs --pty: the machine would have no link"));
    // The announcement carries the TCP port, so without that link there is nothing to announce.
    if (parser.isSet(noTcp) && parser.isSet(announce))
        return refuse(QStringLiteral("--announce needs the TCP link"));

    // Declared before the machine and so destroyed after it: the folder is removed only once the
    // machine is gone. Stays null when --sd names a folder, which is then left in place.
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = parser.value(sd);
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        if (!temporary->isValid())
            return refuse(QStringLiteral("cannot make a temporary card folder"));
        folder = temporary->filePath(QStringLiteral("sd"));
    }

    FakeMachine machine;
    FakeSdCard::Limits limits;
    // Megabytes to bytes: 64 << 20 is 67108864. Widened first, as 4096 << 20 is 4294967296 and
    // does not fit a 32-bit int.
    limits.maxFileBytes = qint64(fileMb) << 20;
    limits.maxTotalBytes = qint64(cardMb) << 20;
    QString error;
    if (!machine.useSdFolder(folder, limits, &error))
        return refuse(QStringLiteral("cannot use %1 for the card: %2").arg(folder, error));
    machine.setOwnUserOnly(true);
    machine.setRecording(false);
    machine.enableFirmware(settings);
    machine.setFaults(faults);
    // Rules of the file transfer are handed over once; a fault added later brings only its own.
    faults.transfer.clear();
    say(QStringLiteral("sd %1").arg(folder));
    if (!parser.isSet(noTcp)) {
        // The cast loses nothing, as readBounded kept the port within 0 to 65535. The returned
        // port is the one to print and announce: with --port 0 it differs from the one asked for.
        const quint16 bound = machine.listenTcp(quint16(tcpPort));
        if (bound == 0)
            return refuse(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(tcpPort));
        say(QStringLiteral("tcp 127.0.0.1:%1").arg(bound));
        if (parser.isSet(announce)) {
            auto *announcer = new fenrik::test::FakeAnnouncer(
                settings.name + ",127.0.0.1," + QByteArray::number(bound) + ",0", &app);
            auto *every = new QTimer(&app);
            QObject::connect(every, &QTimer::timeout, announcer, [announcer] {
                announcer->announceTo(MachineDetector::DISCOVERY_PORT);
            });
            every->start(kAnnounceMs);
            announcer->announceTo(MachineDetector::DISCOVERY_PORT);
        }
    }
    if (parser.isSet(pty)) {
        const QString path = machine.openPty();
        if (path.isEmpty())
            return refuse(QStringLiteral("cannot open a pseudo terminal"));
        say(QStringLiteral("pty %1").arg(path));
    }

    // The pipe and its notifier must exist before the handlers, which write into the pipe without
    // a check. Without a pipe the signals keep their default action. A signal that comes before
    // exec() is not lost: its byte waits in the pipe until the event loop runs. The byte is never
    // read, since one wakeup is enough to quit.
    if (::pipe(g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // Faults while it runs, one line each on standard input: "fault FAULT" switches one on,
    // "clear" switches all off.
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QByteArray pending;
    // Captures locals of main by reference, which holds because the notifier fires only while
    // app.exec() runs, before they go out of scope.
    QObject::connect(input, &QSocketNotifier::activated, &app, [&, input] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input the descriptor stays readable, so the notifier would fire without end;
        // switched off, it leaves the machine running without standard input.
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending.append(buffer, int(got));
        // Only an unfinished line is dropped here; a buffer with a line end in it is worked off
        // below, so pending cannot grow without bound.
        if (pending.size() > kMaxInputLine && !pending.contains('\n')) {
            pending.clear();
            QTextStream(stderr) << "fenrik-fake-machine: input line too long\n";
        }
        // One read can bring several lines or part of one: "clear", a line end and "fault sil" run
        // the clear and keep "fault sil" for the next read.
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            QString error;
            // mid(6) cuts off "fault " with its space. add() runs only when that prefix is there,
            // so error stays empty for an unknown command and the line itself is printed instead.
            // A refused line skips setFaults() and the confirmation.
            if (line == QLatin1String("clear")) {
                faults = FakeMachineFaults();
            } else if (!line.startsWith(QLatin1String("fault ")) || !faults.add(line.mid(6).trimmed(), &error)) {
                QTextStream(stderr) << "fenrik-fake-machine: " << (error.isEmpty() ? line : error) << '\n';
                continue;
            }
            machine.setFaults(faults);
            faults.transfer.clear();
            // FakeMachineProcess::inject() counts these lines, so exactly one must follow each
            // accepted line, and only after setFaults().
            say(QStringLiteral("faults set"));
        }
    });
    // Printed last, once links, signal handlers and input are in place:
    // FakeMachineProcess::start() takes it as the sign that the lines before it are complete.
    say(QStringLiteral("ready"));
    return app.exec();
}
