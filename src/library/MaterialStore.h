#pragma once

#include <QSqlDatabase>
#include <QString>

// The material library's writes to the user's materials and their stock
// sizes, each with its journal marks. Open connection in, never
// closed here. Each returns whether it changed a row (and stamped).
namespace MaterialStore {

bool saveMaterial(const QSqlDatabase &db, const QString &materialId, const QString &categoryId,
                  const QString &name, bool add);

struct StockSize
{
    QString id;
    QString materialId;
    QString name;
    QString shape; // "R" cuboid, "C" cylinder
    double length = 0;
    double width = 0;
    double height = 0;
    double diameter = 0;
};

bool saveStockSize(const QSqlDatabase &db, const StockSize &stock, bool add);

// Deletes a material with its cutting data (each queued) and its stock
// sizes, all or nothing.
bool deleteMaterial(const QSqlDatabase &db, const QString &materialId);

bool deleteStockSize(const QSqlDatabase &db, const QString &stockSizeId);

} // namespace MaterialStore
