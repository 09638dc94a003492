#pragma once

#include <QLabel>
#include <QString>

class QResizeEvent;

// A label that shows its text whole while it fits and cuts the middle out otherwise, so that
// a long file name keeps both its start and its suffix. GUI thread only.
class MiddleElideLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MiddleElideLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return strFullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateElidedText();

    QString strFullText;
};
