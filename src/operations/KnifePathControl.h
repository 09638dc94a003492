#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <render/scene/OriginPoint.h>

#include <functional>
#include <string>
#include <vector>

class BaseDragDropListWidget;
class ExportPathsWidget;
class SetCoordinateDlg;
class KnifePathDragWdg;
class Paths;
class ProjectManager;
class QButtonGroup;
class QGridLayout;
class QCheckBox;
class QLabel;
class QPushButton;

// The operations page of the work area: the operations of the current machining face as a
// column of cards in machining order. It adds, copies, deletes and reorders records and turns
// the user's requests into signals; the work area does the geometry and machine work. Records
// are owned by their design item. GUI thread only; signals are meant for direct connections.
class KnifePathControl : public QWidget
{
    Q_OBJECT

public:
    // The project whose operation records the list shows; it outlives the list.
    explicit KnifePathControl(ProjectManager &project, QWidget *parent = nullptr);
    ~KnifePathControl() override;

    // Scene services of the work area: select the named meshes and count the chosen objects;
    // clone the meshes of a copied 3D contour or chamfer (old name to new name).
    std::function<int(const std::vector<std::string> &meshes)> selectMeshes;

    void rebuildPathCards();
    void clearPathCards();
    void addPathCard(Paths *record);
    KnifePathDragWdg *findPathCard(const std::string &id) const;
    void setActiveCard(KnifePathDragWdg *card);
    KnifePathDragWdg *activeCard() const { return pActiveCard; }
    QList<KnifePathDragWdg *> cards() const;
    void setNeedPreview(bool need) { bNeedPreview = need; }
    bool needPreview() const { return bNeedPreview; }
    void updatePathState(const std::string &id, int state);
    // The records of each face: every face on a four-axis project (with its rotary angle
    // written into the records), else the current face with angle -1.
    QMap<int, QList<Paths *>> collectPathsByFace() const;
    void refreshSeqNumbers();
    ExportPathsWidget *exportDialog() const { return m_exportDialog; }
    SetCoordinateDlg *coordinateDialog() const { return m_coordinateDlg; }

    // The order of `records` after the rows start..end moved before row `row`, as a list
    // model reports an internal move; an impossible move keeps the order.
    // The work area's picks go to the card whose record the running choice is for; bEnd
    // ends that choice here.
    void setChosenObjects(const std::vector<std::string> &lstObjID, int nCount, bool bEnd);
    // The id of the record the running choice is for; empty between choices.
    std::string choosingPathId() const { return m_choosingPathId; }

    // The return to the scheme steps, shown while a guided project's operations came from
    // its steps in this session.
    void setReturnButtonVisible(bool visible);
    bool returnButtonVisible() const;

    static QList<Paths *> computeMovedOrder(const QList<Paths *> &records, int start, int end,
                                            int row);

signals:
    void sigShowPathInfoWgt(Paths *reliefPath);
    void sigPreviewPath(QList<Paths *> lstPathInfo);
    void sigChangDisplayState(bool state);
    void sigChangExpandState(bool expand);
    void sigOpenKnifeTypeDlg();
    void sigIsShowCutterPath(std::string strPathID, std::vector<int> vecCutterIndex, bool bShow);
    void sigApplyPath(Paths *pPathInfo);
    void sigRecalculatePaths(QList<Paths *> lstPathInfo);
    void sigCurMachiningAngleChanged(int emMachingAngle);
    void sigExportToolPaths(QList<Paths *> lstPathInfo);
    // The export dialog's own Send to Machine, with the records checked there.
    void sigSendToMachine(QList<Paths *> lstPathInfo);
    void sigDeletePath(std::string strPathID);
    void sigDeletePathMesh(std::string strPathID);
    void sigActivePathChanged(Paths *pPathInfo);
    void sigUpdateCutterPathSeqNum();
    // The faces and origin the user confirmed in the coordinate dialog.
    void sigEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack,
                           OriginPoint emPtType, bool b4DType);
    // A card's object chooser: the work area runs the choice.
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObj();
    void sigEnableMenuList(bool bEnable);
    void sigGenerateContour(Paths *pPathInfo);
    void sigClearContour(Paths *pPathInfo);
    void sigCloseChooseDlg(Paths *pPathInfo);
    // The return button was pressed; the cards are gone.
    void sigBackSchemeWgt();

public slots:
    void sltAddCutterPath(int type, std::vector<std::string> vecCurSelectMeshes);
    void sltCopyPathInfoWgt(Paths *pPathInfo);
    void sltChangePathName(std::string strId, QString strName);
    void sltUpdatePathListName();
    // Follows the project's current design item.
    void sltPathListChanged();
    void sltEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack,
                           OriginPoint emPtType);
    // The work area applied the faces: the current face stays when it is still shown,
    // else the top face becomes current.
    void sltEditCoordinateFinshed(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack);

private slots:
    void sltDeleteDragWdgClicked();
    void on_btnTxtReCalcPath_clicked();
    void on_btnTxtMainPrevierPath_clicked();
    void on_btnTxtMainExportPath_clicked();
    void on_btnImgCoordinateEdit_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ProjectManager &m_project;

    void on_btnImgReturn_clicked();
    void arrangeCommandButtons();
    void retranslate();
    void appendToDesignItem(Paths *record);
    void onRowsMoved(int start, int end, int row);
    void openExportDialog(bool preview);
    void onFaceClicked(int face);
    void refreshFaceButtons();
    void connectCardChooser(KnifePathDragWdg *card);
    void sltStartChooseObj(KnifePathDragWdg *card, const std::vector<std::string> &lstObjID,
                           QWidget *widget, int emChooseType);

    BaseDragDropListWidget *listWidget = nullptr;
    QLabel *lblPathWgtTitle = nullptr;
    QLabel *label_2 = nullptr;
    QCheckBox *chkIsShow = nullptr;
    QCheckBox *chkAllExpand = nullptr;
    QPushButton *btnTxtAddPath = nullptr;
    QPushButton *btnTxtReCalcPath = nullptr;
    QPushButton *btnTxtMainPrevierPath = nullptr;
    QPushButton *btnTxtMainExportPath = nullptr;
    QPushButton *faceButtons[4] = {};
    QButtonGroup *m_faceGroup = nullptr;
    KnifePathDragWdg *pActiveCard = nullptr;
    bool bRebuilding = false;
    bool bNeedPreview = true;
    bool m_settingActive = false;
    QWidget *m_commands = nullptr;
    QGridLayout *m_commandGrid = nullptr;
    int m_commandColumns = 2;
    ExportPathsWidget *m_exportDialog = nullptr;
    // Without a parent, as a window of its own; closed and released with the panel.
    SetCoordinateDlg *m_coordinateDlg = nullptr;
    QPushButton *btnImgCoordinateEdit = nullptr;
    QPushButton *btnImgReturn = nullptr;
    // By id: the record may be deleted while its choice runs.
    std::string m_choosingPathId;
};
