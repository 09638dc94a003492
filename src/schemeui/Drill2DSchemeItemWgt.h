#pragma once

#include "SchemeItemFrame.h"
#include "SchemeToolAdvisor.h"

#include <project/scheme/Drill2DScheme.h>

class ProjectManager;
class CusComboBox;
class CutterCmbWgt;
class UnitDoubleSpinBox;

// One drilling operation on 2D circles: the circles, drill or mill them, the
// cutting-edge depth, and the tool the recommendation offers. A drill that no
// library tool fits switches the item to milling in an interactive run.
class Drill2DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Drill2DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                         const std::vector<std::string> &ids, const QList<Tool> &tools,
                         QWidget *parent = nullptr);
    ~Drill2DSchemeItemWgt() override;

    Drill2DScheme schemeInfo() const;
    void setSchemeInfo(const Drill2DScheme &info);
    void refreshRecommendations();
    void updateHeight() override;
    double minDiameter() const { return m_minDiameter; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void sltToolsChanged(QList<Tool> lstTools);
    void sltMachiningModelChanged(int index);
    void on_btn_RecommendTool_clicked();
    void sltOnChooseObjEnded(bool bContour = false);

private:
    void initialise(const int &count, const std::vector<std::string> &ids, const QList<Tool> &tools,
                    int method, double depth, const Tool &tool);
    // keepChoice 0 replace, 1 keep; notifyMode 0 interactive, 2 and 3 silent.
    void recommendTools(int keepChoice, int notifyMode);
    void refreshTrigger();
    DrillToolQuery buildRecommendInput() const;
    void clearToolSelection();
    void applyFirstRecommendedTool(const ToolAdvice &advice, bool keep);

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    CusComboBox *comboBox_machining_model = nullptr;
    UnitDoubleSpinBox *lineEdit_tip_depth = nullptr;
    CutterCmbWgt *widget_tool = nullptr;
    QList<Tool> m_tools;
    Tool m_currentTool;
    double m_minDiameter = 0.0;
    bool m_pendingRefresh = true;
    bool m_loading = false;
};
