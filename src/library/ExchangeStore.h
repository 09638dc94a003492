#pragma once

#include "ExchangeFile.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Moves custom tool groups between the library database and exchange-file
// contents. Takes an open connection; never opens or closes it.
namespace ExchangeStore {

struct GroupRef
{
    QString id; // empty for the custom root
    QString name;
    QString parentId;
};

// The groups (in the order given, which is depth-first) with their custom
// tools, cutting data and the materials those refer to. The root's tools are
// those without group, whether stored as NULL or as an empty id.
ExchangeFile::Contents collect(const QSqlDatabase &db, const QList<GroupRef> &groups);

struct ImportResult
{
    QList<GroupRef> groups; // the stored groups with their new ids, parents first
    int restoredMaterials = 0;
};

// Stores the file's groups under `targetGroupId` (empty: top level) with new
// ids for groups, tools and cutting data, restores missing materials
// (withdrawing their pending deletions) and stamps the library. Every stored
// row carries the local journal time.
ImportResult import(const QSqlDatabase &db, const ExchangeFile::Contents &contents,
                    const QString &targetGroupId);

} // namespace ExchangeStore
