// libFuzzer target for what the monitor panel reads of a program before loading it: the text
// check, the ";@FNK|" job header, the tool-change, spindle and laser events and the scan the
// check before a run reads. Any bytes must be read without crashing; header origins stay in
// -1..4, events keep their order of lines and the scan's maxima and lines are in range.

#include "FuzzInvariant.h"

#include <monitor/ProgramEvents.h>
#include <monitor/ProgramFile.h>
#include <monitor/ProgramRunScan.h>

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

namespace {

const FuzzInvariant require{"program file"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer text(&bytes);
    text.open(QIODevice::ReadOnly);
    monitor::checkTextProgram(text);

    QBuffer withHeader;
    QByteArray prefixed = QByteArray(";@FNK|BEGIN\n") + bytes;
    withHeader.setBuffer(&prefixed);
    withHeader.open(QIODevice::ReadOnly);
    const monitor::ProgramHeader header = monitor::parseProgramHeader(withHeader);
    require(header.originIndex >= -1 && header.originIndex <= 4, "origin index in range");

    QBuffer program(&bytes);
    program.open(QIODevice::ReadOnly);
    const monitor::ProgramEvents events = monitor::scanProgramEvents(program);
    require(events.toolChangeLine == monitor::ProgramEvents::kNever || events.toolChangeLine >= 1,
            "tool change line is 1-based");
    require(events.spindleStartLine == monitor::ProgramEvents::kNever || events.spindleStartLine >= 1,
            "spindle line is 1-based");

    program.seek(0);
    const monitor::ProgramRunScan scan = monitor::scanProgramRun(program);
    require((scan.maxFeed > 0 || scan.maxFeedLine == monitor::ProgramRunScan::kNever ||
             scan.badFeedLine != monitor::ProgramRunScan::kNever) &&
                (scan.maxSpindle >= 0 || scan.badSpindleLine != monitor::ProgramRunScan::kNever) &&
                (scan.maxTool >= 0 || scan.badToolLine != monitor::ProgramRunScan::kNever),
            "a feed, speed or tool out of range is named");
    require((scan.unprovable == monitor::ProgramRunScan::Unprovable::None) ==
                (scan.unprovableLine == monitor::ProgramRunScan::kNever),
            "an unprovable program names its line");
    require(scan.unprovableLine == monitor::ProgramRunScan::kNever || scan.unprovableLine >= 1,
            "unprovable line is 1-based");
    require(scan.firstSystem >= -1 && scan.firstSystem <= 5, "coordinate system in range");
    return 0;
}
