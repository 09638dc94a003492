/*
 * Writes the fitter's debug texts into one folder and reads point-group files back. The three
 * writers build their text with the format functions and hand it to write, which prepares the
 * folder and reports failure on stderr and through its result. The arc script grows from call to
 * call, and its running number is the only state that changes. Reading works on a path of the
 * caller's choice, independent of the folder.
 */
#include "internal/FittingDumps.h"

#include <platform/AppDataPaths.h>
#include <platform/FileUtil.h>
#include <platform/RuntimeFolder.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <iostream>

namespace toolpath {

namespace {

QString qPath(const std::string &path) { return QString::fromStdString(path); }

} // namespace

// An empty folder name selects the default one. Nothing is created on disk until the first write.
FittingDumps::FittingDumps(std::string folder)
    : m_folder(folder.empty() ? defaultFolder() : std::move(folder))
{
}

std::string FittingDumps::defaultFolder()
{
    return AppDataPaths::path(QStringLiteral("fitting-dumps")).toStdString();
}

bool FittingDumps::write(const char *name, const std::string &text, const char *failure) const
{
    const QString folder = qPath(m_folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    // The order matters: the folder is prepared first, and if that fails the file write is not
    // attempted.
    if (!RuntimeFolder::ensureOwnerOnly(folder)
        || !writeFileWhole(path, QByteArray::fromStdString(text), nullptr, kOwnerOnly)) {
        std::cerr << failure;
        return false;
    }
    return true;
}

bool FittingDumps::writePointGroups(const PointGroups &groups) const
{
    return write("Trans_Path_Data.txt", formatPointGroups(groups),
                 "Path Txt File Open Failed！\n");
}

bool FittingDumps::writeFittedGcode(const std::vector<ArcFitterSegment> &segments) const
{
    return write("path.nc", formatFittedGcode(segments), "Path NC File Open Failed！\n");
}

bool FittingDumps::appendArcTestScript(const std::vector<glm::vec2> &points,
                                       const glm::vec2 &centre, double radius,
                                       MoveType direction)
{
    constexpr const char *failure = "TestArc.m File Open Failed！\n";
    // Must name the same file that write builds from m_folder and "TestArc.m", or the old scripts
    // would not be carried over.
    const QString path = qPath(m_folder) + QStringLiteral("/TestArc.m");
    std::string text;
    // Appending rewrites the whole file so that a failed write keeps the scripts there were.
    if (fileEntryAt(path) == FileEntry::RegularFile) {
        QFile old(path);
        // The size is tested before the content is loaded. An oversized file fails the call and is
        // left as it is.
        if (old.size() > kMaxScriptBytes || !old.open(QIODevice::ReadOnly)) {
            std::cerr << failure;
            return false;
        }
        text = old.readAll().toStdString();
    }
    text += formatArcTestScript(points, centre, radius, direction, m_scriptNumber);
    if (!write("TestArc.m", text, failure))
        return false;
    // Advances only after a successful write, so a failed call leaves its number for the next one.
    ++m_scriptNumber;
    return true;
}

PointGroups FittingDumps::readPointGroups(const std::string &path)
{
    PointGroups groups;
    QFile file(qPath(path));
    if (fileEntryAt(file.fileName()) != FileEntry::RegularFile || file.size() > kMaxPointFileBytes
        || !file.open(QIODevice::ReadOnly)) {
        std::cerr << "Read Path Txt File Open Failed！\n";
        return groups;
    }
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // too long instead of being cut off unnoticed.
    const QByteArray bytes = file.read(kMaxPointFileBytes + 1);
    if (bytes.size() > kMaxPointFileBytes)
        return {};
    // The result needs no check: past the point limit groups comes back empty, just as for a file
    // that could not be opened.
    parsePointGroups(std::string_view(bytes.constData(), std::size_t(bytes.size())), groups);
    return groups;
}

} // namespace toolpath
