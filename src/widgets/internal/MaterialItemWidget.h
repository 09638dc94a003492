#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

/// Row widget of the material library's group list: an optional indent text with an icon telling
/// maker-supplied (official) entries from the user's own, the name in a line edit that stays
/// read-only until a rename starts, and add, edit and delete buttons that the owning list shows
/// through setItemLevel(). Fixed at 228 x 28. GUI thread only.
class MaterialItemWidget : public QWidget
{
    Q_OBJECT

public:
    /// An empty `strLabel` hides the indent text and the icon (group rows).
    MaterialItemWidget(const QString &strLabel, const QString &strName, bool bOfficial,
                       QWidget *parent = nullptr);
    ~MaterialItemWidget() override;

    /// Level 0 (group row): `bShow` shows the add button. Level 1 (entry row): `bShow` shows the
    /// edit and delete buttons. Other levels change no button. The level is stored either way
    /// and sent with sigAddItem.
    void setItemLevel(int nLevel, bool bShow);

public slots:
    void setSelected(bool bSelected);
    /// Starts renaming; `addFlag` marks the edit as naming a newly added entry.
    void sltEditLineEdit(bool addFlag);

signals:
    void sigAddItem(int nlevel);
    /// A rename ended (100 ms after the line edit reported it). A blank name is never passed on:
    /// the name from before the rename is restored and sent instead.
    void siglineEditEditFinshed(const QString &text, bool addFlag);
    /// The user confirmed deleting the row.
    void sigDeleteItem();

private slots:
    void on_btnAdd_clicked();
    void on_btnEdit_clicked();
    void on_btnDelete_clicked();
    void on_lineEdit_editingFinished();

private:
    struct Form;

    void startRename();
    void commitRename();

    std::unique_ptr<Form> ui;
    // Single shot, named "MaterialItemWidgetCommitTimer"; a child, so a destroyed row commits
    // nothing.
    QTimer *commitTimer = nullptr;
    int nLevel = 0;
    bool bAddFlag = false;
    QString strNameBeforeEdit;
};
