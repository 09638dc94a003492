/*
 * Stacks a picture label over a caption label and ties the picture's height to the card's width.
 * pictureHeightFor holds the rule: heightForWidth and sizeHint report its result to the parent
 * layout, while applyPictureHeight fixes it on the label, both from the setters and from
 * resizeEvent. A movie is scaled only after the label has its height, because
 * updateMovieScaledSize reads the label's size. Clicks arrive through an event filter that the
 * card installs on itself, so adding or removing that filter switches clickability.
 */
#include "CustomClickedLabels.h"

#include "internal/Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMovie>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kDefaultBaseWidth = 178;
constexpr int kDefaultBaseHeight = 100;
constexpr int kMinPictureSide = 40;
constexpr int kDefaultCaptionHeight = 20;
constexpr int kDefaultSpacing = 6;
constexpr qreal kDimmedOpacity = 0.45;

// Frees only the width, so that the label fills the card; the caller must fix the height itself.
void makeFixedHeightRow(QLabel *label)
{
    label->setMinimumWidth(0);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

// Holds plain pointers: the form is the Qt parent of the labels and the layout and deletes them,
// so this struct deletes nothing.
struct CustomClickedLabels::Ui
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblImage = nullptr;
    QLabel *lblDescription = nullptr;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("CustomClickedLabels"));
        form->resize(270, 164);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        form->setSizePolicy(policy);

        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setSpacing(6);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        lblImage = new QLabel(form);
        lblImage->setObjectName(QStringLiteral("lblImage"));
        lblImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lblImage->setMinimumSize(QSize(40, 40));
        lblImage->setScaledContents(false);
        lblImage->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(lblImage);

        lblDescription = new QLabel(form);
        lblDescription->setObjectName(QStringLiteral("lblDescription"));
        lblDescription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        lblDescription->setMinimumSize(QSize(0, 20));
        lblDescription->setMaximumSize(QSize(QWIDGETSIZE_MAX, 20));
        lblDescription->setAlignment(Qt::AlignCenter);
        lblDescription->setWordWrap(true);
        verticalLayout->addWidget(lblDescription);

        form->setWindowTitle(QCoreApplication::translate("CustomClickedLabels", "Form"));
        lblImage->setText(QString());
        lblDescription->setText(QString());
    }
};

CustomClickedLabels::CustomClickedLabels(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui>())
{
    ui->setupUi(this);

    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(0, 0);

    ui->verticalLayout->setStretch(0, 0);
    ui->verticalLayout->setStretch(1, 0);
    // Spare height stays below the caption instead of being spread around the labels.
    ui->verticalLayout->setAlignment(Qt::AlignTop);

    // Replaces the Expanding vertical policy from setupUi, so that the height fixed by
    // applyPictureHeight is the one that counts.
    ui->lblImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->lblImage->setMinimumSize(kMinPictureSide, kMinPictureSide);
    ui->lblImage->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->lblImage->setScaledContents(false);
    ui->lblImage->setAlignment(Qt::AlignCenter);

    ui->lblDescription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->lblDescription->setFixedHeight(kDefaultCaptionHeight);
    ui->lblDescription->setMinimumWidth(0);
    ui->lblDescription->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->lblDescription->setWordWrap(true);
    ui->lblDescription->setAlignment(Qt::AlignCenter);

    applyPictureHeight(kDefaultBaseWidth);
    installEventFilter(this);
}

CustomClickedLabels::~CustomClickedLabels() = default;

void CustomClickedLabels::setContent(int id, const QString &caption,
                                     const QString &pictureObjectName,
                                     const QString &captionObjectName)
{
    m_id = id;
    ui->lblDescription->setText(caption);
    // After the rename the labels are reached through the ui pointers, not by looking up the names
    // given in setupUi.
    ui->lblImage->setObjectName(pictureObjectName);
    ui->lblDescription->setObjectName(captionObjectName);
    for (QLabel *label : {ui->lblImage, ui->lblDescription}) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

void CustomClickedLabels::setCaptionAlignment(Qt::Alignment alignment)
{
    ui->lblDescription->setAlignment(alignment);
}

void CustomClickedLabels::setCaptionSize(int width, int height)
{
    Q_UNUSED(width)
    const int captionHeight = height > 0 ? height : kDefaultCaptionHeight;
    QLabel *caption = ui->lblDescription;
    // Equal bounds mean this height is already fixed, so the parent layout is not disturbed.
    if (caption->minimumHeight() == captionHeight && caption->maximumHeight() == captionHeight)
        return;
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // captionHeight reads this bound back, so heightForWidth changes at once; updateGeometry then
    // makes the parent layout ask for it again.
    caption->setFixedHeight(captionHeight);
    caption->setMinimumWidth(0);
    caption->setMaximumWidth(QWIDGETSIZE_MAX);
    updateGeometry();
}

// Qt keeps one entry per filter object, so enabling twice still gives one signal per release.
void CustomClickedLabels::setClickable(bool clickable)
{
    if (clickable)
        installEventFilter(this);
    else
        removeEventFilter(this);
}

void CustomClickedLabels::setPictureActive(bool active)
{
    if (active) {
        // Deletes the effect the label owned.
        ui->lblImage->setGraphicsEffect(nullptr);
        return;
    }
    // The label takes ownership and deletes the effect it had, so dimming twice leaves a single
    // effect.
    auto *effect = new QGraphicsOpacityEffect(ui->lblImage);
    effect->setOpacity(kDimmedOpacity);
    ui->lblImage->setGraphicsEffect(effect);
}

void CustomClickedLabels::setPictureStyleSheet(const QString &styleSheet)
{
    ui->lblImage->setStyleSheet(styleSheet);
}

void CustomClickedLabels::setPictureBaseSize(int width, int height)
{
    if (width > 0 && height > 0)
        m_basePictureSize = QSize(width, height);
    ui->lblImage->setMinimumSize(kMinPictureSide, kMinPictureSide);
    // The larger width wins: with a base of 200 by 100 and a card still 100 wide, the picture
    // becomes 100 high, not 50. The next resizeEvent fits it to the real width.
    applyPictureHeight(qMax(width, this->width()));
    updateGeometry();
}

void CustomClickedLabels::setMaxPictureHeight(int height)
{
    if (height == m_nMaxPictureHeight)
        return;
    m_nMaxPictureHeight = height;
    // At least 1, because pictureHeightFor takes 0 or less as a request for the base width.
    const int cardWidth = qMax(1, width());
    // With a base of 178 by 100 and a card 356 wide the picture is 200 high. A limit of 150 lowers
    // it to 150, while a limit of 300 changes nothing and causes no new layout.
    if (pictureHeightFor(cardWidth) != ui->lblImage->height()) {
        applyPictureHeight(cardWidth);
        updateMovieScaledSize();
        updateGeometry();
    }
}

void CustomClickedLabels::setAnimation(const QString &fileName, int width, int height)
{
    // Stored before anything else, since the height computed below depends on it.
    if (width > 0 && height > 0)
        m_basePictureSize = QSize(width, height);

    QLabel *picture = ui->lblImage;
    picture->setMinimumSize(kMinPictureSide, kMinPictureSide);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picture->setMaximumWidth(QWIDGETSIZE_MAX);
    picture->setScaledContents(false);
    picture->setAlignment(Qt::AlignCenter);

    // One movie, owned by the card, is reused for every later file.
    if (!m_movie)
        m_movie = new QMovie(this);

    // Before the card is laid out its width says nothing; the caller's width stands in.
    const int targetWidth = this->width() > kMinPictureSide ? this->width() : qMax(1, width);

    if (m_movie->fileName() == fileName && m_movie->isValid()) {
        const int before = picture->height();
        applyPictureHeight(targetWidth);
        // Fixing the height resizes the label at once, so comparing before and after shows whether
        // the frames need a new size.
        if (picture->height() != before)
            updateMovieScaledSize();
        if (picture->movie() != m_movie)
            picture->setMovie(m_movie);
        // Resumes a paused movie at its current frame and starts a stopped one.
        if (m_movie->state() != QMovie::Running)
            m_movie->start();
        return;
    }

    // Frozen while the file changes so no half-switched frame is painted.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    if (m_movie->state() != QMovie::NotRunning)
        m_movie->stop();
    applyPictureHeight(targetWidth);
    m_movie->setFileName(fileName);
    if (m_movie->isValid()) {
        // The size must be set before frame 0 is decoded, or the first frame would not match the
        // label.
        updateMovieScaledSize();
        picture->setMovie(m_movie);
        m_movie->jumpToFrame(0);
        m_movie->start();
        // Restores the earlier state rather than passing true, so a freeze set by the caller stays
        // in force.
        setUpdatesEnabled(updates);
        updateGeometry();
    } else {
        qCWarning(lcWidgets) << "CustomClickedLabels: cannot play animation" << fileName;
        setUpdatesEnabled(updates);
    }
}

bool CustomClickedLabels::hasHeightForWidth() const
{
    return true;
}

int CustomClickedLabels::heightForWidth(int width) const
{
    const int spacing = layout() ? layout()->spacing() : kDefaultSpacing;
    // With the defaults a width of 178 gives 20 + 100 + 6 = 126. Using the same rule as
    // resizeEvent keeps the reserved height equal to the one applied.
    return captionHeight() + pictureHeightFor(width) + spacing;
}

QSize CustomClickedLabels::sizeHint() const
{
    const int baseWidth =
        m_basePictureSize.width() > 0 ? m_basePictureSize.width() : kDefaultBaseWidth;
    return QSize(baseWidth, heightForWidth(baseWidth));
}

QSize CustomClickedLabels::minimumSizeHint() const
{
    // 46 equals kMinPictureSide plus kDefaultSpacing, so a 20 pixel caption gives 40 by 66.
    return QSize(kMinPictureSide, captionHeight() + 46);
}

bool CustomClickedLabels::eventFilter(QObject *watched, QEvent *event)
{
    // A release over either label gets here too, because a plain QLabel ignores mouse events and
    // Qt passes them to the parent. Any mouse button counts.
    if (watched == this && event->type() == QEvent::MouseButtonRelease) {
        qCDebug(lcWidgets).nospace() << "# m_id = " << m_id;
        // A directly connected slot must not delete the card, as the base call below still uses
        // it.
        emit sigClicked(m_id);
    }
    return QWidget::eventFilter(watched, event);
}

void CustomClickedLabels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height follows from the width and the settings, not from the card's own height, so the
    // layout pass this triggers finds nothing more to change.
    if (pictureHeightFor(width()) != ui->lblImage->height())
        applyPictureHeight(width());
    updateMovieScaledSize();
}

int CustomClickedLabels::pictureHeightFor(int width) const
{
    int targetWidth = width;
    if (targetWidth <= 0)
        targetWidth = m_basePictureSize.width() > 0 ? m_basePictureSize.width() : kDefaultBaseWidth;
    QSize base = m_basePictureSize;
    if (base.width() <= 0 || base.height() <= 0)
        base = QSize(kDefaultBaseWidth, kDefaultBaseHeight);

    // Nearest pixel, halves upwards; capped so an extreme aspect cannot overflow an int.
    const double exact = static_cast<double>(base.height()) * targetWidth / base.width();
    // A base of 200 by 100 at width 201 gives 100.5, which becomes 101. The cap is applied before
    // the cast, as converting an out-of-range double to int is undefined.
    int height =
        static_cast<int>(std::floor(qMin(exact + 0.5, static_cast<double>(QWIDGETSIZE_MAX))));
    if (m_nMaxPictureHeight > 0 && height >= m_nMaxPictureHeight)
        height = m_nMaxPictureHeight;
    // Applied after the limit, so the minimum wins: a limit of 30 still gives 40.
    return qMax(height, kMinPictureSide);
}

int CustomClickedLabels::captionHeight() const
{
    const QLabel *caption = ui->lblDescription;
    const int maximum = caption->maximumHeight();
    // The fixed height is read from the maximum, which is right even before the first layout;
    // QWIDGETSIZE_MAX means that no height was fixed.
    if (maximum >= 1 && maximum < QWIDGETSIZE_MAX)
        return maximum;
    if (caption->height() > 0)
        return caption->height();
    return kDefaultCaptionHeight;
}

void CustomClickedLabels::applyPictureHeight(int width)
{
    QLabel *picture = ui->lblImage;
    const int height = pictureHeightFor(width);
    const QSizePolicy policy = picture->sizePolicy();
    // Does nothing when the height and policy already match, which keeps resizeEvent from
    // invalidating the layout needlessly.
    if (height != picture->height() || policy.horizontalPolicy() != QSizePolicy::Expanding ||
        policy.verticalPolicy() != QSizePolicy::Fixed) {
        picture->setFixedHeight(height);
        makeFixedHeightRow(picture);
    }
}

void CustomClickedLabels::updateMovieScaledSize()
{
    if (!m_movie)
        return;
    QSize size = ui->lblImage->size();
    // An empty label gives no usable size, so the size it will get is computed from the card's
    // width.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0) {
        const int cardWidth = qMax(1, width());
        size = QSize(cardWidth, pictureHeightFor(cardWidth));
    }
    if (m_movie->scaledSize() != size)
        m_movie->setScaledSize(size);
}
