#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;
class QMovie;
class QResizeEvent;

// A choice card: a picture above a one-line caption that reports a click with its id. The
// picture comes from a style sheet on the picture label (keyed by its object name) or from an
// animation file. The card keeps the picture's aspect ratio as its width changes and takes part
// in height-for-width layout. GUI thread only.
class CustomClickedLabels : public QWidget
{
    Q_OBJECT

public:
    explicit CustomClickedLabels(QWidget *parent = nullptr);
    ~CustomClickedLabels() override;

    // Sets the id and caption and renames both labels, then re-polishes them so style sheet
    // rules keyed on the new names apply.
    void setContent(int id, const QString &caption, const QString &pictureObjectName,
                    const QString &captionObjectName);
    void setCaptionAlignment(Qt::Alignment alignment);
    // The caption always spans the card, so the width is unused; a height of 0 or less means 20.
    void setCaptionSize(int width, int height);
    // A card that is not clickable ignores mouse releases.
    void setClickable(bool clickable);
    // false dims the picture.
    void setPictureActive(bool active);
    void setPictureStyleSheet(const QString &styleSheet);
    // The picture's natural size: its aspect ratio and the card's preferred width. Sides that are
    // not positive keep the previous size.
    void setPictureBaseSize(int width, int height);
    // 0 or less: the picture height is not limited.
    void setMaxPictureHeight(int height);
    // Plays an animation file in the picture label; width and height, when both positive, become
    // the base picture size. Setting the file that already plays keeps it running where it is.
    // A file that cannot be read leaves the picture as it was.
    void setAnimation(const QString &fileName, int width, int height);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sigClicked(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Ui;

    int pictureHeightFor(int width) const;
    int captionHeight() const;
    void applyPictureHeight(int width);
    void updateMovieScaledSize();

    std::unique_ptr<Ui> ui;
    int m_id = -1;
    QMovie *m_movie = nullptr;
    QSize m_basePictureSize{178, 100};
    int m_nMaxPictureHeight = 0;
};
