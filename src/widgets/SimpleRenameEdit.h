#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class TooltipLabel;

// A name shown as a label that turns into a line edit for renaming in place, the way file
// lists do: inside a QListWidget row that is already the only selected row, a second,
// unhurried left press starts editing half a second later (a double click, a quick second
// press or a mouse move cancels it). Enter, loss of focus or a press anywhere outside the
// line edit ends the edit. GUI thread only.
class SimpleRenameEdit : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleRenameEdit(const QString &text, QWidget *parent = nullptr);
    ~SimpleRenameEdit() override;

    void setText(const QString &text);
    // The current name in full, also while an edit is in progress.
    QString text() const;
    void startEditing();
    // Whether a press has armed an edit that has not started yet; tests check it instead of
    // waiting to see that no edit starts.
    bool isRenamePending() const;

signals:
    // An edit ended with a name different from the one it started with.
    void textChanged(const QString &newText);
    // Every edit ends with this, also when the name stayed the same.
    void editingFinished(const QString &oldName, const QString &newName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onRenameTimerTimeout();

private:
    void commitEdit();
    bool isEditing() const;
    bool qualifiesForRename(const QPoint &pos) const;

    TooltipLabel *nameLabel = nullptr;
    QLineEdit *lineEdit = nullptr;
    QString strOldName;
    QTimer renameTimer;
    // Time of the latest left press (of the construction before the first), on the WidgetClock.
    qint64 nLastPressMs = 0;
};
