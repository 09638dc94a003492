#pragma once

#include <project/MachineInfo.h>
#include <project/MaterialInfo.h>
#include <project/MaterialObject.h>
#include <project/MaterialStockSize.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>

// Works on the library database through one named connection: sets the
// connection up, creates missing tables and reads the catalogue and the
// library stamps. Every operation opens the connection itself and closes it
// when done. Use it only on the thread that owns the connection name (the
// GUI thread for the catalogue reloads). Never has a Qt parent: its creator
// destroys it; the named connection stays registered afterwards.
class DatabaseControl : public QObject
{
    Q_OBJECT

public:
    // `apiClient` is accepted for the sync client's sake and not used; it is
    // not a Qt parent. Runs openDatabase().
    explicit DatabaseControl(const QString &name, QObject *apiClient = nullptr);
    ~DatabaseControl() override;

    // Takes the connection registered under the object's name, or adds a
    // QSQLITE connection of that name on the library database file. Does not
    // open the file. Always true.
    bool openDatabase();

    // Creates every missing table of the library schema, in a fixed order, and
    // seeds the one row of t_SystemParameters when it creates that table.
    // Existing tables are left untouched.
    void createOfficialTables();

    // Catalogue reads. Each replaces the list with the table's rows (official
    // rows before the user's). The list is left as it was when the database
    // cannot be opened or a statement fails (both return false) and when the
    // table is missing (returns true).
    bool loadMachineTypes(QList<MachineInfo> &machineTypes);
    bool loadMaterialCategories(QList<MaterialInfo> &materialCategories);
    bool loadMaterials(QList<MaterialObject> &materials);
    // When t_MaterialSpecs is missing the official entries already in the list
    // are kept and only the user's entries are read again.
    bool loadMaterialSpecs(QList<MaterialStockSize> &materialSpecs);

    // Library stamps from the first row of t_SystemParameters; empty when the
    // database cannot be opened, the query fails or there is no row.
    QString customerLastUpdate();
    QString officialLastUpdate();
    // The service's time of the last completed customer exchange.
    QString customerSyncUpdate();
    // The version text of the official data last applied.
    QString officialVersion();

    // Asks a running update or sync step to give up at its next statement and
    // roll back; every later step refuses to start. Safe from any thread.
    void requestStop();

    // The sync upload: for each name, in order, the rows of its work table
    // "temp_" + name as an array of column-to-value objects (NULL as null, BLOB
    // as Base64 text), under "tables" when there are any; "database" is the
    // file name and "tablesCount" the number of names given. An empty object
    // when the database cannot be opened.
    QJsonObject onCustomerDatabaseReply(const QStringList &tableNames);

    // Official update: merges the downloaded official tables (table name to
    // arrays of row objects) in one transaction. Only the known official tables
    // are written, matched by their fixed key column; a row changes only the
    // columns it carries. Any refusal rolls the whole download back.
    // Emits sigProcessOfficalTablesDataFinshed after the commit.
    bool processData(const QJsonObject &jsonData);
    // Stores the server's time and version of the official data.
    void processOfficalTimeAndVersion(const QString &lasttime, const QString &version);
    // The fixed key column of an official table; empty for any other name.
    static QString officialKeyColumn(const QString &table);

    // Customer sync, download step: the downloaded "tables" become work tables,
    // the deletion queues of both sides are applied to both, and local rows
    // that are strictly newer, or only local, are merged in. One transaction.
    bool processCustomerTablesData(const QJsonObject &jsonData);
    // The upload of the merged work tables; empty unless this object's download
    // step completed since the last finishing step.
    QJsonObject buildCustomerUpload(const QStringList &tableNames);
    // Finishing step: copies the work tables back (never over a row changed or
    // deleted locally since the merge) and records the service's time.
    bool processCustomerTablesDataFinshed(const QString &updateTime);
    // The six customer tables in sync order.
    static QStringList customerTables();
    // The fixed key column of a customer table; empty for any other name.
    static QString customerKeyColumn(const QString &table);

signals:
    // An update or sync step that wanted to write was rolled back or could
    // not start (not emitted for a step that had nothing to do).
    void sigDatabaseWriteFailed(const QString &error);
    void sigProcessCustomerTablesDataFinshed();
    void sigProcessOfficalTablesDataFinshed();
    void sigUpdateOfficalTablesDataFinshed();

private:
    // Both report their failure through sigDatabaseWriteFailed; a failed
    // transaction start also closes the connection.
    bool openForWrite();
    bool beginWrite();
    // Commits when `error` is empty; otherwise, or when the commit fails,
    // rolls back and reports through sigDatabaseWriteFailed. Closes either way.
    bool endWrite(QString error);
    bool processTable(const QString &table, const QJsonArray &rows);
    bool openForRead(bool logConnected);
    QString readStamp(const char *column);

    QString connectionName;
    QSqlDatabase database;
    bool mergedForUpload = false;
    std::atomic<bool> stopRequested{false};
};
