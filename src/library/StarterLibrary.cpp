/*
 * Reads the bundled starter set and puts it into the official tables when the stored version
 * allows, with names in the chosen language. At a start, prepareBundled tries install first and
 * turns to relabel only if the same set is already stored. Both build a JSON object of tables and
 * rows and hand it to DatabaseControl::processData, so their rows are stored in one transaction.
 * The stored version text decides who owns the tables: the starter prefix with a number means this
 * set, any other non-empty text means an official update.
 */
#include "StarterLibrary.h"

#include "DatabaseControl.h"
#include "LibraryDatabase.h"
#include "internal/Log.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

// Outside any namespace: Q_INIT_RESOURCE declares its function where it expands.
static void registerLibraryResources()
{
    // The static initialiser runs the registration once, however often bundled() is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(library);
        return true;
    }();
    Q_UNUSED(done)
}

namespace StarterLibrary {
namespace {

// Our own resource, but still bounded: a damaged build must not eat memory.
constexpr qint64 kMaxBundledBytes = 4 * 1024 * 1024;

const QString kMetadata = QStringLiteral("metadata");
const QString kVersion = QStringLiteral("version");
const QString kData = QStringLiteral("data");
const QString kNames = QStringLiteral("names");

// The number after the prefix; -1 for any other text.
int shippedVersion(const QString &version)
{
    // For example "starter-12" gives 12, while "starter-", "starter--3" and "12" all give -1.
    // Empty text also gives -1, so install tests for an empty version separately.
    const QLatin1String prefix(kVersionPrefix);
    if (!version.startsWith(prefix))
        return -1;
    bool ok = false;
    const int number = version.mid(prefix.size()).toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

// True when neither official tools nor official materials are stored.
bool officialTablesEmpty(const QString &connectionName)
{
    // A database that cannot be opened or counted is reported as not empty, so that install leaves
    // it alone.
    QSqlDatabase db = LibraryDatabase::connection(connectionName);
    if (!LibraryDatabase::open(db))
        return false;
    bool empty = false;
    {
        // The inner block destroys the query before the connection is closed, as an open statement
        // must not outlive it.
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM t_FenrikCutterList) + "
                                      "(SELECT COUNT(*) FROM t_MaterialList)")) &&
            query.next())
            empty = query.value(0).toLongLong() == 0;
        else
            qCWarning(lcLibrary) << "Cannot count official rows:" << query.lastError().text();
    }
    db.close();
    return empty;
}

// Columns whose text is a display name. localized() and relabel() share the list, so a column
// added here is both translated on install and renamed later.
const char *const kNameColumns[] = {"materialCategoryName", "materialSubcategoryName",
                                    "materialName", "name", "cutterName"};

// The set's rows with their names in `language`; names the table lacks stay.
QJsonObject localized(const QJsonObject &data, const QJsonObject &names)
{
    // The English name is the lookup key. If names maps "A" to "B", a row named "A" becomes "B"
    // and a name without an entry stays English.
    if (names.isEmpty())
        return data;
    QJsonObject out;
    for (auto table = data.constBegin(); table != data.constEnd(); ++table) {
        QJsonArray rows = table.value().toArray();
        for (int i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            for (const char *column : kNameColumns) {
                const QString key = QLatin1String(column);
                const QJsonValue name = names.value(row.value(key).toString());
                // The contains test keeps a column the row lacks from being added, since
                // processTable writes each known column that a row carries.
                if (row.contains(key) && name.isString())
                    row.insert(key, name);
            }
            // row is a copy, so it has to be put back into the array.
            rows.replace(i, row);
        }
        out.insert(table.key(), rows);
    }
    return out;
}

} // namespace

// An empty object needs no check by the caller: install finds no version in it and returns false.
QJsonObject bundled()
{
    // Must come before the file is opened, as the path exists only once the resource is
    // registered.
    registerLibraryResources();
    QFile file{QString::fromLatin1(kResourcePath)};
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBundledBytes) {
        qCWarning(lcLibrary) << "Cannot read the starter library" << file.fileName();
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qCWarning(lcLibrary) << "Starter library is not valid JSON:" << error.errorString();
        return QJsonObject();
    }
    return document.object();
}

// Takes the set only if it has a valid version and some data. With "starter-2" on offer, an empty
// version or "starter-1" is replaced, "starter-2" is left as it is, and an update's version such
// as "7" lets the rows in only while the official tool and material tables are empty.
bool install(const QString &connectionName, const QJsonObject &reply, const QString &language)
{
    const QString version = reply.value(kMetadata).toObject().value(kVersion).toString();
    const int offered = shippedVersion(version);
    const QJsonObject data = reply.value(kData).toObject();
    if (offered < 0 || data.isEmpty()) {
        qCWarning(lcLibrary) << "Starter library without a version or data:" << version;
        return false;
    }
    DatabaseControl control(connectionName);
    const QString stored = control.officialVersion();
    const int storedShipped = shippedVersion(stored);
    // True when the version comes from an official update. It must then not be overwritten, or a
    // later start would take the update's rows for an older starter set.
    const bool updateStored = !stored.isEmpty() && storedShipped < 0;
    const bool newer = stored.isEmpty() || (storedShipped >= 0 && storedShipped < offered);
    // An update's version stays; the starter only fills tables it left empty.
    if (!newer && !(updateStored && officialTablesEmpty(connectionName)))
        return false;
    const QJsonObject names = reply.value(kNames).toObject().value(language).toObject();
    if (!control.processData(localized(data, names)))
        return false;
    // Recorded only after the rows are committed: if they fail, the old version stays and a later
    // start tries again. The last update time is passed back unchanged because the call writes
    // both fields.
    if (!updateStored)
        control.processOfficalTimeAndVersion(control.officialLastUpdate(), version);
    qCInfo(lcLibrary) << "Installed starter library" << version;
    return true;
}

bool installBundled(const QString &connectionName, const QString &language)
{
    return install(connectionName, bundled(), language);
}

// Compares the stored names with the set and writes only the differences. Any table that cannot be
// read ends the call before anything is written.
bool relabel(const QString &connectionName, const QJsonObject &reply, const QString &language)
{
    const QJsonObject data = reply.value(kData).toObject();
    const QJsonObject allNames = reply.value(kNames).toObject();
    const QJsonObject target = allNames.value(language).toObject();
    QSqlDatabase db = LibraryDatabase::connection(connectionName);
    if (!LibraryDatabase::open(db))
        return false;
    QJsonObject changes;
    for (auto table = data.constBegin(); table != data.constEnd(); ++table) {
        // Table and column names come from the fixed lists only.
        const QString key = DatabaseControl::officialKeyColumn(table.key());
        if (key.isEmpty())
            continue;
        const QJsonArray rows = table.value().toArray();
        // Collects the changes by row id, so a row with two name columns ends up as one object
        // holding both.
        QHash<QString, QJsonObject> renamed;
        for (const char *columnName : kNameColumns) {
            const QString column = QLatin1String(columnName);
            // The first row stands for the table: a name column missing there is not renamed in
            // any of its rows.
            if (rows.isEmpty() || !rows.first().toObject().contains(column))
                continue;
            // Stored names by key, read once per column so that the rows below need no query of
            // their own.
            QHash<QString, QString> stored;
            QSqlQuery query(db);
            if (!query.exec(
                    QStringLiteral("SELECT %1, %2 FROM %3").arg(key, column, table.key()))) {
                qCWarning(lcLibrary) << "Cannot read starter names of" << table.key() << ":"
                                     << query.lastError().text();
                return false;
            }
            while (query.next())
                stored.insert(query.value(0).toString(), query.value(1).toString());
            for (const QJsonValue &value : rows) {
                const QJsonObject row = value.toObject();
                // Goes through a variant so that a numeric key compares as text with the stored
                // one, 7 as "7".
                const QString id = row.value(key).toVariant().toString();
                const QString english = row.value(column).toString();
                const auto found = stored.constFind(id);
                if (english.isEmpty() || found == stored.constEnd())
                    continue;
                // Falls back to the English name, so an empty or unknown language turns translated
                // rows back to English.
                const QString wanted = target.value(english).toString(english);
                // A name counts as the set's own if it is the English one or its translation in
                // any language. With "A" translated as "B" and "C", a stored "B" may become "C",
                // but a stored "My A" is kept.
                bool ours = *found == english;
                for (const QJsonValue &names : allNames)
                    ours = ours || names.toObject().value(english).toString() == *found;
                if (!ours || *found == wanted)
                    continue;
                QJsonObject &change = renamed[id];
                // The change carries just the key and the new names, so processTable updates those
                // columns and leaves the rest of the row alone.
                change.insert(key, row.value(key));
                change.insert(column, wanted);
            }
        }
        if (renamed.isEmpty())
            continue;
        QJsonArray out;
        for (const QJsonObject &change : qAsConst(renamed))
            out.append(change);
        changes.insert(table.key(), out);
    }
    // The usual case when the language has not changed: no transaction is started.
    if (changes.isEmpty())
        return true;
    DatabaseControl control(connectionName);
    if (!control.processData(changes))
        return false;
    qCInfo(lcLibrary) << "Starter library names now in" << (language.isEmpty() ? "en" : language);
    return true;
}

bool prepareBundled(const QString &connectionName, const QString &language)
{
    const QJsonObject reply = bundled();
    if (install(connectionName, reply, language))
        return true;
    const QString stored = DatabaseControl(connectionName).officialVersion();
    // install returns false for several reasons. Equal versions single out the case where this
    // very set is stored; after an official update they differ and no row is renamed.
    if (stored != reply.value(kMetadata).toObject().value(kVersion).toString())
        return false;
    return relabel(connectionName, reply, language);
}

} // namespace StarterLibrary
