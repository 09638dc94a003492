// The program the monitor panel runs: chosen, read on a worker and handed to the views.
#include "ControlWidgetDisplayPanel.h"

#include "internal/KnifeWorkSettingDlg.h"

#include <gcode/reader/GcodeLineGeometry.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>
#include <jobui/MachineDiagramWidget.h>
#include <machine/CNCStateManager.h>
#include <platform/DialogFolders.h>
#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>

namespace {

constexpr char kPreviousOpenKey[] = "Project/previousOpenNC";
constexpr char kPreviousExportKey[] = "Project/previousExport";

} // namespace

QString ControlWidgetDisplayPanel::settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/config.ini");
}

void ControlWidgetDisplayPanel::on_btnOpenGCode_clicked()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QString start = settings.value(QLatin1String(kPreviousOpenKey)).toString();
    if (start.isEmpty())
        start = settings.value(QLatin1String(kPreviousExportKey)).toString();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/GCodes");
    start = DialogFolders::startPath(start);
    const QString path = fileChooser ? fileChooser(this, start)
                                     : QFileDialog::getOpenFileName(this, tr("Select File"), start,
                                                                    tr("All files (*.*)"));
    if (path.isEmpty())
        return;
    settings.setValue(QLatin1String(kPreviousOpenKey), QFileInfo(path).absolutePath());
    if (path.endsWith(QLatin1String(".fks"))) {
        emit sigOpenProject(path);
        return;
    }
    if (loadGCode(path))
        CNCStateManager::instance().setJobFilePath(QByteArray());
}

namespace monitor {

// Everything the panel takes from a program file, read without touching the panel.
struct LoadedProgram
{
    enum class Failure { None, OpenFailed, NotText, LoadFailed, Cancelled };
    Failure failure = Failure::None;
    QString path;
    int lines = 0;
    QRectF bounds;
    // False for a program that cuts nowhere; a straight cut has bounds of no height.
    bool boundsKnown = false;
    std::optional<ProgramExtent> extent;
    ProgramRunScan runScan;
    // Of the bytes the checks read, hex.
    QString md5;
    std::vector<std::int32_t> timeline;
    std::vector<MachineDiagramWidget::Segment> segments;
    ProgramHeader header;
    ProgramEvents events;
    std::vector<int> tools;
    std::vector<KnifeWorkSettingDlg::ToolPathEntry> toolpaths;
    // Read on the worker; finished and measured on the GUI thread, which the viewer's
    // publishing steps need; then handed to the preview, so the file is read once.
    std::unique_ptr<GcodeViewer> viewer;
};

} // namespace monitor

// The viewer's steps after the read, on the GUI thread.
static bool finishProgramRead(monitor::LoadedProgram &loaded)
{
    GcodeViewer &viewer = *loaded.viewer;
    viewer.finishLoad();
    if (viewer.totalLines() <= 0)
        return false;
    viewer.estimateSeconds();
    const GcodeLineGeometry geometry = viewer.buildLineGeometry();
    loaded.segments.reserve(geometry.vertices.size() / 2);
    for (std::size_t i = 0; i + 1 < geometry.vertices.size(); i += 2) {
        const GcodeVertex &a = geometry.vertices[i];
        const GcodeVertex &b = geometry.vertices[i + 1];
        loaded.segments.push_back(
            {QPointF(a.x, a.y), QPointF(b.x, b.y), int(b.line), b.power <= 0.0f});
    }
    // In the program's own coordinates: the reader places the moves on the stock for drawing,
    // but the machine probes and checks where the program cuts relative to the work origin.
    const BoundingBox &box = viewer.programWorkBounds();
    loaded.bounds = box.valid ? QRectF(QPointF(box.min[0], box.min[1]),
                                       QPointF(box.max[0], box.max[1]))
                              : QRectF();
    loaded.boundsKnown = box.valid;
    // Where X, Y and Z go as the words give them: a program turning A draws its points turned
    // about the axis, but the machine's linear axes never turn.
    if (const BoundingBox &all = viewer.programAxisExtent(); all.valid)
        loaded.extent = monitor::ProgramExtent{{all.min[0], all.min[1], all.min[2]}, {all.max[0], all.max[1], all.max[2]}};
    loaded.lines = viewer.totalLines();
    loaded.timeline = viewer.timeline();
    const std::vector<std::int32_t> tools = viewer.toolNumbers();
    loaded.tools.assign(tools.begin(), tools.end());
    for (const GcodeToolpathInfo &toolpath : viewer.toolpaths())
        loaded.toolpaths.push_back({toolpath.number, QString::fromStdString(toolpath.name)});
    return true;
}

monitor::LoadedProgram ControlWidgetDisplayPanel::readProgram(const QString &path,
                                                              JobContext &context)
{
    using Failure = monitor::LoadedProgram::Failure;
    // Tests hold the read here to make things happen while it runs.
    probeStoppableCall("program read");
    monitor::LoadedProgram loaded;
    loaded.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.failure = Failure::OpenFailed;
        return loaded;
    }
    if (monitor::checkTextProgram(file) != monitor::TextCheck::Text) {
        loaded.failure = Failure::NotText;
        return loaded;
    }
    auto viewer = std::make_unique<GcodeViewer>();
    viewer->setTimelineEnabled(true);
    bool read = false;
    try {
        viewer->openFile(path.toStdString(), [&context](std::int64_t done, std::int64_t total) {
            if (total > 0)
                context.progress(0.9 * double(done) / double(total));
            return !context.cancelled();
        });
        read = true;
    } catch (const std::exception &) {
        read = false;
    }
    if (context.cancelled()) {
        loaded.failure = Failure::Cancelled;
        return loaded;
    }
    if (!read) {
        loaded.failure = Failure::LoadFailed;
        return loaded;
    }
    // One more pass for what the checks before a run read, on the read's job.
    monitor::ProgramChecks checks;
    const bool checked = file.seek(0) && monitor::readProgramChecks(file, checks, &context);
    if (context.cancelled()) {
        loaded.failure = Failure::Cancelled;
        return loaded;
    }
    if (!checked) {
        loaded.failure = Failure::LoadFailed;
        return loaded;
    }
    loaded.header = std::move(checks.header);
    loaded.events = checks.events;
    loaded.runScan = std::move(checks.runScan);
    loaded.md5 = checks.md5;
    loaded.viewer = std::move(viewer);
    context.progress(1.0);
    return loaded;
}

bool ControlWidgetDisplayPanel::loadGCode(const QString &path)
{
    InlineJobContext context;
    return applyProgram(readProgram(path, context));
}

void ControlWidgetDisplayPanel::loadGCodeInBackground(const QString &path)
{
    if (!loadJob) {
        loadJob = std::make_unique<Job>();
        connect(loadJob.get(), &Job::progressed, this,
                [this](double fraction, const QString &) { emit loadProgress(fraction); });
    }
    if (loadJob->isRunning()) {
        // The newest request wins; the running read is dropped when it ends.
        pendingLoad = path;
        loadJob->cancel();
        return;
    }
    loadJob->start<monitor::LoadedProgram>(
        [path](JobContext &context) { return readProgram(path, context); },
        [this](JobResult<monitor::LoadedProgram> result) {
            const QString next = pendingLoad;
            pendingLoad.clear();
            if (!next.isEmpty()) {
                loadGCodeInBackground(next);
                return;
            }
            if (!result.ok()) {
                // A cancel or a failed read leaves the loaded program in place.
                if (!result.cancelled) {
                    message = Message::LoadFailed;
                    retranslate();
                }
                emit loadFinished(false, result.cancelled);
                return;
            }
            const bool cancelled =
                result.value->failure == monitor::LoadedProgram::Failure::Cancelled;
            emit loadFinished(applyProgram(std::move(*result.value)), cancelled);
        });
}

void ControlWidgetDisplayPanel::cancelLoad()
{
    pendingLoad.clear();
    if (loadJob)
        loadJob->cancel();
}

bool ControlWidgetDisplayPanel::isLoading() const
{
    return loadJob && loadJob->isRunning();
}

bool ControlWidgetDisplayPanel::applyProgram(monitor::LoadedProgram &&loaded)
{
    using Failure = monitor::LoadedProgram::Failure;
    switch (loaded.failure) {
    case Failure::None:
        if (!finishProgramRead(loaded)) {
            message = Message::LoadFailed;
            retranslate();
            return false;
        }
        break;
    case Failure::Cancelled:
        return false;
    case Failure::OpenFailed:
    case Failure::NotText:
    case Failure::LoadFailed:
        message = loaded.failure == Failure::OpenFailed ? Message::OpenFailed
                  : loaded.failure == Failure::NotText  ? Message::NotText
                                                        : Message::LoadFailed;
        retranslate();
        return false;
    }
    // Everything is read; only now the panel's program changes.
    gcodeFilePath = loaded.path;
    programLines = loaded.lines;
    programBounds = loaded.bounds;
    programBoundsKnown = loaded.boundsKnown;
    programExtent = loaded.extent;
    programRunScan = loaded.runScan;
    programMd5 = loaded.md5;
    // Second -> source line of the program's time estimate.
    buildTimelineRuns(estimate, std::vector<int>(loaded.timeline.begin(), loaded.timeline.end()));
    programEvents = std::move(loaded.events);
    header = std::move(loaded.header);
    jobSeen = false;
    jobEndedInAlarm = false;
    fillCheckLists(loaded);
    programToolCount = int(loaded.tools.size());
    programToolpathCount = int(loaded.toolpaths.size());
    {
        const QSignalBlocker blocker(sliderGcodePlay);
        sliderGcodePlay->setValue(0);
    }
    diagram->setProgram(std::move(loaded.segments), programBounds);
    // A four-axis job is one whose program turns the A axis; the job settings follow it.
    programRotary = loaded.viewer && loaded.viewer->usesRotaryAxis;
    // The program's extents are now in the machine variable table.
    diagram->setRotaryMode(programRotary);
    diagram->updateFromStatus();
    showThumbnail(loaded.viewer ? loaded.viewer->thumbnailText : std::string());
    if (preview)
        preview->showReadProgram(gcodeFilePath, std::move(loaded.viewer));
    if (gcodeView)
        gcodeView->showProgram(gcodeFilePath);
    jobPageProgramLoaded();
    message = Message::None;
    retranslate();
    updateProgress();
    refreshControlStates();
    return true;
}

void ControlWidgetDisplayPanel::fillCheckLists(const monitor::LoadedProgram &loaded)
{
    // The lists take their mode from what they are filled with.
    const auto makeList = [this] {
        auto list = std::make_unique<KnifeWorkSettingDlg>();
        connect(list.get(), &KnifeWorkSettingDlg::sigSelectionChanged, this,
                [this](std::vector<int> ids, KnifeWorkSettingDlg::DisplayMode shown) {
                    sltSelectionChanged(std::move(ids), int(shown));
                });
        return list;
    };
    if (!m_toolCheckList)
        m_toolCheckList = makeList();
    if (!m_toolpathCheckList)
        m_toolpathCheckList = makeList();
    m_toolCheckList->setTools(loaded.tools, header.toolNames);
    m_toolpathCheckList->setToolPaths(loaded.toolpaths, header.toolpaths);
}
