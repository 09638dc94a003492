#pragma once

#include "../SchemeItemFrame.h"

#include <project/scheme/Pocket2DScheme.h>
#include <toolrec/RecommendationTypes.h>

#include <array>

class ProjectManager;
class QPushButton;
class ToolListWgt;
class UnitDoubleSpinBox;

// One 2D pocket of a scheme step: the closed outlines, start and end depth,
// and the roughing and clean-up tools the 2D rules propose, in a tool list the
// user may change. The two outline measures come from the work area at the
// end of each choice and go into the recommendation.
class Pocket2DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Pocket2DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                          const std::vector<std::string> &ids, const QList<Tool> &tools,
                          QWidget *parent = nullptr);
    ~Pocket2DSchemeItemWgt() override;

    Pocket2DScheme schemeInfo() const;
    void setSchemeInfo(const Pocket2DScheme &info);
    void refreshRecommendations();
    void updateHeight() override;
    float minCornerRadius() const { return m_minCornerRadius; }
    void setMinCornerRadius(float radius) { m_minCornerRadius = radius; }
    float minLineSpacing() const { return m_minLineSpacing; }
    void setMinLineSpacing(float spacing) { m_minLineSpacing = spacing; }
    ToolListWgt *toolList() const { return widget_tool; }
    QList<Tool> tools() const { return m_tools; }

    // Roughing first, then clean-up; an entry stays empty where the result has none.
    static std::array<RecommendedTool, 2> splitRoleEntries(const RecommendationResult &result);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btn_RecommendTool_clicked();
    void sltOnChooseObjEnded(bool bContour = false);

private:
    void initialise(const int &count, const std::vector<std::string> &ids,
                    const QList<Tool> &tools, double startDepth, double endDepth);
    // keepChoice 0 replace, 1 keep; notifyMode 0 interactive, 2 silent.
    void recommendTools(bool force, int keepChoice, int notifyMode);
    Recommendation2DRequest buildRecommendRequest() const;
    void fillToolRows(const RecommendationResult &result, int keepChoice);
    void resetToolRows();

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    UnitDoubleSpinBox *lineEdit_start_depth = nullptr;
    UnitDoubleSpinBox *lineEdit_end_depth = nullptr;
    QPushButton *btn_RecommendTool = nullptr;
    ToolListWgt *widget_tool = nullptr;
    QList<Tool> m_tools;
    float m_minCornerRadius = kSchemeNoValue;
    float m_minLineSpacing = kSchemeNoValue;
    bool m_pendingRefresh = true;
    bool m_loading = false;
};
