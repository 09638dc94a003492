#include <project/Paths.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/RotationV4DPath.h>

#include <platform/AppDataPaths.h>

#include <support/DiskFaults.h>
#include <support/JsonCompare.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include "ProjectTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using fenrik::test::jsonEqual;
using fenrik::test::LogCapture;
using fenrik::test::readAll;
using fenrik::test::TempAppData;

namespace {

struct DefaultsPath : Paths
{
    explicit DefaultsPath(int typeCode) : Paths(typeCode) {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::unique_ptr<Paths>(new DefaultsPath(*this));
    }
};

QByteArray jsonText(const QJsonObject &obj)
{
    return QJsonDocument(obj).toJson();
}

// The project library's category, debug lines included.
const QStringList kProjectLog = {QStringLiteral("fenrik.project")};

const QString kParseError = QString::fromUtf8("Json格式错误");

class PathDefaultFiles : public ::testing::Test
{
protected:
    QString projectFile(const QString &name) const
    {
        return appData.appDataDir() + QStringLiteral("/PrjPathConfig/") + name;
    }
    QString installedFile(const QString &name) const
    {
        return appData.appDataDir() + QStringLiteral("/configure/") + name;
    }
    QString install(const QString &name, const QJsonObject &obj) const
    {
        return appData.writeFile(QStringLiteral("configure/") + name, jsonText(obj));
    }

    TempAppData appData;
};

TEST(PathDefaultFileNames, OneFilePerTypeCode)
{
    struct Case
    {
        int type;
        const char *name;
    };
    const Case cases[] = {
        {0, "Pocket2DPath.json"},
        {4, "LaserVectorPath.json"},
        {11, "RotationReliefPath.json"},
        {14, "Chamfer3DPath.json"},
        {15, "Rotation4DPath.json"},
        {17, "TangentialCutPath.json"},
        {-1, ""},
        {18, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Paths::defaultParamFileName(c.type), QString::fromLatin1(c.name)) << c.type;
}

TEST_F(PathDefaultFiles, FallsBackToInstalledFileUntilTheProjectHasOne)
{
    install("Pocket2DPath.json", {{"type", 0}, {"pathName", "installed"}, {"processingTime", 9}});

    DefaultsPath record(0);
    ASSERT_TRUE(record.loadDefaultParams());
    EXPECT_TRUE(record.isLoadedFromConfigure());
    EXPECT_EQ(record.getPathName(), QStringLiteral("installed"));
    EXPECT_EQ(record.getProcessingTime(), 9.0);

    record.setPathName("applied");
    ASSERT_TRUE(record.writeDefaultParamFile(record.toJson()));
    EXPECT_TRUE(readAll(projectFile("Pocket2DPath.json")).contains("\n    \"pathName\""));

    DefaultsPath next(0);
    ASSERT_TRUE(next.loadDefaultParams(QStringLiteral("Pocket2DPath.json")));
    EXPECT_FALSE(next.isLoadedFromConfigure());
    EXPECT_EQ(next.getPathName(), QStringLiteral("applied"));
    // The installed defaults stay as they were.
    EXPECT_TRUE(readAll(installedFile("Pocket2DPath.json")).contains("installed"));
}

// A new operation never starts with its rapids on the stock's top: a default file whose heights
// are at or below it (or no file) gives the fallback heights; heights above it stay.
TEST_F(PathDefaultFiles, ANewRecordsSafeHeightsAreAboveTheStock)
{
    const struct
    {
        const char *what;
        double fileSafe, fileStart; // no file when both are NaN
        double safe, start;
    } rows[] = {
        {"no file", std::nan(""), std::nan(""), 15.0, 15.0},
        {"file with zeros", 0.0, 0.0, 15.0, 15.0},
        {"file below the top", -3.0, -1.0, 15.0, 15.0},
        {"file's own heights", 20.0, 4.0, 20.0, 4.0},
        {"a clearance alone", 8.0, 0.0, 8.0, 8.0},
        {"a retract alone", 0.0, 2.0, 15.0, 2.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(installedFile("Drill2DPath.json"));
        if (!std::isnan(row.fileSafe))
            install("Drill2DPath.json",
                    {{"type", 2},
                     {"safe", QJsonObject{{"safeZ", row.fileSafe}, {"startZ", row.fileStart},
                                          {"startX", 1.5}, {"startY", 2.5}}}});
        DefaultsPath record(2);
        // A name no folder holds, the shipped defaults' included, stands for a missing file.
        const bool hasFile = !std::isnan(row.fileSafe);
        EXPECT_EQ(record.loadDefaultParams(hasFile ? QString() : QStringLiteral("NoSuchPath.json")),
                  hasFile);
        const PathSafePosition safe = record.getSafePosition();
        EXPECT_EQ(safe.getSafeZ(), row.safe);
        EXPECT_EQ(safe.getStartZ(), row.start);
        if (hasFile) {
            EXPECT_EQ(safe.getStartX(), 1.5);
            EXPECT_EQ(safe.getStartY(), 2.5);
        }
    }
}

TEST_F(PathDefaultFiles, ReadingAMissingFileCreatesNothing)
{
    install("Other.json", {{"type", 1}});
    QDir().mkpath(projectFile(QString()));

    DefaultsPath record(9);
    record.setPathName("mine");
    const std::string id = record.getId();
    {
        LogCapture log(kProjectLog);
        EXPECT_FALSE(record.loadDefaultParams(QStringLiteral("Unshipped.json")));
        EXPECT_TRUE(log.contains("File open error")) << log.text().toStdString();
    }
    EXPECT_TRUE(record.isLoadedFromConfigure());
    EXPECT_EQ(record.getPathName(), QStringLiteral("mine"));
    EXPECT_EQ(record.getId(), id);
    EXPECT_FALSE(QFileInfo::exists(installedFile("Unshipped.json")));
    EXPECT_FALSE(QFileInfo::exists(projectFile("Unshipped.json")));
    EXPECT_FALSE(QFileInfo::exists(AppDataPaths::installDataPath("configure/Unshipped.json")));
}

// A new account has nothing in its data folder: every operation starts from the defaults
// shipped beside the program, which must be records of their own kind with heights that keep
// the tool above the work.
TEST_F(PathDefaultFiles, NewAccountStartsEveryOperationFromTheShippedDefaults)
{
    ASSERT_FALSE(QFileInfo::exists(appData.appDataDir()));
    for (int type = Paths::kFirstType; type <= Paths::kLastType; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<Paths> record = Paths::createForType(type);
        ASSERT_TRUE(record);
        // The four-axis job has no file of its own; it starts from the rotary relief one.
        const QString name = type == 15 ? QStringLiteral("RotationReliefPath.json")
                                        : Paths::defaultParamFileName(type);
        ASSERT_TRUE(record->loadDefaultParams(name)) << name.toStdString();
        EXPECT_TRUE(record->isLoadedFromConfigure());
        EXPECT_EQ(record->getType(), type);
        EXPECT_TRUE(record->getTools().isEmpty());
        EXPECT_TRUE(record->getId().empty()) << "the creator gives each record its own id";
        const PathSafePosition safe = record->getSafePosition();
        EXPECT_GE(safe.getSafeZ(), 10.0);
        EXPECT_GE(safe.getStartZ(), 10.0);
        EXPECT_GE(safe.getSafeZ(), safe.getStartZ());
        EXPECT_GT(record->depth().getEndDepth(), record->depth().getStartDepth());
    }
    EXPECT_FALSE(QFileInfo::exists(appData.appDataDir())) << "reading wrote nothing";
}

// Each shipped file is in the form its record writes: every key read, none missing, so a
// renamed key cannot leave a default silently at zero.
TEST(ShippedDefaultFiles, EveryShippedFileIsItsRecordsOwnForm)
{
    const QDir shipped(AppDataPaths::installDataPath(QStringLiteral("configure")));
    const QStringList files = shipped.entryList({QStringLiteral("*.json")}, QDir::Files);
    QStringList expected;
    for (int type = Paths::kFirstType; type <= Paths::kLastType; ++type) {
        if (type != 15)
            expected << Paths::defaultParamFileName(type);
    }
    expected.sort();
    EXPECT_EQ(files, expected);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject stored =
            QJsonDocument::fromJson(readAll(shipped.filePath(name))).object();
        const std::unique_ptr<Paths> record = Paths::createFromJson(stored);
        ASSERT_TRUE(record);
        EXPECT_EQ(Paths::defaultParamFileName(record->getType()), name);
        EXPECT_TRUE(jsonEqual(stored, record->toJson()));
    }
}

TEST_F(PathDefaultFiles, UsersInstalledDefaultsComeBeforeTheShippedOnes)
{
    install("Pocket2DPath.json", {{"type", 0}, {"pathName", "the user's"}});
    DefaultsPath pocket(0);
    ASSERT_TRUE(pocket.loadDefaultParams());
    EXPECT_TRUE(pocket.isLoadedFromConfigure());
    EXPECT_EQ(pocket.getPathName(), QStringLiteral("the user's"));

    // Types the user has no copy of still come from beside the program.
    const std::unique_ptr<Paths> contour = Paths::createForType(1);
    ASSERT_TRUE(contour->loadDefaultParams());
    EXPECT_GT(contour->getSafePosition().getSafeZ(), 0.0);
}

// Only a missing project file falls back: whatever stands in the project
// folder is what the project's defaults are.
TEST_F(PathDefaultFiles, UnusableProjectFileDoesNotFallBack)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        bool parseError;
    };
    const Case cases[] = {
        {"empty array", "[]", false},
        {"empty object", "{}", false},
        {"broken text", "{\"type\": ", true},
        {"empty file", "", true},
    };
    install("Drill2DPath.json", {{"type", 2}, {"pathName", "installed"}});
    for (const Case &c : cases) {
        appData.writeFile("PrjPathConfig/Drill2DPath.json", c.content);
        DefaultsPath record(2);
        LogCapture log(kProjectLog);
        EXPECT_FALSE(record.loadDefaultParams()) << c.name;
        EXPECT_FALSE(record.isLoadedFromConfigure()) << c.name;
        EXPECT_EQ(record.getPathName(), QString()) << c.name;
        EXPECT_TRUE(log.contains("File open!")) << c.name;
        EXPECT_EQ(log.contains(kParseError), c.parseError) << c.name << log.text().toStdString();
    }
}

TEST_F(PathDefaultFiles, ReadsFileWithByteOrderMark)
{
    appData.writeFile("PrjPathConfig/VToolPath.json",
                      QByteArray("\xef\xbb\xbf") + jsonText({{"type", 16}, {"pathName", "v"}}));
    DefaultsPath record(16);
    EXPECT_TRUE(record.loadDefaultParams());
    EXPECT_EQ(record.getPathName(), QStringLiteral("v"));
}

// The type code chooses the class that rebuilds the record from the project
// file; a default file must not turn a 2D pocket into a record read as a 3D one.
TEST_F(PathDefaultFiles, LoadingKeepsTheRecordsTypeCode)
{
    appData.writeFile("PrjPathConfig/Pocket2DPath.json",
                      jsonText({{"type", 7}, {"id", "{from-file}"}, {"pathName", "p"}}));
    const std::unique_ptr<Paths> pocket = Paths::createForType(0);
    ASSERT_TRUE(pocket->loadDefaultParams());
    EXPECT_EQ(pocket->getType(), 0);
    EXPECT_EQ(pocket->getPathName(), QStringLiteral("p"));
    EXPECT_EQ(pocket->getId(), "{from-file}");
    EXPECT_EQ(Paths::kindNameForJson(pocket->toJson()), QStringLiteral("Pocket2DPath"));

    // The four-axis job starts from the rotary relief file when it has none.
    install("RotationReliefPath.json", {{"type", 11}, {"pathName", "relief"}});
    DefaultsPath job(15);
    EXPECT_FALSE(job.loadDefaultParams()) << "no four-axis file is shipped";
    ASSERT_TRUE(job.loadDefaultParams(QStringLiteral("RotationReliefPath.json")));
    EXPECT_EQ(job.getType(), 15);
    EXPECT_EQ(job.getPathName(), QStringLiteral("relief"));

    ASSERT_TRUE(job.writeDefaultParamFile(job.toJson()));
    EXPECT_TRUE(QFileInfo::exists(projectFile("Rotation4DPath.json")));
    DefaultsPath again(15);
    EXPECT_TRUE(again.loadDefaultParams());
    EXPECT_EQ(again.getPathName(), QStringLiteral("relief"));
}

// A generated four-axis program belongs to its part: the type's defaults never carry it to a
// new operation, whether they are written now or were written with it before.
TEST_F(PathDefaultFiles, GeneratedProgramNeverReachesANewOperation)
{
    RotationV4DPath made;
    made.ensureFourAxisTools();
    made.setPathName(QStringLiteral("screw"));
    made.setGeneratedProgram("G0 X0 Y0 Z30 A0\nG1 X1 F100\n");
    ASSERT_FALSE(made.programForCurrentTools().empty());

    ASSERT_TRUE(made.writeDefaultParamFile(made.defaultParamsJson()));
    QFile file(projectFile(QStringLiteral("Rotation4DPath.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_FALSE(written.contains(QStringLiteral("rotationV4DProgram")));
    EXPECT_FALSE(written.contains(QStringLiteral("rotationV4DTools")));
    EXPECT_EQ(written.value(QStringLiteral("pathName")).toString(), QStringLiteral("screw"));

    RotationV4DPath fresh;
    ASSERT_TRUE(fresh.loadDefaultParams());
    fresh.ensureFourAxisTools();
    EXPECT_EQ(fresh.getPathName(), QStringLiteral("screw"));
    EXPECT_TRUE(fresh.getProgram().empty());
    EXPECT_TRUE(fresh.programForCurrentTools().empty());

    // A file that still holds a program, with the tools it was made with.
    ASSERT_TRUE(made.writeDefaultParamFile(made.toJson()));
    RotationV4DPath fromOld;
    ASSERT_TRUE(fromOld.loadDefaultParams());
    EXPECT_TRUE(fromOld.getProgram().empty());
    EXPECT_TRUE(fromOld.getToolsSnapshot().isEmpty());
    EXPECT_TRUE(fromOld.programForCurrentTools().empty());
}

TEST_F(PathDefaultFiles, WritesUnderTheTypesNameAndCreatesTheFolder)
{
    DefaultsPath tangential(17);
    tangential.setPathName("cut");
    const QJsonObject params = tangential.toJson();
    ASSERT_TRUE(tangential.writeDefaultParamFile(params));

    DefaultsPath reader(0);
    EXPECT_TRUE(jsonEqual(params, reader.readDefaultParamFile("TangentialCutPath.json")));
    EXPECT_FALSE(reader.isLoadedFromConfigure());
}

TEST_F(PathDefaultFiles, WriteWithoutAUsableTargetFails)
{
    DefaultsPath unknown(40);
    {
        LogCapture log(kProjectLog);
        EXPECT_FALSE(unknown.writeDefaultParamFile(unknown.toJson()));
        EXPECT_TRUE(log.contains("Path File save error"));
    }
    EXPECT_FALSE(QFileInfo::exists(projectFile(QString())))
        << "nothing to write, so no folder either";

    QDir().mkpath(projectFile("Drill3DPath.json"));
    DefaultsPath drill(10);
    EXPECT_FALSE(drill.writeDefaultParamFile(drill.toJson()));
    EXPECT_TRUE(QFileInfo(projectFile("Drill3DPath.json")).isDir());
}

// A write that fails part-way (disk full) must leave the previous defaults,
// not a truncated file. The file size limit stands in for a full disk.
TEST_F(PathDefaultFiles, FailedWriteKeepsThePreviousFile)
{
    const QByteArray previous = jsonText({{"type", 1}, {"pathName", "kept"}});
    const QString path = appData.writeFile("PrjPathConfig/Contour2DPath.json", previous);

    DefaultsPath contour(1);
    contour.setPathName(QString(4096, QLatin1Char('x')));

    bool written = true;
    {
        const fenrik::test::FileSizeLimit limit(512);
        if (!limit.valid())
            GTEST_SKIP() << "cannot lower the file size limit";
        written = contour.writeDefaultParamFile(contour.toJson());
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(path), previous);
    EXPECT_EQ(QDir(projectFile(QString())).entryList(QDir::Files),
              QStringList{"Contour2DPath.json"})
        << "no temporary file left behind";
}

} // namespace
