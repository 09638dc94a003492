#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the library database lives and how connections to it are set up.
// Qt SQL connections belong to the thread that added them: call these from the
// thread that will use the connection (the GUI thread for the named ones below).
namespace LibraryDatabase {

inline constexpr char kDriver[] = "QSQLITE";
inline constexpr char kFileName[] = "fenrik_library.db";

// Connection names of the catalogue reloads, one per caller.
inline constexpr char kMainWindowConnection[] = "MainWidgetUI";
inline constexpr char kHomeWidgetConnection[] = "HomewidgetUI";
inline constexpr char kMaterialLibConnection[] = "MaterialLibDialog";
inline constexpr char kImportMaterialsConnection[] = "CutterLibWgt_ImportMaterials";

// "<AppData>/fenrik_library.db".
QString databasePath();

// The connection registered under `name`, or a new QSQLITE connection of that
// name on databasePath(). Does not open it, so the file is not created here.
QSqlDatabase connection(const QString &name);

// Opens `db`, first creating the folder of its file when it is missing. On
// failure logs "Error: Failed to connect database." with the database error.
bool open(QSqlDatabase &db);

// Starts a write transaction that takes the write lock at once. A deferred one
// that reads first cannot wait for another connection's commit (SQLite refuses
// at once to avoid a deadlock), so every transaction that writes starts here.
// Ends with db.commit() or db.rollback(). False when the lock cannot be had
// within the busy timeout.
bool beginWrite(QSqlDatabase &db);

// Takes or adds Qt's default connection on the library database and opens it;
// used by the library dialogs. False, with the failure logged, when it cannot
// be opened.
bool openDefaultConnection();

} // namespace LibraryDatabase
