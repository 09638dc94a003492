#pragma once

#include "PathSectionWidget.h"

#include <project/Tool.h>

#include <QList>

#include <functional>

class ProjectManager;
class QCheckBox;
class QListWidget;
class QToolButton;

// The tools of an operation and their cutting values. Single-tool types replace the one tool
// on each choice; types 0 (any number), 15 (at most three: rough, middle, finish) and 16 (at
// most two) keep a list. Works on copies: the record gets them from selectedTools() after
// validateTools() has brought the tool numbers of the whole project into line.
class PathToolWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    // Tool numbers are kept in line across the records of project, and the machine of
    // project bounds the spindle speed shown.
    explicit PathToolWidget(ProjectManager &project, QWidget *parent = nullptr);
    ~PathToolWidget() override;

    // The records tool numbers are kept unique across; empty: every record of the project.
    static std::function<QList<Paths *>()> &projectPathsHook();

    // The uniform section entry points: the record's tools by the type's mode, and back as
    // copies (the record deletes the tools it held). Dialogs call validateTools() first.
    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;

    void setTool(const Tool *tool, Paths *record);
    void setToolList(QList<Tool *> tools, Paths *record);
    // New copies in list order; the caller owns them.
    QList<Tool *> selectedTools() const;
    const QList<Tool> &tools() const { return m_tools; }
    // False after telling the user; on true every record holds the section's tool numbers.
    bool validateTools(Paths *record);

    void setSideAllowance(double value);
    void setBottomAllowance(double value);
    double sideAllowance() const;
    double bottomAllowance() const;
    void setMultipleDepths(bool checked);
    bool isMultipleDepths() const;
    void setPocketChecked(bool checked);
    bool isPocketChecked() const;
    bool hasNonZeroCuttingValues() const;
    double drillDiameter() const;
    double plungeRate() const;
    double threadAngle() const;
    double threadPitch() const;
    double threadSize() const;

    // The user's actions, also for tests.
    void chooseTool();
    void addTool();
    void deleteTool();
    void moveUp();
    void moveDown();

    static double cuttingDiameter(const Tool &tool);

signals:
    void sigHeightChanged(int height);
    void sigPocketClicked(bool checked);
    void sigToolNumberChanged();

protected:
    void selectRows(int type) override;
    QString foldSummary(const QString &defaultSummary) const override;
    void prepareBodyHeight() override;
    void changeEvent(QEvent *event) override;

private:
    bool isToolTypeAccepted(const Tool &tool);
    ProjectManager &m_project;
    void numberNewTool(Tool &tool, const Tool *replaced);
    void showToolValues(const Tool &tool);
    void rebuildNames();
    void updateMoveButtons();
    void adjustListHeight();
    void scheduleListHeight();
    void onSelectionChanged();
    Tool *rowTool();
    void writeRowValue(const QString &box);
    void onStepOverEdited();
    void applyMultipleDepths(bool checked);
    QList<Paths *> projectPaths() const;
    void retranslate();
    bool isListType() const;

    QWidget *m_listBlock = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_moveButtons = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_toolName = nullptr;
    QPushButton *m_choose = nullptr;
    QCheckBox *m_multipleDepths = nullptr;
    QLabel *m_finishingTips = nullptr;
    QCheckBox *m_pocket = nullptr;
    struct Row
    {
        QLabel *label;
        UnitDoubleSpinBox *box;
    };
    Row m_diameter, m_threadAngle, m_threadSize, m_threadPitch, m_drillDiameter, m_stepOver,
        m_stepDown, m_feedRate, m_plungeRate, m_spindleSpeed, m_toolNumber, m_sideAllowance,
        m_bottomAllowance;

    QList<Tool> m_tools;
    QList<int> m_itemIds;
    int m_itemCounter = 0;
    QString m_names;
    Paths *m_record = nullptr;
};
