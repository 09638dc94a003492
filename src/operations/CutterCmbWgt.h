#pragma once

#include <project/Tool.h>

#include <QList>
#include <QWidget>

#include <functional>

class Paths;
class QCheckBox;
class QComboBox;
class QPushButton;

// One tool row: a drop-down of the tools that may replace the row's tool, a show box, an edit
// button that picks any tool from the library and a delete button. It reports the user's
// choice; the owner decides what happens to records. GUI thread only.
class CutterCmbWgt : public QWidget
{
    Q_OBJECT

public:
    // `record` (not owned, may be null) is the operation the row serves: a thread operation
    // takes thread tools only.
    explicit CutterCmbWgt(QWidget *parent = nullptr, Paths *record = nullptr);
    ~CutterCmbWgt() override;

    // The tools that may stand in for a tool in a row: the members of its library group that
    // fit the open project, as the library stores them. Empty hook: none. The program installs
    // it with the library.
    using CompatibleToolsFn = std::function<QList<Tool>(const Tool &tool)>;
    static CompatibleToolsFn &compatibleTools();
    // The stock material of the project whose cutting values a picked row's tool takes. Empty
    // hook: none, the tool keeps the values it has. The program installs it with the library.
    using MaterialFn = std::function<QString()>;
    static MaterialFn &projectMaterial();

    // Lists the candidates by name ("None" without any) and selects `tool` among them; the
    // tool is listed first when it is not a candidate. No signal.
    void resetCutterList(const Tool &tool, const QList<Tool> &candidates);
    // Selects the tool with that id without signals; adds it when it is not listed.
    void selectCutter(const Tool &tool);
    Tool currentCutter() const;
    void setShowCheckVisible(bool visible);
    void setDeleteVisible(bool visible);

signals:
    void sigCutterChanged(Tool cutterInfo);
    void sigDelete();
    void sigIsShowPath(bool bShow);

private:
    void chooseFromLibrary();

    QComboBox *m_combo = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QList<Tool> m_tools;
    Paths *m_record = nullptr;
};
