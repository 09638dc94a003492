#pragma once

#include "../SelectObjectPopupBase.h"

#include "../SurfaceClassSelection.h"

class ChooseObjBtnWgt;
class QCheckBox;
class QLabel;
class QPushButton;

// The selection card of 3D operations and of the 2D pocket, thread and drilling scheme
// entries: an inner choose-objects button and the aids its choose mode offers (chain and
// same-bounds switches and the curved and inclined buttons for surfaces and pockets, same
// diameter and depth for holes). Its options go to the face-match settings at once and to
// the inner button for the work area. GUI thread only.
class SelectObject3DCard : public SelectObjectPopupBase
{
    Q_OBJECT

public:
    explicit SelectObject3DCard(QWidget *parent = nullptr);
    ~SelectObject3DCard() override;

    void setPathInfo(Paths *pPathInfo) override;
    void setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd) override;
    void showPopup(bool bStartChoose) override;
    void finishChoose() override;
    bool isPopupShown() const override { return isVisible(); }
    bool containsWidget(QWidget *w) const override { return isInside(w); }

    void setChooseMode(int mode);
    int chooseMode() const { return m_mode; }
    int section() const { return m_section; }
    void setSameDiameter(bool on);
    void setSameDepth(bool on);
    ChooseObjBtnWgt *innerButton() const { return m_inner; }
    bool sameDiameterChecked() const;
    bool sameDepthChecked() const;

    // 2, 3, 4, 12, 13, 14 stay; 8 and 9 give 2; anything else 1.
    static int sectionForMode(int mode);
    // mode unless 0; else by the record's type (1 without a record).
    static int chooseModeForPath(const Paths *record, int mode);
    // The chooser a button gets for the record and mode; the caller owns it.
    static QWidget *createSelectObjectPopup(Paths *record, int mode, QWidget *parent);
    // On the scene of surfaceSceneSource.
    static void selectAllSurfaces(const selection::FacePredicate &predicate);

    // The form's controls, for the tests and the screenshots.
    QCheckBox *chainSwitch() const { return m_chkChain; }
    QCheckBox *sameCenterZSwitch() const { return m_chkCenterZ; }
    QCheckBox *sameSizeSwitch() const { return m_chkSize; }
    QPushButton *curvedButton() const { return m_btnCurved; }
    QPushButton *inclinedButton() const { return m_btnInclined; }
    QWidget *pocketOptions() const { return m_pocketOptions; }

signals:
    void sig_chkSwitch_3DFine_AutoSelectObj(bool checked);
    void sig_chkSwitch_3DThread_SameDiameter(bool checked);
    void sig_chkSwitch_3DThread_SameDepth(bool checked);
    void sigEnableMenuList(bool bEnable);
    void sigSelectionExplicitlyConfirmed(std::vector<std::string> objectIds, int objectCount);

public slots:
    void slt_btnClose_clicked();

private:
    void buildForm();
    void showSection(int section);
    void applyAutoSelectOptions(bool chain);
    void fitHeight();
    void emitChooseFinished();
    void setSurfaceButtonsEnabled(bool on);
    bool isSurfaceMode() const;
    bool isPocketMode() const;
    bool sendsFaces() const;

    int m_mode = 1;
    int m_section = 1;
    Paths *m_pathInfo = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_fine = nullptr;
    QWidget *m_pocketOptions = nullptr;
    QWidget *m_thread = nullptr;
    QWidget *m_drill = nullptr;
    QLabel *m_threadHeader = nullptr;
    QWidget *m_threadLine = nullptr;
    QLabel *m_threadDiameterLabel = nullptr;
    QLabel *m_threadDepthLabel = nullptr;
    QLabel *m_drillDiameterLabel = nullptr;
    QLabel *m_drillDepthLabel = nullptr;
    QCheckBox *m_chkChain = nullptr;
    QCheckBox *m_chkCenterZ = nullptr;
    QCheckBox *m_chkSize = nullptr;
    QCheckBox *m_chkThreadDiameter = nullptr;
    QCheckBox *m_chkThreadDepth = nullptr;
    QCheckBox *m_chkDrillDiameter = nullptr;
    QCheckBox *m_chkDrillDepth = nullptr;
    QPushButton *m_btnCurved = nullptr;
    QPushButton *m_btnInclined = nullptr;
    ChooseObjBtnWgt *m_inner = nullptr;
};
