#pragma once

// The scheme page of a four-axis relief project: the models to carve, the automatic tab and
// its cone-frustum size, and the roughing and finishing tools. Every edit goes straight into
// the open project's four-axis relief record, so the page keeps no state of its own beyond
// the rows' tools. GUI thread only.

#include "BaseItem.h"

#include <toolrec/RecommendationTypes.h>
#include <toolrec/ToolRecommendationAPI.h>

#include <QList>
#include <QWidget>

#include <string>
#include <vector>

class ChooseObjBtnWgt;
class ProjectManager;
class CusComboBox;
class CutterCmbWgt;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TooltipLabel;
class UnitDoubleSpinBox;
struct Relief4DSchemeInfo;

class Relief4DSchemeWgt : public QWidget, public BaseItem
{
    Q_OBJECT

public:
    // project: the open project whose rotary relief scheme the page edits, which outlives it.
    explicit Relief4DSchemeWgt(ProjectManager &project, QWidget *parent = nullptr);
    ~Relief4DSchemeWgt() override;

    // Clears both tool lists; with `reload` fills the page again from the project record.
    void loadFromProject(bool reload);
    void calculateTools();
    // The support sizes of the project record into their boxes, nothing stored back.
    void showSupportSizes();
    void setChosenObjects(const std::vector<std::string> &ids, int count, bool finished,
                          bool updateChooser);
    std::vector<std::string> selectedObjectIds() const;
    bool hasRoughingTools() const;
    bool hasChosenObjects() const;

    QList<Tool> roughTools;
    QList<Tool> fineTools;

signals:
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigUpdateSupport();
    void sigRoughCutterListChanged();

private slots:
    void on_btnAddRoughCutter_clicked();
    void on_btnAddFineCutter_clicked();
    void on_cmbBasePosition_currentIndexChanged(int index);
    void on_btnTxtGenerateCutter_clicked();
    void sltDeleteCutter();
    void sltCurCutterChanged(Tool cutterInfo);
    void on_chkEnableTailstock_toggled(bool checked);
    void on_chkSmoothing_toggled(bool checked);
    void on_chkSwitch_AutoTab_toggled(bool checked);
    void sltClearChooseObjs();

private:
    Relief4DSchemeInfo &record() const;
    void markModified() const;
    void buildUi();
    void retranslateUi();
    void changeEvent(QEvent *event) override;
    void storeChosenObjects(const std::vector<std::string> &ids, int count);
    void sizeEdited(UnitDoubleSpinBox *box, double &field);
    void addToolRow(const RecommendedTool &entry, QListWidget *list, bool roughing,
                    const Tool *preselected = nullptr);
    void addRowLikeLast(QListWidget *list, bool roughing);
    void restoreToolRows(const QList<Tool> &rough, const QList<Tool> &fine);
    void clearAllRows();
    void removeRow(QListWidget *list, QList<Tool> &own, QList<RecommendedTool> &choices,
                   QList<Tool> &stored, int index);
    static void clearRows(QListWidget *list);
    static void fitListHeight(QListWidget *list);
    static int rowIndex(QListWidget *list, const QObject *row);
    RecommendationResult roughingRecommendation(ReachShortfall *shortfall);

    ProjectManager &m_project;
    // The choice each row was filled from, row for row.
    QList<RecommendedTool> m_roughChoices;
    QList<RecommendedTool> m_fineChoices;

    QLabel *label_Work_Relief4d = nullptr;
    QLabel *label_4dimage = nullptr;
    QLabel *label_desc_4d = nullptr;
    QLabel *label_descDetail_4d = nullptr;
    QLabel *label_8 = nullptr;
    UnitDoubleSpinBox *dspbReservedHeight = nullptr;
    QLabel *label_5 = nullptr;
    CusComboBox *cmbBasePosition = nullptr;
    QLabel *label_3 = nullptr;
    ChooseObjBtnWgt *wgtChooseObj = nullptr;
    QLabel *label_17 = nullptr;
    QCheckBox *chkSwitch_AutoTab = nullptr;
    QWidget *widgetAutoTab = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *label_4 = nullptr;
    UnitDoubleSpinBox *dspbDiameter1 = nullptr;
    QLabel *label_6 = nullptr;
    UnitDoubleSpinBox *dspbDiameter2 = nullptr;
    QLabel *label_7 = nullptr;
    UnitDoubleSpinBox *dspbLength = nullptr;
    QCheckBox *chkEnableTailstock = nullptr;
    QCheckBox *chkSmoothing = nullptr;
    QPushButton *btnTxtGenerateCutter = nullptr;
    TooltipLabel *label = nullptr;
    QPushButton *btnAddRoughCutter = nullptr;
    QListWidget *lwRoughCutter = nullptr;
    TooltipLabel *label_2 = nullptr;
    QPushButton *btnAddFineCutter = nullptr;
    QListWidget *lwFineCutter = nullptr;
};
