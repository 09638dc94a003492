#pragma once

#include "../SchemeItemFrame.h"

#include <project/scheme/Chamfer2DScheme.h>
#include <toolrec/RecommendationTypes.h>

class ProjectManager;
class CutterCmbWgt;
class QButtonGroup;
class QRadioButton;
class UnitDoubleSpinBox;

// One 2D chamfer of a scheme step: the outlines, start and end depth, the side of the
// chamfer, and the one chamfer tool the library offers for the chamfer's depth. GUI thread only.
class Chamfer2DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Chamfer2DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                           const std::vector<std::string> &ids, const QList<Tool> &tools,
                           QWidget *parent = nullptr);
    ~Chamfer2DSchemeItemWgt() override;

    Chamfer2DScheme schemeInfo() const;
    void setSchemeInfo(const Chamfer2DScheme &info);
    // direction 1 inside, anything else outside.
    void setSchemeValues(int count, const std::vector<std::string> &ids, const QList<Tool> &tools,
                         double start, double end, int direction, const Tool &tool);
    // The step's refresh: keeps the user's tool when it is still offered.
    void updateRecommendation();
    void updateHeight() override;
    CutterCmbWgt *toolRow() const { return widget_tool; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btn_RecommendTool_clicked();

private:
    void recommendTools(bool keepCurrent, int mode);
    void depthChanged();
    void recommendUnlessRestoring(bool keepCurrent);

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    UnitDoubleSpinBox *lineEdit_start_depth = nullptr;
    UnitDoubleSpinBox *lineEdit_end_depth = nullptr;
    QRadioButton *radioButton_in = nullptr;
    QRadioButton *radioButton_out = nullptr;
    QButtonGroup *m_directions = nullptr;
    CutterCmbWgt *widget_tool = nullptr;
    Tool m_currentTool = noTool();
    bool m_recommendPending = true;
    bool m_restoring = false;
};
