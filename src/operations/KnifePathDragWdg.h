#pragma once

#include <QPoint>
#include <QSize>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class ChooseObjBtnWgt;
class CutterCmbWgt;
class FieldSection;
class Tool;
class Paths;
class ProjectManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// One operation of the operations list: a header with the collapse arrow, the sequence
// number, the name, the show box and the copy, details and delete buttons, above a body with
// the operation type's quick edits, its tools and the Generate button. Edits write the record
// at once, mark its toolpath as not generated and the project modified. The record is owned
// by the project. GUI thread only.
class KnifePathDragWdg : public QWidget
{
    Q_OBJECT

public:
    // project: the open project holding the record, which outlives the card.
    explicit KnifePathDragWdg(ProjectManager &project, QWidget *parent = nullptr);
    ~KnifePathDragWdg() override;

    // A null record changes nothing.
    void setPathInfo(Paths *record);
    Paths *pathInfo() const { return m_record; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void setDisplayName(const QString &text);
    void refreshPathName();
    void setSeqNum(const QString &text);
    QString seqNum() const;
    void refreshToolRows();
    // The record's toolpath state and the Generate button's icon: 1 generated, 2 failed.
    void setPathState(int state);
    // The quick edits of the record's type.
    FieldSection *quickEdits() const { return m_quick; }
    void updateCardHeight();

    // The tool rows, top to bottom.
    QList<CutterCmbWgt *> toolRows() const;
    // The card's object chooser ("wgtChooseObj").
    ChooseObjBtnWgt *chooser() const { return m_chooser; }
    // The work area's picks for this card's record; ids that differ from the chooser's mark
    // the toolpath as not generated and the project modified.
    void endChooseObj(const std::vector<std::string> &lstObjID, int nCount, bool bEnd);

signals:
    void sigDeleteWdg();
    void sigHeightChanged(QSize size);
    void sigExpandChanged(bool isExpand);
    void sigShowPathInfoWgt(Paths *pPathInfo);
    void sigCopyPathInfoWgt(Paths *pPathInfo);
    void sigApplyPath(Paths *pPathInfo);
    void sigIsShowCutterPath(std::string strPathID, std::vector<int> vecCutterIndex, bool bShow);
    void activationChanged(bool active);
    void sigToolNumberChanged();
    // Relayed from the object chooser.
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObj();
    void sigGenerateContour();
    void sigClearContour();
    void sigCloseChooseDlg();
    void sigEnableMenuList(bool bEnable);

public slots:
    void sltChangDisplayState(bool state);
    void sltChangExpandState(bool expand);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshDetailEnabled();
    void buildQuickEdits(int type);
    void refreshStyle();
    void onQuickEdit(const QString &objectName, double value);
    void installActivationFilter(QWidget *widget);
    CutterCmbWgt *addToolRow(int toolIndex);
    void sltCurCutterChanged(CutterCmbWgt *row, const Tool &cutterInfo);
    void sltDeleteCutter(CutterCmbWgt *row);
    void renameWithToolPrefix();
    void connectChooser();

    ProjectManager &m_project;
    Paths *m_record = nullptr;
    bool m_collapsed = false;
    bool m_active = false;
    int m_expandedHeight = 0;
    unsigned long m_lastPressTime = 0;
    QPoint m_lastPressAt;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QCheckBox *m_arrow = nullptr;
    QLabel *m_seq = nullptr;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_detail = nullptr;
    QPushButton *m_delete = nullptr;
    FieldSection *m_quick = nullptr;
    QLabel *m_toolTitle = nullptr;
    QListWidget *m_tools = nullptr;
    QPushButton *m_apply = nullptr;
    ChooseObjBtnWgt *m_chooser = nullptr;
};
