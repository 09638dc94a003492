#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

#include <memory>

class QEvent;
class QPaintEvent;

// A 120 x 120 push button showing a picture stretched over the whole button and, while the
// mouse is over an enabled button, a dark overlay offering to import another picture. Clicks
// are the push button's own. GUI thread only.
class HoverButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HoverButton(QWidget *parent = nullptr);
    ~HoverButton() override;

    // A null pixmap shows the plain button.
    void setPicture(const QPixmap &pixmap);
    // Stores the overlay caption and shows it under the import icon.
    void setImportCaption(const QString &caption);
    // Applies the icon and the stored caption again.
    void refreshOverlay();
    void showOverlay();
    void hideOverlay();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Ui;
    void applyOverlayTexts();

    std::unique_ptr<Ui> ui;
    QPixmap m_pixPicture;
    QString m_strCaption;
};
