/*
 * Checks which folder RuntimeFolder hands out for a given XDG_RUNTIME_DIR, and with which modes.
 * Each path test prepares a folder, file or link below a temporary root, points the variable at it
 * and asks for the path. The answer is either a FenrikStudio subfolder of the runtime folder or
 * the fallback in the cache, with mode 0700 in both cases. The parameterized test also checks that
 * the given runtime folder keeps its mode; the last test calls ensureOwnerOnly directly.
 */
#include <platform/RuntimeFolder.h>

#include <support/FileModes.h>
#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>
#include <string>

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

    // Members are destroyed in reverse order, so the environment is restored before the temporary
    // tree it points into goes away. Keep m_environment last.
    fenrik::test::TempAppData m_appData;
    fenrik::test::ScopedEnvironment m_environment;
};

TEST_F(RuntimeFolderTest, UsesAPrivateFolderInsideThePrivateRuntimeFolder)
{
    const QString runtime = m_appData.root() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    setRuntime(runtime);

    EXPECT_EQ(RuntimeFolder::path(), runtime + QStringLiteral("/FenrikStudio"));
    EXPECT_EQ(fenrik::test::modeOf(RuntimeFolder::path()), mode_t(0700));
    EXPECT_FALSE(RuntimeFolder::path().startsWith(QDir::tempPath() + QStringLiteral("/com.")));
}

enum class Used
{
    Subfolder,
    CacheFallback
};

// One row of the table below. The default for twist lets plain rows leave out the fourth value.
struct RuntimeCase
{
    const char *name;
    mode_t mode;
    Used used;
    // Set up more after the mode: the folder's owner changed, a link in place of it or of its
    // subfolder.
    enum Twist
    {
        None,
        OtherOwner,
        RuntimeIsALink,
        SubfolderIsALink,
        SubfolderOfOtherOwner
    } twist = None;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RuntimeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RuntimeFolderModes : public RuntimeFolderTest,
                           public ::testing::WithParamInterface<RuntimeCase>
{
};

// The session's runtime folder is never changed, whatever it is; a shared or foreign one is not
// used at all.
TEST_P(RuntimeFolderModes, LeavesTheRuntimeFolderAsItIs)
{
    const RuntimeCase &c = GetParam();
    const bool needsRoot =
        c.twist == RuntimeCase::OtherOwner || c.twist == RuntimeCase::SubfolderOfOtherOwner;
    // chown to another user needs root. The skip returns before the shared folder is made, so an
    // ordinary run does not stop at a failed assertion.
    if (needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    const QString root = m_appData.root();
    const QString real = root + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(real));
    const QByteArray native = QFile::encodeName(real);
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
    QString runtime = real;
    const QByteArray subfolder = native + "/FenrikStudio";
    const QByteArray decoy = QFile::encodeName(root + QStringLiteral("/decoy"));
    switch (c.twist) {
    case RuntimeCase::None:
        break;
    case RuntimeCase::OtherOwner:
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        break;
    case RuntimeCase::RuntimeIsALink:
        // The link leads to a folder that would be accepted under its own name, so a refusal can
        // only be due to the link.
        runtime = root + QStringLiteral("/link");
        ASSERT_EQ(::symlink(native.constData(), QFile::encodeName(runtime).constData()), 0);
        break;
    case RuntimeCase::SubfolderIsALink:
        ASSERT_EQ(::mkdir(decoy.constData(), 0755), 0);
        ASSERT_EQ(::symlink(decoy.constData(), subfolder.constData()), 0);
        break;
    case RuntimeCase::SubfolderOfOtherOwner:
        ASSERT_EQ(::mkdir(subfolder.constData(), 0755), 0);
        ASSERT_EQ(::chown(subfolder.constData(), 65534, 65534), 0);
        break;
    }
    setRuntime(runtime);

    const QString folder = RuntimeFolder::path();
    // With 01777 this compares the sticky bit too, so modeOf must not cut the mode down to the
    // lower nine bits.
    EXPECT_EQ(fenrik::test::modeOf(real), c.mode);
    if (c.used == Used::Subfolder) {
        EXPECT_EQ(folder, real + QStringLiteral("/FenrikStudio"));
    } else {
        EXPECT_EQ(folder, cacheFallback());
    }
    EXPECT_EQ(fenrik::test::modeOf(folder), mode_t(0700));
    // chmod follows links: tightening the subfolder by its path would have turned the decoy from
    // 0755 to 0700.
    if (c.twist == RuntimeCase::SubfolderIsALink) {
        EXPECT_EQ(fenrik::test::modeOf(QFile::decodeName(decoy)), mode_t(0755));
    }
    // This case runs as root, where chmod on another user's folder succeeds. The mode stays 0755
    // only if the owner is checked before anything is tightened.
    if (c.twist == RuntimeCase::SubfolderOfOtherOwner) {
        EXPECT_EQ(fenrik::test::modeOf(QFile::decodeName(subfolder)), mode_t(0755));
    }
}

// Without a twist the mode decides: 0755 is accepted because others may only read, 0770 and 0777
// are refused because others may write and no sticky bit stops them from replacing entries. The
// twisted rows use 0700 or 01777, which pass on their own, so their fallback comes from the twist
// alone.
INSTANTIATE_TEST_SUITE_P(
    Folders, RuntimeFolderModes,
    ::testing::Values(
        // A shared temporary folder such as /tmp: sticky, so a private subfolder is safe.
        RuntimeCase{"SharedSticky", 01777, Used::Subfolder},
        RuntimeCase{"OwnerOnly", 0700, Used::Subfolder},
        RuntimeCase{"ReadableByOthers", 0755, Used::Subfolder},
        RuntimeCase{"WorldWritable", 0777, Used::CacheFallback},
        RuntimeCase{"GroupWritable", 0770, Used::CacheFallback},
        RuntimeCase{"OfAnotherUser", 0700, Used::CacheFallback, RuntimeCase::OtherOwner},
        RuntimeCase{"Link", 0700, Used::CacheFallback, RuntimeCase::RuntimeIsALink},
        RuntimeCase{"SubfolderIsALink", 01777, Used::CacheFallback,
                    RuntimeCase::SubfolderIsALink},
        RuntimeCase{"SubfolderOfAnotherUser", 01777, Used::CacheFallback,
                    RuntimeCase::SubfolderOfOtherOwner}),
    [](const ::testing::TestParamInfo<RuntimeCase> &param) {
        // The name becomes part of the test's name, so it must be unique in the table and made of
        // letters, digits or underscores.
        return std::string(param.param.name);
    });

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
    // The rows cover a path whose parents are missing too, a folder to tighten from 0777 to 0700,
    // a link to an ordinary folder, a plain file and no path at all. Modes are compared for
    // accepted rows only, as a refused one need not name a folder.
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
