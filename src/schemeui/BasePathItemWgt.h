#pragma once

#include "SchemeItemFrame.h"

#include <project/scheme/BaseScheme.h>
#include <toolrec/RecommendationTypes.h>

class ProjectManager;
class QHBoxLayout;
class QPushButton;
class ToolListWgt;
struct RecommendationErrorCollector;

// The generic item of a relief scheme step: the objects, a "Recommended tools" button and a
// list of tools, one row per tool. A finishing item takes the finishing tool of its list row;
// the others ask the rules for the item's stage (strMode). GUI thread only.
class BasePathItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    BasePathItemWgt(ProjectManager &project, const QString &title, const int &count,
                    const std::vector<std::string> &ids, const QList<Tool> &tools,
                    QWidget *parent = nullptr);
    ~BasePathItemWgt() override;

    // The chooser shows the objects as a finished choice; the list selects the tools.
    void setSchemeData(const int &count, const std::vector<std::string> &ids,
                       const QList<Tool> &tools);
    void setSchemeInfo(const BaseScheme &info);
    // The chooser's objects and the applied tools; no faces.
    BaseScheme schemeInfo() const;
    QList<Tool> tools() const;
    QList<RecommendedTool> toolChoices() const;
    void setToolChoices(const QList<RecommendedTool> &choices);
    void selectTools(const QList<Tool> &tools);
    QList<Tool> appliedTools() const { return m_appliedTools; }
    ToolListWgt *toolList() const { return widget_tool; }
    // mode 0 the user asked, 1 batch creation (failures go to `collector` when given), 2 and 3
    // silent. A failure leaves the tools as they were.
    void recommendTools(int mode, RecommendationErrorCollector *collector = nullptr);
    void updateHeight() override;

public slots:
    void sltChangDisplayState(bool state);

private slots:
    void on_btn_RecommendTool_clicked();

private:
    void applyChoices(const QList<RecommendedTool> &choices);
    void recommendFinishingTool(int mode);
    // The item's row in the list widget holding it; 0 outside one.
    int listRow() const;

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btn_RecommendTool = nullptr;
    ToolListWgt *widget_tool = nullptr;
    QList<Tool> m_appliedTools;
};
