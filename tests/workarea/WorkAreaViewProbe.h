#pragma once

// Probes of the work area's 3D view shared by the tests that drive it under
// Xvfb: the page's own and the main window's.

#include <platform/Job.h>
#include <render/view/Application.h>
#include <render/view/ModelLoader.h>
#include <render/view/ViewCube.h>
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>
#include <workarea/CutterPathDesignArea.h>

#include <support/Wait.h>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace fenrik::test {

// An OBJ of a grid of triangles, no two alike, so that the mesh library has
// vertices to join: reading it takes a while (STL is read too fast for that).
inline void writeLargeModel(const QString &path, quint32 facets)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr quint32 kRow = 1000;
    QByteArray text;
    for (quint32 i = 0; i < facets; ++i) {
        const double x = (i % kRow) * 0.1, y = (i / kRow) * 0.1;
        text += "v " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " 0\nv " +
                QByteArray::number(x + 0.1) + ' ' + QByteArray::number(y) + " 0\nv " +
                QByteArray::number(x) + ' ' + QByteArray::number(y + 0.1) + " 0\n";
    }
    for (quint32 i = 0; i < facets; ++i)
        text += "f " + QByteArray::number(3 * i + 1) + ' ' + QByteArray::number(3 * i + 2) + ' ' +
                QByteArray::number(3 * i + 3) + '\n';
    ASSERT_EQ(file.write(text), text.size());
}

// Holds each model read of the page's imports on its worker once the file is read, before its
// nodes are made, until let go: the import has shown progress and is surely still running
// while a test looks at its dialog, however the machine's load shares the time out. Lets go
// when it goes, so no worker stays held.
class HeldModelRead
{
public:
    explicit HeldModelRead(CutterPathDesignArea &area) : m_area(area)
    {
        area.modelImport().readModelOnWorker = [gate = m_gate](const std::wstring &path,
                                                               JobContext &context) {
            return ModelLoader::read(path, 0, false, context, [gate](int stage) {
                if (stage > 1)
                    gate->pass();
            });
        };
    }
    ~HeldModelRead()
    {
        release();
        m_area.modelImport().readModelOnWorker = nullptr;
    }
    HeldModelRead(const HeldModelRead &) = delete;
    HeldModelRead &operator=(const HeldModelRead &) = delete;

    void release() { m_gate->open(); }

private:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool isOpen = false;

        void pass()
        {
            std::unique_lock<std::mutex> lock(mutex);
            opened.wait(lock, [this] { return isOpen; });
        }
        void open()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                isOpen = true;
            }
            opened.notify_all();
        }
    };

    CutterPathDesignArea &m_area;
    // Shared with the worker's copy of the reader, which may outlive this.
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

// Runs work and presses the Stop of the page's calculation progress once the dialog has shown
// for it, after beforeStop(dialog, stop) has had its look; whether Stop was pressed. The press
// waits for the dialog's show event, not for a count of timer ticks a quick run may not last,
// and comes as a queued event: a press also tells that the run served the event loop.
inline bool runPressingStop(const CutterPathDesignArea &area,
                            const std::function<void(QProgressDialog *, QPushButton *)> &beforeStop,
                            const std::function<void()> &work)
{
    // Queued behind the show, so the press comes at the run's next event pass with the
    // dialog fully up; the dialog is made lazily, so its show is caught application-wide.
    class StopOnShow : public QObject
    {
    public:
        StopOnShow(const CutterPathDesignArea &area,
                   const std::function<void(QProgressDialog *, QPushButton *)> &beforeStop)
            : m_area(area), m_beforeStop(beforeStop)
        {
        }
        bool stopped = false;

        void pressSoon()
        {
            QMetaObject::invokeMethod(
                this, [this] { press(); }, Qt::QueuedConnection);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && !m_asked &&
                watched == m_area.calculationProgressDialog()) {
                m_asked = true;
                pressSoon();
            }
            return false;
        }

    private:
        void press()
        {
            QProgressDialog *dialog = m_area.calculationProgressDialog();
            if (stopped || !dialog || !dialog->isVisible())
                return;
            auto *stop = dialog->findChild<QPushButton *>();
            ASSERT_NE(stop, nullptr);
            // Only the current language's Stop is the calculation's: anything else waits for
            // the next pass.
            if (stop->text() != QCoreApplication::translate("CutterPathDesignArea", "Stop")) {
                pressSoon();
                return;
            }
            m_beforeStop(dialog, stop);
            stopped = true;
            stop->click();
        }

        const CutterPathDesignArea &m_area;
        const std::function<void(QProgressDialog *, QPushButton *)> &m_beforeStop;
        bool m_asked = false;
    } stopper(area, beforeStop);
    if (QProgressDialog *dialog = area.calculationProgressDialog(); dialog && dialog->isVisible())
        stopper.pressSoon();
    QCoreApplication::instance()->installEventFilter(&stopper);
    work();
    // Calculate returns while its job runs: the Stop comes with the events after it. A guard
    // against a hang only.
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return !area.isGenerating(); }, 600000));
    QCoreApplication::instance()->removeEventFilter(&stopper);
    return stopper.stopped;
}

// The event loop's pulse: it keeps beating only while the GUI thread is free.
class EventLoopPulse
{
public:
    EventLoopPulse()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(10);
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};

// A language to run an import in, the Stop text it shows and the picture it is saved to.
struct ImportLanguage
{
    int language;
    const char *stop;
    QString picture;
};

// English and Simplified Chinese, their pictures named after `picture` ("<picture>.png",
// "<picture>_zh_CN.png").
inline std::vector<ImportLanguage> importLanguages(const QString &picture)
{
    return {{0, "Stop", picture + QStringLiteral(".png")},
            {1, "\u505c\u6b62", picture + QStringLiteral("_zh_CN.png")}};
}

// Waits until a read that was just started shows its progress in `dialog` while the event loop
// keeps beating and `running` stays true; then the dialog's Stop button, or null (with a
// failure, at once when the read ends first).
inline QPushButton *stopOfRunningRead(QProgressDialog *dialog, const std::function<bool()> &running,
                                      const EventLoopPulse &pulse)
{
    if (!running() || !dialog) {
        ADD_FAILURE() << "the read is not running";
        return nullptr;
    }
    const int ticksAtStart = pulse.ticks();
    if (!waitUntil(
            [&] {
                return !running() || (dialog->isVisible() && dialog->value() > 0 &&
                                      pulse.ticks() >= ticksAtStart + 10);
            },
            60000)) {
        ADD_FAILURE() << "dialog shown " << dialog->isVisible() << ", value " << dialog->value()
                      << ", pulses " << pulse.ticks() - ticksAtStart;
        return nullptr;
    }
    if (!running()) {
        ADD_FAILURE() << "the read ended before the dialog showed";
        return nullptr;
    }
    auto *stop = dialog->findChild<QPushButton *>();
    if (!stop)
        ADD_FAILURE() << "the dialog has no Stop button";
    return stop;
}

// The page's import progress dialog as it shows; null before the first import.
inline QProgressDialog *importDialogOf(const CutterPathDesignArea &area)
{
    return area.findChild<QProgressDialog *>(QStringLiteral("importProgress"));
}

// stopOfRunningRead of an import the page has just started.
inline QPushButton *stopOfRunningImport(CutterPathDesignArea &area, const EventLoopPulse &pulse)
{
    return stopOfRunningRead(
        importDialogOf(area), [&] { return area.isImporting(); }, pulse);
}

// A STEP sample of the OpenCASCADE installation; tests that need it skip without it.
inline constexpr char kStepSample[] = "/usr/share/opencascade/data/step/screw.step";

// Pixels (every second row and column) whose colour moved by more than a little.
inline int changedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); y += 2)
        for (int x = 0; x < a.width() && x < b.width(); x += 2) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                24)
                ++n;
        }
    return n;
}

inline void collectMatrices(Mesh *m, const std::string &path, std::map<std::string, glm::mat4> &out)
{
    out[path] = m->worldMatrix;
    for (Mesh *child : m->children)
        collectMatrices(child, path + "/" + child->name, out);
}

// World matrices of every model and its parts, keyed by name path.
inline std::map<std::string, glm::mat4> modelMatrices(Scene *scene)
{
    std::map<std::string, glm::mat4> out;
    if (AxisNodeMesh *node = scene->currentAxisNode())
        for (Mesh *m : node->children)
            if (m->name != "dgmesh")
                collectMatrices(m, m->name, out);
    return out;
}

// A DXF drawing of those entities (group code and value lines); false when it cannot be written.
inline bool writeDxf(const QString &path, const QByteArray &entities)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    return true;
}

inline std::size_t modelCount(Scene *scene)
{
    std::size_t n = 0;
    if (AxisNodeMesh *node = scene->currentAxisNode())
        for (Mesh *m : node->children)
            // A face's empty layer group holds no model.
            n += m->name != "dgmesh" && (m->geometry || !m->children.empty());
    return n;
}

// Names of the models (children of the current node) holding a selected mesh.
inline std::set<std::string> selectedModels(Scene *scene)
{
    std::set<std::string> roots;
    for (Mesh *m : scene->selection) {
        while (m->parent && m->parent != scene->currentAxisNode())
            m = m->parent;
        roots.insert(m->name);
    }
    return roots;
}

// A view pixel over a handle of the transform gizmo, found by hovering in
// rings around its pivot; (-1, -1) when there is none.
inline QPoint gizmoHandlePixel(Application &app, int width, int height)
{
    const glm::vec4 clip = app.camera->projectionMatrix() * app.camera->viewMatrix() *
                           glm::vec4(app.gizmoController->pivot, 1.0f);
    const float cx = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float cy = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height);
    for (int r = 4; r < 120; r += 3)
        for (int a = 0; a < 32; ++a) {
            const int x = static_cast<int>(cx + r * std::cos(a * 0.19635f));
            const int y = static_cast<int>(cy + r * std::sin(a * 0.19635f));
            app.onMouse(x, y, -1, -1);
            if (app.gizmoController->isHovered(app.camera.get()))
                return {x, y};
        }
    return {-1, -1};
}

// The view pixel of a view-cube part with the camera looking along `direction`.
inline QPoint viewCubePartPixel(Camera &cam, int part, const glm::vec3 &direction)
{
    CustomCubeGizmo::setViewDirection(cam, glm::normalize(direction));
    const glm::vec4 cc = CustomCubeGizmo::cubeProjectionMatrix(cam) *
                         CustomCubeGizmo::cubeViewMatrix(cam) *
                         glm::vec4(CustomCubeGizmo::partCentre(part), 1.0f);
    const int px =
        static_cast<int>(cam.cubeViewport.x + (cc.x / cc.w * 0.5f + 0.5f) * cam.cubeViewport.z);
    const int py = static_cast<int>(cam.height - 1.0f - cam.cubeViewport.y -
                                    (cc.y / cc.w * 0.5f + 0.5f) * cam.cubeViewport.w);
    return {px, py};
}

// Whether every matrix of `a` is in `b` and equal within `tolerance`.
inline bool sameMatrices(const std::map<std::string, glm::mat4> &a,
                         const std::map<std::string, glm::mat4> &b, float tolerance = 1e-4f)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[name, matrix] : a) {
        const auto found = b.find(name);
        if (found == b.end())
            return false;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::fabs(found->second[c][r] - matrix[c][r]) > tolerance)
                    return false;
    }
    return true;
}

} // namespace fenrik::test
