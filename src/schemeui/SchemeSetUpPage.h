#pragma once

#include <QWidget>

class CutterPathDesignArea;
class ProjectManager;
class ProjectBasicInfoLabelsWgt;
class ProjectBasicInfoWidget;
class QPushButton;

// The set-up page of the work area's side panel: the project set-up form and
// "Next", which leaves it for the operations list, whose top then shows the
// set-up summary with a way back. One per work area.
class SchemeSetUpPage : public QWidget
{
    Q_OBJECT

public:
    // The page of the area, made and placed on first use for `project`, which outlives it.
    static SchemeSetUpPage *of(ProjectManager &project, CutterPathDesignArea *area);
    // The page of the area when one was made, else null.
    static SchemeSetUpPage *existing(CutterPathDesignArea *area);

    // Fills the form from the project and shows the page.
    void showForProject();
    // Back to the operations list with the summary refreshed.
    void finishSetUp();

    ProjectBasicInfoWidget *form() const { return pageStockWgt; }
    ProjectBasicInfoLabelsWgt *summary() const { return m_summary; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SchemeSetUpPage(ProjectManager &project, CutterPathDesignArea *area);
    void storeStockSize(double length, double width, double height, double diameter, int shape);

    ProjectManager &m_project;
    CutterPathDesignArea *m_area = nullptr;
    ProjectBasicInfoWidget *pageStockWgt = nullptr;
    ProjectBasicInfoLabelsWgt *m_summary = nullptr;
    QPushButton *btnNext = nullptr;
};
