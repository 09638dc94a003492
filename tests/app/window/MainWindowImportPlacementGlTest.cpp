// Drawings, pictures and parts imported as a user imports them, against the stock they are for:
// what lies off the stock is told in the window with an offer to place it there, and Fit All
// shows the stock with what is on it.

#include "RoadTestSupport.h"
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <operations/ModeSelectorWidget.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <ostream>
#include <string>
#include <vector>

using namespace fenrik::test;

namespace {

const char *const kTPart = "/usr/share/librecad/library/misc/t-part.dxf";
const char *const kSimpleSvg = "/usr/share/openscad/testdata/svg/simple.svg";
const char *const kPolygonsDxf = "/usr/share/openscad/testdata/dxf/polygons.dxf";
const char *const kScrew = "/usr/share/opencascade/data/step/screw.step";

// The stock of the reports: 300 x 200, 20 high.
constexpr double kStockLength = 300.0;
constexpr double kStockWidth = 200.0;
constexpr double kStockHeight = 20.0;
// Of a millimetre: what float positions a few hundred millimetres out may be off by.
constexpr float kSlack = 1e-3f;

struct Language
{
    int language;
    const char *suffix;
};

const Language kLanguages[] = {{0, ""}, {1, "_zh_CN"}};

void PrintTo(const Language &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

class ImportPlacement : public WindowTest, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
        area = startProject(ModeVector2D);
        ASSERT_NE(area, nullptr);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        view = area->view();
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
        setStock(kStockLength, kStockWidth, kStockHeight);
    }

    void TearDown() override
    {
        if (window && area) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    // The stock's sizes typed into the set-up form, as the user types them.
    void setStock(double length, double width, double height)
    {
        const std::pair<const char *, double> fields[] = {
            {"dspbLength", length}, {"dspbWidth", width}, {"dspbHeight", height}};
        for (const auto &field : fields) {
            UnitDoubleSpinBox *box = nullptr;
            for (UnitDoubleSpinBox *found :
                 area->findChildren<UnitDoubleSpinBox *>(QLatin1String(field.first)))
                if (found->isVisible())
                    box = found;
            ASSERT_NE(box, nullptr) << field.first;
            box->setValue(field.second);
            emit box->editingFinished();
        }
    }

    void importFile(const QString &file)
    {
        ModalDriver driver({file});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        EXPECT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }

    // The stock as the scene draws it.
    Box3 stockBox() const
    {
        Mesh *grid = scene()->findMesh("grid");
        if (!grid)
            return Box3::makeEmpty();
        grid->updateBoundingBox();
        return grid->worldBoundingBox();
    }

    // The meshes of the entries the last import added, drawings, pictures and models alike.
    std::vector<Mesh *> entryMeshes(int graphicsBefore, std::size_t modelsBefore) const
    {
        std::vector<std::string> ids;
        const QList<Graphics *> graphics =
            ProjectManager::instance()->currentDesignItem()->getGraphicsList();
        for (int i = graphicsBefore; i < graphics.size(); ++i)
            for (const std::string &id : graphics[i]->getListMeshesUuids())
                ids.push_back(id);
        const auto &models = ProjectManager::instance()->projectData().lst3DModels;
        for (std::size_t i = modelsBefore; i < models.size(); ++i)
            for (const std::string &id : models[i]->getListMeshesUuids())
                ids.push_back(id);
        std::vector<Mesh *> meshes;
        for (const std::string &id : ids)
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                mesh->traverse([&meshes](Mesh *m) { meshes.push_back(m); });
        return meshes;
    }

    // Every drawn point of the meshes where the scene puts it: their vertices through their
    // world matrices.
    static std::vector<glm::vec3> drawnPoints(const std::vector<Mesh *> &meshes)
    {
        std::vector<glm::vec3> points;
        for (Mesh *mesh : meshes) {
            if (!mesh->geometry)
                continue;
            refreshWorldMatrices(mesh);
            for (const glm::vec3 &p : mesh->geometry->position.values)
                points.push_back(glm::vec3(mesh->worldMatrix * glm::vec4(p, 1.0f)));
        }
        return points;
    }

    static int pointsOffInPlan(const std::vector<glm::vec3> &points, const Box3 &stock)
    {
        int off = 0;
        for (const glm::vec3 &p : points)
            if (p.x < stock.min.x - kSlack || p.x > stock.max.x + kSlack ||
                p.y < stock.min.y - kSlack || p.y > stock.max.y + kSlack)
                ++off;
        return off;
    }

    QWidget *notice() const { return area->findChild<QWidget *>(QStringLiteral("stockNotice")); }
    bool noticeShown() const { return notice() && notice()->isVisible(); }
    QString noticeText() const
    {
        auto *text =
            notice() ? notice()->findChild<QLabel *>(QStringLiteral("lblStockNotice")) : nullptr;
        return text ? text->text() : QString();
    }
    QPushButton *placeButton() const
    {
        return notice() ? notice()->findChild<QPushButton *>(QStringLiteral("btnPlaceOnStock"))
                        : nullptr;
    }

    void grab(const QString &name)
    {
        grabRoadWindow(window, view, name + GetParam().suffix + ".png");
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
};

// Drawings at their file coordinates: a librecad part three quarters off the stock, and an
// SVG line whose tail runs past the stock's right edge. The window says so and offers to place
// them; placed, every point lies on the stock, moved in the plan alone, in one undo step.
TEST_P(ImportPlacement, AnOffStockDrawingIsToldAndPlacedOnTheStockInOneStep)
{
    if (!QFile::exists(QLatin1String(kTPart)))
        GTEST_SKIP() << "librecad-data is not installed";
    const QString tail = files.filePath(QStringLiteral("tail.svg"));
    {
        QFile file(tail);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400mm" height="50mm" )"
                   R"(viewBox="0 0 400 50"><path d="M200 20 H350 V40" fill="none" )"
                   R"(stroke="black"/></svg>)");
    }
    const Box3 stock = stockBox();
    ASSERT_FALSE(stock.isEmpty());
    for (const QString &path : {QString::fromLatin1(kTPart), tail}) {
        SCOPED_TRACE(path.toStdString());
        const bool first = path == QLatin1String(kTPart);
        const int before =
            ProjectManager::instance()->currentDesignItem()->getGraphicsList().size();
        importFile(path);
        const std::vector<Mesh *> meshes = entryMeshes(before, 0);
        ASSERT_FALSE(meshes.empty());
        const std::vector<glm::vec3> imported = drawnPoints(meshes);
        // Where the file puts it: the coordinates are kept.
        ASSERT_GT(pointsOffInPlan(imported, stock), 0);

        ASSERT_TRUE(noticeShown());
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(noticeText().contains(name)) << noticeText().toStdString();
        ASSERT_NE(placeButton(), nullptr);
        EXPECT_TRUE(placeButton()->isVisible());
        if (first)
            grab(QStringLiteral("import_off_stock_notice"));
        // Over the view but clear of the tool column beside it, in a narrower window too.
        const QWidget *column = area->findChild<QWidget *>(QStringLiteral("widget3"));
        ASSERT_NE(column, nullptr);
        for (const int width : {1280, 1100, 900}) {
            window->resize(width, 900);
            QCoreApplication::processEvents();
            const QRect told(notice()->mapTo(window, QPoint(0, 0)), notice()->size());
            const QRect tools(column->mapTo(window, QPoint(0, 0)), column->size());
            EXPECT_FALSE(told.intersects(tools)) << "at " << width << " px the notice covers "
                                                 << "the tool column";
        }
        window->resize(1280, 900);
        QCoreApplication::processEvents();

        placeButton()->click();
        EXPECT_FALSE(noticeShown());
        const std::vector<glm::vec3> placed = drawnPoints(meshes);
        ASSERT_EQ(placed.size(), imported.size());
        EXPECT_EQ(pointsOffInPlan(placed, stock), 0);
        // Moved, not stretched: every point by the same offset, in the plan only.
        const glm::vec3 offset = placed.front() - imported.front();
        EXPECT_NEAR(offset.z, 0.0f, kSlack);
        for (std::size_t i = 0; i < placed.size(); ++i)
            ASSERT_NEAR(glm::distance(placed[i] - imported[i], offset), 0.0f, 1e-2f) << i;
        if (first)
            grab(QStringLiteral("import_placed_on_stock"));

        area->findChild<QAction *>(QStringLiteral("actionUndo"))->trigger();
        const std::vector<glm::vec3> undone = drawnPoints(meshes);
        for (std::size_t i = 0; i < undone.size(); ++i)
            ASSERT_NEAR(glm::distance(undone[i], imported[i]), 0.0f, 1e-2f) << i;
    }
}

// A picture comes in at a tenth of a millimetre a pixel, larger than the stock: told, and
// placed it is made as large as the stock takes and lies on it.
TEST_P(ImportPlacement, APictureLargerThanTheStockIsToldAndFittedOntoIt)
{
    const QString photo = files.filePath(QStringLiteral("photo.jpg"));
    {
        QImage picture(4224, 3168, QImage::Format_RGB32);
        picture.fill(QColor(120, 140, 160));
        ASSERT_TRUE(picture.save(photo, "JPG"));
    }
    const Box3 stock = stockBox();
    importFile(photo);
    const std::vector<Mesh *> meshes = entryMeshes(0, 0);
    ASSERT_FALSE(meshes.empty());
    Box3 drawn;
    for (const glm::vec3 &p : drawnPoints(meshes))
        drawn.expandByPoint(p);
    EXPECT_NEAR(drawn.size().x, 422.4f, 0.1f);
    EXPECT_NEAR(drawn.size().y, 316.8f, 0.1f);

    ASSERT_TRUE(noticeShown());
    EXPECT_TRUE(noticeText().contains(QStringLiteral("photo.jpg"))) << noticeText().toStdString();
    EXPECT_TRUE(noticeText().contains(QStringLiteral("422"))) << noticeText().toStdString();
    grab(QStringLiteral("import_picture_notice"));
    ASSERT_NE(placeButton(), nullptr);
    placeButton()->click();
    const std::vector<glm::vec3> placed = drawnPoints(meshes);
    EXPECT_EQ(pointsOffInPlan(placed, stock), 0);
    Box3 fitted;
    for (const glm::vec3 &p : placed)
        fitted.expandByPoint(p);
    // Its own proportions kept.
    EXPECT_NEAR(fitted.size().x / fitted.size().y, 4224.0f / 3168.0f, 1e-3f);
}

// What lies on the stock is left alone and told nothing.
TEST_P(ImportPlacement, AnOnStockDrawingGetsNoNotice)
{
    for (const char *path : {kSimpleSvg, kPolygonsDxf}) {
        SCOPED_TRACE(path);
        if (!QFile::exists(QLatin1String(path)))
            GTEST_SKIP() << path << " is not installed (package openscad-testing-data)";
        const Box3 stock = stockBox();
        const int before =
            ProjectManager::instance()->currentDesignItem()->getGraphicsList().size();
        importFile(QLatin1String(path));
        const std::vector<Mesh *> meshes = entryMeshes(before, 0);
        ASSERT_FALSE(meshes.empty());
        ASSERT_EQ(pointsOffInPlan(drawnPoints(meshes), stock), 0);
        EXPECT_FALSE(noticeShown()) << noticeText().toStdString();
    }
}

// A part larger than the stock is told; moving it would not help, so nothing is offered.
TEST_P(ImportPlacement, APartLargerThanTheStockIsTold)
{
    if (!QFile::exists(QLatin1String(kScrew)))
        GTEST_SKIP() << kScrew << " is not installed (package occt-misc)";
    setStock(30.0, 30.0, 10.0);
    importFile(QLatin1String(kScrew));
    ASSERT_TRUE(noticeShown());
    EXPECT_TRUE(noticeText().contains(QStringLiteral("screw.step"))) << noticeText().toStdString();
    EXPECT_TRUE(!placeButton() || !placeButton()->isVisible());

    // The notice goes with the project it told of.
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    EXPECT_FALSE(noticeShown());
}

// Fit All (Home) brings the whole stock into the view, with a small drawing in its corner.
TEST_P(ImportPlacement, FitAllFramesTheStockAndWhatIsOnIt)
{
    if (!QFile::exists(QLatin1String(kSimpleSvg)))
        GTEST_SKIP() << kSimpleSvg << " is not installed (package openscad-testing-data)";
    importFile(QLatin1String(kSimpleSvg));
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    const Box3 stock = stockBox();
    const QRect shown = view->rect();
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? stock.max.x : stock.min.x,
                               (k & 2) ? stock.max.y : stock.min.y,
                               (k & 4) ? stock.max.z : stock.min.z);
        const glm::vec2 at = viewPixelOf(view, corner);
        EXPECT_TRUE(shown.contains(QPoint(int(at.x), int(at.y))))
            << "corner " << k << " at " << at.x << ", " << at.y;
    }
    // And the drawing on it.
    Box3 drawing;
    for (const glm::vec3 &p : drawnPoints(entryMeshes(0, 0)))
        drawing.expandByPoint(p);
    ASSERT_FALSE(drawing.isEmpty());
    EXPECT_TRUE(shown.contains(screenRegion(view, drawing)));
    grab(QStringLiteral("import_fit_all"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportPlacement, ::testing::ValuesIn(kLanguages));

} // namespace
