/*
 * Keeps the state of a simulated controller and turns console lines, realtime characters and
 * status polls into answers sent through the function handed in. A play command loads a file from
 * the card and starts the clock; each tick then runs at most one line, and endProgram takes every
 * exit back to "nothing loaded". Building a status report is more than a read: it sets the flags
 * that the clock waits for, so a program that nobody polls stays at its last line. Positions are
 * copies of what the move function returned last.
 */
#include "FakeFirmware.h"

#include "FakeSdCard.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

#include <utility>

namespace {

const char kConfigPath[] = "/sd/config.txt";
// Longest program the clock runs: more lines would only keep a test waiting.
constexpr int kMaxProgramLines = 2000000;
// The block size of the machine's on-card unpacking.
constexpr qint64 kBlockBytes = 4096;
constexpr int kUnpackSteps = 4;
// One listing answer in pieces no larger than a frame may carry.
constexpr int kMaxChunk = 4000;
constexpr int kHardLimitHalt = 21;

bool isOption(const QByteArray &word)
{
    return word.startsWith('-');
}

// Keeps the order of the words, so "mv" finds its source first and its target second.
QList<QByteArray> pathsOf(const QList<QByteArray> &arguments)
{
    QList<QByteArray> paths;
    for (const QByteArray &word : arguments) {
        if (!isOption(word))
            paths << word;
    }
    return paths;
}

// The number after `letter` in a G-code line, if any.
bool wordValue(const QByteArray &line, char letter, double &value)
{
    // Takes the first place where the letter is followed by a number, with or without spaces
    // between and with the leading digit optional: for 'F', "G1 X10 F.5" gives 0.5. The value is
    // left untouched when there is no match.
    const QRegularExpression pattern(QStringLiteral("%1\\s*([-+]?[0-9]*\\.?[0-9]+)")
                                         .arg(QLatin1Char(letter)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    value = match.captured(1).toDouble(&ok);
    return ok;
}

// Rounds to a whole number: 1200.4 becomes "1200".
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 0);
}

} // namespace

FakeFirmware::FakeFirmware(const Settings &settings, FakeSdCard &card, Send send, Move move,
                           QObject *context)
    : m_settings(settings)
    , m_card(card)
    , m_send(std::move(send))
    , m_move(std::move(move))
    , m_context(context)
{
    // At least 1 ms, since a zero interval would make the timer fire on each pass of the event
    // loop.
    m_clock.setInterval(qMax(1, m_settings.lineMs));
    QObject::connect(&m_clock, &QTimer::timeout, m_context, [this] { tick(); });
}

FakeFirmware::~FakeFirmware() = default;

QByteArray FakeFirmware::modelName(int identity)
{
    switch (identity) {
    case 1:
        return "Q5";
    case 2:
        return "QV5";
    case 3:
        return "Q7";
    case 4:
        return "Q7Pro";
    default:
        return "Unknown";
    }
}

void FakeFirmware::seedCard()
{
    if (m_card.hasFile(QString::fromLatin1(kConfigPath)))
        return;
    const QByteArray config = "# Controller configuration of the fake machine\n"
                              "wifi.machine_name = " + m_settings.name + "\n"
                              "coordinate.worksize_x = 420\n"
                              "coordinate.worksize_y = 420\n"
                              "coordinate.anchor1_x = 0\n"
                              "coordinate.anchor1_y = 0\n"
                              "soft_endstop.z_min = -120\n"
                              "soft_endstop.z_max = 30\n";
    m_card.write(QString::fromLatin1(kConfigPath), config);
}

void FakeFirmware::info(const QByteArray &text)
{
    m_send(MachinePacketType::NORMAL_INFO, text);
}

QByteArray FakeFirmware::statusReport()
{
    QByteArray report = "<" + m_state + "|MPos:" + m_position + "|WPos:" + m_workPosition
                        + "|F:" + number(m_feed) + ",0,100|S:" + number(m_speed) + ",0,100|C:"
                        + QByteArray::number(m_settings.identity) + ",0,"
                        + (m_settings.reportInches ? "1" : "0") + ",0";
    if (m_tool >= 0)
        report += "|T:" + QByteArray::number(m_tool) + ",0";
    if (!m_programPath.isEmpty()) {
        report += "|P:" + QByteArray::number(m_line) + ",0,0";
        // These two flags are one half of a handshake with tick, which neither ends the program
        // nor raises the alarm until the matching flag is set. Both are set only where the P item
        // has gone into the report.
        if (m_atEnd)
            m_endShown = true;
        if (m_alarmDue)
            m_alarmShown = true;
    }
    if (m_state == "Alarm")
        report += "|H:" + QByteArray::number(m_halt);
    return report + ">";
}

QByteArray FakeFirmware::runningFile() const
{
    if (m_programPath.isEmpty())
        return {};
    // The file is read again for each query, so the hash is that of the card's present content and
    // not of the lines loaded by play.
    const QByteArray content = m_card.read(QString::fromUtf8(m_programPath));
    return m_programPath + "|" + QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
}

void FakeFirmware::realtime(char character)
{
    // Position, tool and feed outlast the cancel; only the spindle speed goes to zero.
    if (character == 0x18) {
        // The cancel character resets the controller: a program ends, an alarm stays.
        endProgram(m_state == "Alarm" ? m_state : QByteArray("Idle"));
        m_speed = 0;
    } else if (character == '!' && m_state == "Run") {
        // Feed hold acts on a running program only, while cycle start leaves both Hold and Pause,
        // so '~' also ends a "suspend". In other states the characters do nothing.
        m_state = "Hold";
    } else if (character == '~' && (m_state == "Hold" || m_state == "Pause")) {
        m_state = "Run";
    }
}

void FakeFirmware::command(const QByteArray &text)
{
    const QByteArray line = text.trimmed();
    QList<QByteArray> words = line.split(' ');
    // Repeated spaces leave empty words behind, which would otherwise shift the arguments. An
    // empty line ends up with an empty verb and reaches the last branch, where it is answered
    // "ok".
    words.removeAll(QByteArray());
    const QByteArray verb = words.isEmpty() ? QByteArray() : words.takeFirst();
    // The seven characters cut off are the verb and its space, so "buffer M6 T2" runs as "M6 T2"
    // and is answered once, by the inner call.
    if (verb == "buffer") {
        // Queued in front of the next program: this machine does it at once.
        command(line.mid(7));
        return;
    }
    if (verb == "model") {
        info("model = " + modelName(m_settings.identity) + ", "
             + QByteArray::number(m_settings.identity) + ", 0");
    } else if (verb == "version") {
        info("version = 1.0.0");
    } else if (verb == "time" && words.isEmpty()) {
        // With an argument this does not match; the line falls to the last branch and gets "ok".
        info("time = " + QByteArray::number(QDateTime::currentSecsSinceEpoch()));
    } else if (verb == "ftype") {
        info("ftype = lz");
    } else if (verb == "sn-get" || verb == "M482.4") {
        info("sn = FAKE-0001");
    } else if (verb == "sys-time") {
        info("sys-time-data = 0,0,0");
    } else if (verb == "diagnose") {
        m_send(MachinePacketType::DIAGNOSE, "{RSSI:-40}");
    } else if (verb == "ls") {
        list(words);
    } else if (verb == "mkdir" || verb == "rm" || verb == "mv" || verb == "cat") {
        fileCommand(verb, words, words.contains("-r"));
    } else if (verb == "md5sum") {
        const QList<QByteArray> paths = pathsOf(words);
        // Without a path the answer is the hash of no bytes, followed by the two spaces and no
        // name.
        const QByteArray content =
            paths.isEmpty() ? QByteArray() : m_card.read(QString::fromUtf8(paths.first()));
        info(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() + "  "
             + (paths.isEmpty() ? QByteArray() : paths.first()));
    } else if (verb == "config-get-all") {
        const QByteArray config = m_card.read(QString::fromLatin1(kConfigPath));
        // A configuration of 9000 bytes goes out as 4000, 4000 and 1000; an empty one sends just
        // the closing packet.
        for (int at = 0; at < config.size(); at += kMaxChunk)
            m_send(MachinePacketType::LOAD_INFO, config.mid(at, kMaxChunk));
        m_send(MachinePacketType::LOAD_FINISHED, {});
    } else if (verb == "config-set" && words.size() >= 2) {
        // "-e" stores an empty value, which could not be given as a word of its own because empty
        // words are dropped above. Words after the value are ignored.
        setConfigValue(words.at(0), words.at(1) == "-e" ? QByteArray() : words.at(1));
        info("ok");
    } else if (verb == "play") {
        // Taken from the whole line and not from the words, so a path with spaces arrives in one
        // piece.
        play(line.mid(5).trimmed());
    } else if (verb == "suspend") {
        // The answer is "ok" in any state, but only a running program changes to Pause.
        if (m_state == "Run")
            m_state = "Pause";
        info("ok");
    } else if (verb == "resume") {
        if (m_state == "Pause" || m_state == "Hold")
            m_state = "Run";
        info("ok");
    } else if (verb == "abort") {
        endProgram("Idle");
        info("ok");
    } else if (verb == "$X" || verb == "reset") {
        // "reset" ends the program and goes to Idle from any state; "$X" only lifts an alarm and
        // leaves a running program alone.
        if (verb == "reset")
            endProgram("Idle");
        else if (m_state == "Alarm")
            m_state = "Idle";
        info("ok");
    } else if (verb == "$G" || verb == "$#") {
        // An empty line moves nothing: it only says where the machine stands.
        const Where where = m_move(QByteArray());
        for (const QByteArray &reply : verb == "$G" ? QList<QByteArray>{where.modes} : where.offsets)
            info(reply);
        info("ok");
    } else if (verb == "$H") {
        // G53 aims at machine coordinates, so neither the work offsets nor G91 change where homing
        // ends.
        moveBy("G53 G0 X0 Y0 Z0");
        info("ok");
    } else {
        // While a program is loaded, even a paused one, the line is acknowledged but not run, so
        // it cannot disturb the program's position and modes.
        if (m_programPath.isEmpty())
            runLine(line);
        info("ok");
    }
}

void FakeFirmware::list(const QList<QByteArray> &arguments)
{
    const QList<QByteArray> paths = pathsOf(arguments);
    const QByteArray folder = paths.isEmpty() ? QByteArray("/") : paths.last();
    QList<FakeSdCard::Entry> entries;
    if (!m_card.list(QString::fromUtf8(folder), entries)) {
        // An error packet closes the answer by itself; no LOAD_FINISHED follows it.
        m_send(MachinePacketType::LOAD_ERROR, "error: no such folder " + folder);
        return;
    }
    QByteArray text = "ls";
    for (const QByteArray &word : arguments)
        text += " " + word;
    text += "\r\n";
    for (const FakeSdCard::Entry &entry : entries) {
        QByteArray row = FakeSdCard::escapeName(entry.name).toUtf8() + (entry.folder ? "/" : "")
                         + " " + QByteArray::number(entry.size) + " "
                         + entry.modified.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1()
                         + "\r\n";
        // The text held so far is sent before the row that would take it past the limit, so a row
        // is not split between frames: with 3980 bytes held and a row of 30, the 3980 go first.
        if (text.size() + row.size() > kMaxChunk) {
            m_send(MachinePacketType::LOAD_INFO, text);
            text.clear();
        }
        text += row;
    }
    // There is text to send even for an empty folder, since the echoed command line comes before
    // the rows.
    m_send(MachinePacketType::LOAD_INFO, text);
    m_send(MachinePacketType::LOAD_FINISHED, {});
}

void FakeFirmware::fileCommand(const QByteArray &verb, const QList<QByteArray> &arguments,
                               bool recursive)
{
    const QList<QByteArray> paths = pathsOf(arguments);
    // Stands when no branch below runs a card operation, as for "mv" with a single path.
    QString error = QStringLiteral("missing path");
    bool done = false;
    if (verb == "mv" && paths.size() >= 2) {
        done = m_card.move(QString::fromUtf8(paths.at(0)), QString::fromUtf8(paths.at(1)), &error);
    } else if (!paths.isEmpty()) {
        const QString path = QString::fromUtf8(paths.first());
        if (verb == "mkdir") {
            done = m_card.makeFolder(path, &error);
        } else if (verb == "rm") {
            done = m_card.remove(path, recursive, &error);
        } else if (verb == "cat") {
            done = m_card.hasFile(path);
            error = QStringLiteral("no such file");
            if (done) {
                const QByteArray content = m_card.read(path);
                // The echoed command goes in a packet of its own, so the file's content starts at
                // the beginning of the next one.
                m_send(MachinePacketType::LOAD_INFO, "cat " + paths.first() + "\r\n");
                for (int at = 0; at < content.size(); at += kMaxChunk)
                    m_send(MachinePacketType::LOAD_INFO, content.mid(at, kMaxChunk));
            }
        }
    }
    // Each command ends in exactly one of these two packets, whatever was sent before it.
    if (done)
        m_send(MachinePacketType::LOAD_FINISHED, "ok");
    else
        m_send(MachinePacketType::LOAD_ERROR, "error: " + error.toUtf8());
}

void FakeFirmware::setConfigValue(const QByteArray &key, const QByteArray &value)
{
    QList<QByteArray> lines = m_card.read(QString::fromLatin1(kConfigPath)).split('\n');
    bool replaced = false;
    for (QByteArray &line : lines) {
        // Compares the trimmed text in front of the first '=' with the whole key. The loop does
        // not stop at a match, so a key that occurs twice is changed in both places.
        if (line.split('=').first().trimmed() == key) {
            line = key + " = " + value;
            replaced = true;
        }
    }
    // A file that ends in a newline splits into a last empty element. The new line goes in front
    // of it, so "a = 1\n" becomes "a = 1\nb = 2\n" and keeps its final newline. Splitting gives at
    // least one element even for empty content, so last() has something to return.
    if (!replaced)
        lines.insert(lines.size() - (lines.last().isEmpty() ? 1 : 0), key + " = " + value);
    m_card.write(QString::fromLatin1(kConfigPath), lines.join('\n'));
}

void FakeFirmware::play(const QByteArray &path)
{
    // All refusals come before any member changes, so a rejected play leaves a running program or
    // an alarm as it was.
    if (!m_programPath.isEmpty()) {
        info("error: a program is running");
        return;
    }
    if (m_state == "Alarm") {
        info("error: alarm, unlock first");
        return;
    }
    const QString name = QString::fromUtf8(path);
    if (!m_card.hasFile(name)) {
        info("Error: failed to open file [" + path + "]");
        return;
    }
    // The final newline is not a line of its own: "G0 X1\nG0 X2\n" counts as two lines. An empty
    // file ends up with none.
    QList<QByteArray> lines = m_card.read(name).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > kMaxProgramLines) {
        info("error: program too long");
        return;
    }
    m_program = lines;
    m_programPath = path;
    // The number of the line run last, counted from one; zero means that none has run yet.
    m_line = 0;
    // An empty file has no line to run, so it starts at its end and is over after one report and
    // the next tick.
    m_atEnd = lines.isEmpty();
    m_endShown = false;
    m_state = "Run";
    info("ok");
    m_clock.start();
}

void FakeFirmware::tick()
{
    if (m_programPath.isEmpty()) {
        m_clock.stop();
        return;
    }
    // The clock keeps running through Hold and Pause, so going on only needs the state set back to
    // Run.
    if (m_state != "Run")
        return;
    if (m_atEnd) {
        if (m_endShown)
            endProgram("Idle");
        return;
    }
    if (m_alarmDue) {
        // The alarm comes once a report has shown the machine at its line.
        if (m_alarmShown) {
            m_halt = kHardLimitHalt;
            // Sent before endProgram, which sets the line number back to zero.
            info("ALARM: hard limit at line " + QByteArray::number(m_line));
            endProgram("Alarm");
        }
        return;
    }
    ++m_line;
    runLine(m_program.at(m_line - 1));
    // The line has already been run when the alarm falls due. This test comes before the one for
    // the end, so an alarm on the last line wins over a normal finish; a line number past the end
    // of the program never raises one.
    if (m_settings.alarmAtLine > 0 && m_line == m_settings.alarmAtLine) {
        m_alarmDue = true;
        m_alarmShown = false;
        return;
    }
    if (m_line >= m_program.size()) {
        m_atEnd = true;
        m_endShown = false;
    }
}

void FakeFirmware::runLine(const QByteArray &raw)
{
    QByteArray line = raw;
    const int comment = line.indexOf(';');
    if (comment >= 0)
        line.truncate(comment);
    line = line.trimmed().toUpper();
    if (line.isEmpty())
        return;
    double value = 0;
    // A T word alone does not change the tool; "M6 T3" does, and reports then carry "T:3,0".
    if (line.contains("M6") && wordValue(line, 'T', value))
        m_tool = int(value);
    if (wordValue(line, 'F', value))
        m_feed = value;
    if (line.contains("M5"))
        m_speed = 0;
    else if (wordValue(line, 'S', value))
        m_speed = value;
    // Lines without motion go through here too, because the move function also follows modes and
    // work offsets, and a new offset changes the work position.
    moveBy(line);
}

void FakeFirmware::moveBy(const QByteArray &line)
{
    const Where where = m_move(line);
    m_position = where.machine;
    m_workPosition = where.work;
}

// The shared exit for a normal end, abort, reset, cancel and alarm. The empty path is what tells
// the other methods that no program is loaded, and the cleared flags keep one program's end or
// alarm from leaking into the next.
void FakeFirmware::endProgram(const QByteArray &state)
{
    m_clock.stop();
    m_programPath.clear();
    m_program.clear();
    m_line = 0;
    m_atEnd = false;
    m_endShown = false;
    m_alarmDue = false;
    m_alarmShown = false;
    m_state = state;
}

void FakeFirmware::uploadStored(const QString &path)
{
    QString shown = path;
    const bool packed = shown.endsWith(QLatin1String(".lz"));
    if (packed)
        shown.chop(3);
    const QByteArray success = "upload success: " + shown.toUtf8();
    if (!packed) {
        info(success);
        return;
    }
    // Rounded up to whole blocks: 10000 bytes make 3, and the four steps then report 0, 1, 2 and
    // 3. The size is that of the file under the name without ".lz".
    const qint64 blocks = (m_card.read(shown).size() + kBlockBytes - 1) / kBlockBytes;
    const int step = qMax(1, m_settings.lineMs);
    for (int i = 1; i <= kUnpackSteps; ++i) {
        QTimer::singleShot(step * i, m_context, [this, i, blocks] {
            info("decompart = " + QByteArray::number(blocks * i / kUnpackSteps));
        });
    }
    // One step after the last count: at 50 ms the counts go out at 50, 100, 150 and 200 and the
    // success line at 250.
    QTimer::singleShot(step * (kUnpackSteps + 1), m_context, [this, success] { info(success); });
}
