// The named connections on the library file: a connection is kept by its name for the
// process, while the profile folder it was made in can change (a test's own, another user's
// start-up environment).

#include "LibraryTestDb.h"

namespace fenrik::test {
namespace {

class LibraryDatabaseTest : public LibraryDbTest
{
};

TEST_F(LibraryDatabaseTest, AClosedConnectionFollowsTheProfileAndAnOpenOneKeepsItsFile)
{
    const QString name = connectionName();
    QString firstPath;
    {
        TempAppData first;
        firstPath = LibraryDatabase::databasePath();
        EXPECT_EQ(LibraryDatabase::connection(name).databaseName(), firstPath);
    }
    TempAppData second;
    QSqlDatabase db = LibraryDatabase::connection(name);
    EXPECT_EQ(db.databaseName(), LibraryDatabase::databasePath());
    EXPECT_NE(db.databaseName(), firstPath);
    ASSERT_TRUE(LibraryDatabase::open(db));
    EXPECT_TRUE(QFileInfo::exists(LibraryDatabase::databasePath()));
    // The first profile's folder was removed with it and stays so.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(firstPath).absolutePath()));

    const QString openPath = db.databaseName();
    {
        TempAppData third;
        EXPECT_EQ(LibraryDatabase::connection(name).databaseName(), openPath);
    }
    db.close();
}

} // namespace
} // namespace fenrik::test
