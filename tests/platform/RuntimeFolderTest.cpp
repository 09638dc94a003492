#include "FileModes.h"

#include <platform/RuntimeFolder.h>

#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points XDG_RUNTIME_DIR somewhere for one test and restores it afterwards.
class RuntimeFolderTest : public ::testing::Test
{
protected:
    void setRuntime(const QString &path)
    {
        m_environment.set("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    QString cacheFallback() const
    {
        return m_appData.root() + QStringLiteral("/cache/FenrikStudio/runtime");
    }

    fenrik::test::TempAppData m_appData;
    fenrik::test::ScopedEnvironment m_environment;
};

TEST_F(RuntimeFolderTest, UsesThePrivateRuntimeFolder)
{
    const QString runtime = m_appData.root() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    setRuntime(runtime);

    EXPECT_EQ(RuntimeFolder::path(), runtime);
    EXPECT_FALSE(RuntimeFolder::path().startsWith(QDir::tempPath() + QStringLiteral("/com.")));
}

TEST_F(RuntimeFolderTest, FallsBackToAnOwnerOnlyCacheFolderWhenTheRuntimeFolderIsUnusable)
{
    // A plain file where the runtime folder should be: Qt refuses it.
    const QString notAFolder = m_appData.root() + QStringLiteral("/run-file");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    setRuntime(notAFolder);

    const QString folder = RuntimeFolder::path();
    EXPECT_EQ(folder, cacheFallback());
    EXPECT_EQ(fenrik::test::modeOf(folder), mode_t(0700));
}

TEST_F(RuntimeFolderTest, OwnerOnlyFolderIsCreatedOrTightenedAndLinksAreRefused)
{
    const QString root = m_appData.root();
    const QString target = root + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(root + QStringLiteral("/link")).constData()),
              0);
    QFile plain(root + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString open = root + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);

    struct Case
    {
        QString path;
        bool accepted;
    };
    const Case cases[] = {
        {root + QStringLiteral("/new/nested/folder"), true},
        {open, true},
        {root + QStringLiteral("/link"), false},
        {root + QStringLiteral("/plain"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(RuntimeFolder::ensureOwnerOnly(c.path), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(fenrik::test::modeOf(c.path), mode_t(0700));
        }
    }
    // The link's target was not touched through the link.
    EXPECT_EQ(fenrik::test::modeOf(target), mode_t(0755));
}

} // namespace
