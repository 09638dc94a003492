// libFuzzer target for what the monitor panel reads of a program before loading it: the text
// check, the ";@FNK|" job header and the tool-change, spindle and laser events. Any bytes
// must be read without crashing; header origins stay in -1..4 and events keep their order
// of lines.

#include "FuzzInvariant.h"

#include <monitor/ProgramEvents.h>
#include <monitor/ProgramFile.h>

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
    return 0;
}
