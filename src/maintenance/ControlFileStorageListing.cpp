// The machine's file listing read into the page: its rows parsed, times and sizes written for
// the table, and the names a folder or file may take on the machine.

#include "ControlFileStorage.h"

#include "internal/FileStorageParts.h"

#include <machine/FileSystemNetworkManager.h>

#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>

namespace {

using FileStorageParts::withoutTrailingSlash;

} // namespace

// Turns the reply into rows of exactly three fields, which lets makeItem index them without
// checking. The line "a.nc 1536 20240102030405" becomes name, size and time, and further fields
// are cut off. Splitting at blanks works because the machine escapes the blanks inside names.
std::vector<QStringList> ControlFileStorage::parseListing(const QString &reply)
{
    QStringList parts = reply.split(QRegularExpression(QStringLiteral("\r?\n")));
    const int empty = parts.indexOf(QString());
    if (empty >= 0)
        parts.removeAt(empty);
    std::vector<QStringList> rows;
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Shorter lines are logged and skipped, so one malformed line does not cost the rest of
        // the listing.
        if (fields.size() < 3) {
            qCDebug(lcStorage) << "# error file type!";
            continue;
        }
        if (fields.first() == QLatin1String(".lz/") || fields.first() == QLatin1String(".md5/"))
            continue;
        // The machine repeats the command first; no size starts with "-".
        if (isListingEcho(fields))
            continue;
        rows.push_back(fields.mid(0, 3));
    }
    return rows;
}

// The second field tells the command from an entry: a file named "ls" has its size there, which
// does not start with "-".
bool ControlFileStorage::isListingEcho(const QStringList &fields)
{
    return fields.size() >= 2 && fields.at(0) == QLatin1String("ls") &&
           fields.at(1).startsWith(QLatin1Char('-'));
}

// Only the first line that is not blank is examined. If it is the echoed command, its last field
// is the folder: one ending in "/sd/gcodes" gives "/sd/gcodes/", the form refreshListing compares
// with the current path.
QString ControlFileStorage::listingFolder(const QString &reply)
{
    for (const QString &line : reply.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QStringList fields = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        if (!isListingEcho(fields))
            return {};
        return fields.last() + QLatin1Char('/');
    }
    return {};
}

QString ControlFileStorage::formatTime(const QString &field)
{
    // Fourteen characters are cut by position, so "20240102030405" becomes "2024-01-02 03:04:05".
    // Any other length is returned as it came, and makeItem then gets an invalid date from it.
    if (field.size() != 14)
        return field;
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(field.mid(0, 4), field.mid(4, 2), field.mid(6, 2), field.mid(8, 2), field.mid(10, 2),
             field.mid(12, 2));
}

// Units are tried from the largest down, in steps of 1024, and what reaches the last line lies
// between 1024 and 1048575 bytes. So 1536 gives "1.50 KB" and 1048576 gives "1.00 MB", while plain
// bytes carry no decimals.
QString ControlFileStorage::formatSize(qint64 n)
{
    if (n == 0)
        return QStringLiteral("0 B");
    if (n >= (qint64(1) << 30))
        return QStringLiteral("%1 GB").arg(double(n) / double(qint64(1) << 30), 0, 'f', 2);
    if (n >= (qint64(1) << 20))
        return QStringLiteral("%1 MB").arg(double(n) / double(qint64(1) << 20), 0, 'f', 2);
    if (n < 1024)
        return QStringLiteral("%1 B").arg(n);
    return QStringLiteral("%1 KB").arg(double(n) / 1024.0, 0, 'f', 2);
}

FileItem ControlFileStorage::makeItem(const QString &folder, const QStringList &row)
{
    FileItem item;
    const QString &first = row.at(0);
    // The path stays in the machine's byte form for commands; the name is what the user reads.
    item.path = folder + first;
    // The trailing slash is removed first, because the last section of "jobs/" would otherwise be
    // empty.
    item.name = QString::fromStdString(FileSystemNetworkManager::unescapeArgument(
        withoutTrailingSlash(first).section(QLatin1Char('/'), -1).toStdString()));
    bool ok = false;
    item.size = row.at(1).toLongLong(&ok);
    // A size that is not a number counts as 0 and the entry is still listed.
    if (!ok)
        item.size = 0;
    item.sizeText = formatSize(item.size);
    item.modified =
        QDateTime::fromString(formatTime(row.at(2)), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The trailing "/" is the only sign of a folder. For files the suffix decides, in lower case,
    // so "PART.NC" is G-code too.
    if (first.endsWith(QLatin1Char('/'))) {
        item.type = Directory;
    } else {
        const QString suffix = first.section(QLatin1Char('.'), -1).toLower();
        item.type = suffix == QLatin1String("nc")    ? GCode
                    : suffix == QLatin1String("avi") ? Video
                    : suffix == QLatin1String("jpg") ? Image
                                                     : Other;
    }
    return item;
}

void ControlFileStorage::refreshListing(const std::string &reply)
{
    if (!browsingAllowed())
        return;
    // Replies come in the order asked; one for a folder left since is not this folder's.
    QString askedFor = m_pendingListings.isEmpty() ? m_currentPath : m_pendingListings.takeFirst();
    const QString echoed = listingFolder(QString::fromStdString(reply));
    if (!echoed.isEmpty())
        askedFor = echoed;
    if (askedFor != m_currentPath) {
        qCDebug(lcStorage).noquote() << "Dropped the listing of" << askedFor;
        return;
    }
    m_pStack->setCurrentWidget(m_pTable);
    m_statusKey.clear();
    setBrowsingControlsEnabled(true);
    // Older listings are discarded, so afterwards the map holds just the folder on show.
    m_directoryData.clear();
    m_directoryData.insert(m_currentPath, parseListing(QString::fromStdString(reply)));
    showFolder();
    qCDebug(lcStorage) << "# m_directoryData finished!";
}

QString ControlFileStorage::escapeMachineName(const QString &name)
{
    return QString::fromStdString(FileSystemNetworkManager::escapeArgument(name.toStdString()));
}

// Answers from the stored listing without asking the machine, so false can also mean that the
// folder is not loaded. Names are compared in escaped form, and a subfolder does not match a plain
// name because its row ends in "/".
bool ControlFileStorage::fileExists(const QString &folder, const QString &name) const
{
    const QString key = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString escaped = escapeMachineName(name);
    const auto it = m_directoryData.constFind(key);
    if (it == m_directoryData.constEnd())
        return false;
    for (const QStringList &row : *it) {
        if (row.value(0) == escaped)
            return true;
    }
    return false;
}

bool ControlFileStorage::isAcceptableFolderName(const QString &name)
{
    // Trimming serves only this test: a name of blanks alone is refused, but outer blanks in other
    // names are kept.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        // Format characters are refused along with controls because they are invisible, and two
        // names could look alike yet differ.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}
