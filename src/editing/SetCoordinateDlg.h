#pragma once

#include <render/scene/OriginPoint.h>

#include <QDialog>
#include <QMetaType>

class QCheckBox;
class QRadioButton;
class QWidget;

// The origin dialog of the toolpath list: the work origin on the stock's top face and the
// stock faces the project works from (top, bottom and, in four-axis projects, front and
// back). It changes no project data; the owner acts on sigEditCoordinate. GUI thread only.
class SetCoordinateDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SetCoordinateDlg(const bool &fourAxis, QWidget *parent = nullptr);
    ~SetCoordinateDlg() override;

    void resetToDefaults();
    void setVisibleFaces(bool top, bool bottom, bool front, bool back);
    // Four-axis: the front and back boxes instead of the origin square.
    void setFourAxisMode(const bool &fourAxis);

    QRadioButton *originButton(OriginPoint point) const;
    QCheckBox *faceBox(int face) const { return m_faces[face]; } // 0 top, 1 bottom, 2 front, 3 back

signals:
    void sigEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack,
                           OriginPoint emPtType);

public slots:
    void on_btnOKChange_clicked();

private:
    QWidget *m_originGroup = nullptr;
    QRadioButton *m_origins[5] = {nullptr, nullptr, nullptr, nullptr, nullptr}; // by code 0..4
    QCheckBox *m_faces[4] = {nullptr, nullptr, nullptr, nullptr};
};

Q_DECLARE_METATYPE(OriginPoint)
