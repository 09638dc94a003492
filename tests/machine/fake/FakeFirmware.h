#pragma once

#include <machine/MachineFrame.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class FakeSdCard;

// What a fake machine answers when it stands in for a whole machine rather than for one
// test's script: status reports with its model, the console commands of its SD card, its
// configuration and its system queries, and programs run from the card line by line on a
// clock. Lives on the fake machine's thread; it sends through the function it is given.
//
// Where a real machine's behaviour is open it does the simplest fitting thing:
// - the status report is "<State|MPos|WPos|F|S|C>" with "T" while a tool is mounted, "P"
//   (line, 0, 0) while a program runs and "H" in alarm; the work position is the machine's
//   less the work offset the lines set (G92, G10 L2/L20, G54..G59);
// - a program ends only after a status report has shown its last line, so a program of any
//   length is seen at its end; an alarm at a line likewise comes once a report has shown it;
// - "suspend"/"resume" and feed hold/cycle start pause and go on; "abort" and the cancel
//   character end the program; "$X" and "reset" clear an alarm;
// - an upload of a ".lz" container is reported unpacked in four "decompart =" steps, every
//   upload with "upload success: <path>" (without ".lz");
// - listings are "ls <options> <folder>" followed by "name size yyyyMMddhhmmss" rows,
//   folders as "name/", names in the machine's escaped form;
// - "$G" is answered with the modes in force, "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]",
//   and "$#" with the stored offsets, "[G54:x,y,z]" to "[G59:...]", "[G92:...]" and
//   "[TLO:0.000]", in the report units, each followed by "ok", as a GRBL-like controller does;
// - any other command line is answered "ok".
class FakeFirmware
{
public:
    struct Settings
    {
        int identity = 3; // the status report's C item 0: 1 Q5, 2 QV5, 3 Q7, 4 Q7Pro
        QByteArray name = "Fake Mill";
        int lineMs = 50;
        int alarmAtLine = 0;
        // Positions and offsets reported in inches (the status report's C item 2).
        bool reportInches = false;
    };

    using Send = std::function<void(MachinePacketType type, const QByteArray &payload)>;
    // Where the machine stands, in machine and in work coordinates, each as "x,y,z"; its
    // modes as the "$G" line and its offsets as the "$#" lines.
    struct Where
    {
        QByteArray machine;
        QByteArray work;
        QByteArray modes;
        QList<QByteArray> offsets;
    };
    // Moves the machine as a motion line would.
    using Move = std::function<Where(const QByteArray &line)>;

    // context: an object on the fake's thread that outlives every timer started here.
    FakeFirmware(const Settings &settings, FakeSdCard &card, Send send, Move move,
                 QObject *context);
    ~FakeFirmware();

    // Writes the card's configuration file when the card has none.
    void seedCard();
    QByteArray statusReport();
    // 0x18 (cancel), '!' (feed hold), '~' (cycle start).
    void realtime(char character);
    void command(const QByteArray &line);
    // The file query's answer: "<path>|<md5>" of the running program, else empty.
    QByteArray runningFile() const;
    void uploadStored(const QString &path);

    static QByteArray modelName(int identity);

private:
    void list(const QList<QByteArray> &arguments);
    void fileCommand(const QByteArray &verb, const QList<QByteArray> &arguments, bool recursive);
    void play(const QByteArray &path);
    void tick();
    void runLine(const QByteArray &line);
    void endProgram(const QByteArray &state);
    void setConfigValue(const QByteArray &key, const QByteArray &value);
    void info(const QByteArray &text);
    void moveBy(const QByteArray &line);

    Settings m_settings;
    FakeSdCard &m_card;
    Send m_send;
    Move m_move;
    QObject *m_context;
    QTimer m_clock;

    QByteArray m_state = "Idle";
    QByteArray m_position = "0.000,0.000,0.000";
    QByteArray m_workPosition = "0.000,0.000,0.000";
    int m_tool = -1;
    double m_feed = 0;
    double m_speed = 0;
    int m_halt = 0;

    QByteArray m_programPath;
    QList<QByteArray> m_program;
    int m_line = 0;
    bool m_atEnd = false;
    bool m_endShown = false;
    // The program reached the line it halts at in alarm; a report has shown it there.
    bool m_alarmDue = false;
    bool m_alarmShown = false;
};
