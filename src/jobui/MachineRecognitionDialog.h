#pragma once

#include "MachineRecognition.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RecognitionImageView;

// Shows a recognition result: the picture with numbered point markers and region outlines,
// the points as radio buttons with their notes, and Confirm for the chosen point.
class MachineRecognitionDialog : public QDialog
{
public:
    explicit MachineRecognitionDialog(QWidget *parent = nullptr);
    ~MachineRecognitionDialog() override;

    void setRecognitionResult(const QImage &image, const QList<MachineRecognitionPoint> &points,
                              const QString &message,
                              const QList<MachineRecognitionOutline> &outlines);
    void showRecognitionMessage(const QString &text);
    void showRecognizing();
    void selectPoint(int index);
    bool selectedPoint(MachineRecognitionPoint *point) const;

    int selectedIndex() const { return m_selectedIndex; }
    RecognitionImageView *imageView() const { return m_imageView; }
    QPushButton *confirmButton() const { return m_confirmButton; }
    QLabel *noteLabel() const { return m_noteLabel; }
    QButtonGroup *pointGroup() const { return m_pointGroup; }
    QVBoxLayout *pointsLayout() const { return m_pointsLayout; }

protected:
    // Every text follows a change of language while the dialog is open.
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showNote();
    // What the note under the list shows: the result's message, the chosen point's notes
    // after it, or the wait for a result.
    enum class Note
    {
        Message,
        Selection,
        Recognizing,
    };
    Note m_note = Note::Message;
    QLabel *m_pointsTitle = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QPushButton *m_cancelButton = nullptr;
    RecognitionImageView *m_imageView = nullptr;
    QVBoxLayout *m_pointsLayout = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QButtonGroup *m_pointGroup = nullptr;
    QLabel *m_noteLabel = nullptr;
    QString m_message;
    QList<MachineRecognitionOutline> m_outlines;
    QImage m_image;
    QList<MachineRecognitionPoint> m_points;
    int m_selectedIndex = -1;
};

// The picture pane of the dialog.
class RecognitionImageView : public QWidget
{
public:
    explicit RecognitionImageView(QWidget *parent = nullptr);

    void setRecognitionData(const QImage &image, const QList<MachineRecognitionPoint> &points,
                            int selectedIndex, const QList<MachineRecognitionOutline> &outlines);
    int selectedIndex() const { return m_selectedIndex; }
    // Where the picture is drawn in the widget, empty without a picture.
    QRect targetRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QList<MachineRecognitionPoint> m_points;
    QList<MachineRecognitionOutline> m_outlines;
    int m_selectedIndex = -1;
};
