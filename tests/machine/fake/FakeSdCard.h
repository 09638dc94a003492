#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>

// The fake machine's SD card: files by their machine path ("/sd/gcodes/a.nc"). The bytes
// 0x01..0x05 that the program sends for space, "?", "*", "!" and "~" stand for those
// characters, so every path is read in that plain form.
//
// In memory by default, where any path is a name. Backed by a folder (openFolder), a path
// must lie under "/sd" and is refused when a part of it is empty, "." or "..", holds a
// backslash or a control character, or crosses a link: nothing is read or written outside
// the folder. Either way sizes are bounded before anything is kept. Not thread-safe.
class FakeSdCard
{
public:
    struct Limits
    {
        qint64 maxFileBytes = 64ll << 20;
        qint64 maxTotalBytes = 256ll << 20;
        int maxFiles = 4096;
    };

    struct Entry
    {
        QString name; // plain form
        qint64 size = 0;
        bool folder = false;
        QDateTime modified;
    };

    FakeSdCard() = default;

    // Keeps the card in `folder` (made owner-only when missing) from now on, with a
    // "gcodes" folder in it. False, with a reason, when the folder cannot be used.
    bool openFolder(const QString &folder, QString *error = nullptr);
    bool isFolderBacked() const { return !m_root.isEmpty(); }
    QString folder() const { return m_root; }

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // The plain form of a machine path: the escape bytes turned back, "//" and a trailing "/"
    // dropped. Empty when a folder-backed card cannot hold it.
    QString plainPath(const QString &machinePath) const;

    bool hasFile(const QString &path) const;
    bool hasFolder(const QString &path) const;
    // The file's bytes; empty when missing or larger than the file limit.
    QByteArray read(const QString &path) const;
    // Keeps the bytes whole or not at all; false with a reason ("no space left") when a
    // limit or the path refuses them.
    bool write(const QString &path, const QByteArray &content, QString *error = nullptr);
    bool makeFolder(const QString &path, QString *error = nullptr);
    // A file, or a folder: empty, or with what it holds when `recursive`.
    bool remove(const QString &path, bool recursive, QString *error = nullptr);
    bool move(const QString &from, const QString &to, QString *error = nullptr);
    // What a folder holds, folders first, each by name; false when it is no folder.
    bool list(const QString &folder, QList<Entry> &entries) const;
    qint64 usedBytes() const;

    // The machine form of a name: space, "?", "*", "!" and "~" as 0x01..0x05.
    static QString escapeName(const QString &name);
    static QString unescape(const QString &text);

private:
    QString localPath(const QString &plain) const;
    bool fits(const QString &plain, qint64 size, QString *error) const;

    Limits m_limits;
    QString m_root;
    // In memory: files by plain path, and the folders made explicitly.
    QMap<QString, QByteArray> m_files;
    QMap<QString, QDateTime> m_times;
    QSet<QString> m_folders;
};
