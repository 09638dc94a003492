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
