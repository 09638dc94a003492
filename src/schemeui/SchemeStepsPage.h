#pragma once

#include <QWidget>

class CutterPathDesignArea;
class ProjectManager;
class QPushButton;
class QStackedWidget;
class SchemeStepWidget;
struct SchemeStepConfig;

// The scheme steps of the open project on the work area's side panel, one
// step at a time, after the set-up page: "Previous" and "Next" walk them, and
// "Next" on the last step checks the items, writes every step into the
// project and goes on to the operations list. One per work area.
class SchemeStepsPage : public QWidget
{
    Q_OBJECT

public:
    // The page of the area, made and placed on first use for `project`, which outlives it.
    static SchemeStepsPage *of(ProjectManager &project, CutterPathDesignArea *area);
    // The page of the area when one was made, else null.
    static SchemeStepsPage *existing(CutterPathDesignArea *area);

    SchemeStepWidget *addStep(const SchemeStepConfig &config);
    // A ready-made scheme page (the rotary relief form) taken into the stack after the steps;
    // the stack owns it.
    void addPage(QWidget *page);
    void clearSteps();
    // The stack holds exactly `order`, in that order; pages left out are deleted later. No
    // page change is told while it is rebuilt.
    void arrangeSteps(const QList<SchemeStepWidget *> &order);
    int stepCount() const;
    SchemeStepWidget *step(int index) const;
    SchemeStepWidget *currentStep() const;
    // Shows the first step; false when there is none.
    bool showFirstStep();
    void saveAllSteps();
    // Shows the step at `index` (from 0) on the side panel.
    void showStepAt(int index);
    // The stored id of a 3D milling page (0 the set-up page, then the steps), so that a
    // reopened project finds its page even when the hole steps came or went; empty for
    // pages without one and indexes out of range.
    QString pageIdAt(int pageIndex) const;
    // The page of a stored id: 0 for the set-up page, else the first step that has it, -1
    // when none has it or the id is empty.
    int indexOfPageId(const QString &id) const;
    // Writes the shown page (0 the set-up page) into the project: its index and, for a 3D
    // milling project, its id. `steps` may be null when only the set-up page exists.
    static void rememberShownPage(ProjectManager &project, const SchemeStepsPage *steps,
                                  int pageIndex);

signals:
    // Every step is written into the project and the operations list shows.
    void sigStepsFinished();
    // "Previous" on the first step.
    void sigBackToSetUp();

private:
    SchemeStepsPage(ProjectManager &project, CutterPathDesignArea *area);
    void goNext();
    // The four-axis relief page needs a roughing tool and its objects before generating.
    bool checkReliefPage();
    void goPrevious();
    void showStep(int index);
    // The menu list is off while the steps show (a board's pages keep their own rules).
    void followShownPage();

    ProjectManager &m_project;
    CutterPathDesignArea *m_area = nullptr;
    QStackedWidget *m_stack = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
};
