#pragma once

#include <project/Tool.h>

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

// One tool row: a drop-down of the tools that may replace the row's tool, a show box and a
// delete button. It reports the user's choice; the owner decides what happens to records.
// GUI thread only.
class CutterCmbWgt : public QWidget
{
    Q_OBJECT

public:
    explicit CutterCmbWgt(QWidget *parent = nullptr);
    ~CutterCmbWgt() override;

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
    QComboBox *m_combo = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_delete = nullptr;
    QList<Tool> m_tools;
};
