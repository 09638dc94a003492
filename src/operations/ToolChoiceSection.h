#pragma once

#include "PathParamSection.h"

#include <project/Tool.h>

#include <QList>
#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;

// The tools of an operation dialog: the chosen tools in machining order, a button that picks
// one from the tool library and one that removes the selected tool. Holds copies; the record
// gets them on Calculate.
class ToolChoiceSection : public QWidget, public PathParamSection
{
    Q_OBJECT

public:
    explicit ToolChoiceSection(QWidget *parent = nullptr);

    // Several tools (2D pocket, four-axis job) or one that each choice replaces.
    void setMultipleTools(bool multiple) { m_multiple = multiple; }
    // Tools a choice must satisfy; a refused tool is named by refusal().
    void setAcceptRule(std::function<bool(const Tool &)> rule) { m_accept = std::move(rule); }

    void setPathType(int type) override { m_type = type; }
    void loadPathParams(Paths *record) override;
    // Replaces the record's tools by copies of the chosen ones.
    void savePathParams(Paths *record) override;

    // False, after telling the user, when no tool is chosen or a chosen tool has no name.
    bool validateTools(Paths *record);
    const QList<Tool> &chosenTools() const { return m_tools; }
    // Numbered against the other operations of the project; refused tools are reported.
    bool addTool(const Tool &tool);
    void removeTool(int index);
    void retranslate();

signals:
    void sigToolNumberChanged();

private:
    void refreshList();

    QListWidget *m_list = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_remove = nullptr;
    QList<Tool> m_tools;
    Paths *m_record = nullptr;
    std::function<bool(const Tool &)> m_accept;
    bool m_multiple = false;
    int m_type = -1;
};
