#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class Paths;
class ProjectManager;
class QPushButton;
class SelectObjectPopupBase;
class SelectObject3DCard;

// The choose-objects row of an operation: a checkable choose button showing the count, a
// confirm and a delete button. An outer button (in a card or scheme item) owns a pop-up
// chooser and writes final results into its record's "selectedmeshes" and "nSelectObjCount";
// an inner button (inside a pop-up, setInnerMode) reports to its pop-up only. The work area
// takes the button of sigStartChooseObj as the receiver of the picks (setChooseObjList).
// GUI thread only.
class ChooseObjBtnWgt : public QWidget
{
    Q_OBJECT

public:
    explicit ChooseObjBtnWgt(QWidget *parent = nullptr);
    ~ChooseObjBtnWgt() override;

    // The record is not owned; null is allowed. Picks the pop-up that fits record and mode.
    void setPathInfo(Paths *pPathInfo);
    Paths *pathInfo() const { return m_record; }
    void setChooseMode(int mode);
    int chooseMode() const { return m_chooseMode; }
    void setMatchFamily(int family);
    int matchFamily() const { return m_matchFamily; }
    void setInnerMode(bool inner);
    bool isInnerMode() const { return m_innerMode != 0; }
    // The pop-up containing an inner button; held weakly.
    void setPopupOwner(QWidget *owner);
    void setIdleText(const QString &text);
    void setSameDiameter(bool on);
    void setSameDepth(bool on);
    bool sameDiameterChecked() const;
    bool sameDepthChecked() const { return m_sameDepth; }
    std::vector<std::string> selectedObjectIds() const { return m_lstObjID; }
    int chosenCount() const { return m_nCount; }
    bool isChooseEnded() const { return m_chooseEnded; }
    bool isChooseActive() const;
    bool ownsWidget(QWidget *w) const;
    bool isCardShown() const;
    void startChoose();
    void startChooseAs(int emChooseType);
    void commitChoose(bool bExplicit);
    void endChoose();
    void closeChoose();
    void clickDelete();
    int controllerSelectMode() const;
    bool is2DFeatureMode() const;
    bool matchesSameDiameter2D() const;
    void updateButtonStyle(int nCount, bool checked, bool bEnd);
    // The pop-up, null until first needed (always null in inner mode).
    SelectObjectPopupBase *popup() const;

    // The face-match state of the recognition for a choice about to start (the arguments of
    // sigStartChooseObj; fromOperationList 1 from the operations list, 0 from the scheme). The
    // record is the button's, else the one being edited in `project`.
    static void applyMatchSettings(const ProjectManager &project, QObject *widget, int emChooseType,
                                   int fromOperationList);
    // How the work area matches picked faces while counting them: 0 none, 1 contour or
    // chamfer faces, 2 pocket faces, 3 holes, 4 thread walls.
    static int featureMatchMode(QObject *widget, Paths *pPathInfo);
    static void resetMatchSettings();

signals:
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObjs();
    void sigGenerateContour();
    void sigClearContour();
    void sigCloseChooseDlg();
    void sigEnableMenuList(bool bEnable);
    void sigSameDiameterChanged(bool checked);
    void sigSameDepthChanged(bool checked);
    void sigChooseResultCommitted(std::vector<std::string> lstObjID, int nCount);
    void sigSelectionExplicitlyConfirmed(std::vector<std::string> lstObjID, int nCount);

public slots:
    void setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd = false);
    void on_btnChooseObj_clicked(bool checked);
    void on_btnImgOkObj_clicked();
    void on_btnImgDelObj_clicked();
    void sltChooseDlgFinished(std::vector<std::string> lstObjID, int nCount);

private:
    void ensurePopup();
    void connectPopup();
    void dropPopup();
    void armCard(SelectObject3DCard *card);
    SelectObject3DCard *card() const;
    bool usesPathChooser() const;
    bool popupTakesList() const;
    bool popupShown() const;
    void hidePopup();
    void writeRecord(const std::vector<std::string> &ids, int count);
    SelectObjectPopupBase *ancestorPopup() const;
    SelectObject3DCard *ancestorCard() const;

    QPushButton *m_btnChoose = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnDel = nullptr;
    bool m_chooseEnded = true;
    int m_innerMode = 0;
    QString m_idleText;
    Paths *m_record = nullptr;
    std::vector<std::string> m_lstObjID;
    int m_nCount = 0;
    // Owned: deleted with the button, even after the main window became its parent.
    QPointer<SelectObjectPopupBase> m_popup;
    int m_chooseMode = 0;
    bool m_sameDiameter = false;
    bool m_sameDepth = false;
    int m_matchFamily = 0;
    QPointer<QWidget> m_popupOwner;
};
