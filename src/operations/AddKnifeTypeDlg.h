#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QToolButton;

// The catalogue of operation types in its 2D, 3D and 4 Axis groups; a click on a type adds
// it through sigAddCutterPath and closes the dialog. GUI thread only.
class AddKnifeTypeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AddKnifeTypeDlg(QWidget *parent = nullptr);
    ~AddKnifeTypeDlg() override;

    // The meshes selected when the dialog was opened; the owner sets them before showing it.
    std::vector<std::string> vecCurSelectMeshes;
    // The meshes selected now. The dialog stays open beside the view while the user picks, so
    // a type takes the selection of its click through this when set.
    std::function<std::vector<std::string>()> currentSelection;

    // The card of a type code; null for the codes without one.
    QToolButton *typeButton(int type) const;

signals:
    void sigAddCutterPath(int type, std::vector<std::string> vecCurSelectMeshes);

private:
    void choose(int type);
};
