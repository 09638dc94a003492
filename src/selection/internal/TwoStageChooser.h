#pragma once

// The one engine of the three contour choosers: an object stage (bodies or faces) after which
// the work area generates contour lines into the record, then a contour stage that picks the
// lines the operation machines. The choosers differ only by the flags below.

#include "../SelectObjectPopupBase.h"

#include <QString>

class ChooseObjBtnWgt;
class QLabel;
class QPushButton;
class QRadioButton;

namespace selection {

struct ChooserFlags
{
    // The bodies/faces radio buttons are shown; hidden, the chooser always picks faces.
    bool radiosVisible = true;
    // The mode follows "alreadyChamfer" (and a fresh record picks faces); else "selectModel".
    bool modeFromAlreadyChamfer = false;
    // Toggling a radio button writes the record's mode at once.
    bool radiosWriteMode = false;
    // The inner buttons know the chooser as their owner pop-up.
    bool ownsInnerButtons = false;
    bool raiseOnShow = false;
    // The contour stage is queued only when contour lines were generated.
    bool queueOnlyWhenGenerated = false;
    // Deleting the picked contour lines keeps the stage and reports nothing.
    bool quietContourClear = false;
    // An explicit cancel sets "alreadyChamfer".
    bool cancelSetsAlreadyChamfer = false;
};

class TwoStageChooser : public SelectObjectPopupBase
{
    Q_OBJECT

public:
    TwoStageChooser(const ChooserFlags &flags, QWidget *parent);
    ~TwoStageChooser() override;

    void setPathInfo(Paths *pPathInfo) override;
    void setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd) override;
    void showPopup(bool bStartChoose) override;
    // Commits picked contour lines; without any the chooser closes and the record keeps its
    // stored choice (a click elsewhere is no cancel).
    void finishChoose() override;
    bool isPopupShown() const override { return isVisible(); }
    bool containsWidget(QWidget *w) const override { return isInside(w); }

    // The explicit cancel of the close button: the record's choice is emptied.
    void cancelChoose();
    bool isContourStage() const { return m_contourStage; }
    bool contoursGenerated() const { return m_contoursGenerated; }
    ChooseObjBtnWgt *objectButton() const { return m_objectButton; }
    ChooseObjBtnWgt *contourButton() const { return m_contourButton; }
    QRadioButton *solidButton() const { return m_rbnSolid; }
    QRadioButton *faceButton() const { return m_rbnFace; }
    QPushButton *closeButton() const { return m_btnClose; }

protected:
    void buildForm(const QString &title, const QString &solidText, const QString &faceText,
                   const QString &objectIdle, const QString &contourIdle);

private:
    void startObjectStage(const std::vector<std::string> &ids);
    void endObjectStage();
    void clearObjects();
    void startContourStage(const std::vector<std::string> &ids);
    void endContourStage();
    void clearContours();
    void generateOrClear();
    void beginContourChoose(Paths *record);
    bool canCommitContourSelection() const;
    void dropContours();
    void setRadiosEnabled(bool on);
    void writeMode();
    int modeFromRecord() const;

    ChooserFlags m_flags;
    bool m_contourStage = false;
    bool m_contoursGenerated = false;
    Paths *m_record = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_btnClose = nullptr;
    QRadioButton *m_rbnSolid = nullptr;
    QRadioButton *m_rbnFace = nullptr;
    ChooseObjBtnWgt *m_objectButton = nullptr;
    ChooseObjBtnWgt *m_contourButton = nullptr;
};

} // namespace selection
