#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The top row of an operation dialog: back, the operation's name without its "[T...]" label,
// and rename. Holds no record; the dialog does what the two signals ask.
class PathTitleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PathTitleWidget(QWidget *parent = nullptr);

    void setPathName(const QString &name);
    QString pathName() const;
    bool isEditing() const { return m_editing; }

    // The actions, also for tests.
    void startRename();
    void finishRename();

signals:
    void sigBackToPathList();
    // As typed, without the label; control characters are dropped.
    void sigPathNameChanged(QString name);

private:
    void showDisplayLook();

    QPushButton *m_back = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_rename = nullptr;
    QString m_stored;
    bool m_editing = false;
};
