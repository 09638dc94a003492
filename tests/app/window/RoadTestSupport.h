#pragma once

// What the roads of a new user through the main window share: where their pictures go, the
// programs they compare, the library as the user picks from it, and the view's pixels before
// and after the simulation cuts the stock.

#include "WindowTestSupport.h"

#include <libraryui/CutterLibWgt.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/CameraFit.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <functional>

namespace fenrik::test {

// FENRIK_SCREENSHOT_DIR, else beside this program.
inline QString roadShotDir()
{
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

inline QByteArray readAll(const QString &path)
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

// Library connections an earlier test left still point at its profile's folder.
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

// The library dialog as a user picks from it: every group of the tree in turn, the first tool
// whose row ("cell|cell|...") `wanted` accepts, with the first cutting data, and Choose. Every
// row looked at goes to `rows`. The dialog's result.
inline int chooseLibraryTool(CutterLibWgt *library, const std::function<bool(const QString &)> &wanted,
                             QStringList &rows)
{
    auto *groups = library->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *tools = library->findChild<QTableWidget *>(QStringLiteral("tableWidget_tool"));
    auto *materials = library->findChild<QTableWidget *>(QStringLiteral("tableWidget_material"));
    if (!groups || !tools || !materials)
        return QDialog::Rejected;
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
            rows << line;
            if (!wanted(line))
                continue;
            tools->selectRow(row);
            tools->setCurrentCell(row, 0);
            if (materials->rowCount() > 0) {
                materials->selectRow(0);
                materials->setCurrentCell(0, 0);
            }
            library->findChild<QPushButton *>(QStringLiteral("btnTxtMainChoose"))->click();
            return library->isToolChosen() ? QDialog::Accepted : QDialog::Rejected;
        }
    }
    return QDialog::Rejected;
}

// The window from the X screen (window-modal progress shows over it) into the pictures'
// folder, with a dialog of its own drawn in where it stands.
inline void grabRoadWindow(QWidget *window, MainWidget *view, const QString &name,
                           QWidget *dialog = nullptr)
{
    if (view)
        view->grabFramebuffer();
    QCoreApplication::processEvents();
    QDir().mkpath(roadShotDir());
    QPixmap shot = window->screen()->grabWindow(0, window->x(), window->y(),
                                                window->frameGeometry().width(),
                                                window->frameGeometry().height());
    if (dialog) {
        QPainter painter(&shot);
        painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->pos(), dialog->grab());
    }
    shot.save(roadShotDir() + QLatin1Char('/') + name);
}

// The pixel of the view a point of the scene is drawn at, from the view's camera.
inline QPoint screenPoint(MainWidget *view, const glm::vec3 &at)
{
    const Camera &camera = *view->app()->camera;
    const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(at, 1.0f);
    return QPoint(int((clip.x / clip.w + 1.0f) * 0.5f * float(view->width())),
                  int((1.0f - clip.y / clip.w) * 0.5f * float(view->height())));
}

// Moves the mouse over the view, as the user looks for it, until a hole wall of the part is
// under it; that face, with its pixel, or -1. Needs the part's user face records.
inline std::int32_t hoverHoleWall(MainWidget *view, Mesh *part, QPoint &pixel)
{
    Application *app = view->app();
    // Straight from above a hole shows no wall: the user turns the view to the home side
    // first, the part in the middle of it.
    frameBox(*app->camera, part->worldBoundingBox(), kHomeViewDirection);
    view->grabFramebuffer();
    const glm::mat4 toClip = app->camera->projectionMatrix() * app->camera->viewMatrix();
    const std::vector<glm::vec3> &at = part->geometry->position.values;
    const std::vector<float> &ids = part->geometry->face_id.values;
    std::vector<std::uint32_t> corners = part->geometry->indices.values;
    if (corners.empty())
        for (std::uint32_t k = 0; k < at.size(); ++k)
            corners.push_back(k);
    if (at.size() != ids.size())
        return -1;
    // Seen from above at a slant, a hole shows the inside of its far wall: the wall
    // triangles facing away from the camera first.
    const glm::vec3 camera =
        glm::vec3(glm::inverse(part->worldMatrix) * glm::inverse(app->camera->viewMatrix())[3]);
    struct Spot
    {
        QPoint pixel;
        float farSide;
    };
    std::vector<Spot> spots;
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const auto id = std::int32_t(ids[corners[t]]);
        const FaceRecord *r = findFaceRecord(part->faceRecords, id);
        const FaceRecord *u = findFaceRecord(part->ucsFaceRecords, id);
        if (!r || !u || !u->isHoleFace)
            continue;
        // The middle of a wall triangle: its corners lie on the rims, beside other faces.
        const glm::vec3 middle =
            (at[corners[t]] + at[corners[t + 1]] + at[corners[t + 2]]) / 3.0f;
        const glm::vec4 clip = toClip * part->worldMatrix * glm::vec4(middle, 1.0f);
        const QPoint p(int((clip.x / clip.w + 1.0f) * 0.5f * float(view->width())),
                       int((1.0f - clip.y / clip.w) * 0.5f * float(view->height())));
        const glm::vec2 out = glm::vec2(middle - r->axisPoint);
        const glm::vec2 toCamera = glm::vec2(camera - r->axisPoint);
        if (view->rect().contains(p))
            spots.push_back({p, glm::dot(out, glm::normalize(toCamera))});
    }
    std::sort(spots.begin(), spots.end(),
              [](const Spot &a, const Spot &b) { return a.farSide < b.farSide; });
    for (std::size_t k = 0; k < spots.size() && k < 100; ++k) {
        QTest::mouseMove(view, spots[k].pixel);
        view->grabFramebuffer();
        view->grabFramebuffer();
        const FaceRecord *under = findFaceRecord(part->ucsFaceRecords, part->hoveredFace);
        if (under && under->isHoleFace) {
            pixel = spots[k].pixel;
            return part->hoveredFace;
        }
    }
    return -1;
}

// The region of the view that a box in the scene covers, from the view's camera.
inline QRect screenRegion(MainWidget *view, const Box3 &box)
{
    QRect region;
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                               (k & 4) ? box.max.z : box.min.z);
        region = region.united(QRect(screenPoint(view, corner), QSize(1, 1)));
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

} // namespace fenrik::test
