#pragma once

// Fixture pieces shared by the library tests: a library database file in a
// temporary application data folder, a side connection to write and inspect
// it, and the library's log category.

#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>

#include <project/LibraryLists.h>

#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace fenrik::test {

// The library's log category; its lines, debug ones included, are part of what the tests pin.
inline const QString kLibraryCategory = QStringLiteral("fenrik.library");

// Base fixture: every test gets its own application data folder, and every
// connection name it hands out is removed again afterwards.
class LibraryDbTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const QString &name : m_connections) {
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
    }

    // A connection name unique to this test; removed in TearDown.
    QString connectionName(const QString &suffix = QStringLiteral("control"))
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QStringLiteral("test_%1_%2_%3")
                                 .arg(QString::fromLatin1(info->test_suite_name()),
                                      QString::fromLatin1(info->name()), suffix);
        if (!m_connections.contains(name))
            m_connections.append(name);
        return name;
    }

    // Creates the schema through the code under test.
    void createSchema()
    {
        DatabaseControl control(connectionName(QStringLiteral("schema")));
        control.createOfficialTables();
    }

    // Runs one statement on the side connection with `values` bound in order.
    ::testing::AssertionResult exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(side());
        if (!query.prepare(sql))
            return ::testing::AssertionFailure()
                   << sql.toStdString() << ": " << query.lastError().text().toStdString();
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            return ::testing::AssertionFailure()
                   << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The first column of every row of `sql`, as text.
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery query(side());
        if (!query.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    }

    QStringList tablesInCreationOrder()
    {
        return column(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    }

    QStringList columnsOf(const QString &table)
    {
        QStringList names;
        QSqlQuery query(side());
        query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (query.next())
            names.append(query.value(1).toString());
        return names;
    }

    // Drops what the library dialogs leave behind: their connections to the library database
    // and the catalogue they read.
    static void forgetDialogState()
    {
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        QSqlDatabase::removeDatabase(QLatin1String(LibraryDatabase::kMaterialLibConnection));
        LibraryLists &lists = LibraryLists::instance();
        lists.materialCategories.clear();
        lists.materials.clear();
        lists.materialSpecs.clear();
    }

    // Turns the application data folder into a plain file, so the library
    // database can be neither created nor opened.
    void blockDatabaseFolder()
    {
        const QString dir = m_appData.appDataDir();
        QDir().mkpath(QFileInfo(dir).absolutePath());
        QFile file(dir);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TempAppData m_appData;

private:
    QSqlDatabase side()
    {
        const QString name = connectionName(QStringLiteral("side"));
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QDir().mkpath(m_appData.appDataDir());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_appData.appDataDir() + QStringLiteral("/fenrik_library.db"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }

    QStringList m_connections;
};

// A fresh library schema and an open store connection in m_db. Fixtures that
// seed rows override SetUp and call openStore() once the rows are in.
class LibraryStoreTest : public LibraryDbTest
{
protected:
    void SetUp() override
    {
        createSchema();
        openStore();
    }

    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        LibraryDbTest::TearDown();
    }

    void openStore()
    {
        m_db = LibraryDatabase::connection(connectionName(QStringLiteral("store")));
        ASSERT_TRUE(LibraryDatabase::open(m_db));
    }

    QSqlDatabase m_db;
};

} // namespace fenrik::test
