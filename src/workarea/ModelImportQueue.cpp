// Model files are read on a worker job, one request after another, while a progress dialog
// offers to stop; the page places what was read on the GUI thread.

#include "ModelImportQueue.h"

#include "internal/Log.h"
#include "internal/Texts.h"

#include <logging/DisplayText.h>
#include <platform/Job.h>

#include <render/view/ModelLoader.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const char *const kImportTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Import");
const char *const kImportingFile =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Importing %1 (%2 of %3)...");

// Steps of the progress bar, and how long an import runs before its dialog
// shows: quick ones come and go without it.
constexpr int kProgressSteps = 1000;
constexpr int kDialogDelayMs = 400;

// One file's share of an import of several: its progress scaled into the
// whole, with the file's number as the stage.
class FileShare : public JobContext
{
public:
    FileShare(JobContext &context, std::size_t file, std::size_t files)
        : whole(context), index(static_cast<double>(file)), count(static_cast<double>(files)),
          stage(QString::number(file))
    {
    }

    bool cancelled() const override { return whole.cancelled(); }
    bool stopRequested() const override { return whole.stopRequested(); }
    void progress(double fraction, const QString & = QString()) override
    {
        fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        whole.progress((index + fraction) / count, stage);
    }

private:
    JobContext &whole;
    double index;
    double count;
    QString stage;
};

// The worker's part: each file read into plain nodes, in order.
std::vector<ImportResult> readFiles(const std::vector<std::wstring> &paths,
                                    const ModelImportQueue::Reader &readModel, JobContext &context)
{
    std::vector<ImportResult> results;
    results.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        context.throwIfCancelled();
        FileShare share(context, i, paths.size());
        share.progress(0.0);
        results.push_back(readModel ? readModel(paths[i], share)
                                    : ModelLoader::read(paths[i], 0, false, share));
    }
    return results;
}

} // namespace

ModelImportQueue::ModelImportQueue(QWidget *dialogParent, Placer place)
    : QObject(dialogParent), m_dialogParent(dialogParent), m_place(std::move(place)),
      m_job(new Job(this))
{
    connect(m_job, &Job::progressed, this, &ModelImportQueue::showProgress);
}

void ModelImportQueue::hold(const QStringList &files)
{
    m_held += files;
}

QStringList ModelImportQueue::takeHeld()
{
    return std::exchange(m_held, QStringList());
}

void ModelImportQueue::enqueue(Request request)
{
    m_queue.push_back(std::move(request));
    startNext();
}

bool ModelImportQueue::isImporting() const
{
    return m_job->isRunning() || !m_queue.empty() || !m_held.isEmpty();
}

void ModelImportQueue::stop()
{
    if (!isImporting())
        return;
    qCInfo(lcWorkarea) << "Import stopped";
    ++m_generation;
    m_queue.clear();
    m_held.clear();
    m_job->cancel();
    if (m_dialog)
        m_dialog->reset();
}

void ModelImportQueue::noteFailure(const QString &file, const QString &reason)
{
    m_failureReasons.insert(file, reason);
}

void ModelImportQueue::noteSuccess(const QString &file)
{
    m_failureReasons.remove(file);
}

void ModelImportQueue::startNext()
{
    if (m_job->isRunning() || m_queue.empty())
        return;
    m_running = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    m_runningGeneration = m_generation;
    // The worker gets its own copy of the names, nothing of the page.
    std::vector<std::wstring> paths;
    for (const QString &file : m_running.files)
        paths.push_back(file.toStdWString());

    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_dialogParent);
        m_dialog->setObjectName(QStringLiteral("importProgress"));
        // The window stays usable while models are read: orbiting, or
        // asking for more files, which wait for this import.
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(kDialogDelayMs);
        m_dialog->setRange(0, kProgressSteps);
        connect(m_dialog, &QProgressDialog::canceled, this, &ModelImportQueue::stop);
        // Shown by its own timer once an import takes a while.
        m_dialog->reset();
        m_dialog->hide();
    }
    m_dialog->setWindowTitle(workarea::texts::pageText(kImportTitle));
    m_dialog->setCancelButtonText(workarea::texts::pageText(workarea::texts::kStop));
    showProgress(0.0, QStringLiteral("0"));

    m_job->start<std::vector<ImportResult>>(
        [paths, readModel = readModelOnWorker](JobContext &context) {
            return readFiles(paths, readModel, context);
        },
        [this](JobResult<std::vector<ImportResult>> result) {
            const Request request = std::exchange(m_running, Request());
            const bool current = m_runningGeneration == m_generation;
            m_dialog->reset();
            if (current && !result.cancelled) {
                std::vector<ImportResult> read;
                if (result.value)
                    read = std::move(*result.value);
                m_place(request, std::move(read), result.error);
            } else {
                qCInfo(lcWorkarea).noquote()
                    << "Import ended without placing:" << request.files.join(QStringLiteral(", "));
                emit stopped(request.files);
            }
            startNext();
        });
}

void ModelImportQueue::showProgress(double fraction, const QString &stage)
{
    // Reports still on their way from a stopped read would show the dialog again.
    if (!m_dialog || m_running.files.isEmpty() || m_runningGeneration != m_generation)
        return;
    const int count = m_running.files.size();
    const int index = std::clamp(stage.toInt(), 0, count - 1);
    const QString name = DisplayText::safeName(QFileInfo(m_running.files.at(index)).fileName());
    m_dialog->setLabelText(
        workarea::texts::pageText(kImportingFile).arg(name).arg(index + 1).arg(count));
    // The first value starts the dialog's timer; it shows once that runs out.
    m_dialog->setValue(static_cast<int>(std::lround(fraction * kProgressSteps)));
}
