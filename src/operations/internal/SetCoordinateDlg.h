#pragma once

#include <render/scene/OriginPoint.h>

#include <QDialog>

class ProjectManager;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The origin on the stock's top face and the stock faces the project works from. OK reports
// the choice through sigEditCoordinate and closes; the dialog changes no project data. It
// keeps its choice between openings. GUI thread only.
class SetCoordinateDlg : public QDialog
{
    Q_OBJECT

public:
    // project: the open project whose kind decides a four-axis origin, which outlives the
    // dialog.
    SetCoordinateDlg(ProjectManager &project, const bool &fourAxis, QWidget *parent = nullptr);
    ~SetCoordinateDlg() override;

    // The front-left origin and the top face alone.
    void resetToDefaults();
    void setVisibleFaces(bool top, bool bottom, bool front, bool back);
    // Four-axis projects choose among all four faces and have a fixed origin.
    void setFourAxisMode(const bool &fourAxis);

signals:
    void sigEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack,
                           OriginPoint emPtType);

private slots:
    void on_btnOKChange_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ProjectManager &m_project;
    QWidget *m_originGroup = nullptr;
    QLabel *m_originCaption = nullptr;
    QLabel *m_faceCaption = nullptr;
    QRadioButton *m_origins[5] = {};
    QCheckBox *m_top = nullptr;
    QCheckBox *m_bottom = nullptr;
    QCheckBox *m_front = nullptr;
    QCheckBox *m_back = nullptr;
    QPushButton *m_ok = nullptr;
};
