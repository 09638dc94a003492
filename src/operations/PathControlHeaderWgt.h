#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The header row of a machining scheme item: collapse arrow, a title renamed in place, a
// show box and rename, details and delete buttons. It holds no record; it reports clicks and
// edits by signals. GUI thread only.
class PathControlHeaderWgt : public QWidget
{
    Q_OBJECT

public:
    explicit PathControlHeaderWgt(QWidget *parent = nullptr);
    ~PathControlHeaderWgt() override;

    void setTitle(const QString &text);
    // The shown text; during a rename, the name being edited.
    QString title() const;
    void setButtonsVisible(bool visible);
    // Without sigVisibilityChanged.
    void setAllChecked(bool checked);
    bool isRenaming() const { return m_renaming; }
    void startRename();
    void finishRename();

signals:
    void sigCollapsedToggled(bool isCollapsed);
    void sigVisibilityChanged(bool isVisible);
    void sigRenameFinished(QString newName);
    void sigShowDetailClicked();
    void sigDeleteClicked();

private:
    void setCollapsed(bool collapsed);
    void setEditLook(bool editing);

    QCheckBox *m_arrow = nullptr;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_detail = nullptr;
    QPushButton *m_delete = nullptr;
    QString m_storedTitle;
    bool m_renaming = false;
};
