#pragma once

#include <project/ToolGroup.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The *.tlslibrary tool exchange file: a headerless big-endian Qt data stream
// of tool groups with their tools and cutting data, followed by the materials
// the cutting data refer to.
namespace ExchangeFile {

struct Material
{
    QString materialID;
    QString materialCategoryID;
    QString materialSubcategoryName;
    QString lastUpdateDate;
    bool official = false;

    bool operator==(const Material &other) const;
};

struct Contents
{
    QList<ToolGroup> groups;           // depth-first, nesting through parentId
    QMap<QString, Material> materials; // by material id
};

QByteArray write(const Contents &contents);

// Refuses truncated or trailing data and every count or length that cannot fit
// in the bytes left, before anything is allocated for it. `error` says why.
std::optional<Contents> read(const QByteArray &bytes, QString *error = nullptr);

} // namespace ExchangeFile
