#include "Rs274Reader.h"

#include <support/Wait.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <string_view>

namespace gcodetest::rs274 {

namespace {

// The numbers between the parentheses of a canonical call such as
// "STRAIGHT_FEED(1.0000, 2.0000, -1.0000, 0.0000, 0.0000, 0.0000)", from `open` to the line's
// end. Read in place: a long program's reading holds millions of them.
std::vector<double> arguments(const char *open, const char *end, std::vector<double> values = {})
{
    values.clear();
    const char *at = open + 1;
    while (true) {
        while (at < end && *at == ' ')
            ++at;
        double v = 0.0;
        // Whatever the locale the application has set.
        const std::from_chars_result read = std::from_chars(at, end, v);
        if (read.ec != std::errc())
            break;
        values.push_back(v);
        at = read.ptr;
        while (at < end && *at == ' ')
            ++at;
        if (at >= end || *at != ',')
            break;
        ++at;
    }
    return values;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QString program()
{
    const QString given = qEnvironmentVariable("FENRIK_RS274");
    if (!given.isEmpty())
        return given;
    return QStandardPaths::findExecutable(QStringLiteral("rs274"));
}

Reading read(const std::string &text, const glm::dvec3 &home)
{
    Reading reading;
    const QString rs274 = program();
    QTemporaryDir dir;
    if (rs274.isEmpty() || !dir.isValid()) {
        reading.error = "rs274 is not installed";
        return reading;
    }
    QByteArray tools;
    for (int t = 1; t < 100; ++t)
        tools += QStringLiteral("T%1 P%1 D3 Z0 ;\n").arg(t).toUtf8();
    // Our programs end with G28, our machines' homing: its position is at the top of the travel,
    // above the work (parameters 5161 to 5163 hold it for rs274).
    const QByteArray parameters = QStringLiteral("5161 %1\n5162 %2\n5163 %3\n")
                                      .arg(home.x, 0, 'g', 17)
                                      .arg(home.y, 0, 'g', 17)
                                      .arg(home.z, 0, 'g', 17)
                                      .toUtf8();
    if (!writeFile(dir.filePath("tools.tbl"), tools) ||
        !writeFile(dir.filePath("rs274.var"), parameters) ||
        !writeFile(dir.filePath("program.ngc"), QByteArray::fromStdString(text))) {
        reading.error = "cannot write rs274's files";
        return reading;
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // rs274 maps its tool table into $HOME/.tool.mmap: runs side by side under one home read
    // each other's tables ("Requested tool 40 not found"). Each run gets a home of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    // Into a file of its own: to its standard output rs274 writes each call in pieces, which
    // took half its time on a long program.
    const QString canon = dir.filePath("canon.txt");
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(rs274, {QStringLiteral("-t"), dir.filePath("tools.tbl"), QStringLiteral("-v"),
                          dir.filePath("rs274.var"), QStringLiteral("-g"),
                          dir.filePath("program.ngc"), canon});
    process.closeWriteChannel();
    if (!process.waitForFinished(fenrik::test::guardMs(60000))) {
        process.kill();
        process.waitForFinished();
        reading.error = "rs274 did not finish";
        return reading;
    }
    const std::string err = process.readAllStandardError().toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        reading.error = err.empty() ? "rs274 failed" : err;
        return reading;
    }
    QFile calls(canon);
    if (!calls.open(QIODevice::ReadOnly)) {
        reading.error = "rs274 wrote no calls";
        return reading;
    }
    const QByteArray out = calls.readAll();
    int tool = 0;
    std::vector<double> a;
    for (const char *line = out.constData(), *last = line + out.size(); line < last;) {
        const char *end =
            static_cast<const char *>(std::memchr(line, '\n', std::size_t(last - line)));
        if (!end)
            end = last;
        const char *open =
            static_cast<const char *>(std::memchr(line, '(', std::size_t(end - line)));
        if (open) {
            const char *name = open;
            while (name > line && name[-1] != ' ')
                --name;
            const std::string_view call(name, std::size_t(open - name));
            a = arguments(open, end, std::move(a));
            if (call == "CHANGE_TOOL" && !a.empty()) {
                tool = int(a[0]);
                ++reading.toolChanges;
            } else if ((call == "STRAIGHT_TRAVERSE" || call == "STRAIGHT_FEED") && a.size() >= 3) {
                reading.moves.push_back({call == "STRAIGHT_FEED" ? Kind::Feed : Kind::Traverse,
                                         {a[0], a[1], a[2]},
                                         tool,
                                         a.size() >= 4 ? a[3] : 0.0});
            } else if (call == "ARC_FEED" && a.size() >= 6) {
                // first end, second end, first axis, second axis, rotation, axis end: in the XY
                // plane the first two are X and Y, the axis end is Z.
                reading.moves.push_back({Kind::Arc,
                                         {a[0], a[1], a[5]},
                                         tool,
                                         a.size() >= 7 ? a[6] : 0.0,
                                         {a[2], a[3]},
                                         int(a[4])});
            }
        }
        line = end + 1;
    }
    reading.ran = true;
    return reading;
}

} // namespace gcodetest::rs274
