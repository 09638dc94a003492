/*
 * Writes a list of point records as text into an existing diagnostics folder. Each refusal is
 * logged and reported as false, not thrown, and the checks on name, folder, size and target come
 * before the text is built.
 */
#include "internal/PointListFile.h"

#include "../internal/Log.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <locale>
#include <sstream>

namespace fbvh {

namespace {

// Longest line: four values of up to 39 digits before the point, the point, six decimals and
// a sign, with the separators.
constexpr std::size_t kMaxRecordText = 4 * 48;
// Caps a list at 2^30 / 192 = 5592405 records, which keeps the text length within the int that the
// QByteArray is given.
constexpr std::size_t kMaxPointListText = std::size_t(1) << 30;

bool isPlainFileName(const std::string &name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Both kinds of slash are refused on each platform, so the name cannot lead out of the folder.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::string pointListText(const std::vector<glm::vec4> &records)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a point and the count free of digit grouping,
    // whatever the global locale is. A single record (1, 2, 0.5, 1) becomes the line "1" followed
    // by "1.000000 2.000000 0.500000 1.000000".
    out.imbue(std::locale::classic());
    out << records.size() << "\n";
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(6);
    for (const glm::vec4 &r : records)
        out << r.x << " " << r.y << " " << r.z << " " << r.w << "\n";
    return out.str();
}

bool writePointListFile(const std::filesystem::path &diagnosticsFolder,
                        const std::string &fileName, const std::vector<glm::vec4> &records)
{
    // Passing an error code keeps is_directory from throwing; a folder that cannot be examined
    // counts as none.
    std::error_code ec;
    if (!isPlainFileName(fileName) || diagnosticsFolder.empty() ||
        !std::filesystem::is_directory(diagnosticsFolder, ec)) {
        qCWarning(lcToolpath) << "point list not written: no diagnostics folder or a name"
                              << QString::fromStdString(fileName) << "that is not plain";
        return false;
    }
    if (records.size() > kMaxPointListText / kMaxRecordText) {
        qCWarning(lcToolpath) << "point list not written:" << records.size() << "records";
        return false;
    }
    const QString path = QString::fromStdString((diagnosticsFolder / fileName).string());
    if (fileEntryAt(path) == FileEntry::Other) {
        qCWarning(lcToolpath) << "point list not written: not a regular file:" << path;
        return false;
    }
    const std::string text = pointListText(records);
    QString error;
    if (!writeFileWhole(path, QByteArray(text.data(), int(text.size())), &error, kOwnerOnly)) {
        qCWarning(lcToolpath) << "point list not written:" << path << error;
        return false;
    }
    return true;
}

} // namespace fbvh
