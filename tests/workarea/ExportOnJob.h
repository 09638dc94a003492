#pragma once

// Exporting or sending from the page as the window does: the program is written on the
// controller's export job, and the page goes on from the job's end.

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/ProgramExport.h>

#include <platform/Job.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace controllertest {

// Until no export job runs, nor waits to start after a stopped one.
inline bool awaitExportJob()
{
    // A guard against a hang only: the job ends by itself.
    return fenrik::test::waitUntil(
        [] { return !DesignAreaController::instance()->programExport().isExportJobRunning(); },
        600000);
}

// The program of the records as the window's export job makes it: mode 1 the preview's, 0 a
// file's or a send's, written to path when one is given as the Export button gives it. None,
// with the reason in error, for what the start refuses or the job ends with.
inline std::string exportOnJob(const QList<Paths *> &records, int mode, QString *error = nullptr,
                               const QString &path = QString())
{
    // Shared with done: a job that outlives a failed wait still has somewhere to answer.
    struct Ending
    {
        bool ended = false;
        ProgramExport::ExportAnswer answer;
    };
    auto ending = std::make_shared<Ending>();
    QString refused;
    const bool started = DesignAreaController::instance()->programExport().startExportJob(
        records, mode,
        [ending](ProgramExport::ExportAnswer answer) {
            ending->answer = std::move(answer);
            ending->ended = true;
        },
        &refused, path);
    if (!started) {
        if (error)
            *error = refused.isEmpty() ? QStringLiteral("refused without a reason") : refused;
        return std::string();
    }
    // A guard against a hang only: the job ends by itself.
    if (!fenrik::test::waitUntil([ending] { return ending->ended; }, 600000)) {
        ADD_FAILURE() << "the export job did not end";
        if (error)
            *error = QStringLiteral("the export job did not end");
        return std::string();
    }
    QString why = ending->answer.error;
    if (why.isEmpty() && ending->answer.cancelled)
        why = QStringLiteral("the export job was stopped");
    if (error)
        *error = why;
    return why.isEmpty() ? std::move(ending->answer.text) : std::string();
}

// The file program of the records written to path on the export job as the Export button
// writes it: false, with the reason in error, when none was.
inline bool exportFileOnJob(const QList<Paths *> &records, const QString &path,
                            QString *error = nullptr)
{
    QString why;
    const bool written = !exportOnJob(records, 0, &why, path).empty() && why.isEmpty();
    if (error)
        *error = why;
    return written;
}

// The page's export of the records into the file its chooser names, waited for until its job
// has ended.
inline void exportInArea(CutterPathDesignArea &area, const QList<Paths *> &records)
{
    area.sltExportToolPaths(records);
    EXPECT_TRUE(awaitExportJob());
}

// The same for the page's send to the machine page.
inline void sendInArea(CutterPathDesignArea &area, const QList<Paths *> &records)
{
    area.sltSendToMachine(records);
    EXPECT_TRUE(awaitExportJob());
}

// A picture that takes the job a while to encode: a Stop given right after the start is seen
// before the job writes anything, and the job's end is its only event.
inline QImage slowPicture()
{
    QImage picture(2400, 2400, QImage::Format_RGBA8888);
    quint32 state = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = state | 0xff000000u;
        }
    }
    return picture;
}

// Runs `asked` once, from the first event that reaches the job after it was stopped: its end
// is then still on the way, and the job shows as running.
class OnStoppedJobEvent : public QObject
{
public:
    explicit OnStoppedJobEvent(std::function<void()> asked) : m_asked(std::move(asked)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *job = qobject_cast<Job *>(watched);
        if (m_asked && job && event->type() == QEvent::MetaCall && job->cancelRequested() &&
            job->isRunning()) {
            const std::function<void()> asked = std::move(m_asked);
            m_asked = nullptr;
            asked();
        }
        return false;
    }

private:
    std::function<void()> m_asked;
};

} // namespace controllertest
