#pragma once

// What the tests of a user's road through the main window share: where their pictures go, the
// exported programs compared, the library dialog answered as a user answers it, clicks in the
// 3D view and the pixels of the view compared before and after.

#include "../../workarea/ExportOnJob.h"

#include <libraryui/CutterLibWgt.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <geometry/Box3.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <operations/KnifePathControl.h>
#include <operations/SimulationStockLayer.h>
#include <support/Wait.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSqlDatabase>
#include <QStringList>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace fenrik::test {

// FENRIK_SCREENSHOT_DIR, else the folder of the test program.
inline QString roadShotDir()
{
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// The page's export or send writes its program on the controller's export job and places and
// hands on the file from the job's end.
using controllertest::awaitExportJob;

inline QByteArray readAllOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program without its thumbnail block: the picture is drawn from the view and may differ by
// a pixel between two draws; every move and header record must not.
inline QByteArray withoutThumbnail(QByteArray program)
{
    const int begin = program.indexOf(";(thumbnail_image_begin)");
    const int end = program.indexOf(";(thumbnail_image_end)");
    if (begin >= 0 && end > begin)
        program.remove(begin, end - begin);
    return program;
}

// Connections an earlier test left still point at its profile's folder.
inline void dropLibraryConnections()
{
    const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
    const QStringList names{QStringLiteral("SyncThreadDB_") + QString::number(thread, 16),
                            QStringLiteral("MainWidgetUI"),
                            QLatin1String(QSqlDatabase::defaultConnection)};
    for (const QString &name : names)
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
}

// Looks through every group of the shown library as a user does and chooses the first tool
// whose row ("name|cell|cell...") `wanted` accepts, with its first cutting data; every row seen
// goes to `rows`. The dialog's answer.
inline int chooseInLibrary(CutterLibWgt *library, const std::function<bool(const QString &)> &wanted,
                           QStringList *rows = nullptr)
{
    auto *groups = library->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *tools = library->findChild<QTableWidget *>(QStringLiteral("tableWidget_tool"));
    auto *materials = library->findChild<QTableWidget *>(QStringLiteral("tableWidget_material"));
    if (!groups || !tools || !materials)
        return 0;
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(groups); *it; ++it)
        items << *it;
    for (QTreeWidgetItem *group : items) {
        groups->setCurrentItem(group);
        for (int row = 0; row < tools->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < tools->columnCount(); ++column)
                if (QTableWidgetItem *item = tools->item(row, column))
                    cells << item->text();
            const QString line = cells.join(QLatin1Char('|'));
            if (rows)
                *rows << line;
            if (!wanted(line))
                continue;
            tools->selectRow(row);
            tools->setCurrentCell(row, 0);
            if (materials->rowCount() > 0) {
                materials->selectRow(0);
                materials->setCurrentCell(0, 0);
            }
            library->findChild<QPushButton *>(QStringLiteral("btnTxtMainChoose"))->click();
            return library->isToolChosen() ? 1 : 0;
        }
    }
    return 0;
}

// Where a world point shows in the view, in widget pixels (origin top left, fractional).
inline glm::vec2 viewPixelOf(const MainWidget *view, const glm::vec3 &world)
{
    const Camera &camera = *view->app()->camera;
    const glm::vec4 c = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1.0f);
    return {(c.x / c.w + 1.0f) * 0.5f * float(view->width()),
            (1.0f - c.y / c.w) * 0.5f * float(view->height())};
}

inline QPoint viewPoint(const glm::vec2 &p)
{
    return {int(std::floor(p.x)), int(std::floor(p.y))};
}

// The region of the view that a box in the scene covers, from the view's camera.
inline QRect screenRegion(const MainWidget *view, const Box3 &box)
{
    QRect region;
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                               (k & 4) ? box.max.z : box.min.z);
        region = region.united(QRect(viewPoint(viewPixelOf(view, corner)), QSize(1, 1)));
    }
    return region;
}

// Pixels of `a` and `b` inside (or outside) the region that differ by more than a little.
inline int changedIn(const QImage &a, const QImage &b, const QRect &region, bool inside)
{
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            if (region.contains(x, y) != inside)
                continue;
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                24)
                ++n;
        }
    return n;
}

// A point of the XY plane well inside the closed outline `mesh` (its segments in world
// coordinates) and outside the other outlines that lie inside it: where a click picks that
// outline and no other. The farthest from every line among a grid of points; the centre of the
// outline's box when none is inside.
inline glm::vec3 pointInsideOutline(Mesh *mesh, const std::vector<Mesh *> &outlines)
{
    using Segments = std::vector<std::array<glm::vec2, 2>>;
    const auto segmentsOf = [](Mesh *m) {
        Segments out;
        const std::vector<glm::vec3> &p = m->geometry->position.values;
        std::vector<std::uint32_t> corners = m->geometry->indices.values;
        if (corners.empty())
            for (std::uint32_t k = 0; k < p.size(); ++k)
                corners.push_back(k);
        for (std::size_t k = 0; k + 1 < corners.size(); k += 2)
            out.push_back({glm::vec2(m->worldMatrix * glm::vec4(p[corners[k]], 1.0f)),
                           glm::vec2(m->worldMatrix * glm::vec4(p[corners[k + 1]], 1.0f))});
        return out;
    };
    const auto inside = [](const Segments &segments, const glm::vec2 &q) {
        bool in = false;
        for (const auto &s : segments)
            if ((s[0].y > q.y) != (s[1].y > q.y) &&
                q.x < s[0].x + (q.y - s[0].y) * (s[1].x - s[0].x) / (s[1].y - s[0].y))
                in = !in;
        return in;
    };
    const auto distance = [](const Segments &segments, const glm::vec2 &q) {
        float nearest = std::numeric_limits<float>::max();
        for (const auto &s : segments) {
            const glm::vec2 d = s[1] - s[0];
            const float length2 = glm::dot(d, d);
            const float t =
                length2 > 0.0f ? std::clamp(glm::dot(q - s[0], d) / length2, 0.0f, 1.0f) : 0.0f;
            nearest = std::min(nearest, glm::length(q - (s[0] + t * d)));
        }
        return nearest;
    };
    const Segments own = segmentsOf(mesh);
    std::vector<Segments> others;
    for (Mesh *other : outlines)
        if (other != mesh)
            others.push_back(segmentsOf(other));
    const Box3 box = mesh->worldBoundingBox();
    glm::vec3 best = box.center();
    float bestClearance = -1.0f;
    constexpr int kSteps = 40;
    for (int i = 1; i < kSteps; ++i)
        for (int j = 1; j < kSteps; ++j) {
            const glm::vec2 q(box.min.x + (box.max.x - box.min.x) * float(i) / kSteps,
                              box.min.y + (box.max.y - box.min.y) * float(j) / kSteps);
            if (!inside(own, q))
                continue;
            float clearance = distance(own, q);
            bool free = true;
            for (const Segments &other : others) {
                if (inside(other, q)) {
                    // Inside another outline that is itself inside this one: that one is
                    // picked.
                    bool nested = true;
                    for (const auto &s : other)
                        nested = nested && inside(own, s[0]);
                    if (nested) {
                        free = false;
                        break;
                    }
                }
                clearance = std::min(clearance, distance(other, q));
            }
            if (free && clearance > bestClearance) {
                bestClearance = clearance;
                best = glm::vec3(q, box.max.z);
            }
        }
    return best;
}

// A point of the box's top, among a grid of its points, the farthest from every line of the
// drawings under the current node: where a click picks the picture under it and no line that
// crosses the picture. Its middle, where a drawing's centre line may run, picked that line as
// soon as the view was framed a few pixels otherwise.
inline glm::vec3 pointClearOfLines(Scene *scene, const Box3 &box)
{
    std::vector<std::array<glm::vec2, 2>> segments;
    if (AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr)
        node->traverse([&segments](Mesh *m) {
            if (m->kind != MeshKind::Shape || !m->geometry)
                return;
            const std::vector<glm::vec3> &p = m->geometry->position.values;
            std::vector<std::uint32_t> corners = m->geometry->indices.values;
            if (corners.empty())
                for (std::uint32_t k = 0; k < p.size(); ++k)
                    corners.push_back(k);
            for (std::size_t k = 0; k + 1 < corners.size(); k += 2)
                segments.push_back(
                    {glm::vec2(m->worldMatrix * glm::vec4(p[corners[k]], 1.0f)),
                     glm::vec2(m->worldMatrix * glm::vec4(p[corners[k + 1]], 1.0f))});
        });
    glm::vec3 best(box.center().x, box.center().y, box.max.z);
    float bestClearance = -1.0f;
    constexpr int kSteps = 20;
    for (int i = 1; i < kSteps; ++i)
        for (int j = 1; j < kSteps; ++j) {
            const glm::vec2 q(box.min.x + (box.max.x - box.min.x) * float(i) / kSteps,
                              box.min.y + (box.max.y - box.min.y) * float(j) / kSteps);
            float clearance = std::numeric_limits<float>::max();
            for (const auto &s : segments) {
                const glm::vec2 d = s[1] - s[0];
                const float length2 = glm::dot(d, d);
                const float t =
                    length2 > 0.0f ? std::clamp(glm::dot(q - s[0], d) / length2, 0.0f, 1.0f) : 0.0f;
                clearance = std::min(clearance, glm::length(q - (s[0] + t * d)));
            }
            if (clearance > bestClearance) {
                bestClearance = clearance;
                best = glm::vec3(q, box.max.z);
            }
        }
    return best;
}

// Drawings (graphics of kind 1) and pictures (kind 0) land where their files put them about the
// origin: the user aligns those of the kinds given to the middle of the stock.
inline void centerOnStock(std::initializer_list<int> kinds)
{
    DesignAreaController *controller = DesignAreaController::instance();
    for (const Graphics *graphic : ProjectManager::instance()->currentDesignItem()->getGraphicsList())
        if (graphic && std::count(kinds.begin(), kinds.end(), graphic->getType()) &&
            !graphic->getListMeshesUuids().empty())
            controller->selectGraphicsMeshes(*graphic);
    controller->edits().centerSelectionOnStock(true, false, 0.0f);
    controller->clearSelectionHighlight();
}

// The view's current frame on the screen before the window is grabbed from it: a frame the view
// has asked for is drawn by the events, and only a view with none pending draws one for the
// grab. Grabbing first and then letting the asked-for frame come drew the same frame twice,
// which for a board costs a software GL most of a second.
inline void drawViewForScreenGrab(MainWidget *view)
{
    const int drawn = view ? view->framesDrawn() : 0;
    QCoreApplication::processEvents();
    if (view && view->framesDrawn() == drawn) {
        view->grabFramebuffer();
        QCoreApplication::processEvents();
    }
}

// The window from the X screen (window-modal progress shows over it) into the pictures'
// folder, with a dialog of its own drawn in where it stands.
inline void grabRoadWindow(QWidget *window, MainWidget *view, const QString &name,
                           QWidget *dialog = nullptr)
{
    drawViewForScreenGrab(view);
    QDir().mkpath(roadShotDir());
    QPixmap shot =
        window->screen()->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                                     window->frameGeometry().height());
    if (dialog) {
        QPainter painter(&shot);
        painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->pos(), dialog->grab());
    }
    shot.save(roadShotDir() + QLatin1Char('/') + name);
}

// The mouse of a user over the 3D view: the frames are drawn by the grabs, not by the repaint
// timer, so that the hover a click needs is drawn before it.
class ViewMouse
{
public:
    explicit ViewMouse(MainWidget *view) : m_view(view) {}

    QImage frame() { return m_view->grabFramebuffer(); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? m_held
                                                                         : button;
        QMouseEvent event(type, at, m_view->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(m_view, &event);
        m_held = held;
    }

    // A left click as the user makes one: the pointer comes to rest, the view draws its hover,
    // then press and release; the pick is resolved in the frames after.
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, modifiers);
        frame();
        frame();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
        frame();
        frame();
        QCoreApplication::processEvents();
    }

private:
    MainWidget *m_view;
    Qt::MouseButtons m_held;
};

// Starts the preview from the operation list's button and waits until its simulation is ready
// and the stock is drawn in the view; the stock layer, or null with a failure that says why.
// The four-axis stock takes a minute to build on a loaded two-core machine, hence the waits.
inline SimulationStockLayer *previewUntilStockShows(CutterPathDesignArea *area, MainWidget *view,
                                                    const QStringList &warnings)
{
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainPrevierPath"))->click();
    if (!area->isPreviewActive()) {
        ADD_FAILURE() << "the preview did not start";
        return nullptr;
    }
    QWidget *bar = area->previewPlayback().bar();
    if (!waitUntil(
            [&] {
                return area->previewPlayback().simulation()->isReady() &&
                       bar->findChild<QWidget *>(QStringLiteral("previewPlaybackWgt"))->isVisible();
            },
            180000)) {
        ADD_FAILURE() << "the simulation is not ready: " << warnings.join('\n').toStdString();
        return nullptr;
    }
    SimulationStockLayer *layer = area->previewStockLayer();
    if (!layer) {
        ADD_FAILURE() << "no stock layer";
        return nullptr;
    }
    if (!waitUntil(
            [&] {
                return layer->meshesShown() > 0;
            },
            180000)) {
        ADD_FAILURE() << "the stock is not drawn: " << layer->failureText();
        return nullptr;
    }
    return layer;
}

} // namespace fenrik::test
