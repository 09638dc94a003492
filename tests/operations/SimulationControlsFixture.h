#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// What the tests of the simulation panel's "Controls" run: two tools in three toolpaths on a
// 50 x 50 x 20 mm block.
namespace simulation_controls_test {

inline constexpr char kProgram[] =
    ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
    ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
    ";@FNK|TOOL|number=2|type=Flat End|diameter=2|flutelength=20\n"
    ";@FNK|TOOLPATH_START|toolpath_number=1\n"
    "T1 M3 S10000\nG0 X5 Y25 Z5\nG1 Z-2 F500\nG1 X15\n"
    ";@FNK|TOOLPATH_START|toolpath_number=2\n"
    "G1 Y30\nG1 X20\n"
    ";@FNK|TOOLPATH_START|toolpath_number=3\n"
    "T2 M3 S10000\nG0 X30 Y10 Z5\nG1 Z-1 F500\nG1 X40\n";

// The file's path, empty when it cannot be written.
inline QString writeFile(const QTemporaryDir &folder, const char *name, const QByteArray &text)
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    return path;
}

} // namespace simulation_controls_test
