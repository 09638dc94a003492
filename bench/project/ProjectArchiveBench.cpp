// Saving and opening a large project (200 design items, 1000 operation
// records) against plain zipping and unzipping of the same archive content, each beside
// its reference in the same run; and reading and writing the project settings against
// Qt's JSON object tree read and written the same way. The save's thumbnail is drawn at the
// size and with about the content the work area's capture has.

#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <archive/ZipUtil.h>
#include <platform/BackgroundDisposal.h>
#include <project/internal/RecordJson.h>
#include <project/internal/ProjectKeys.h>

#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDesignItems = 200;
constexpr int kOperationsPerItem = 5;

// The work area writes a 256 x 256 capture of the view as the thumbnail: a picture of
// shaded models on the view's background, drawn here as the PNG writer gets it.
class CaptureSceneStore : public fenrik::test::FakeSceneStore
{
public:
    void renderThumbnail(const QString &path) override
    {
        constexpr int kSide = 256;
        QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient background(0, 0, 0, kSide);
        background.setColorAt(0.0, QColor(58, 64, 76));
        background.setColorAt(1.0, QColor(150, 160, 176));
        painter.fillRect(image.rect(), background);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient shade(QPointF(100, 90), 120);
        shade.setColorAt(0.0, QColor(236, 214, 170));
        shade.setColorAt(1.0, QColor(120, 92, 60));
        painter.setBrush(shade);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(40, 70, 176, 120), 12, 12);
        painter.setBrush(QColor(90, 140, 210));
        painter.drawEllipse(QPointF(128, 130), 36, 36);
        painter.end();
        image.save(path, "PNG");
    }
};

struct Workspace
{
    Workspace()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        manager.setSceneStore(&scene);
        fenrik::test::loadSampleProject(manager.projectData(), kDesignItems, kOperationsPerItem);
        archive = dir.path() + "/Large.fks";
        QString error;
        if (!manager.saveProjectFile(archive, error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        // The archive's members, as plain files, for the zip anchors.
        members = dir.path() + "/members";
        ZipUtil::extractAll(archive, members);
        QFile settingsFile(members + QLatin1Char('/') + ProjectFiles::kProjectMember);
        if (!settingsFile.open(QIODevice::ReadOnly))
            qFatal("the benchmark project has no settings member");
        settings = settingsFile.readAll();
    }

    QTemporaryDir dir;
    CaptureSceneStore scene;
    fenrik::test::FreshProjectManager manager;
    QString archive;
    QString members;
    QByteArray settings;
};

Workspace &workspace()
{
    static Workspace w;
    return w;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs ours and, in the same iterations, the zip reference; "x_zip" is our elapsed time over
// the reference's (the goal: at most 2), "cpu_x_zip" the same in processor time, which a
// loaded machine disturbs less. Our processor time takes in the freeing of what ours handed
// to the background disposal, though the caller does not wait for it.
template <typename Ours, typename Reference>
void besideReference(benchmark::State &state, Ours &&ours, Reference &&reference,
                     const char *ratio = "x_zip")
{
    double oursSeconds = 0.0, referenceSeconds = 0.0;
    double oursCpu = 0.0, referenceCpu = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpu = benchclock::processSeconds();
        ours();
        oursSeconds += secondsSince(start);
        BackgroundDisposal::waitUntilIdle();
        oursCpu += benchclock::processSeconds() - cpu;
        state.PauseTiming();
        const Clock::time_point referenceStart = Clock::now();
        const double referenceCpuStart = benchclock::processSeconds();
        reference();
        referenceCpu += benchclock::processSeconds() - referenceCpuStart;
        referenceSeconds += secondsSince(referenceStart);
        state.ResumeTiming();
    }
    state.counters[ratio] = referenceSeconds > 0.0 ? oursSeconds / referenceSeconds : 0.0;
    state.counters[std::string("cpu_") + ratio] =
        referenceCpu > 0.0 ? oursCpu / referenceCpu : 0.0;
}

void SaveProject(benchmark::State &state)
{
    Workspace &w = workspace();
    const QString path = w.dir.path() + "/Save.fks";
    const QString plain = w.dir.path() + "/Plain.zip";
    besideReference(
        state,
        [&] {
            QString error;
            if (!w.manager.saveProjectFile(path, error))
                state.SkipWithError(qPrintable(error));
        },
        [&] { benchmark::DoNotOptimize(ZipUtil::compressDirectory(w.members, plain).success); });
}

void OpenProject(benchmark::State &state)
{
    Workspace &w = workspace();
    const QString target = w.dir.path() + "/unzipped";
    besideReference(
        state,
        [&] {
            QString error;
            if (!w.manager.openProjectFile(w.archive, error))
                state.SkipWithError(qPrintable(error));
        },
        [&] {
            QDir(target).removeRecursively();
            benchmark::DoNotOptimize(ZipUtil::extractAll(w.archive, target));
        });
}

// The settings member read into the project as an open reads it, beside Qt's object tree
// of the same bytes read into the project ("x_qt": ours over that).
void ReadSettings(benchmark::State &state)
{
    Workspace &w = workspace();
    ProjectData data;
    besideReference(
        state,
        [&] {
            const auto doc = RecordJson::Document::parse(w.settings);
            if (!doc)
                state.SkipWithError("the settings do not parse");
            else
                data.fromJson(doc->root().value(ProjectKeys::project).toObject());
        },
        [&] {
            const QJsonObject document = QJsonDocument::fromJson(w.settings).object();
            data.fromJson(document.value(ProjectKeys::project).toObject());
        },
        "x_qt");
}

// The settings member parsed alone, beside Qt's parse of the same bytes ("x_qt").
void ParseSettings(benchmark::State &state)
{
    Workspace &w = workspace();
    besideReference(
        state, [&] { benchmark::DoNotOptimize(RecordJson::Document::parse(w.settings)); },
        [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(w.settings)); }, "x_qt");
}

// The settings member's bytes as a save writes them, beside Qt's object tree of the same
// project written by QJsonDocument ("x_qt": ours over that).
void WriteSettings(benchmark::State &state)
{
    ProjectData &data = workspace().manager.projectData();
    besideReference(
        state, [&] { benchmark::DoNotOptimize(data.settingsDocument()); },
        [&] {
            QJsonObject document;
            document.insert(ProjectKeys::project, data.toJson());
            benchmark::DoNotOptimize(QJsonDocument(document).toJson(QJsonDocument::Indented));
        },
        "x_qt");
}

void ZipMembers(benchmark::State &state)
{
    Workspace &w = workspace();
    const QString path = w.dir.path() + "/Plain.zip";
    for (auto _ : state)
        benchmark::DoNotOptimize(ZipUtil::compressDirectory(w.members, path).success);
}

void UnzipArchive(benchmark::State &state)
{
    Workspace &w = workspace();
    const QString target = w.dir.path() + "/unzipped";
    for (auto _ : state) {
        QDir(target).removeRecursively();
        benchmark::DoNotOptimize(ZipUtil::extractAll(w.archive, target));
    }
}

// The system's zip tools on the same content, as an outside reference.
void ZipCommand(benchmark::State &state)
{
    Workspace &w = workspace();
    const QString path = w.dir.path() + "/Command.zip";
    const QByteArray command = "cd '" + QFile::encodeName(w.members) + "' && rm -f '"
                               + QFile::encodeName(path) + "' && zip -qr '"
                               + QFile::encodeName(path) + "' .";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.constData()));
}

void UnzipCommand(benchmark::State &state)
{
    Workspace &w = workspace();
    const QByteArray command = "unzip -qo '" + QFile::encodeName(w.archive) + "' -d '"
                               + QFile::encodeName(w.dir.path() + "/unzip-command") + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.constData()));
}

} // namespace

BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(ZipMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(ZipCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(UnzipArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(UnzipCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSettings)->Unit(benchmark::kMillisecond);
