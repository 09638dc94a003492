#pragma once

#include <QDialog>

class QPushButton;

// The tool-library dialog. For now an empty dialog with its choose button;
// the tool tables, editing and choosing come with the tool library itself.
// GUI thread only.
class CutterLibWgt : public QDialog
{
    Q_OBJECT

public:
    explicit CutterLibWgt(QWidget *parent = nullptr);
    ~CutterLibWgt() override;

    // Shows and enables, or hides and disables, the choose button.
    void setEditPanelVisible(bool visible);
    // Rebuilds the material lists from the shared lists; there are none yet.
    void refreshMaterials();

signals:
    void sigDataBaseChanged();

private:
    QPushButton *btnTxtMainChoose = nullptr; // child of this dialog
};
