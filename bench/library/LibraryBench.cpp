// Library reads and writes on a synthetic library, with the set-based SQL for the same result
// run through the sqlite3 C API on the same file as the anchor.
//
// Counters: "rows" per second for the update and the sync, "lookups" per second for the tool
// lookups.

#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>
#include <library/ToolStore.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// Builds a synthetic library file in a temporary directory and times library reads, lookups,
// updates and a sync on it, most of them beside plain SQLite statements on the same file. main
// sets the order: application object, environment, file, named connections, then the benchmarks.
// The Qt side reaches the file through those connection names, while the SQLite side opens it by
// path. The row ids follow fixed patterns (g, t, m or q and a number), which the benchmarks
// rebuild to address rows. The benchmarks share one file and run in the order of registration, so
// the reads come before the updates that rename the tools.
constexpr int kGroups = 100;
constexpr int kTools = 2000;
constexpr int kMaterials = 200;
constexpr int kPropertiesPerTool = 20; // 40k rows
constexpr int kQueueRows = 10000;

// Created on the first call and kept until the program exits, when QTemporaryDir deletes the
// directory with the library in it.
QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString libraryFile()
{
    return benchDir().path() + QStringLiteral("/fenrik_library.db");
}

// Any SQL failure ends the program after printing the statement, so no benchmark goes on with a
// half-built or wrong library.
void execOrDie(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), error);
        std::abort();
    }
}

// Schema through the code under test, rows through the C API (fast and independent).
void buildLibrary()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_schema"));
        db.setDatabaseName(libraryFile());
        DatabaseControl control(QStringLiteral("bench_schema"));
        control.createOfficialTables();
    }
    // Must come after the block above has closed: Qt expects no live QSqlDatabase handle or user
    // of a connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_schema"));
    sqlite3 *db = nullptr;
    sqlite3_open(libraryFile().toUtf8().constData(), &db);
    // One transaction covers all 52,300 inserts. Without it SQLite would commit each row on its
    // own, which is far slower.
    execOrDie(db, "BEGIN");
    // This insert names no columns, so its four values must match the table's column count and
    // order. The group and queue inserts below depend on the same.
    for (int m = 0; m < kMaterials; ++m)
        execOrDie(db, "INSERT INTO t_MaterialList VALUES ('m" + std::to_string(m) + "', 'c', 'Material " +
                          std::to_string(m) + "', '2026-01-01T00:00:00Z')");
    // Groups 0 to 9 get an empty third value and the others name one of those ten: g37 refers to
    // g7.
    for (int g = 0; g < kGroups; ++g)
        execOrDie(db, "INSERT INTO t_FenrikCutterGroup VALUES ('g" + std::to_string(g) + "', 'Group', " +
                          (g < 10 ? std::string("''") : "'g" + std::to_string(g % 10) + "'") + ", '')");
    // Tools are dealt round the groups, 20 to each, with diameters 1 to 8. Tool t237 lands in
    // group g37 with diameter 6.
    for (int t = 0; t < kTools; ++t) {
        const std::string id = "t" + std::to_string(t);
        execOrDie(db, "INSERT INTO t_FenrikCutterList (cutterId, groupId, cutterName, cutterDiameter, "
                      "cutterMaxDiameter) VALUES ('" + id + "', 'g" + std::to_string(t % kGroups) +
                          "', 'Tool', " + std::to_string(1 + t % 8) + ", 3)");
        // A tool's 20 rows use 20 different materials in sequence, wrapping at 200: t1990 starts
        // at m190 and its row p10 uses m0. The tool id prefix keeps the property ids unique.
        for (int p = 0; p < kPropertiesPerTool; ++p)
            execOrDie(db, "INSERT INTO t_FenrikCutterProperties (propertiesId, materialId, cutterID, "
                          "feedRate) VALUES ('" + id + "p" + std::to_string(p) + "', 'm" +
                              std::to_string((t + p) % kMaterials) + "', '" + id + "', 1000)");
    }
    // The keys none0, none1 and so on match no tool id made here, so these rows add queue volume
    // without naming a tool to delete.
    for (int q = 0; q < kQueueRows; ++q)
        execOrDie(db, "INSERT INTO t_DeletionQueue VALUES ('q" + std::to_string(q) +
                          "', 't_CustomCutterList', 'cutterId', 'none" + std::to_string(q) +
                          "', '2026-01-01T00:00:00Z')");
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
}

QSqlDatabase openQt()
{
    // The name "bench" is tied to the synthetic file in main, so this works only after that
    // registration.
    QSqlDatabase db = LibraryDatabase::connection(QStringLiteral("bench"));
    LibraryDatabase::open(db);
    return db;
}

// First dialog open: both group lists with tools and cutting data.
void BM_LoadGroupLists(benchmark::State &state)
{
    // Opened before the loop, so the cost of connecting stays out of the measured time.
    QSqlDatabase db = openQt();
    for (auto _ : state) {
        QList<ToolGroup> official;
        QList<ToolGroup> custom;
        ToolStore::loadGroupLists(db, official, custom);
        benchmark::DoNotOptimize(official);
    }
}
BENCHMARK(BM_LoadGroupLists)->Unit(benchmark::kMillisecond);

void BM_LoadGroupListsSetBasedSqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(libraryFile().toUtf8().constData(), &db);
    // Inner joins yield one row per property, 2000 x 20 = 40,000 here, and would leave out a group
    // without tools or a tool without properties. Ordering by rowid keeps the rows of a group
    // together.
    const char *sql = "SELECT g.cutterGroupid, t.*, p.*, m.materialSubcategoryName FROM "
                      "t_FenrikCutterGroup g JOIN t_FenrikCutterList t ON t.groupId = g.cutterGroupid "
                      "JOIN t_FenrikCutterProperties p ON p.cutterID = t.cutterId JOIN t_MaterialList m "
                      "ON m.materialID = p.materialId ORDER BY g.rowid";
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Prepared inside the loop, so each iteration also pays for compiling the statement.
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Fetching every column as text makes SQLite produce each value; stepping alone would
            // leave out that work.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_LoadGroupListsSetBasedSqlite)->Unit(benchmark::kMillisecond);

// Root fill: the official root lists every tool with its cutting data.
void BM_RootFill(benchmark::State &state)
{
    QSqlDatabase db = openQt();
    for (auto _ : state) {
        int count = 0;
        // One call per group, using the same g0 to g99 ids that buildLibrary wrote.
        for (int g = 0; g < kGroups; ++g)
            count += ToolStore::toolsOfGroup(db, QStringLiteral("g%1").arg(g), false).size();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_RootFill)->Unit(benchmark::kMillisecond);

void BM_Lookups(benchmark::State &state)
{
    QSqlDatabase db = openQt();
    QList<ToolGroup> official;
    QList<ToolGroup> custom;
    // The lists are loaded once, outside the timing; the lookups below work on them and take no
    // database handle.
    ToolStore::loadGroupLists(db, official, custom);
    int i = 0;
    for (auto _ : state) {
        Tool tool;
        // The counter walks through t0 to t1999 and starts over, so the lookups are spread over
        // all tools instead of repeating one.
        benchmark::DoNotOptimize(
            ToolStore::findInGroups(official, custom, QStringLiteral("t%1").arg(i++ % kTools), tool));
        benchmark::DoNotOptimize(ToolStore::toolsByDiameters(official, custom, {3.0}, QStringLiteral("m7"),
                                                             QStringLiteral("m7")));
    }
    // One unit is one iteration, that is, the id lookup and the diameter search together.
    state.counters["lookups"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lookups)->Unit(benchmark::kMicrosecond);

QJsonObject officialDownload()
{
    QJsonArray rows;
    // The ids are those of existing tools, so the rows address present records. Each carries only
    // three columns, the same ones the SQLite counterpart uses.
    for (int t = 0; t < kTools; ++t)
        rows.append(QJsonObject{{QStringLiteral("cutterId"), QStringLiteral("t%1").arg(t)},
                                {QStringLiteral("cutterName"), QStringLiteral("Renamed")},
                                {QStringLiteral("cutterDiameter"), 6.0}});
    return QJsonObject{{QStringLiteral("t_FenrikCutterList"), rows}};
}

void BM_OfficialUpdate(benchmark::State &state)
{
    const QJsonObject download = officialDownload();
    DatabaseControl control(QStringLiteral("bench_update"));
    for (auto _ : state)
        benchmark::DoNotOptimize(control.processData(download));
    // Each iteration handles all 2000 rows, so ten iterations in one second would show as 20,000
    // rows per second.
    state.counters["rows"] = benchmark::Counter(double(state.iterations()) * kTools, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfficialUpdate)->Unit(benchmark::kMillisecond);

void BM_OfficialUpdateSqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(libraryFile().toUtf8().constData(), &db);
    for (auto _ : state) {
        // All 2000 updates share one transaction, so an iteration pays for one commit.
        execOrDie(db, "BEGIN");
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE t_FenrikCutterList SET cutterName = ?, cutterDiameter = ? WHERE cutterId = ?",
                           -1, &stmt, nullptr);
        for (int t = 0; t < kTools; ++t) {
            const std::string id = "t" + std::to_string(t);
            // The literal lives as long as the program, so SQLite may keep the pointer. The id
            // below dies at the end of each pass and is therefore bound with SQLITE_TRANSIENT,
            // which makes SQLite copy it.
            sqlite3_bind_text(stmt, 1, "Renamed", -1, SQLITE_STATIC);
            sqlite3_bind_double(stmt, 2, 6.0);
            sqlite3_bind_text(stmt, 3, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            // A stepped statement must be reset before new values can be bound to it in the next
            // pass.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        execOrDie(db, "COMMIT");
    }
    sqlite3_close(db);
    state.counters["rows"] = benchmark::Counter(double(state.iterations()) * kTools, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfficialUpdateSqlite)->Unit(benchmark::kMillisecond);

// Download step with the 10k local queue rows and 10k downloaded ones.
void BM_Sync10kRows(benchmark::State &state)
{
    QJsonArray queue;
    // The r ids differ from the local q ids, so no downloaded row duplicates a local one.
    for (int q = 0; q < kQueueRows; ++q)
        queue.append(QJsonObject{{QStringLiteral("deletionQueueID"), QStringLiteral("r%1").arg(q)},
                                 {QStringLiteral("tableName"), QStringLiteral("t_CustomCutterList")},
                                 {QStringLiteral("pkColumn"), QStringLiteral("cutterId")},
                                 {QStringLiteral("pkValue"), QStringLiteral("x%1").arg(q)},
                                 {QStringLiteral("deletionDate"), QStringLiteral("2026-01-01T00:00:00Z")}});
    const QJsonObject download{{QStringLiteral("tables"), QJsonObject{{QStringLiteral("t_DeletionQueue"), queue}}}};
    DatabaseControl control(QStringLiteral("bench_sync"));
    for (auto _ : state)
        benchmark::DoNotOptimize(control.processCustomerTablesData(download));
    state.counters["rows"] = benchmark::Counter(double(state.iterations()) * kQueueRows, benchmark::Counter::kIsRate);
}
// The iteration count is fixed at three, here and in the SQLite counterpart, instead of being
// chosen from the running time.
BENCHMARK(BM_Sync10kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sync10kRowsSetBasedSqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(libraryFile().toUtf8().constData(), &db);
    for (auto _ : state) {
        execOrDie(db, "BEGIN");
        execOrDie(db, "DROP TABLE IF EXISTS bench_work");
        // The condition is never true, so this copies the column layout and no rows.
        execOrDie(db, "CREATE TABLE bench_work AS SELECT * FROM t_DeletionQueue WHERE 1=0");
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO bench_work VALUES (?, 't_CustomCutterList', 'cutterId', ?, "
                               "'2026-01-01T00:00:00Z')", -1, &stmt, nullptr);
        for (int q = 0; q < kQueueRows; ++q) {
            const std::string id = "r" + std::to_string(q);
            const std::string key = "x" + std::to_string(q);
            sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        // Adds the local rows whose id was not downloaded, so on a shared id the downloaded row
        // wins. With r and q ids nothing collides, and the table ends with 20,000 rows.
        execOrDie(db, "INSERT INTO bench_work SELECT * FROM t_DeletionQueue b WHERE NOT EXISTS "
                      "(SELECT 1 FROM bench_work a WHERE a.deletionQueueID = b.deletionQueueID)");
        execOrDie(db, "DELETE FROM t_CustomCutterList WHERE cutterId IN (SELECT pkValue FROM bench_work "
                      "WHERE tableName = 't_CustomCutterList' AND pkColumn = 'cutterId')");
        // Undoes the work table and the deletions, so each iteration starts from the same file
        // contents.
        execOrDie(db, "ROLLBACK");
    }
    sqlite3_close(db);
    state.counters["rows"] = benchmark::Counter(double(state.iterations()) * kQueueRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sync10kRowsSetBasedSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before it loads the SQL driver plugin, so this comes before
    // any database work.
    QCoreApplication app(argc, argv);
    // Turns off the matching log categories, so that logging neither costs time nor mixes with the
    // results.
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    // Set before any library code runs, so a data path that Qt derives from this variable falls
    // inside the temporary directory and not in the user's own data.
    qputenv("XDG_DATA_HOME", benchDir().path().toUtf8());
    buildLibrary();
    {
        // Every named connection of the benchmarks reads the synthetic file.
        for (const char *name : {"bench", "bench_update", "bench_sync"}) {
            // Qt keeps the connection under its name after this local handle is gone. Only the
            // file name is set here; nothing is opened yet.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(name));
            db.setDatabaseName(libraryFile());
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
