#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class Job;
class JobContext;
class QProgressDialog;
class QWidget;
struct ImportResult;

// The design page's reading of model files: requests read one after another on a worker job
// while a progress dialog offers to stop, files held until the 3D view is up, and why the files
// that failed read nothing. What a request read goes back to the page, which places it.
// GUI thread only.
class ModelImportQueue : public QObject
{
    Q_OBJECT

public:
    // One call of importModelFiles or of the Import action: its files, and whether the files
    // that import nothing are named in a warning. chooseModel: the last imported model becomes
    // the current chooser's choice once placed.
    struct Request
    {
        QStringList files;
        bool warnOnFailure = false;
        bool chooseModel = false;
    };
    using Reader = std::function<ImportResult(const std::wstring &path, JobContext &context)>;
    // What a request read, file by file, and the text of the work's failure (then nothing was
    // read); on the GUI thread, never for a request stopped meanwhile.
    using Placer = std::function<void(const Request &request, std::vector<ImportResult> results,
                                      const QString &error)>;

    // The progress dialog is made on dialogParent at the first read; the queue is its child.
    ModelImportQueue(QWidget *dialogParent, Placer place);

    // Reads one model file on the worker, which gets its own copy when a request starts; unset:
    // ModelLoader::read. Tests hold a read here to see it running.
    Reader readModelOnWorker;

    // Files kept until the 3D view is up, then taken for a request.
    void hold(const QStringList &files);
    QStringList takeHeld();
    // Reads the request after those before it.
    void enqueue(Request request);
    // True from the moment files are held or queued until the last of them is placed or the
    // import stopped.
    bool isImporting() const;
    // Stops the running read and drops the requests waiting and the files held; what was placed
    // stays. Nothing happens without an import.
    void stop();
    // Why the last import that reported `file` among its failures read nothing from it; empty
    // for a file that has not failed. The placer notes both outcomes.
    QString failureReason(const QString &file) const { return m_failureReasons.value(file); }
    void noteFailure(const QString &file, const QString &reason);
    void noteSuccess(const QString &file);

signals:
    // A request that was stopped (or whose project was left) has ended: its files, of which
    // none was placed.
    void stopped(const QStringList &files);

private:
    void startNext();
    void showProgress(double fraction, const QString &stage);

    QWidget *m_dialogParent;
    Placer m_place;
    Job *m_job;
    QProgressDialog *m_dialog = nullptr;
    QStringList m_held;
    // The request the job reads, those waiting, and the count of stops: a read that ends
    // after a stop is not placed.
    Request m_running;
    int m_runningGeneration = 0;
    std::vector<Request> m_queue;
    int m_generation = 0;
    QHash<QString, QString> m_failureReasons;
};
