// The status bar under the page's 3D view: the selection's position and size, or the keys of
// the left-button modes while nothing is selected.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <render/scene/Sigs.h>

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controllertest::ControllerTest;

const QString kModeHelp = QStringLiteral(
    "\u3010Switch Left Button Mode\u3011 [A] - Pointer mode | [W] - Pan view | [X] - Rotate "
    "view | [Z] - Zoom in / Alt Zoom out");

class PageStatus : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    QString text(const char *name) const
    {
        // The whole text: the bar cuts what does not fit and shows the rest as its tooltip.
        auto *label = area->findChild<QLabel *>(QLatin1String(name));
        return label ? label->property("fullText").toString() : QStringLiteral("<none>");
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

TEST_F(PageStatus, TheSelectionShowsWhereItStandsAndHowLargeItIs)
{
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);

    Mesh *a = addBox({10, 20, 0}, {4, 6, 2});
    Mesh *b = addBox({30, 20, 0}, {4, 6, 2});
    scene->selection = {a, b};
    Sigs::instance()->selectMeshes(scene->selection);
    // The texts follow once the view has selected.
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);
    QCoreApplication::processEvents();
    const Box3 box = scene->selectionBoundingBox();
    const glm::vec3 c = box.center();
    const auto n = [](float v) { return QString::number(static_cast<double>(v), 'f', 3); };
    EXPECT_EQ(text("lblGraphPos"),
              QStringLiteral("Position X: %1 Y: %2 Z: %3").arg(n(c.x), n(c.y), n(c.z)));
    const glm::vec3 s = box.size();
    EXPECT_EQ(text("lblGraphSize"), QStringLiteral("Size Length:%1 Width:%2 Height:%3")
                                        .arg(n(s.x), n(s.y), n(s.z)));
    EXPECT_FLOAT_EQ(area->selectionSize().x, s.x);

    scene->selection.clear();
    Sigs::instance()->selectionCleared({});
    EXPECT_EQ(text("lblGraphPos"), QString());
    EXPECT_EQ(text("lblGraphSize"), kModeHelp);
}

TEST_F(PageStatus, ATextTooLongForTheBarIsCutAndShownWholeAsItsTooltip)
{
    area->resize(700, 400);
    area->show();
    QCoreApplication::processEvents();
    auto *label = area->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    ASSERT_NE(label, nullptr);
    ASSERT_LT(label->width(), label->fontMetrics().horizontalAdvance(kModeHelp));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), kModeHelp);
    area->resize(4000, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), kModeHelp);
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(PageStatus, AGonePageHearsNothing)
{
    Mesh *a = addBox({0, 0, 0}, {1, 1, 1});
    scene->selection = {a};
    Sigs::instance()->selectMeshes(scene->selection);
    area.reset();
    // The queued refresh and later announcements find no page.
    QCoreApplication::processEvents();
    Sigs::instance()->selectionCleared({});
    SUCCEED();
}

} // namespace
