#pragma once

#include "OperationRunConfig.h"

#include <machine/CNCStatus.h>

#include <QDialog>
#include <QPoint>
#include <QRectF>

#include <functional>

class MapPatternWidget;
class MenuTitleWdg;
class OperationDetailsCfgWorkOriginDlg;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// How the next job runs on the machine: the work origin, margin trace, Z probe and bed
// levelling with a bed map beside them, and on a second page the assist switches. Run emits
// one OperationRunConfig; origins leave through sigWorkOriginConfigured for the owner's origin
// route, switch commands through sigExecCommand. The program's bounds are the snapshot the
// owner took after its load, never a table other viewers write. GUI thread only.
class OperationDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    using StatusSource = std::function<CNCStatus()>;
    // Opens the Z-probe settings with the current reference and offsets; the settings come
    // back through onZProbeAnchorConfigured. Unset: the Config button does nothing.
    using ZProbeOpener = std::function<void(QWidget *parent, int anchor, double dx, double dy)>;
    // Opens the levelling settings for the program's XY area (xmin, ymin)-(xmax, ymax); the
    // settings come back through onLevelingConfigured.
    using LevelingOpener = std::function<void(QWidget *parent, QRectF area)>;

    enum Mode
    {
        RunMode = 0,
        MarginMode = 1,
        ZProbeMode = 2,
        LevelingMode = 3
    };

    explicit OperationDetailsDlg(QWidget *parent = nullptr, StatusSource status = {});
    ~OperationDetailsDlg() override;

    // The loaded program's XY bounds, left = xmin, top = ymin, right = xmax, bottom = ymax;
    // a null rectangle when none is loaded.
    void setProgramBounds(const QRectF &bounds);
    void setFourAxis(bool bFourAxis);
    bool isFourAxis() const { return bFourAxis; }
    // Readies the dialog from the machine status for a Mode.
    void prepareForMode(int mode);
    int mode() const { return nMode; }
    void setZProbeOpener(ZProbeOpener opener) { zProbeOpener = std::move(opener); }
    void setLevelingOpener(LevelingOpener opener) { levelingOpener = std::move(opener); }
    OperationDetailsCfgWorkOriginDlg *workOriginDialog() const { return m_workOriginDlg; }
    MapPatternWidget *bedMap() const { return m_map; }
    // The record Run would send now.
    OperationRunConfig runConfig() const;
    // The job outline and the margin rectangle moved with the work origin, machine mm.
    QRectF jobBox() const { return m_jobBox; }
    QRectF marginRect() const { return m_marginRect; }

signals:
    void sigRunAllConfig(OperationRunConfig stconfigInfo, bool bBuffer);
    void sigExecCommand(QString cmd);
    void sigWorkOriginConfigured(int anchorIndex, double x, double y);

public slots:
    void onZProbeAnchorConfigured(int selectedAnchor, double dx, double dy);
    void onAnchorConfigured(int anchorIndex, double x, double y);
    void onLevelingConfigured(int nx, int ny, int nHeight);

private slots:
    void on_btnImgCloseWindow_clicked();
    void on_btnBrdrConfigSetWorkOrigin_clicked();
    void on_btnBrdrConfigAutoZProbe_clicked();
    void on_btnBrdrConfigAutoLeveling_clicked();
    void on_pushButton_Details_Close_clicked();
    void on_btnTxtMain_Details_Run_clicked();
    void on_chkSwitch_AutoBedClean_clicked(bool checked);
    void on_chkSwitch_AutoBlow_clicked(bool checked);
    void on_chkSwitch_AutoVacuum_clicked(bool checked);
    void on_chkSwitch_AutoExtOut_clicked(bool checked);
    void on_chkSwitch_AutoStaticElecRemoval_clicked(bool checked);
    void on_chkSwitch_AutoDelayRecord_clicked(bool checked);
    void on_checkBox_level_clicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void layOutMap();
    void updateMarginDisplay();
    void writeFixedZProbeSummary(const CNCStatus &status);
    void writeWorkOriginSummary();
    void writeZProbeSummary();
    void writeLevelingSummary();
    void setRunTexts(bool assistPage);
    void sendAssist(int row, bool checked);

    StatusSource status;
    ZProbeOpener zProbeOpener;
    LevelingOpener levelingOpener;
    OperationDetailsCfgWorkOriginDlg *m_workOriginDlg = nullptr;
    MapPatternWidget *m_map = nullptr;
    QRectF m_bounds;
    QRectF m_jobBox;
    QRectF m_marginRect;
    bool bMarginFromAnchor = false;
    int nMode = RunMode;
    QPoint dragOffset;
    bool dragging = false;
    int nWorkOriginAnchor = 1;
    double dWorkOriginX = 0;
    double dWorkOriginY = 0;
    bool bEmitWorkOrigin = true;
    bool bFourAxis = false;
    int nZProbeAnchor = 2;
    double dZProbeDx = 0;
    double dZProbeDy = 0;
    double dZProbeOffsetX = 0;
    double dZProbeOffsetY = 0;
    int nXPoints = 5;
    int nYPoints = 5;
    int nHeight = 5;
    QString strRunText;
    bool bHasAssistPage = false;
    // Summaries are kept as values so a language change rewrites them.
    bool zProbeFixed = false;
    QPointF zProbeFixedPoint;
    bool zProbeLevelled = false;

    MenuTitleWdg *widget_title = nullptr;
    QLabel *label_Operation_Details = nullptr;
    QPushButton *btnImgCloseWindow = nullptr;
    QLabel *label_2 = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *widget_setWorkOrigin = nullptr;
    QWidget *widget_scanMargin = nullptr;
    QWidget *widget_zProbe = nullptr;
    QWidget *widget_autoLevel = nullptr;
    QPushButton *pushButton_SetWorkOrigin = nullptr;
    QPushButton *btnBrdrConfigSetWorkOrigin = nullptr;
    QLabel *label_workOrigin = nullptr;
    QPushButton *pushButton_ScanMargin = nullptr;
    QCheckBox *checkBox_scanMargin = nullptr;
    QPushButton *pushButton_AutomaticZAxis = nullptr;
    QCheckBox *checkBox_ZProbe = nullptr;
    QLabel *label_ZProbe = nullptr;
    QPushButton *btnBrdrConfigAutoZProbe = nullptr;
    QPushButton *pushButton_AutoLeveling = nullptr;
    QCheckBox *checkBox_level = nullptr;
    QPushButton *btnBrdrConfigAutoLeveling = nullptr;
    QLabel *label_level = nullptr;
    static constexpr int kAssistCount = 6;
    QWidget *assistRows[kAssistCount] = {};
    QLabel *assistLabels[kAssistCount] = {};
    QCheckBox *assistSwitches[kAssistCount] = {};
    QPushButton *pushButton_Details_Close = nullptr;
    QPushButton *btnTxtMain_Details_Run = nullptr;
};
