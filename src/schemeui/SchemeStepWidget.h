#pragma once

#include "SchemeStrategy.h"

#include <QWidget>

#include <string>
#include <vector>

class BaseDragDropListWidget;
class BasePathItemWgt;
class ImagePulseHighlighter;
class Paths;
class ProjectManager;
class QLabel;
class QListWidgetItem;
class QPushButton;
class SchemeItemFrame;

// One step of a machining scheme on the work area's side panel: the step's
// name, picture and description, "Add Path", and the list of its scheme items
// (one per toolpath of the step's operation type). Creates, deletes and
// renumbers the items, marks the active one, and writes them into and reads
// them from the project's scheme list of the step. GUI thread only.
class SchemeStepWidget : public QWidget
{
    Q_OBJECT

public:
    // project: the open project whose scheme lists the step's items edit, which outlives the
    // step.
    SchemeStepWidget(ProjectManager &project, const SchemeStepConfig &info,
                     QWidget *parent = nullptr);
    ~SchemeStepWidget() override;

    // Whether steps of the operation type have scheme items to show.
    static bool hasItems(int type);
    // The same for a step of a project kind: the 3D relief scheme also has 3D contour items.
    static bool hasItems(int type, int kind);

    // A new item of the step's type at the end of the list, or null for types
    // without items.
    SchemeItemFrame *createItem();
    void setActiveItem(QWidget *item);
    bool selectItem(int row);
    void renumberItems();
    void clearItems();
    void refreshItemHeights();
    bool isStep(int type, bool finishing) const;
    int stepType() const { return m_type; }
    int schemeKind() const;
    bool isFinishing() const { return m_finishing; }
    void setDefaultSelection(const std::vector<std::string> &ids, int count);
    void pulseStepImage();

    int itemCount() const;
    SchemeItemFrame *itemAt(int row) const;
    QString stepName() const;

    // The items into the project's list of the step (replacing it), and back.
    void saveToProject();
    void loadFromProject();
    void refreshRecommendations();
    // When the user enters the scheme: the items' recommendations run again
    // (the relief pages' own preparation is not part of these steps).
    void prepareItems();
    // Objects, depth order and tools of every item; the first failure is shown
    // in a warning box naming the item, and false returned.
    bool checkItemsBeforeNext(QWidget *parent);
    // 3D CNC pages: objects and tools of every item of the page's class. The first failing
    // item becomes the active one and its message goes to `message` (when given); no box.
    bool checkItemInputs(QString *message = nullptr);
    // 3D relief pages: every item has at least one tool with an id.
    bool allItemsHaveTools() const;
    // 3D pocket finishing page: asks before going on when an item finishes surfaces of a
    // model no roughing pocket of the project covers; false when the user says No.
    bool confirmFinishingCoverage(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObj();
    void sigEnableMenuList(bool bEnable);
    void sigHideSchemePreviewContours();
    // A 3D contour item's record: make its rings, take them away, end its chooser.
    void sigGenerateContour(Paths *pPathInfo);
    void sigClearContour(Paths *pPathInfo);
    void sigCloseChooseDlg(Paths *pPathInfo);

private slots:
    void sltChangeItemHeight(QSize changgeSize);
    void sltDeleteListItem();
    void on_btnTxtAddPath_clicked();

private:
    void applyStepHeader();
    SchemeItemFrame *makeItem(const QString &name);
    QListWidgetItem *rowOf(const QWidget *item) const;
    void removeRow(int row);
    // Stage and first tools of a relief item: a finishing pass takes the last item's tools,
    // the others ask the rules (and a 3D contour then takes the last item's tools too).
    void prepareReliefItem(BasePathItemWgt *item, BasePathItemWgt *last);
    // The 3D CNC items' own checks before generation.
    bool check3DItems(QWidget *parent);
    // Why a 3D drilling or thread item cannot be generated ("%1" for its name), else empty.
    QString holeItemFailure(SchemeItemFrame *item) const;

    ProjectManager &m_project;
    int m_kind = SchemeNone;
    int m_type = 0;
    bool m_finishing = false;
    std::vector<std::string> m_defaultObjectIds;
    int m_defaultObjectCount = 0;
    int m_nextNumber = 1;
    bool m_restoring = false;
    ImagePulseHighlighter *m_highlighter = nullptr;

    QLabel *lblSchemeStepName = nullptr;
    QLabel *lblSchemeStepImage = nullptr;
    QLabel *lblSchemeStepDetail = nullptr;
    QPushButton *btnTxtAddPath = nullptr;
    BaseDragDropListWidget *listWidget = nullptr;
};
