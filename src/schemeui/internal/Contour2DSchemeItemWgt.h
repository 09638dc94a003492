/*
 * Declares the editor for one 2D contour entry, which passes in and out as a Contour2DScheme value
 * through setSchemeInfo and schemeInfo. Measurements of the outlines, the current tool and two
 * flags, for a pending recommendation and a restore, are kept in the item between calls.
 */
#pragma once

#include "../SchemeItemFrame.h"

#include <project/scheme/Contour2DScheme.h>
#include <toolrec/RecommendationTypes.h>

class ProjectManager;
class CusComboBox;
class CutterCmbWgt;
class QCheckBox;
class UnitDoubleSpinBox;

// One 2D contour of a scheme step: the outlines, depths, the side to cut on,
// tabs, cutting through the stock, and the one tool the 2D rules propose.
// The outlines are measured for the chosen side before each recommendation.
class Contour2DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Contour2DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                           const std::vector<std::string> &ids, const QList<Tool> &tools,
                           QWidget *parent = nullptr);
    ~Contour2DSchemeItemWgt() override;

    Contour2DScheme schemeInfo() const;
    void setSchemeInfo(const Contour2DScheme &info);
    void refreshRecommendations();
    void updateHeight() override;
    // Being const, it cannot remeasure the outlines, so updateContourMetrics has to run first when
    // the outlines or the side change.
    Recommendation2DRequest buildRecommendationRequest() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btn_RecommendTool_clicked();
    void on_chkSwitch_enable_tcut_toggled(bool checked);
    // The default argument makes moc register a form without parameters too, so a signal that
    // carries no bool can also be connected by name.
    void sltOnChooseObjEnded(bool bContour = false);

private:
    void setSchemeValues(int count, const std::vector<std::string> &ids, const QList<Tool> &tools,
                         double start, double end, bool tab, bool cutThrough, int side);
    void recommendTools(bool keepCurrent, int mode);
    void autoRecommend();
    void applyCutThrough(bool on);
    void updateContourMetrics(const std::vector<std::string> &names);
    void clearTool();

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    UnitDoubleSpinBox *lineEdit_start_depth = nullptr;
    UnitDoubleSpinBox *lineEdit_end_depth = nullptr;
    CusComboBox *comboBox = nullptr;
    QCheckBox *chkSwitch_enable_tab = nullptr;
    QCheckBox *chkSwitch_enable_tcut = nullptr;
    CutterCmbWgt *widget_tool = nullptr;
    QList<Tool> m_appliedTools;
    Tool m_currentTool = noTool();
    // Both measurements start at kSchemeNoValue, which stands for no measurement yet.
    float m_minCornerRadius = kSchemeNoValue;
    float m_minLineSpacing = kSchemeNoValue;
    // Starts true, so a new item still owes its first recommendation.
    bool m_recommendPending = true;
    bool m_restoring = false;
};
