/*
 * Appends the lines that open a tool's work to the helper's G-code list, and writes a list of
 * lines to disk as one text. The header's parameter form only converts the spindle speed and hands
 * over to the plain form, which does the checks. The dump function likewise only builds a path and
 * leaves the writing and its refusals to saveGCodeLines.
 */
#include "GcodeDump.h"

#include "PathHelper.h"

#include "../ToolpathError.h"
#include "../internal/Checks.h"
#include "../fitting/PathGenParams.h"

#include <gcode/text/Format.h>
#include <platform/FileUtil.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <limits>

namespace toolpath {

void PathHelper::appendToolChangeHeader(std::int32_t toolNumber, std::int32_t spindleSpeed,
                                        float safeZ, float startX, float startY, float startZ)
{
    // All arguments are checked before the first push, so a refused value leaves no partial header
    // in gcodeLines.
    if (toolNumber < 0)
        throw ToolpathError("appendToolChangeHeader: negative tool number " +
                            std::to_string(toolNumber));
    if (spindleSpeed < 0)
        throw ToolpathError("appendToolChangeHeader: negative spindle speed " +
                            std::to_string(spindleSpeed));
    internal::requireFinite(safeZ, "appendToolChangeHeader", "safe height");
    internal::requireFinite(startX, "appendToolChangeHeader", "start x");
    internal::requireFinite(startY, "appendToolChangeHeader", "start y");
    internal::requireFinite(startZ, "appendToolChangeHeader", "start height");

    using gcode::Format;
    // The order matters to the machine: tool change, spindle on, rise to the safe height, travel
    // across at that height, and only then down to the start height.
    gcodeLines.push_back(Format::format("T{0} M6", int(toolNumber)));
    gcodeLines.push_back(Format::format("S{0} M3", int(spindleSpeed)));
    gcodeLines.push_back(Format::format("G0 Z{0}", safeZ));
    gcodeLines.push_back(Format::format("G0 X{0} Y{1}", startX, startY));
    gcodeLines.push_back(Format::format("G0 Z{0}", startZ));
}

void PathHelper::appendToolChangeHeader(const PathGenParams &params)
{
    // The fraction is dropped, so 1200.9 becomes 1200, and -0.5 truncates to zero and passes the
    // check below.
    const double rpm = std::trunc(double(params.spindleSpeed));
    // Checked before the conversion: a NaN or out-of-range float has no int value.
    if (!(rpm >= 0.0 && rpm <= double(std::numeric_limits<std::int32_t>::max())))
        throw ToolpathError("appendToolChangeHeader: spindle speed out of range");
    appendToolChangeHeader(params.toolNumber, static_cast<std::int32_t>(rpm), params.safeZ,
                           params.startX, params.startY, params.startZ);
}

void saveGCodeLines(const std::vector<std::string> &lines, const std::string &filePath)
{
    const QString path = QString::fromStdString(filePath);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw ToolpathError("saveGCodeLines: no folder for " + filePath);
    if (fileEntryAt(path) == FileEntry::Other)
        throw ToolpathError("saveGCodeLines: not a regular file, left alone: " + filePath);

    // Counts one newline per line, so "G0" and "M3" need 6 bytes. Summing in size_t first keeps
    // the int conversions below within range.
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 1;
    // QByteArray holds at most INT_MAX bytes.
    if (size >= std::size_t(std::numeric_limits<int>::max()))
        throw ToolpathError("saveGCodeLines: too much text for " + filePath);
    QByteArray text;
    text.reserve(static_cast<int>(size));
    for (const std::string &line : lines) {
        text.append(line.data(), static_cast<int>(line.size()));
        text.append('\n');
    }
    QString error;
    if (!writeFileWhole(path, text, &error, kOwnerOnly))
        throw ToolpathError("saveGCodeLines: " + filePath + ": " + error.toStdString());
}

std::string dumpGCodeLines(const std::vector<std::string> &lines, const std::string &folder)
{
    if (folder.empty())
        throw ToolpathError("dumpGCodeLines: no folder given");
    // An empty folder has been refused above, since the path would otherwise start at the root.
    const std::string path = folder + '/' + kGcodeDebugFileName;
    saveGCodeLines(lines, path);
    return path;
}

} // namespace toolpath
