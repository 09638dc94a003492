#pragma once

#include <QWidget>

class LockerButton;
class ProjectManager;
class QCheckBox;
class QLabel;
class SimulationControls;

// What the 3D view shows during a toolpath preview.
struct PreviewDisplayFlags
{
    bool showToolPath = false;
    bool showMaterial = true;
    bool showTool = true;
    bool showModel = false;
    bool showTexture = true;
    bool quickRender = false;
};

// The side panel of a toolpath preview: the display options, each reported at once, and the
// Exit Preview button (Esc). GUI thread only.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    // The simulation shows the picture of `project`, which outlives the panel.
    explicit PreviewWidget(ProjectManager &project, QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // Sets the boxes (each change is signalled), then always reports the model box's state.
    void setDisplaySettings(const PreviewDisplayFlags &flags);
    // "Show Setting:" and the checked options joined with " | ", or "None".
    QString summaryText() const;
    bool isFolded() const;
    // The milling simulation of the previewed program.
    SimulationControls *simulation() const { return m_simulation; }

signals:
    void showToolPathChanged(bool show);
    void showMaterialChanged(bool show);
    void showToolChanged(bool show);
    void showTextureChanged(bool show);
    void showSpeedChanged(bool value);
    void onDisplayModelStateChanged(int state);
    void sigExitPreview();

private slots:
    void on_btnTxtExitPreview_clicked();
    void on_pushButton_fold_show_setting_clicked();

private:
    LockerButton *m_fold = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_options = nullptr;
    QCheckBox *m_toolPath = nullptr;
    QCheckBox *m_material = nullptr;
    QCheckBox *m_tool = nullptr;
    QCheckBox *m_model = nullptr;
    QCheckBox *m_texture = nullptr;
    QCheckBox *m_speed = nullptr;
    SimulationControls *m_simulation = nullptr;
};
