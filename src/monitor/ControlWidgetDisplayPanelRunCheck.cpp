// The check of a program's modes, frames, feeds, speeds and tools before a run.
#include "ControlWidgetDisplayPanel.h"

#include "DisplayGCodeMDIWdg.h"

#include <machine/session/MachineController.h>
#include <machine/session/SafetyManager.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

std::array<double, 3> ControlWidgetDisplayPanel::programStartShift() const
{
    // Moves relative to where the machine stands, on an axis the program never places, start
    // there rather than at work zero.
    const double work[3] = {lastStatus.workPos.x, lastStatus.workPos.y, lastStatus.workPos.z};
    std::array<double, 3> shift{};
    for (std::size_t k = 0; k < 3; ++k) {
        if (programRunScan.relativeStartLine[k] != monitor::ProgramRunScan::kNever)
            shift[k] = work[k];
    }
    return shift;
}

int ControlWidgetDisplayPanel::relativeStartAxis() const
{
    // Relative moves that a later position joins: right only from work zero.
    const std::array<double, 3> shift = programStartShift();
    for (std::size_t k = 0; k < 3; ++k) {
        if (programRunScan.absoluteAfterRelativeLine[k] != monitor::ProgramRunScan::kNever
            && !(std::abs(shift[k]) <= kStartSlack))
            return int(k);
    }
    return -1;
}

std::int64_t ControlWidgetDisplayPanel::lineLeavingRotaryTravel(const MdiLineChecker::Range &travel) const
{
    using Scan = monitor::ProgramRunScan;
    // Positions rounded on their way through the offsets, as the console allows.
    constexpr double kSlack = 1e-6;
    const double workOffset = lastStatus.machinePos.a - lastStatus.workPos.a;
    // The scan keeps only some of the lines where A goes further than before; the lines in
    // between are read again from the file.
    QFile file(gcodeFilePath);
    QIODevice *program = programRunScan.aFirstLine != Scan::kNever && file.open(QIODevice::ReadOnly)
                             ? &file
                             : nullptr;
    const double low = travel.min - kSlack;
    const double high = travel.max + kSlack;
    const std::int64_t work =
        monitor::firstLineLeaving(programRunScan, &Scan::aWork, workOffset, low, high, program);
    const std::int64_t fromStart = monitor::firstLineLeaving(
        programRunScan, &Scan::aFromStart, lastStatus.machinePos.a, low, high, program);
    if (work == Scan::kNever)
        return fromStart;
    return fromStart == Scan::kNever ? work : std::min(work, fromStart);
}

bool ControlWidgetDisplayPanel::programWithinLimits()
{
    using Kind = ProgramRefusal::Kind;
    using Scan = monitor::ProgramRunScan;
    const Scan &scan = programRunScan;
    const MdiLineChecker::Modal *modes = gcodeView ? gcodeView->consoleModes() : nullptr;
    MdiLineChecker::Limits limits;
    if (machineController && machineController->safetyManager())
        limits = machineController->safetyManager()->lineLimits();
    ProgramRefusal refusal;
    const auto refuse = [&](Kind kind, std::int64_t line, const QString &word = QString()) {
        refusal = ProgramRefusal{kind, line, word};
    };
    if (scan.unprovable != Scan::Unprovable::None) {
        const Kind kind = scan.unprovable == Scan::Unprovable::Frame      ? Kind::Frame
                          : scan.unprovable == Scan::Unprovable::FeedMode ? Kind::FeedMode
                                                                          : Kind::Programming;
        refuse(kind, scan.unprovableLine, scan.unprovableWord);
    } else if (scan.firstSystem >= 0 && !(modes && modes->system)) {
        // The console asks the machine once it is idle.
        refuse(Kind::ModesUnknown, scan.firstSystemLine, QStringLiteral("G%1").arg(54 + scan.firstSystem));
    } else if (scan.unitsOpenLine != Scan::kNever && modes && modes->inch == true) {
        // The extent is read in millimetres until the program says otherwise.
        refuse(Kind::Units, scan.unitsOpenLine);
    } else if (scan.distanceOpenLine != Scan::kNever && modes && modes->absolute == false) {
        refuse(Kind::Distance, scan.distanceOpenLine);
    } else if (scan.firstSystem >= 0 && *modes->system != scan.firstSystem) {
        // The reported work offset is the one of the system in force.
        refuse(Kind::System, scan.firstSystemLine, QStringLiteral("G%1").arg(54 + scan.firstSystem));
    } else if (const int axis = relativeStartAxis(); axis >= 0) {
        refuse(Kind::RelativeStart, scan.relativeStartLine[std::size_t(axis)], QString(QLatin1Char("XYZ"[axis])));
    } else if (scan.badFeedLine != Scan::kNever) {
        refuse(Kind::Feed, scan.badFeedLine);
    } else if (scan.maxFeedLine != Scan::kNever && !(scan.maxFeed <= limits.maxFeed)) {
        refuse(Kind::Feed, scan.maxFeedLine);
    } else if (scan.badSpindleLine != Scan::kNever) {
        refuse(Kind::Spindle, scan.badSpindleLine);
    } else if (scan.maxSpindleLine != Scan::kNever && !(scan.maxSpindle <= limits.maxSpindle)) {
        refuse(Kind::Spindle, scan.maxSpindleLine);
    } else if (scan.badToolLine != Scan::kNever) {
        refuse(Kind::Tool, scan.badToolLine);
    } else if (scan.maxToolLine != Scan::kNever && !(scan.maxTool <= limits.maxTool)) {
        refuse(Kind::Tool, scan.maxToolLine);
    } else if (scan.aFirstLine != Scan::kNever && !limits.travel[3]) {
        // Every A word is held to the A travel the console holds its lines to: the user's own
        // range, ten thousand turns each way unless set, as the machine names none. Without
        // one nothing moves A.
        refuse(Kind::NoTravel, scan.aFirstLine, QStringLiteral("A"));
    } else if (const std::int64_t leaves = limits.travel[3] ? lineLeavingRotaryTravel(*limits.travel[3]) : Scan::kNever;
               leaves != Scan::kNever) {
        refuse(Kind::Travel, leaves, QStringLiteral("A"));
    }
    programRefusal = refusal;
    if (refusal.kind == Kind::None)
        return true;
    message = Message::ProgramRefused;
    retranslate();
    return false;
}

bool ControlWidgetDisplayPanel::sendProgramModes()
{
    // The modes a program leaves open and the machine has not reported are set to the ones
    // its extent was read in, as the page's own motion lines do.
    using Scan = monitor::ProgramRunScan;
    const MdiLineChecker::Modal *modes = gcodeView ? gcodeView->consoleModes() : nullptr;
    QStringList words;
    if (programRunScan.unitsOpenLine != Scan::kNever && !(modes && modes->inch == false))
        words << QStringLiteral("G21");
    if (programRunScan.distanceOpenLine != Scan::kNever && !(modes && modes->absolute == true))
        words << QStringLiteral("G90");
    if (words.isEmpty())
        return true;
    if (machineController && machineController->sendCommand(words.join(QLatin1Char(' ')), false))
        return true;
    message = Message::NotReady;
    retranslate();
    return false;
}

QString ControlWidgetDisplayPanel::programRefusalText() const
{
    using Kind = ProgramRefusal::Kind;
    const ProgramRefusal &r = programRefusal;
    const SafetyManager *safety = machineController ? machineController->safetyManager() : nullptr;
    const MdiLineChecker::Limits limits = safety ? safety->lineLimits() : MdiLineChecker::Limits{};
    QString why;
    switch (r.kind) {
    case Kind::None:
        return QString();
    case Kind::Frame:
        why = tr("%1 moves the machine or its work offset in a way the check before a run cannot "
                 "follow, so the program is not started.")
                  .arg(r.word);
        break;
    case Kind::FeedMode:
        why = tr("%1 gives feeds that are not millimetres per minute, so they cannot be checked and "
                 "the program is not started.")
                  .arg(r.word);
        break;
    case Kind::Programming:
        why = tr("\"%1\" cannot be checked here, so the program is not started.").arg(r.word);
        break;
    case Kind::ModesUnknown:
        why = tr("The program names %1, and the machine has not reported its coordinate system "
                 "yet: start the program again in a moment.")
                  .arg(r.word);
        break;
    case Kind::Units:
        why = tr("The program gives lengths before it sets its units, and the machine is in inches: "
                 "add G21 (or G20) to the program's start.");
        break;
    case Kind::Distance:
        why = tr("The program moves before it sets its distance mode, and the machine is in "
                 "relative mode: add G90 (or G91) to the program's start.");
        break;
    case Kind::System:
        why = tr("%1 is not the coordinate system in force, whose work offset the machine reports, "
                 "so the program's moves cannot be checked against the travel.")
                  .arg(r.word);
        break;
    case Kind::RelativeStart:
        why = tr("The program moves on %1 relative to where the machine stands and later to "
                 "positions of its own, which fit together only from the work origin: move to "
                 "the work origin on %1 first.")
                  .arg(r.word);
        break;
    case Kind::Feed:
        why = DisplayGCodeMDIWdg::limitText(MdiLineChecker::Verdict::FeedOutOfRange, limits);
        break;
    case Kind::Spindle:
        why = DisplayGCodeMDIWdg::limitText(MdiLineChecker::Verdict::SpindleOutOfRange, limits);
        break;
    case Kind::Tool:
        why = DisplayGCodeMDIWdg::limitText(MdiLineChecker::Verdict::ToolOutOfRange, limits);
        break;
    case Kind::Travel:
    case Kind::NoTravel:
        why = DisplayGCodeMDIWdg::limitText(r.kind == Kind::Travel ? MdiLineChecker::Verdict::OutsideTravel
                                                                   : MdiLineChecker::Verdict::NoTravel,
                                            limits, r.word.toLatin1().at(0));
        break;
    }
    return tr("Line %1 of the program: %2").arg(r.line).arg(why);
}
