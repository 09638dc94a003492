#pragma once

#include <platform/Job.h>

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DesignAreaController;
class OperationRequests;
class Paths;
class ProjectManager;
class QObject;
namespace gcode {
struct ExportOperation;
struct ExportOptions;
struct ExportProject;
struct ExportResult;
} // namespace gcode

// The G-code export of the work area: the project and its operation records, with the
// toolpaths the controller's store holds for their previews, taken as plain values and
// written by the headless export, here or on a job of its own. GUI thread.
class ProgramExport
{
public:
    // All three outlive the export; the controller's scene and store are read at each call.
    ProgramExport(ProjectManager &project, const OperationRequests &requests,
                  DesignAreaController &controller);
    ~ProgramExport();
    ProgramExport(const ProgramExport &) = delete;
    ProgramExport &operator=(const ProgramExport &) = delete;

    // What the header and the writers read of the current project and of these records with
    // their previews in the scene, as plain values.
    gcode::ExportProject exportProjectSnapshot() const;
    gcode::ExportOperation exportOperationSnapshot(const Paths &record) const;
    // The ";@FNK|" header of a program of these records.
    std::string writeGcodeHeader(const QList<Paths *> &records) const;
    // The record's tools are not those its passes were made with (Paths::passTools), in what
    // the passes or the program take of a tool: its number, shape and sizes, cutting values and
    // coolant. A new name or library id changes nothing.
    bool toolsChangedSincePasses(const Paths &record) const;
    // What a program of the records is written from: the project and their operations with
    // their stored toolpaths, and the sorted objects of the thumbnail when pictured is given.
    // False, with the reason in error, when it cannot be made: for a file or the machine
    // (mode 0), operations that are not calculated or were calculated with other tools, and
    // (forMachine) rapids that would run at or below the stock's top.
    bool exportSnapshots(const QList<Paths *> &records, int mode, bool arcFitting, QString *error,
                         bool forMachine, gcode::ExportProject &project,
                         std::vector<gcode::ExportOperation> &operations,
                         std::vector<std::string> *pictured = nullptr) const;
    // How an export job ended: the program, or none with the reason in error, or cancelled
    // once its Stop was taken.
    struct ExportAnswer
    {
        std::string text;
        QString error;
        bool cancelled = false;
    };
    // The program of the records (mode 1 the work area's preview, 0 a file or sending), for the
    // machine with the project's arc fitting and the thumbnail of their objects when
    // imageRenderer gives one, written on a job: the records' snapshots and the picture taken
    // here, the text made on the worker, done called on this thread with the answer. With a
    // path, the worker writes the program there through a file beside it (a failed write in
    // the answer's error, any earlier file whole). A four-axis job not alone is answered as an
    // error and told through the controller's warn, and so is what the writers refuse. False,
    // done never called and the reason in error, for what exportSnapshots refuses and while an
    // export runs.
    bool startExportJob(const QList<Paths *> &records, int mode,
                        std::function<void(ExportAnswer)> done, QString *error = nullptr,
                        const QString &path = QString());
    // The export job's progress (Job::progressed) comes from here; null before any.
    Job *exportJob() const { return m_exportJob.get(); }
    // The export job runs, or a start waits for a stopped one to end (afterStoppedExportJob).
    bool isExportJobRunning() const;
    // Runs next at once, unless the export job was stopped and still ends at its next mesh (a
    // start now would be refused): then from a turn of the event loop after its end, not from
    // the end itself, which comes with the window's pending work (a board's repaint once its
    // preview was left) that would wait for next's snapshots and picture too. Dropped when
    // context goes first. True when it waits.
    bool afterStoppedExportJob(QObject *context, std::function<void()> next);
    // The running export job stops at its next mesh; its done gets a cancelled answer.
    void cancelExportJob();
    // Draws the meshes of these uuids into a picture of that size, looking from the front
    // left above; a null picture when it cannot. Set by the work area's 3D view.
    std::function<QImage(const std::vector<std::string> &uuids, int width, int height)>
        imageRenderer;
    // "Version/version" of setting.ini beside the program, for the header; unset: empty.
    std::function<QString()> camVersion;

private:
    // What the export job writes from: the snapshots, the options, and the drawn picture for
    // the job to encode off the window's thread. False, with the reason in error, for what is
    // refused before writing.
    bool prepareExport(const QList<Paths *> &records, int mode, QString *error,
                       gcode::ExportProject &project,
                       std::vector<gcode::ExportOperation> &operations,
                       gcode::ExportOptions &options, QImage &picture);
    // The program of a written export, or none with the reason in error.
    std::string finishExport(gcode::ExportResult result, QString *error) const;
    bool arcFitting() const;

    ProjectManager &m_project;
    const OperationRequests &m_requests;
    DesignAreaController &m_controller;
    // An export runs: a second one meanwhile is refused.
    bool bExporting = false;
    // Writes the programs of startExportJob, one at a time.
    std::unique_ptr<Job> m_exportJob;
    // The starts waiting in afterStoppedExportJob; shared with them, as one may be dropped
    // after this is gone.
    std::shared_ptr<int> m_waitingStarts = std::make_shared<int>(0);
};
