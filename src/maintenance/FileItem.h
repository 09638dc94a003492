#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

// Kinds of entry in a machine folder listing, as the storage page classifies them.
enum FileItemType : int {
    Directory = 0,
    GCode = 1,
    Video = 2,
    Image = 3,
    Other = 4,
};

// One entry of a machine folder listing. A directory's path ends with "/".
struct FileItem
{
    QString name;
    QString path;
    QString sizeText;
    qint64 size = 0;
    QDateTime modified;
    int type = Directory;
    bool checked = false;
};

Q_DECLARE_METATYPE(FileItem)
Q_DECLARE_METATYPE(QVector<FileItem>)
