// Export and send on the work-area page: the proposed file name, the remembered folder, the send
// folder a project name cannot leave, and writes that fail reported instead of handed on.
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <workarea/CutterPathDesignArea.h>

#include <platform/AppDataPaths.h>
#include <project/DesignItem.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace controllertest {
namespace {

TEST(ProgramName, ProposedFromProjectItemAndTime)
{
    struct Case
    {
        const char *project;
        const char *item;
        bool fourAxis;
        const char *expected;
    };
    const Case cases[] = {
        {"Part", "Model", false, "Part_Model_140309.nc"},
        {"Part", "Model", true, "Part_MULT_140309.nc"},
        // Names come from project files: they stay one plain file name.
        {"../../x", "Model", false, "_.._x_Model_140309.nc"},
        {"a/b\\c", "d:e\n", false, "a_b_c_d_e__140309.nc"},
        {"..", "", false, "project__140309.nc"},
        {"\xe9\xa1\xb9\xe7\x9b\xae", "\xe9\x9d\xa2", false,
         "\xe9\xa1\xb9\xe7\x9b\xae_\xe9\x9d\xa2_140309.nc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(CutterPathDesignArea::defaultProgramName(QString::fromUtf8(c.project),
                                                           QString::fromUtf8(c.item), c.fourAxis,
                                                           QTime(14, 3, 9))
                      .toStdString(),
                  c.expected);
    }
    const QString longName(500, QLatin1Char('p'));
    EXPECT_LT(CutterPathDesignArea::defaultProgramName(longName, longName, false, QTime(1, 2, 3))
                  .size(),
              200);
}

class PageExport : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &pd = manager->projectData();
        pd.strProjectName = QStringLiteral("Plate");
        pd.designItems[pd.emCurMachiningAngle] = std::make_unique<DesignItem>();
        pd.designItems[pd.emCurMachiningAngle]->setName(QStringLiteral("Top"));
        makeArea();
        ASSERT_TRUE(dir.isValid());
    }
    // A page that asks for no file but answer and tells its warnings here.
    void makeArea()
    {
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->programClock = [] { return QTime(9, 8, 7); };
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        area->chooseExportFile = [this](QWidget *, const QString &, const QString &proposed,
                                        const QString &) {
            proposals << proposed;
            return answer;
        };
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }

    // A generated 2D pocket in a square outline, owned by the test.
    std::unique_ptr<Pocket2DPath> generatedPocket()
    {
        Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
        std::vector<std::unique_ptr<Tool>> tools;
        tools.push_back(flatTool(3.0, 1, QStringLiteral("3 Flat")));
        std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools), 2.0);
        EXPECT_EQ(calculateOnJob(*record), 0);
        record->setPathState(1);
        return record;
    }

    // The next export's picture takes its job a while; later ones draw none until
    // nextPictureSlow is set again.
    void firstPictureSlow()
    {
        nextPictureSlow = true;
        controller->programExport().imageRenderer =
            [this, picture = slowPicture()](const std::vector<std::string> &, int, int) {
                return std::exchange(nextPictureSlow, false) ? picture : QImage();
            };
    }

    // A page made anew exports the record and hands on its file, with no warning.
    void expectANewPageExports(Pocket2DPath &record)
    {
        makeArea();
        QStringList exported;
        QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                         [&exported](const QString &path) { exported << path; });
        answer = dir.filePath(QStringLiteral("again.nc"));
        exportInArea(*area, {&record});
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(exported, QStringList{answer});
    }

    static QString rememberedFolder()
    {
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        return config.value(QStringLiteral("Project/previousExport")).toString();
    }

    std::unique_ptr<CutterPathDesignArea> area;
    QStringList warnings;
    QStringList proposals;
    QString answer;
    QTemporaryDir dir;
    bool nextPictureSlow = false;
};

TEST_F(PageExport, ExportWritesTheChosenFileAndRemembersItsFolder)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&exported](const QString &path) { exported << path; });
    // Nothing listed: nothing asked.
    exportInArea(*area, {});
    EXPECT_TRUE(proposals.isEmpty());

    // Cancelled: nothing written, no folder remembered. With no folder remembered yet the
    // proposal still names a folder: a bare name is saved wherever the program was started.
    exportInArea(*area, {record.get()});
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_TRUE(QDir::isAbsolutePath(proposals.at(0))) << proposals.at(0).toStdString();
    EXPECT_EQ(QFileInfo(proposals.at(0)).fileName(), QStringLiteral("Plate_Top_090807.nc"));
    EXPECT_TRUE(QFileInfo(QFileInfo(proposals.at(0)).absolutePath()).isDir());
    EXPECT_TRUE(rememberedFolder().isEmpty());
    EXPECT_EQ(exported.size(), 0);

    answer = dir.filePath(QStringLiteral("a.nc"));
    exportInArea(*area, {record.get()});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.at(0), answer);
    EXPECT_GT(QFileInfo(answer).size(), 100);
    EXPECT_EQ(rememberedFolder(), dir.path() + QLatin1Char('/'));
    exportInArea(*area, {record.get()});
    EXPECT_EQ(proposals.last(), dir.path() + QStringLiteral("/Plate_Top_090807.nc"));
}

// The picture of the program's objects is drawn with the view and encoded on the export's job:
// the written file carries it whole in its thumbnail block.
TEST_F(PageExport, TheWrittenProgramCarriesThePictureOfItsObjects)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    QImage drawn(64, 48, QImage::Format_RGBA8888);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixelColor(x, y, QColor(x * 4, y * 5, (x + y) % 256, 255));
    QStringList asked;
    controller->programExport().imageRenderer = [&](const std::vector<std::string> &ids, int width,
                                                    int height) {
        asked << QStringLiteral("%1 %2x%3").arg(ids.size()).arg(width).arg(height);
        return drawn;
    };
    answer = dir.filePath(QStringLiteral("pictured.nc"));
    exportInArea(*area, {record.get()});
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(asked.size(), 1);
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const int begin = text.indexOf(";(thumbnail_image_begin)\n");
    const int end = text.indexOf(";(thumbnail_image_end)");
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    QByteArray base64;
    for (const QByteArray &line : text.mid(begin, end - begin).split('\n').mid(1))
        base64 += line.mid(1);
    QImage read;
    ASSERT_TRUE(read.loadFromData(QByteArray::fromBase64(base64), "PNG"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGBA8888), drawn);
}

TEST_F(PageExport, AFailedExportIsReportedAndKeepsTheEarlierFile)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    answer = dir.filePath(QStringLiteral("kept.nc"));
    {
        QFile earlier(answer);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("G0 X0\n");
    }
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&exported](const QString &path) { exported << path; });
    // Not calculated: the controller refuses to write it.
    record->setPathState(0);
    exportInArea(*area, {record.get()});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("The G-code file could not be written")));
    EXPECT_EQ(exported.size(), 0);
    QFile kept(answer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("G0 X0\n"));
}

// A Stop that comes after the job has written the program, while its end is on the way to the
// window, is still a Stop: the earlier file stays and no new one appears beside it.
TEST_F(PageExport, AStopAfterTheProgramIsWrittenKeepsTheEarlierFile)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    answer = dir.filePath(QStringLiteral("kept.nc"));
    {
        QFile earlier(answer);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("G0 X0\n");
    }
    const QDateTime earlierTime = QFileInfo(answer).lastModified();
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&exported](const QString &path) { exported << path; });
    bool stopped = false;
    // Holds the window's thread, so the job's end cannot arrive, until the program is on disk
    // (replaced, or written beside it), then stops the export.
    std::function<void()> stopOnceWritten = [&] {
        ProgramExport &exporter = controller->programExport();
        if (!exporter.isExportJobRunning()) {
            QTimer::singleShot(0, stopOnceWritten);
            return;
        }
        const auto written = [&] {
            if (QFileInfo(answer).lastModified() != earlierTime ||
                QFileInfo(answer).size() != 6)
                return true;
            return !QDir(dir.path())
                        .entryList({QStringLiteral("kept.nc?*")}, QDir::Files)
                        .isEmpty();
        };
        QElapsedTimer guard;
        guard.start();
        while (!written() && guard.elapsed() < 120000)
            QThread::msleep(1);
        // The staged file may still be filling: its end is awaited by the job, not here.
        QThread::msleep(50);
        exporter.cancelExportJob();
        stopped = true;
    };
    QTimer::singleShot(0, stopOnceWritten);
    exportInArea(*area, {record.get()});
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(exported.isEmpty()) << "a stopped export was handed on";
    QFile kept(answer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("G0 X0\n")) << "the stopped program replaced the file";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.nc")});
}

TEST_F(PageExport, SendWritesInsideTheSendFolderAndHandsOnlyWrittenFiles)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    QStringList sent;
    QObject::connect(area.get(), &CutterPathDesignArea::sigSendToMachine,
                     [&sent](const QString &path) { sent << path; });
    manager->projectData().strProjectName = QStringLiteral("../../x");
    // A fresh profile has no send folder: it is made.
    ASSERT_FALSE(QFileInfo::exists(CutterPathDesignArea::sendFolder()));
    sendInArea(*area, {record.get()});
    ASSERT_EQ(sent.size(), 1) << warnings.join('\n').toStdString();
    const QFileInfo file(sent.at(0));
    EXPECT_EQ(file.absolutePath(), QDir(CutterPathDesignArea::sendFolder()).absolutePath());
    EXPECT_EQ(file.fileName(), QStringLiteral("_.._x_Top_090807.nc"));
    EXPECT_GT(file.size(), 100);

    // Nothing the controller writes: the user is told and the machine page gets nothing.
    record->setPathState(0);
    sendInArea(*area, {record.get()});
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(warnings.size(), 1);
}

// The export call hands the program to the job and returns; the file is placed and the signal
// sent from the job's end, through the top-level event loop, with no loop of the page's own.
TEST_F(PageExport, TheExportGoesOnFromItsJobsEndInTheTopLevelLoop)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    answer = dir.filePath(QStringLiteral("later.nc"));
    const int topLevel = QThread::currentThread()->loopLevel();
    QStringList exported;
    int levelAtSignal = -1;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&](const QString &path) {
                         exported << path;
                         levelAtSignal = QThread::currentThread()->loopLevel();
                     });
    area->sltExportToolPaths({record.get()});
    EXPECT_TRUE(exported.isEmpty()) << "the export call waited for its job";
    EXPECT_TRUE(controller->programExport().isExportJobRunning());
    EXPECT_FALSE(QFileInfo::exists(answer)) << "the file was placed before the job's end";
    // The folder chosen is remembered whatever the job's end brings.
    EXPECT_EQ(rememberedFolder(), dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !exported.isEmpty(); }, 600000));
    EXPECT_EQ(exported, QStringList{answer});
    EXPECT_EQ(levelAtSignal, topLevel);
    EXPECT_GT(QFileInfo(answer).size(), 100);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
}

// An export asked while a stopped one is still ending starts from that one's end: it is
// neither refused nor run beside it, and only its own file is placed and handed on. A Stop
// given to it while it waits keeps it from starting.
TEST_F(PageExport, AnExportAskedWhileAStoppedOneEndsFollowsIt)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    firstPictureSlow();
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&exported](const QString &path) { exported << path; });
    const auto pressStop = [this] {
        auto *stop = area->calculationProgressDialog()->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(stop->isVisible());
        stop->click();
    };
    for (const bool stopWhileWaiting : {false, true}) {
        SCOPED_TRACE(stopWhileWaiting);
        nextPictureSlow = true;
        exported.clear();
        const QString tag = QString::number(stopWhileWaiting);
        const QString first = dir.filePath(QStringLiteral("stopped%1.nc").arg(tag));
        const QString second = dir.filePath(QStringLiteral("next%1.nc").arg(tag));
        answer = first;
        area->sltExportToolPaths({record.get()});
        Job *job = controller->programExport().exportJob();
        ASSERT_TRUE(job && job->isRunning());
        // The dialog's Stop, as the user gives it.
        pressStop();
        ASSERT_TRUE(job->cancelRequested());
        bool waited = false;
        OnStoppedJobEvent filter([&] {
            answer = second;
            area->sltExportToolPaths({record.get()});
            // The stopped job is still the one running: the new export waits for its end.
            waited = job->isRunning() && job->cancelRequested();
            EXPECT_TRUE(area->calculationProgressDialog()->isVisible());
            if (stopWhileWaiting)
                pressStop();
        });
        job->installEventFilter(&filter);
        EXPECT_TRUE(awaitExportJob());
        job->removeEventFilter(&filter);
        EXPECT_TRUE(waited);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(first));
        if (stopWhileWaiting) {
            EXPECT_TRUE(exported.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(second));
        } else {
            EXPECT_EQ(exported, QStringList{second});
            EXPECT_GT(QFileInfo(second).size(), 100);
        }
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
}

// Stands for the window's work that waits in the event queue, as a repaint does: handled is
// called when its event comes.
class PendingWork : public QObject
{
public:
    std::function<void()> handled;
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (handled)
            handled();
        return true;
    }
};

// An export that waits for a stopped one takes its snapshots and draws its picture after the
// window's work that was pending when that one's end came, not in that end: a board's repaint
// and the picture, one after the other, held the window for both. It is seen running
// meanwhile, so nothing else starts beside it.
TEST_F(PageExport, AnExportAfterAStoppedOneStartsAfterTheWorkPendingAtItsEnd)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    const QImage picture = slowPicture();
    int draws = 0;
    bool pendingDone = false;
    bool pendingDoneAtDraw = false;
    bool runningMeanwhile = false;
    controller->programExport().imageRenderer = [&](const std::vector<std::string> &, int,
                                                    int) {
        // The stopped export's, then the waiting one's.
        if (++draws == 1)
            return picture;
        pendingDoneAtDraw = pendingDone;
        return QImage();
    };
    QStringList exported;
    QObject::connect(area.get(), &CutterPathDesignArea::sigProgramExported,
                     [&exported](const QString &path) { exported << path; });
    answer = dir.filePath(QStringLiteral("stopped.nc"));
    area->sltExportToolPaths({record.get()});
    Job *job = controller->programExport().exportJob();
    ASSERT_TRUE(job && job->isRunning());
    controller->programExport().cancelExportJob();
    PendingWork pending;
    pending.handled = [&] {
        pendingDone = true;
        runningMeanwhile = controller->programExport().isExportJobRunning();
    };
    // The stopped job's end is its only event: the work is posted as it is about to come.
    OnStoppedJobEvent filter([&] {
        answer = dir.filePath(QStringLiteral("next.nc"));
        area->sltExportToolPaths({record.get()});
        pending.post();
    });
    job->installEventFilter(&filter);
    EXPECT_TRUE(awaitExportJob());
    job->removeEventFilter(&filter);
    ASSERT_TRUE(pendingDone);
    ASSERT_EQ(draws, 2);
    EXPECT_TRUE(pendingDoneAtDraw) << "the waiting export drew its picture in the stopped one's end";
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(exported, QStringList{answer});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("stopped.nc"))));
}

// The page may go while its export waits for a stopped one, before that one's end or after it
// with the start still to come: nothing starts, no export is seen running any more, and the
// next page exports again.
TEST_F(PageExport, ThePageGoingAwayWhileItsExportWaitsStartsNothing)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    firstPictureSlow();
    ProgramExport &exporter = controller->programExport();
    for (const bool afterTheEnd : {false, true}) {
        SCOPED_TRACE(afterTheEnd);
        nextPictureSlow = true;
        if (!area)
            makeArea();
        const QString tag = QString::number(afterTheEnd);
        const QString first = dir.filePath(QStringLiteral("stopped%1.nc").arg(tag));
        const QString second = dir.filePath(QStringLiteral("dropped%1.nc").arg(tag));
        answer = first;
        area->sltExportToolPaths({record.get()});
        Job *job = exporter.exportJob();
        ASSERT_TRUE(job && job->isRunning());
        exporter.cancelExportJob();
        bool gone = false;
        PendingWork pending;
        pending.handled = [&] {
            area.reset();
            gone = true;
        };
        OnStoppedJobEvent filter([&] {
            answer = second;
            area->sltExportToolPaths({record.get()});
            if (afterTheEnd) {
                pending.post();
                return;
            }
            area.reset();
            gone = true;
        });
        job->installEventFilter(&filter);
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return gone && !job->isRunning(); }, 600000));
        job->removeEventFilter(&filter);
        QCoreApplication::processEvents();
        EXPECT_FALSE(exporter.isExportJobRunning()) << "a dropped start is still seen waiting";
        EXPECT_FALSE(QFileInfo::exists(first));
        EXPECT_FALSE(QFileInfo::exists(second));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    expectANewPageExports(*record);
}

// The page may go while its export's job runs: the job ends on its own, the file the user
// asked for is placed whole, and the next page exports again.
TEST_F(PageExport, ThePageGoingAwayMidExportLeavesTheJobToEnd)
{
    std::unique_ptr<Pocket2DPath> record = generatedPocket();
    answer = dir.filePath(QStringLiteral("orphan.nc"));
    area->sltExportToolPaths({record.get()});
    ASSERT_TRUE(controller->programExport().isExportJobRunning());
    area.reset();
    ASSERT_TRUE(awaitExportJob());
    QFile orphan(answer);
    ASSERT_TRUE(orphan.open(QIODevice::ReadOnly));
    const QByteArray text = orphan.readAll();
    EXPECT_GT(text.size(), 100);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orphan.nc")});

    expectANewPageExports(*record);
}

} // namespace
} // namespace controllertest
