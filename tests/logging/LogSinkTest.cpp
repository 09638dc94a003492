#include <logging/internal/LogFileWriter.h>
#include <logging/LogSink.h>

#include <support/FileModes.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageLogContext>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

using LogFiles::LogFileWriter;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dayName(const QDateTime &t)
{
    return QLocale::system().toString(t, QStringLiteral("ddd"));
}

// A whole line in the file's form: level, time stamp, location, message.
const QRegularExpression kLinePattern(QStringLiteral(
    "^(Debug   |Info    |Warning |Critical|Fatal   ) \\| "
    "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\S+ \\| [^|]*:\\d+, [^|]* \\| (.*)$"));

struct LineCase
{
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *expectedLevel;
    const char *expectedLocation;
};

class LogSinkLineFormat : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LogSinkLineFormat, MatchesTheFileForm)
{
    const LineCase &c = GetParam();
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9));
    const QString line =
        LogFiles::formatLine(c.type, c.file, c.line, c.function, QStringLiteral("a | b"), when);
    EXPECT_EQ(line, QStringLiteral("%1 | 2026-03-05 14:07:09 %2 | %3 | a | b\n")
                        .arg(QLatin1String(c.expectedLevel), dayName(when),
                             QLatin1String(c.expectedLocation)));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogSinkLineFormat,
    ::testing::Values(LineCase{QtDebugMsg, nullptr, 0, nullptr, "Debug   ", ":0, "},
                      LineCase{QtInfoMsg, nullptr, 0, nullptr, "Info    ", ":0, "},
                      LineCase{QtWarningMsg, "a.cpp", 12, "f()", "Warning ", "a.cpp:12, f()"},
                      LineCase{QtCriticalMsg, "", 0, "", "Critical", ":0, "},
                      LineCase{QtFatalMsg, "b.cpp", 3, nullptr, "Fatal   ", "b.cpp:3, "}),
    [](const ::testing::TestParamInfo<LineCase> &p) {
        return QString::fromLatin1(p.param.expectedLevel).trimmed().toStdString();
    });

TEST(LogSinkFiles, NameCarriesStartTime)
{
    EXPECT_EQ(LogFiles::fileName(QStringLiteral("/x/logs/log_"),
                                 QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("/x/logs/log_2026-03-05-14-07-09.txt"));
}

struct AgeCase
{
    const char *name;
    qint64 ageSeconds;
    bool removed;
};

TEST(LogSinkFiles, RemovesOnlyTxtFilesOlderThanSevenDays)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0, 0));
    constexpr qint64 week = 7 * 24 * 3600;
    const AgeCase cases[] = {
        {"log_old.txt", week + 1, true},
        {"log_much_older.txt", 30 * week, true},
        {"log_almost.txt", week - 1, false}, // one second short of seven days
        {"log_new.txt", 10, false},
        {"LOG_OLD.TXT", week + 100, false}, // suffix match is case-sensitive
        {"log_old.log", week + 100, false},
        {"log_old.txt.bak", week + 100, false},
    };
    for (const AgeCase &c : cases) {
        QFile file(tmp.path() + QLatin1Char('/') + QLatin1String(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    // A folder is not a log file, whatever its name and age.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("archive.txt")));

    LogFiles::removeOldLogs(tmp.path(), now);

    for (const AgeCase &c : cases)
        EXPECT_EQ(QFileInfo::exists(tmp.path() + QLatin1Char('/') + QLatin1String(c.name)),
                  !c.removed)
            << c.name;
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/archive.txt")).isDir());
}

class LogSinkWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_prefix = m_tmp.path() + QStringLiteral("/log_");
    }
    QString file(const char *time) const { return m_prefix + QLatin1String(time) + ".txt"; }

    QTemporaryDir m_tmp;
    QString m_prefix;
    QMessageLogContext m_noContext;
};

TEST_F(LogSinkWriter, SwitchesFileOnNewDayButNeverOnFirstMessage)
{
    LogFileWriter writer(m_prefix);
    // Started just before midnight; the first message comes after it.
    ASSERT_TRUE(writer.open(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59))));
    writer.write(QtInfoMsg, m_noContext, QStringLiteral("first"),
                 QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1)));
    writer.write(QtInfoMsg, m_noContext, QStringLiteral("same day"),
                 QDateTime(QDate(2026, 3, 6), QTime(23, 0, 0)));
    writer.write(QtInfoMsg, m_noContext, QStringLiteral("next day"),
                 QDateTime(QDate(2026, 3, 7), QTime(0, 0, 2)));

    const QByteArray start = readAll(file("2026-03-05-23-59-59"));
    EXPECT_TRUE(start.contains("| first\n"));
    EXPECT_TRUE(start.contains("| same day\n"));
    EXPECT_FALSE(start.contains("next day"));
    EXPECT_TRUE(readAll(file("2026-03-07-00-00-02")).endsWith("| next day\n"));
    EXPECT_EQ(writer.currentFileName(), file("2026-03-07-00-00-02"));
}

TEST_F(LogSinkWriter, RunStartedInSameSecondAppends)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(8, 0, 0));
    for (const char *text : {"run one", "run two"}) {
        LogFileWriter writer(m_prefix);
        ASSERT_TRUE(writer.open(start));
        writer.write(QtDebugMsg, m_noContext, QLatin1String(text), start);
    }
    const QByteArray content = readAll(file("2026-03-05-08-00-00"));
    EXPECT_EQ(content.count('\n'), 2);
    EXPECT_LT(content.indexOf("run one"), content.indexOf("run two"));
}

TEST_F(LogSinkWriter, OpenFailsInMissingFolder)
{
    LogFileWriter writer(m_tmp.path() + QStringLiteral("/missing/log_"));
    EXPECT_FALSE(writer.open(QDateTime::currentDateTime()));
    EXPECT_TRUE(writer.currentFileName().isEmpty());
}

TEST_F(LogSinkWriter, FilesAreTheUsersAloneAndAWiderOneIsNarrowed)
{
    using fenrik::test::modeOf;
    // An older run's file of the same second, readable by everyone.
    const QString older = file("2026-03-05-08-00-00");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older line\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0644), 0);

    LogFileWriter writer(m_prefix);
    ASSERT_TRUE(writer.open(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))));
    writer.write(QtInfoMsg, m_noContext, QStringLiteral("appended"),
                 QDateTime(QDate(2026, 3, 5), QTime(8, 0, 1)));
    EXPECT_EQ(modeOf(older), mode_t(0600));
    const QByteArray content = readAll(older);
    EXPECT_TRUE(content.startsWith("older line\n"));
    EXPECT_TRUE(content.endsWith("| appended\n"));

    // The file of the next day is made owner-only too.
    writer.write(QtInfoMsg, m_noContext, QStringLiteral("next day"),
                 QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1)));
    EXPECT_EQ(modeOf(file("2026-03-06-00-00-01")), mode_t(0600));
}

TEST_F(LogSinkWriter, LinkInPlaceOfTheFileIsNotFollowed)
{
    const QString target = m_tmp.path() + QStringLiteral("/elsewhere");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(file("2026-03-05-08-00-00")).constData()),
              0);
    LogFileWriter writer(m_prefix);
    EXPECT_FALSE(writer.open(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))));
    EXPECT_EQ(fenrik::test::modeOf(target), mode_t(0644));
    EXPECT_TRUE(readAll(target).isEmpty());
}

TEST_F(LogSinkWriter, ConcurrentMessagesStayWholeLines)
{
    LogFileWriter writer(m_prefix);
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 0, 0));
    ASSERT_TRUE(writer.open(when));
    constexpr int threads = 8;
    constexpr int lines = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&writer, &when, t, this] {
            for (int i = 0; i < lines; ++i)
                writer.write(QtWarningMsg, m_noContext,
                             QStringLiteral("t%1 i%2 %3").arg(t).arg(i).arg(QString(40, 'x')),
                             when);
        });
    }
    for (std::thread &w : workers)
        w.join();

    const QList<QByteArray> written = readAll(file("2026-03-05-09-00-00")).split('\n');
    QSet<QString> seen;
    for (const QByteArray &raw : written) {
        if (raw.isEmpty())
            continue;
        const QRegularExpressionMatch m = kLinePattern.match(QString::fromLocal8Bit(raw));
        ASSERT_TRUE(m.hasMatch()) << raw.constData();
        seen.insert(m.captured(2));
    }
    EXPECT_EQ(seen.size(), threads * lines);
}

// Runs the log child (which installs the sink) with `threads` x `lines` messages.
void runLogChild(int threads, int lines)
{
    QProcess child;
    child.start(fenrik::test::builtFile(FENRIK_LOG_CHILD),
                {QString::number(threads), QString::number(lines)});
    ASSERT_TRUE(child.waitForFinished(fenrik::test::guardMs(60000)));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
}

TEST(LogSinkInstalled, FolderAndFileAreTheUsersAlone)
{
    using fenrik::test::modeOf;
    // A new folder, and the folder everyone could read that an older version left.
    for (const bool olderFolder : {false, true}) {
        SCOPED_TRACE(olderFolder ? "older folder" : "new folder");
        fenrik::test::TempAppData appData;
        const QString logs = appData.appDataDir() + QStringLiteral("/logs");
        if (olderFolder) {
            ASSERT_TRUE(QDir().mkpath(logs));
            ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), 0755), 0);
        }
        runLogChild(1, 1);
        EXPECT_EQ(modeOf(logs), mode_t(0700));
        const QStringList files = QDir(logs).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(modeOf(logs + QLatin1Char('/') + files.first()), mode_t(0600));
    }
}

// The installed sink, in a child process: Qt messages and std::cout lines from
// several threads, each whole and in the file's form, and the unfinished last
// cout line written at exit.
TEST(LogSinkInstalled, ChildWritesWholeLinesFromThreads)
{
    fenrik::test::TempAppData appData;
    const QString logs = appData.appDataDir() + QStringLiteral("/logs");
    const QString stale = appData.writeFile(QStringLiteral("logs/log_2000-01-01-00-00-00.txt"), "x");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-8),
                                  QFileDevice::FileModificationTime));
    }
    constexpr int threads = 6;
    constexpr int lines = 150;
    QProcess child;
    child.start(fenrik::test::builtFile(FENRIK_LOG_CHILD),
                {QString::number(threads), QString::number(lines)});
    ASSERT_TRUE(child.waitForFinished(fenrik::test::guardMs(60000)));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    // Nothing of it went to the real standard output.
    EXPECT_TRUE(child.readAllStandardOutput().isEmpty());

    EXPECT_FALSE(QFileInfo::exists(stale));
    const QStringList files = QDir(logs).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.txt$"))
                    .match(files.first())
                    .hasMatch());

    const QList<QByteArray> written = readAll(logs + QLatin1Char('/') + files.first()).split('\n');
    QSet<QString> qtLines;
    QSet<QString> coutLines;
    bool tailSeen = false;
    const QRegularExpression qtText(QStringLiteral("^qt \\d+ \\d+ payload-payload-payload$"));
    const QRegularExpression coutText(QStringLiteral("^\"cout \\d+ \\d+ payload-payload\"$"));
    for (const QByteArray &raw : written) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromLocal8Bit(raw);
        const QRegularExpressionMatch m = kLinePattern.match(line);
        ASSERT_TRUE(m.hasMatch()) << raw.constData();
        const QString text = m.captured(2);
        if (qtText.match(text).hasMatch()) {
            EXPECT_EQ(m.captured(1), QStringLiteral("Info    "));
            qtLines.insert(text);
        } else if (coutText.match(text).hasMatch()) {
            EXPECT_EQ(m.captured(1), QStringLiteral("Debug   "));
            // Lines from std::cout carry no source location.
            EXPECT_TRUE(line.contains(QStringLiteral(" | :0,  | "))) << raw.constData();
            coutLines.insert(text);
        } else if (text == QStringLiteral("\"tail without line end\"")) {
            tailSeen = true;
        } else {
            ADD_FAILURE() << "mixed or unexpected line: " << raw.constData();
        }
    }
    EXPECT_EQ(qtLines.size(), threads * lines);
    EXPECT_EQ(coutLines.size(), threads * lines);
    EXPECT_TRUE(tailSeen);
}

} // namespace
