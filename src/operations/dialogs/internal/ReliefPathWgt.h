#pragma once

#include "../../BasePathWgt.h"

class ProjectManager;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The parameter dialog of the 3D Relief operation (Relief3DPath records).
class ReliefPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit ReliefPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

    // The rest-machining block: earlier operations whose leftover material this relief
    // machines. Built on every load; the form keeps it hidden.
    QWidget *restBlock() const { return m_restBlock; }
    QCheckBox *restSwitch() const { return m_restSwitch; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QScrollArea *restListArea() const { return m_listScroll; }
    QList<QCheckBox *> restSourceBoxes() const;
    QString restTip() const;

protected:
    void loadOwnValues(Paths *record) override;
    void saveOwnValues(Paths *record) override;

private:
    void buildRestList(Paths *record);
    void updateSelectAllState();
    void updateRestTip();
    void sltSelectAllStateChanged(int state);
    void on_pushButton_fold_Rest_clicked();
    void on_chkSwitchRest_stateChanged(int state);

    QWidget *m_restBlock = nullptr;
    QPushButton *m_foldRest = nullptr;
    QLabel *m_restTip = nullptr;
    QCheckBox *m_restSwitch = nullptr;
    QWidget *m_pathList = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QWidget *m_listBody = nullptr;
    bool m_restExpanded = false;
};
