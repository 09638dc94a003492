#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

class ProjectData;
struct StockInfo;

// Per-project-kind defaults (machine, collets, stock) kept in
// <AppData>/config/ProjectDefault/default_<kind>.json. A new project of a kind
// takes them; saving a project of that kind updates them. Stateless; GUI thread.
class ProjectDefaultConfig
{
public:
    static ProjectDefaultConfig &instance();

    static QString fileName(int schemeType);
    static QString filePath(int schemeType);

    // Applies the default file of data.emSchemeType; true when the machine,
    // the collets or the stock was taken from it.
    bool applyTo(ProjectData &data) const;
    // Writes the default file of data.emSchemeType; true when written.
    bool saveFrom(const ProjectData &data) const;

    static bool readFile(const QString &path, QJsonObject &obj);
    // Replaces the file only once the new content is completely written.
    static bool writeFile(const QString &path, const QJsonObject &obj);
    static void removeLegacyFile();

    static bool setMachineType(int index, ProjectData &data);
    // Gives a project without a machine the library's default machine type: the one whose g_ID
    // is "Q7", else the first. False when the project has a machine or the library lists none.
    static bool completeMachine(ProjectData &data);
    static void applyMaterial(const QJsonObject &material, StockInfo &stock);
    static void readStockSize(const QJsonObject &size, StockInfo &stock);
    static QVector<int> readClampCodes(const QJsonArray &codes);
    static QJsonObject stockSizeToJson(const StockInfo &stock, bool square);
    static QJsonObject materialToJson(const StockInfo &stock);
    static QJsonObject workblankToJson(const StockInfo &stock, const QJsonObject &existing,
                                       bool fourAxis);
    static QString stockShapeKey(int shape);
    static bool isFourAxisKind(int schemeType);
    static bool isValidClampCode(int code);
    static bool isValidStockShape(int shape);
    static bool isPositiveNumber(const QJsonObject &obj, const QString &key);

private:
    ProjectDefaultConfig() = default;
};
