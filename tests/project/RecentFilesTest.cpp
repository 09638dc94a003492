/*
 * Checks the recent-projects list from two sides: through the calls of a project manager and by
 * reading or writing its settings key in the ini file directly. The stored list runs from oldest
 * to newest while a load returns newest first, so the two expectations in a test mirror each
 * other. The fixture gives every test its own manager and temporary application data, so no list
 * carries over to the next test.
 */
#include "ProjectTestSupport.h"

#include <platform/AppDataPaths.h>

#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QSettings>

#include <gtest/gtest.h>

using fenrik::test::FreshProjectManager;

namespace {

QStringList stored()
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    return settings.value("Project/STR_RECENT_JSON").toStringList();
}

void store(const QStringList &entries)
{
    // Leaving the function destroys the settings object, which writes pending changes to the ini
    // file before the caller goes on.
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setValue("Project/STR_RECENT_JSON", entries);
}

QVector<QString> loaded(ProjectManager &manager)
{
    QVector<QString> files;
    manager.loadRecentFiles(files);
    return files;
}

} // namespace

class RecentFiles : public ::testing::Test
{
protected:
    // Declared before the manager, so it is set up first and torn down last.
    fenrik::test::TempAppData appData;
    FreshProjectManager manager;
};

TEST_F(RecentFiles, AddingMovesToNewestAndKeepsOneCopy)
{
    manager.addRecentFile("/p/a.fks");
    manager.addRecentFile("/p/b.fks");
    manager.addRecentFile("/p/a.fks");
    EXPECT_EQ(loaded(manager), (QVector<QString>{"/p/a.fks", "/p/b.fks"}));
    EXPECT_EQ(stored(), (QStringList{"/p/b.fks", "/p/a.fks"}));
    EXPECT_FALSE(manager.addRecentFile(QString()));
}

TEST_F(RecentFiles, KeepsNewestFifteen)
{
    // Sixteen entries, 0 to 15, are one too many: the oldest, 0, drops out and 1 becomes the last.
    for (int i = 0; i < 16; ++i)
        manager.addRecentFile(QString("/p/%1.fks").arg(i));
    const QVector<QString> files = loaded(manager);
    ASSERT_EQ(files.size(), 15);
    EXPECT_EQ(files.first(), "/p/15.fks");
    EXPECT_EQ(files.last(), "/p/1.fks");
}

TEST_F(RecentFiles, LoadTidiesHandEditedList)
{
    QStringList entries;
    for (int i = 0; i < 20; ++i)
        entries << QString("/p/%1.fks").arg(i);
    // With the empty entry and the second 19 the list has 22 entries. Loading drops the empty one,
    // leaving 21, and then the six oldest, 0 to 5, so the stored list starts at 6.
    entries.insert(3, QString());
    entries << "/p/19.fks"; // duplicates written by hand survive a load
    store(entries);

    const QVector<QString> files = loaded(manager);
    ASSERT_EQ(files.size(), 15);
    EXPECT_EQ(files.first(), "/p/19.fks");
    EXPECT_EQ(files.at(1), "/p/19.fks");
    EXPECT_EQ(stored().size(), 15);
    EXPECT_EQ(stored().first(), "/p/6.fks");

    // Unlike a load, adding a path removes all its earlier copies.
    manager.addRecentFile("/p/19.fks");
    EXPECT_EQ(stored().count("/p/19.fks"), 1);
}

TEST_F(RecentFiles, PathsDifferingInCaseOrSeparatorAreDistinct)
{
    manager.addRecentFile("C:/p/a.fks");
    manager.addRecentFile("c:/p/a.fks");
    manager.addRecentFile("C:\\p\\a.fks");
    EXPECT_EQ(loaded(manager).size(), 3);
}

TEST_F(RecentFiles, RemovingKeepsOrder)
{
    for (const char *p : {"a", "b", "c"})
        manager.addRecentFile(p);
    QString error;
    EXPECT_TRUE(manager.removeRecentFile("b", error));
    EXPECT_EQ(stored(), (QStringList{"a", "c"}));
    EXPECT_EQ(loaded(manager), (QVector<QString>{"c", "a"}));
    // Removing an unknown path counts as success; an empty path is refused.
    EXPECT_TRUE(manager.removeRecentFile("zzz", error));
    EXPECT_EQ(stored(), (QStringList{"a", "c"}));
    EXPECT_FALSE(manager.removeRecentFile(QString(), error));
    EXPECT_EQ(error, "Project file path is empty");
}

TEST_F(RecentFiles, DeletingProjectFileRemovesFileAndEntry)
{
    const QString path = appData.writeFile("projects/x.fks", "zip");
    manager.addRecentFile(path);
    manager.addRecentFile("/gone/y.fks");
    QString error;
    EXPECT_TRUE(manager.deleteProjectFile(path, error));
    EXPECT_FALSE(QFile::exists(path));
    // A file that is already gone still loses its entry.
    EXPECT_TRUE(manager.deleteProjectFile("/gone/y.fks", error));
    EXPECT_TRUE(loaded(manager).isEmpty());
}

TEST_F(RecentFiles, ClearEmptiesTheList)
{
    manager.addRecentFile("a");
    EXPECT_TRUE(manager.clearRecentFiles());
    EXPECT_TRUE(loaded(manager).isEmpty());
}
