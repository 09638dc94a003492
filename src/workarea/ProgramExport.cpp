// The G-code export of the work area: the project, its operation records and their stored
// toolpaths are taken as plain values (cam/ExportSnapshots), and the headless export writes the
// program from them.
#include "ProgramExport.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"

#include "internal/Log.h"

#include <cam/ExportSnapshots.h>
#include <gcode/export/ExportSnapshot.h>
#include <gcode/export/GcodeExport.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <platform/FileUtil.h>
#include <project/Tool.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// The picture of the program's objects in its thumbnail block.
constexpr int kThumbnailWidth = 800;
constexpr int kThumbnailHeight = 600;

constexpr const char *kFourAxisTitle = QT_TRANSLATE_NOOP("ProgramExport", "4-Axis");
constexpr const char *kFourAxisText = QT_TRANSLATE_NOOP(
    "ProgramExport", "Calculate and export one complete 4-axis scheme at a time.");
constexpr const char *kNotCalculatedText =
    QT_TRANSLATE_NOOP("ProgramExport", "Operation \"%1\" has no calculated toolpath.");
constexpr const char *kLowHeightText = QT_TRANSLATE_NOOP(
    "ProgramExport",
    "The %1 of operation \"%2\" is %3 mm, not above the top of the stock (%4 mm): its rapid "
    "moves would run through the stock and the part. Raise it in the operation's Safe "
    "Position section and calculate again.");
constexpr const char *kToolsChangedText = QT_TRANSLATE_NOOP(
    "ProgramExport",
    "The tools of operation \"%1\" changed after its toolpath was calculated. Calculate it "
    "again before exporting.");

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The thumbnail block's PNG of the picture; none for no picture or one that fails to encode.
QByteArray thumbnailPngOf(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer png(&bytes);
    png.open(QIODevice::WriteOnly);
    // A failed save may already have written part of the picture, so the bytes are dropped and the
    // program gets no thumbnail.
    if (!image.save(&png, "PNG"))
        bytes.clear();
    return bytes;
}

// Clears the export's flag however it ends.
class ExportGuard
{
public:
    // The destructor sets the flag to false and does not restore an earlier value, so a guard may
    // be taken only while the flag is clear, as startExportJob checks first.
    explicit ExportGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ExportGuard() { m_flag = false; }
    ExportGuard(const ExportGuard &) = delete;
    ExportGuard &operator=(const ExportGuard &) = delete;

private:
    bool &m_flag;
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Counts a start that waits for a stopped export job while it lives: until it has run, or
// was dropped with its context.
class WaitingStart
{
public:
    // The count is shared so that a start still queued after the ProgramExport is gone has a
    // number to count down. Copying is barred because each object stands for one count.
    explicit WaitingStart(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~WaitingStart() { --*m_count; }
    WaitingStart(const WaitingStart &) = delete;
    WaitingStart &operator=(const WaitingStart &) = delete;

private:
    std::shared_ptr<int> m_count;
};

} // namespace

ProgramExport::ProgramExport(ProjectManager &project, const OperationRequests &requests,
                             DesignAreaController &controller)
    : m_project(project), m_requests(requests), m_controller(controller)
{
}

ProgramExport::~ProgramExport() = default;

bool ProgramExport::arcFitting() const
{
    return m_project.projectData().bEnableArcFit;
}

// Without a mesh named "grid" the box keeps its default value, and without a camVersion hook the
// version text is empty; neither stops the export.
gcode::ExportProject ProgramExport::exportProjectSnapshot() const
{
    Box3 grid;
    if (Mesh *mesh = m_controller.scene()->findMesh("grid"))
        grid = mesh->worldBoundingBox();
    return cam::exportProject(m_project.projectData(), grid,
                              camVersion ? utf8(camVersion()) : std::string());
}

gcode::ExportOperation ProgramExport::exportOperationSnapshot(const Paths &record) const
{
    return cam::exportOperation(record, m_project.projectData(), m_controller.toolpathsOf(record));
}

// Null records are left out. Unlike exportSnapshots, this checks neither the state of the
// toolpaths nor the tools, so a header can be written for operations that an export would refuse.
std::string ProgramExport::writeGcodeHeader(const QList<Paths *> &records) const
{
    std::vector<gcode::ExportOperation> operations;
    for (const Paths *record : records)
        if (record)
            operations.push_back(exportOperationSnapshot(*record));
    return gcode::writeGcodeHeader(exportProjectSnapshot(), operations);
}

// Compares the record's tools, in order, with the copies kept from the calculation. Null entries
// are skipped: A, null, B against A, B is unchanged, while B, A or a missing tool counts as a
// change.
bool ProgramExport::toolsChangedSincePasses(const Paths &record) const
{
    // Each tool as the program and the generation requests read it, with the values only the
    // thread and drilling passes take.
    const auto passValues = [this](const Tool &tool) {
        gcode::ExportTool t = m_requests.exportTool(tool);
        // The tuple decides what counts as a change, and its members are compared exactly. A tool
        // value that the passes depend on must be listed here, or an edit of it would go
        // unnoticed.
        return std::make_tuple(
            t.number, t.type, t.handleDiameter, t.stickoutLength, t.shoulderLength, t.fluteLength,
            t.diameter, t.tipDiameter, t.cornerRadius, t.angle, t.halfAngle, t.stepDown, t.stepOver,
            t.spindleSpeed, t.feedRate, t.plungeFeedRate, t.coolant, tool.getStepOverMM(),
            tool.getThreadAngle(), tool.getThreadSpecification(), tool.getPitch(),
            tool.getDrillDiameter());
    };
    const std::vector<Tool> &made = record.passTools();
    std::size_t k = 0;
    for (const Tool *tool : record.getTools()) {
        if (!tool)
            continue;
        // The size test comes first, as it keeps made[k] within the list when the record has
        // gained a tool.
        if (k == made.size() || passValues(*tool) != passValues(made[k]))
            return true;
        ++k;
    }
    // Catches tools that were removed from the end: three kept copies against two present tools
    // leave k at 2.
    return k != made.size();
}

// Fills project and operations as it goes, so after a false return they may hold part of the data
// and must not be used. The pictured list is written only on success.
bool ProgramExport::exportSnapshots(const QList<Paths *> &records, int mode, bool arcFitting,
                                    QString *error, bool forMachine, gcode::ExportProject &project,
                                    std::vector<gcode::ExportOperation> &operations,
                                    std::vector<std::string> *pictured) const
{
    project = exportProjectSnapshot();
    // The caller's choice replaces whatever the project snapshot carries, and the same value is
    // used below to pick the writer.
    project.arcFitting = arcFitting;
    operations.clear();
    std::vector<std::string> selected;
    std::vector<std::string> previews;
    for (const Paths *record : records) {
        if (!record)
            continue;
        // Skipped null records leave no gap, so an index into operations may differ from the
        // record's place in the list. The height check further down therefore names the operation
        // through operations.
        operations.push_back(exportOperationSnapshot(*record));
        const gcode::ExportOperation &o = operations.back();
        // A program for the machine holds what was calculated for the records as they are:
        // a failed, stale or never calculated operation would be left out without a word, and
        // one calculated for other tools would be cut with these.
        if (mode == 0 && !o.fourAxisJob) {
            // One toolpath that some writer accepts is enough; an operation without toolpaths
            // fails as well. Four-axis jobs and modes other than 0 skip this check and the tool
            // check.
            bool writable = false;
            for (const auto &entry : o.toolpaths)
                for (const gcode::ExportToolpath &mesh : entry.second)
                    writable = writable || gcode::chooseWriter(o.type, arcFitting, mesh) !=
                                               gcode::ExportWriter::None;
            if (o.pathState != 1 || !writable) {
                setError(error, QCoreApplication::translate("ProgramExport", kNotCalculatedText)
                                    .arg(record->getPathName()));
                return false;
            }
            // New feeds or numbers on passes made for other tools.
            if (toolsChangedSincePasses(*record)) {
                setError(error, QCoreApplication::translate("ProgramExport", kToolsChangedText)
                                    .arg(record->getPathName()));
                return false;
            }
        }
        // Gathered over all records: one record with selected meshes is enough for the picture to
        // leave out the preview meshes of every record.
        for (const std::string &uuid : record->getSelectedMeshes())
            if (!uuid.empty())
                selected.push_back(uuid);
        for (const auto &entry : record->getGcodeMeshUuidMap())
            for (const std::string &uuid : entry.second)
                if (!uuid.empty())
                    previews.push_back(uuid);
    }

    // A program for the machine keeps its rapids above the stock.
    if (mode == 0 && forMachine) {
        // Needs the complete list of operations, so it runs after the loop. A problem found here
        // refuses the whole export, not just the one operation.
        const std::vector<gcode::RapidHeightProblem> low =
            gcode::rapidHeightProblems(project, operations);
        if (!low.empty()) {
            // Only the first problem is reported; a second one shows up at the next try.
            const gcode::RapidHeightProblem &first = low.front();
            // The names are looked up in another class's translation context, so they must match
            // its source texts; a text not found there appears in English.
            const QString height =
                first.height == gcode::RapidHeightProblem::Height::Clearance
                    ? QCoreApplication::translate("PathSafePositionWidget", "Clearance Height")
                    : QCoreApplication::translate("PathSafePositionWidget", "Retract Height");
            // All four values go in with one arg call, which replaces the markers in a single
            // pass. An operation named "Pocket %3" thus keeps its name as typed.
            const QString text =
                QCoreApplication::translate("ProgramExport", kLowHeightText)
                    .arg(height, QString::fromStdString(operations[first.operation].name),
                         QString::number(first.value, 'f', 3),
                         QString::number(*project.stockTop, 'f', 3));
            qCWarning(lcWorkarea).noquote()
                << "G-code export refused: a safe height is not above the stock top:" << text;
            setError(error, text);
            return false;
        }
    }

    if (pictured) {
        *pictured = selected.empty() ? previews : selected;
        // std::unique removes only equal neighbours, hence the sort: b, a, b becomes a, b.
        std::sort(pictured->begin(), pictured->end());
        pictured->erase(std::unique(pictured->begin(), pictured->end()), pictured->end());
    }
    return true;
}

// Does the work that needs the records and the scene, before the job starts, so the job has only
// values to read. The picture stays null in mode 1, without a renderer, or when there is nothing
// to show, and the job then sets no thumbnail.
bool ProgramExport::prepareExport(const QList<Paths *> &records, int mode, QString *error,
                                  gcode::ExportProject &project,
                                  std::vector<gcode::ExportOperation> &operations,
                                  gcode::ExportOptions &options, QImage &picture)
{
    std::vector<std::string> pictured;
    if (!exportSnapshots(records, mode, arcFitting(), error, true, project, operations, &pictured))
        return false;
    options.mode = mode;
    options.forMachine = true;
    // The preview plays the moves: its program needs no picture.
    // Drawn here, with the view's context; the job encodes it.
    if (mode != 1 && imageRenderer && !pictured.empty())
        picture = imageRenderer(m_controller.scene()->expandToSelectableUuids(pictured),
                                kThumbnailWidth, kThumbnailHeight);
    return true;
}

// Turns the export's status into text or an error. A refusal and a stop both return an empty
// string, so the caller tells them apart by the error.
std::string ProgramExport::finishExport(gcode::ExportResult result, QString *error) const
{
    if (result.status == gcode::ExportStatus::FourAxisNotAlone) {
        const QString title = QCoreApplication::translate("ProgramExport", kFourAxisTitle);
        const QString text = QCoreApplication::translate("ProgramExport", kFourAxisText);
        // The log and the error get the English source text; only the warning shown to the user is
        // translated.
        qCWarning(lcWorkarea).noquote() << "G-code export refused:" << kFourAxisText;
        if (m_controller.warn)
            m_controller.warn(title, text);
        setError(error, QString::fromLatin1(kFourAxisText));
        return {};
    }
    if (result.status != gcode::ExportStatus::Done) {
        setError(error, QStringLiteral("the export was stopped"));
        return {};
    }
    // The result was taken by value, so its text can be moved out, which spares a copy of a
    // program that may be tens of megabytes long.
    return std::move(result.text);
}

// With a path the job stages the program beside that file and the completion puts it in place;
// without one the text comes back only in the answer. A false return explains itself through
// error; after true, the outcome comes through done.
bool ProgramExport::startExportJob(const QList<Paths *> &records, int mode,
                                   std::function<void(ExportAnswer)> done, QString *error,
                                   const QString &path)
{
    // Clears a message left from an earlier call, so a text in error belongs to this one.
    setError(error, QString());
    if (bExporting) {
        setError(error, QStringLiteral("an export is already running"));
        return false;
    }
    auto project = std::make_shared<gcode::ExportProject>();
    auto operations = std::make_shared<std::vector<gcode::ExportOperation>>();
    auto options = std::make_shared<gcode::ExportOptions>();
    QImage picture;
    {
        // Holds the flag while the snapshots are taken and the picture is drawn, so a start made
        // from within a hook is refused. It is clear again after this block, and is set for the
        // job further down.
        const ExportGuard guard(bExporting);
        if (!prepareExport(records, mode, error, *project, *operations, *options, picture))
            return false;
    }
    // Made once and used again for later exports, which is why afterStoppedExportJob has to drop
    // its connection after one signal.
    if (!m_exportJob)
        m_exportJob = std::make_unique<Job>();
    // A board's program runs to tens of megabytes: the job writes it beside its file, and the
    // file is replaced here once the job's end is known. A Stop that comes after the write
    // still leaves any earlier file whole and no new one.
    auto staged = std::make_shared<StagedFile>();
    // The snapshots are values: the records may change or go while the program is written.
    // The picture is encoded here too: a large one held the window for a moment.
    auto run = [project, operations, options, path, picture, staged](JobContext &context) {
        // A copy, because it takes a pointer to this run's context and the picture's bytes,
        // neither of which belongs in the shared options.
        gcode::ExportOptions own = *options;
        own.job = &context;
        if (!picture.isNull())
            own.thumbnailPng = thumbnailPngOf(picture);
        // Encoding the picture does not look for a stop, so one that came meanwhile is noticed
        // here, before the program is written.
        context.throwIfCancelled();
        gcode::ExportResult result = gcode::exportProgram(*project, *operations, own);
        if (!path.isEmpty() && result.status == gcode::ExportStatus::Done) {
            // A stop that arrived during the writing ends the job before anything is staged.
            context.throwIfCancelled();
            QString why;
            // An empty program is a failure only when a file is to be written; without a path the
            // empty text goes on to the answer.
            if (result.text.empty())
                throw std::runtime_error("there is no program to write");
            if (!staged->write(path, result.text.data(),
                               static_cast<qint64>(result.text.size()), &why))
                throw std::runtime_error(why.toStdString());
        }
        return result;
    };
    const bool started = m_exportJob->start<gcode::ExportResult>(
        std::move(run), [this, done = std::move(done), path,
                         staged](::JobResult<gcode::ExportResult> result) {
            // Cleared ahead of done, since the flag would otherwise refuse an export started from
            // there.
            bExporting = false;
            ExportAnswer answer;
            answer.cancelled = result.cancelled;
            QString why;
            // The call to place stands last in the condition, so it runs only for a finished
            // program with a path. A refused export passes to the next branch, where finishExport
            // words the error. A job that ended by being stopped sets only cancelled and leaves
            // text and error empty.
            if (result.ok() && !path.isEmpty() &&
                result.value->status == gcode::ExportStatus::Done && !staged->place(&why)) {
                qCWarning(lcWorkarea).noquote() << "G-code export failed:" << why;
                answer.error = why;
            } else if (result.ok())
                answer.text = finishExport(std::move(*result.value), &answer.error);
            else if (!result.cancelled) {
                qCWarning(lcWorkarea).noquote() << "G-code export failed:" << result.error;
                answer.error = result.error;
            }
            // Called on every outcome, so a program staged just before a stop does not stay beside
            // the target file.
            staged->discard();
            if (done)
                done(std::move(answer));
        });
    if (!started) {
        setError(error, QStringLiteral("an export is already running"));
        return false;
    }
    // Set only once the job has started; a failed start must not leave the flag up, as no
    // completion would come to clear it. This relies on the completion not running inside start.
    bExporting = true;
    return true;
}

bool ProgramExport::isExportJobRunning() const
{
    // A start that waits behind a stopped job counts as running too, so callers see no idle moment
    // between the two exports.
    return (m_exportJob && m_exportJob->isRunning()) || *m_waitingStarts > 0;
}

// Returns true when next was put off, false when it has already run. A running job that nobody
// asked to stop does not delay it: next runs at once, and an export it starts is refused as
// already running.
bool ProgramExport::afterStoppedExportJob(QObject *context, std::function<void()> next)
{
    Job *job = m_exportJob.get();
    if (!job || !job->isRunning() || !job->cancelRequested()) {
        next();
        return false;
    }
    // Held by the handler and by the queued call, so the count falls when the last of them goes:
    // after next has run, or when context is destroyed first.
    auto waiting = std::make_shared<WaitingStart>(m_waitingStarts);
    // The connection is kept in shared storage because the handler must be able to cut it, and it
    // is known only after connect returns.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(job, &Job::finished, context,
                             [context, once, waiting, next = std::move(next)] {
                                 // Without this, the end of each later export would run next
                                 // again.
                                 QObject::disconnect(*once);
                                 // Queued, so next runs from the event loop after the job has
                                 // delivered this signal to its other receivers, and not in the
                                 // middle of them.
                                 QMetaObject::invokeMethod(
                                     context, [waiting, next] { next(); }, Qt::QueuedConnection);
                             });
    return true;
}

void ProgramExport::cancelExportJob()
{
    // Only asks for the stop and returns at once; the job ends at its next check, and
    // afterStoppedExportJob is the way to go on after that.
    if (m_exportJob)
        m_exportJob->cancel();
}
