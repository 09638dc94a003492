// The bed diagram in the monitor panel as the job set-up draws into it, and the camera
// calibration page, in English and in Simplified Chinese. With FENRIK_SCREENSHOT_DIR set the pictures are written there.

#include "../jobui/ProgramExtents.h"

#include <camera/VideoOverlayWidget.h>
#include <camera/VideoStreamManager.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <jobui/MachineDiagramWidget.h>

#include <machine/CNCStateManager.h>
#include <widgets/WidgetResources.h>

#include <support/LanguageScreens.h>

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The legend and size label are painted, so the widget text checks do not see them.
class MachineDiagramScreens : public fenrik::test::LanguageScreens
{
protected:
    // Pending events run between showing and saving, so that layout and painting are done when the
    // picture is taken.
    void show(QWidget &panel, const QString &name)
    {
        panel.show();
        QApplication::processEvents();
        fenrik::test::saveScreenshot(&panel, name, GetParam());
    }
    void expectLegendTranslated(const MachineDiagramWidget &diagram)
    {
        // In English a translation may equal its source text, so the inequality below holds a
        // meaning only for Chinese.
        if (GetParam() != QLatin1String("zh_CN"))
            return;
        // The rows come from the renderer for the diagram's present state, so just the entries
        // that belong to this picture are compared.
        for (const char *row : DiagramRenderer::legendRows(diagram.diagramState()))
            EXPECT_NE(QCoreApplication::translate("QObject", row), QLatin1String(row)) << row;
    }
};

TEST_P(MachineDiagramScreens, SetUpOnTheBedAndOnTheRotaryModule)
{
    // The state manager is shared by the whole process, so leftovers of other tests are cleared
    // before the anchor is configured.
    CNCStateManager::instance().resetStatus();
    CNCStateManager::instance().parseConfigText(
        QStringLiteral("coordinate.anchor1_x = -360\ncoordinate.anchor1_y = -234\n"));
    setProgramExtents(0, 0, 120, 80);
    registerWidgetResources();
    // The panel's clock stands still at 0, which keeps time out of the pictures.
    ControlWidgetDisplayPanel panel(nullptr, [] { return qint64(0); });
    panel.resize(1100, 680);
    MachineDiagramWidget *diagram = panel.machineDiagram();
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is two parents up
    // from the diagram.
    auto *tabs = qobject_cast<QTabWidget *>(diagram->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(diagram);

    // The status goes in first; the origin and overlays set below then stand as given.
    diagram->updateFromStatus();
    diagram->setTrackMachineOrigin(false);
    // This is 60 in X and 34 in Y from the configured anchor (-360, -234), so the 120 x 80 program
    // reaches to (-180, -120).
    diagram->setWorkOrigin(QPointF(-300, -200), true);
    diagram->setPlacementPoint(QPointF(-200, -120));
    diagram->setTargetAreaVisible(true);
    diagram->setToolpathAreaVisible(true);
    StockOverlay stock;
    stock.visible = true;
    stock.rect = QRectF(0, 0, 150, 100);
    diagram->setStockRelative(stock);
    diagram->setAutoLevelGrid(4, 3);
    diagram->setAutoLevelVisible(true);
    diagram->setZProbeFollowsJob();
    diagram->setZProbeVisible(true);
    diagram->setActiveAnchor(1);
    show(panel, QStringLiteral("monitor_bed_diagram"));
    // Also guards the next check, whose loop would pass without comparing anything if the legend
    // were empty.
    EXPECT_EQ(DiagramRenderer::legendRows(diagram->diagramState()).size(), 5u);
    expectLegendTranslated(*diagram);

    // The second picture reuses the same panel, so whatever is not changed here carries over from
    // the first.
    diagram->setRotaryMode(true);
    diagram->clearStockOverlay();
    diagram->setLegendMode(1);
    show(panel, QStringLiteral("monitor_bed_diagram_rotary"));
    expectLegendTranslated(*diagram);
    // Extents and machine state outlive the panel; both are put back for the next language and the
    // tests after it.
    setProgramExtents(0, 0, 0, 0);
    CNCStateManager::instance().resetStatus();
}

TEST_P(MachineDiagramScreens, VisionCalibrationPage)
{
    registerWidgetResources();
    ControlWidgetDisplayPanel panel(nullptr, [] { return qint64(0); });
    panel.resize(1100, 680);
    auto *stack = panel.findChild<QStackedWidget *>(QStringLiteral("stackedWidget_control"));
    auto *page = panel.findChild<QWidget *>(QStringLiteral("page_visionCal"));
    ASSERT_TRUE(stack && page);
    // Switching the stack directly shows the page without a connected camera machine.
    stack->setCurrentWidget(page);
    show(panel, QStringLiteral("monitor_vision_calibration"));
    // The page's own texts fit and are translated.
    static const QRegularExpression neutral(QStringLiteral("^$"));
    // The pattern matches only an empty text, so it names none of the page's words as neutral.
    shoot(page, QStringLiteral("monitor_vision_calibration_page"), neutral);
}

TEST_P(MachineDiagramScreens, CameraViewOverThePreview)
{
    registerWidgetResources();
    ControlWidgetDisplayPanel panel(nullptr, [] { return qint64(0); });
    panel.resize(1100, 680);
    auto *box = panel.findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    auto *stream = panel.findChild<VideoStreamManager *>(QStringLiteral("videoStreamManager"));
    auto *overlay = panel.findChild<VideoOverlayWidget *>(QStringLiteral("videoOverlay"));
    ASSERT_TRUE(box && stream && overlay);
    // The check box can be used only once the camera is offered; this picture has it offered but
    // still off.
    panel.onShowVideo(true);
    show(panel, QStringLiteral("monitor_camera_offered"));
    static const QRegularExpression neutral(QStringLiteral("^$"));
    shoot(box, QStringLiteral("monitor_camera_checkbox"), neutral);

    // The fake stream connects, with no picture yet; then sends a frame. No real stream is
    // started, so nothing from the network clears the picture before the shot.
    box->setChecked(true);
    emit stream->connectionStatusChanged(true);
    // The picture area must already show while no frame has come.
    EXPECT_TRUE(overlay->isVisible());
    show(panel, QStringLiteral("monitor_camera_no_signal"));
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(QColor(40, 90, 60));
    {
        // The inner block ends the painter before the frame is copied and compared.
        QPainter painter(&frame);
        painter.fillRect(QRect(200, 100, 240, 160), QColor(200, 170, 120));
    }
    emit stream->newFrameReceived(frame);
    // QImage compares size and pixels, so the overlay has to keep the frame unscaled.
    EXPECT_EQ(overlay->frame(), frame);
    show(panel, QStringLiteral("monitor_camera_frame"));
}

// Runs every test above once per language; the last argument makes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Languages, MachineDiagramScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         fenrik::test::LanguageScreens::languageName);

} // namespace
