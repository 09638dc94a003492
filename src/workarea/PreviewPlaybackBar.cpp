// The playback bar of the toolpath preview and the milling simulation it drives.

#include "PreviewPlaybackBar.h"

#include "PreviewSimulation.h"
#include "internal/Log.h"
#include "internal/Texts.h"

#include <render/core/Camera.h>
#include <render/view/MainWidget.h>
#include <widgets/BusyBar.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using workarea::texts::pageText;

// Marked for translation only: the constants hold the English source text, and pageText is applied
// at the moment a label or a warning is filled.
const char *const kPreparingSimulation =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preparing simulation...");
const char *const kPreparingTools =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preparing tool and collision data...");
const char *const kInitFailed =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview initialization failed.");

const char *const kPlayIcon = ":/images/ControlImage/preview_play.svg";
const char *const kPauseIcon = ":/images/ControlImage/preview_pause.svg";

constexpr int kLoadingPollMs = 50;
constexpr int kPlaybackTickMs = 100;
// Slider positions are thousandths of the program, so on a program of 50000 moves one step spans
// 50 moves.
constexpr int kSliderMaximum = 1000;
// The preset entering a preview starts with: the fastest.
constexpr int kEnterSpeedPreset = 4;
// Speed buttons by id: their texts and the presets they pass.
constexpr const char *kSpeedTexts[] = {"1x", "5x", "10x", "20x"};
// Read by button id, in step with kSpeedTexts: id 2, the 10x button, passes preset 3. Preset 1 has
// no button.
constexpr int kSpeedPresets[] = {0, 2, 3, 4};
// At this width the slider still gets 40 pixels: 246 less 20 of margins, 28 of play button, 134 of
// speed buttons and two gaps of 12.
constexpr int kMinBarWidth = 246;
constexpr int kMaxBarWidth = 700;
constexpr int kBarHeight = 48;
constexpr int kBarBottomGap = 100;
constexpr int kBarSideMargin = 20;
// Between the bar and the view cube.
constexpr int kBarCubeGap = 12;

// The inverse of kSpeedPresets: preset 3 gives id 2, and a preset without a button, such as 1,
// gives -1.
int speedButtonOfPreset(int preset)
{
    for (int id = 0; id < int(std::size(kSpeedPresets)); ++id)
        if (kSpeedPresets[id] == preset)
            return id;
    return -1;
}

} // namespace

// Builds both rows into one layout and leaves everything hidden until pollLoading shows the bar
// with one of the rows. The widgets and the button group hang on page through Qt parents, so the
// destructor has none of them to delete.
PreviewPlaybackBar::PreviewPlaybackBar(QWidget *page, MainWidget *view, Hooks hooks)
    : m_page(page), m_view(view), m_hooks(std::move(hooks))
{
    m_loadingTimer.setInterval(kLoadingPollMs);
    m_playbackTimer.setInterval(kPlaybackTickMs);

    m_bar = new QWidget(page);
    m_bar->setObjectName(QStringLiteral("previewCtrlPlayWgt"));
    m_bar->setFixedHeight(kBarHeight);
    // A plain QWidget paints a style sheet background dependably only with this attribute. The
    // selector below names the bar's object, so the background does not spread to its children.
    m_bar->setAttribute(Qt::WA_StyledBackground, true);
    m_bar->setStyleSheet(QStringLiteral(
        "#previewCtrlPlayWgt { background: rgba(255, 255, 255, 230); border-radius: 8px; }"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setSpacing(12);
    bar->setContentsMargins(10, 10, 10, 10);
    bar->setAlignment(Qt::AlignVCenter);

    m_playbackRow = new QWidget(m_bar);
    m_playbackRow->setObjectName(QStringLiteral("previewPlaybackWgt"));
    auto *playback = new QHBoxLayout(m_playbackRow);
    playback->setSpacing(12);
    playback->setContentsMargins(0, 0, 0, 0);
    m_playButton = new QPushButton(m_playbackRow);
    m_playButton->setObjectName(QStringLiteral("btnPreviewPlayOrStop"));
    m_playButton->setFixedSize(28, 28);
    m_playButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_playButton->setFlat(true);
    m_playButton->setIconSize(QSize(16, 16));
    playback->addWidget(m_playButton);
    m_slider = new QSlider(Qt::Horizontal, m_playbackRow);
    m_slider->setObjectName(QStringLiteral("sliderPreview"));
    m_slider->setFixedHeight(16);
    m_slider->setRange(0, kSliderMaximum);
    m_slider->setValue(0);
    playback->addWidget(m_slider, 1);
    auto *speeds = new QWidget(m_playbackRow);
    speeds->setObjectName(QStringLiteral("previewSpeedBtnGroup"));
    speeds->setFixedSize(134, 28);
    speeds->setAttribute(Qt::WA_StyledBackground, true);
    auto *speedRow = new QHBoxLayout(speeds);
    speedRow->setSpacing(3);
    speedRow->setContentsMargins(3, 3, 3, 3);
    speedRow->setAlignment(Qt::AlignCenter);
    m_speedButtons = new QButtonGroup(page);
    m_speedButtons->setExclusive(true);
    for (int id = 0; id < int(std::size(kSpeedTexts)); ++id) {
        // The factors read the same in every language.
        auto *button = new QPushButton(QLatin1String(kSpeedTexts[id]), speeds);
        button->setCheckable(true);
        button->setFlat(true);
        button->setFixedHeight(22);
        button->setProperty("previewSpeedBtn", true);
        m_speedButtons->addButton(button, id);
        speedRow->addWidget(button);
    }
    // Agrees with the initial m_speedPreset of 0, so button and preset match before the first
    // enter.
    m_speedButtons->button(0)->setChecked(true);
    playback->addWidget(speeds);
    // Both rows have the same stretch and only one is shown at a time, so the visible one takes
    // the whole width of the bar.
    bar->addWidget(m_playbackRow, 1);

    m_loadingRow = new QWidget(m_bar);
    m_loadingRow->setObjectName(QStringLiteral("previewLoadingWgt"));
    auto *loading = new QHBoxLayout(m_loadingRow);
    loading->setSpacing(12);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addStretch();
    auto *label = new QLabel(pageText(kPreparingSimulation), m_loadingRow);
    label->setObjectName(QStringLiteral("labelPreviewLoading"));
    loading->addWidget(label);
    auto *busy = new BusyBar(m_loadingRow);
    busy->setObjectName(QStringLiteral("progressPreviewLoading"));
    busy->setTextVisible(false);
    busy->setFixedSize(160, 8);
    loading->addWidget(busy);
    loading->addStretch();
    bar->addWidget(m_loadingRow, 1);

    setPlayIcon(false);
    m_bar->hide();
    m_playbackRow->hide();
    m_loadingRow->hide();
    m_bar->raise();

    connect(&m_loadingTimer, &QTimer::timeout, this, &PreviewPlaybackBar::pollLoading);
    connect(m_playButton, &QPushButton::clicked, this, &PreviewPlaybackBar::playOrPause);
    connect(&m_playbackTimer, &QTimer::timeout, this, &PreviewPlaybackBar::tick);
    // sliderMoved comes from the user's drag and not from setValue. That lets tick, rewind and a
    // pause move the handle without sending the simulation a seek.
    connect(m_slider, &QSlider::sliderMoved, this, &PreviewPlaybackBar::seek);
    // idClicked likewise comes from a click only, so a button checked in code does not run
    // changeSpeed.
    connect(m_speedButtons, &QButtonGroup::idClicked, this, &PreviewPlaybackBar::changeSpeed);
}

PreviewPlaybackBar::~PreviewPlaybackBar() = default;

// The simulation held before is destroyed here. The current speed preset is not handed to the new
// one; enter does that when a preview opens.
void PreviewPlaybackBar::setSimulation(std::unique_ptr<PreviewSimulation> simulation)
{
    m_simulation = std::move(simulation);
}

// Example with the view at the origin, 800 wide, and the cube's left edge at 680: the wanted width
// is 700, the room beside the cube is 680 - 12 - 20 = 648, so the bar becomes 648 wide and runs
// from 20 to 668, 12 short of the cube.
QRect PreviewPlaybackBar::geometryOver(const QRect &view)
{
    // The view cube stands in the view's lower right corner: the bar keeps clear of it, left
    // of it where there is room, else above it.
    const glm::vec4 c = Camera::viewCubeViewport(float(view.width()));
    // The cube's viewport counts y from the bottom, as OpenGL does, while QRect counts from the
    // top. In a view 800 high, a cube with y 10 and height 100 has its top at 690. Left is rounded
    // down and the sizes up, so the rectangle does not cut into the cube.
    const QRect cube(view.left() + int(std::floor(c.x)),
                     view.top() + view.height() - int(std::ceil(c.y + c.w)), int(std::ceil(c.z)),
                     int(std::ceil(c.w)));
    // The minimum wins over the side margins: a view 260 wide still gets a bar of 246, with 7 on
    // each side.
    int width = std::clamp(view.width() - 2 * kBarSideMargin, kMinBarWidth, kMaxBarWidth);
    int left = view.left() + (view.width() - width) / 2;
    int top = view.top() + view.height() - kBarBottomGap - kBarHeight;
    const int room = cube.left() - kBarCubeGap - (view.left() + kBarSideMargin);
    if (room >= kMinBarWidth) {
        width = std::min(width, room);
        left =
            std::min(view.left() + (view.width() - width) / 2, cube.left() - kBarCubeGap - width);
    } else {
        // The bar keeps its centred place and only moves up. With the cube's top at 690 in a view
        // 800 high, 690 - 12 - 48 = 630 replaces the usual 652.
        top = std::min(top, cube.top() - kBarCubeGap - kBarHeight);
    }
    return QRect(left, top, width, kBarHeight);
}

void PreviewPlaybackBar::place()
{
    if (!m_view)
        return;
    // The bar is a child of the page and not of the view, so the view's corner is first mapped
    // into page coordinates.
    const QRect view(m_view->mapTo(m_page, QPoint(0, 0)), m_view->size());
    m_bar->setGeometry(geometryOver(view));
    // Raised only when a shown sibling lies above it: a raise repaints the bar even when it is
    // on top already, and over the GL view each repaint composes the whole window again, which
    // the loading poll did twenty times a second.
    const QObjectList &siblings = m_page->children();
    // Qt lists child widgets from bottom to top, so the reverse walk meets the topmost first.
    // Reaching the bar before any shown widget means that nothing covers it; hidden widgets and
    // children that are no widgets are passed over.
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if (*it == m_bar)
            break;
        if ((*it)->isWidgetType() && !static_cast<QWidget *>(*it)->isHidden()) {
            m_bar->raise();
            break;
        }
    }
}

void PreviewPlaybackBar::hide()
{
    m_bar->hide();
    m_loadingRow->hide();
    m_playbackRow->hide();
}

// Brings the flag, the timer, the icon and the simulation to the same stopped state. It does not
// start the loading poll; startLoading does that once there is a program.
void PreviewPlaybackBar::enter()
{
    m_playing = false;
    m_playbackTimer.stop();
    m_speedPreset = kEnterSpeedPreset;
    if (m_simulation) {
        m_simulation->reset();
        m_simulation->setSpeedPreset(kEnterSpeedPreset);
    }
    checkSpeedButton();
    setPlayIcon(false);
}

void PreviewPlaybackBar::startLoading()
{
    m_loadingTimer.start();
}

// Touches no widget, so the bar stays on screen until hide is called. With previewWasActive false
// the simulation is left as it is.
void PreviewPlaybackBar::stop(bool previewWasActive)
{
    m_playbackTimer.stop();
    m_loadingTimer.stop();
    if (previewWasActive && m_simulation)
        m_simulation->reset();
    m_playing = false;
}

// Moves the handle only; the simulation's position is changed by reset or seek.
void PreviewPlaybackBar::rewind()
{
    m_slider->setValue(0);
}

// The preset is remembered even without a simulation, but enter sets the fastest again whatever
// was chosen here.
void PreviewPlaybackBar::setFastest(bool fastest)
{
    m_speedPreset = fastest ? kEnterSpeedPreset : 0;
    if (m_simulation)
        m_simulation->setSpeedPreset(m_speedPreset);
    checkSpeedButton();
}

void PreviewPlaybackBar::checkSpeedButton()
{
    // A preset without a button gives id -1, for which the group returns null, and the checked
    // button stays as it is.
    QAbstractButton *button = m_speedButtons->button(speedButtonOfPreset(m_speedPreset));
    if (button && !button->isChecked()) {
        // The exclusive group unchecks the former button by itself. Blocking the group keeps its
        // own signals quiet for a change that no user made.
        const QSignalBlocker blocker(m_speedButtons);
        button->setChecked(true);
    }
}

void PreviewPlaybackBar::setPlayIcon(bool playing)
{
    m_playButton->setIcon(QIcon(QLatin1String(playing ? kPauseIcon : kPlayIcon)));
    m_playButton->setIconSize(QSize(16, 16));
}

// Polled because the simulation prepares on its own threads. The timer ends when the preview
// closes, the simulation is gone, loading fails, or the program is both shown and playable.
void PreviewPlaybackBar::pollLoading()
{
    if (!m_hooks.previewActive()) {
        m_loadingTimer.stop();
        return;
    }
    if (!m_simulation) {
        m_loadingTimer.stop();
        m_hooks.closeProgress();
        m_bar->hide();
        return;
    }
    const int state = m_simulation->loadState();
    const bool shown = m_simulation->hasProgram();
    // Until the program is taken the bar stays hidden and the progress dialog stays open, so the
    // user sees one of the two.
    if (shown) {
        m_hooks.closeProgress();
        place();
        m_bar->show();
        if (auto *label = m_loadingRow->findChild<QLabel *>(QStringLiteral("labelPreviewLoading")))
            label->setText(state == PreviewSimulation::PreparingTools
                               ? pageText(kPreparingTools)
                               : pageText(kPreparingSimulation));
        const bool ready = m_simulation->canPlay();
        // Exactly one of the rows is visible from here on; canPlay also accepts a stopped run,
        // which can be started again.
        m_loadingRow->setVisible(!ready);
        m_playbackRow->setVisible(ready);
    }
    // Playable but not yet shown keeps the timer running, as the bar would otherwise not appear.
    if (m_simulation->canPlay()) {
        if (shown)
            m_loadingTimer.stop();
    } else if (state == PreviewSimulation::Error) {
        // Stopped ahead of warn: a modal dialog there would run an event loop in which this poll
        // fired again and warned once more.
        m_loadingTimer.stop();
        m_hooks.closeProgress();
        hide();
        const QString error = m_simulation->loadError();
        m_hooks.warn(error.isEmpty() ? pageText(kInitFailed) : error);
    }
}

void PreviewPlaybackBar::playOrPause()
{
    if (!m_simulation || !m_simulation->canPlay())
        return;
    // Asks the simulation and not m_playing: during a short wait m_playing is still true, and a
    // click then asks for play again.
    if (m_simulation->isPlaying()) {
        m_playing = false;
        setPlayIcon(false);
        m_playbackTimer.stop();
        m_simulation->pause();
        // The last tick may be up to 100 ms old, so the handle is set to the place where the run
        // really paused.
        m_slider->setValue(int(m_slider->maximum() * m_simulation->progressFraction()));
        // The playback's ticks drew the 3D view's stock; paused, it still catches up with
        // the move the run stopped at.
        m_view->requestFrame();
        return;
    }
    // A stopped run mills a fresh stock first: the bar shows that loading again.
    const bool again = m_simulation->loadState() == PreviewSimulation::Stopped;
    m_playing = true;
    setPlayIcon(true);
    // The Stopped state has to be read before this call, since a new run leaves that state.
    m_simulation->play();
    if (again)
        m_loadingTimer.start();
    // Starting a running timer would begin its interval anew; a click during a wait finds it
    // running.
    if (!m_playbackTimer.isActive())
        m_playbackTimer.start();
}

void PreviewPlaybackBar::tick()
{
    if (!m_hooks.previewActive() || !m_simulation) {
        m_playbackTimer.stop();
        return;
    }
    // The 3D view's stock follows the run.
    m_view->requestFrame();
    const bool playing = m_simulation->isPlaying();
    const double fraction = m_simulation->progressFraction();
    // Rounds down, so the handle reaches 1000 only at fraction 1.0: 0.9996 still gives 999.
    const int value = int(m_slider->maximum() * fraction);
    qCDebug(lcWorkarea) << "playback at" << fraction << m_slider->maximum() << value;
    m_slider->setValue(value);
    if (playing)
        return;
    // Playback is not wanted any more, so this tick only ends the timer and restores the play
    // icon.
    if (!m_playing) {
        m_playbackTimer.stop();
        setPlayIcon(false);
        return;
    }
    // Not playing while it should: the end of the program, a run stopped from the panel, or
    // a moment's wait below the end.
    if (fraction >= 1.0 || m_simulation->loadState() == PreviewSimulation::Stopped) {
        // When neither condition holds, flag, icon and timer stay as they are and the next tick
        // looks again. A fresh run that is still loading its stock passes through here this way.
        m_playing = false;
        m_playbackTimer.stop();
        setPlayIcon(false);
    }
}

// Needs a Ready simulation, which is stricter than canPlay: a stopped run has nothing to move.
// Position 250 becomes fraction 0.25.
void PreviewPlaybackBar::seek(int value)
{
    if (!m_simulation || !m_simulation->isReady())
        return;
    const double fraction = double(value) / double(m_slider->maximum());
    if (m_playing)
        m_simulation->seekFraction(fraction);
    else
        m_simulation->seekToMove(fraction);
    m_view->requestFrame();
}

// The group has already checked the clicked button, so only the preset is passed on here. A click
// on the speed in use changes nothing.
void PreviewPlaybackBar::changeSpeed(int id)
{
    if (!m_hooks.previewActive() || !m_simulation || !m_simulation->canPlay())
        return;
    if (id < 0 || id >= int(std::size(kSpeedPresets)))
        return;
    const int preset = kSpeedPresets[id];
    if (preset == m_speedPreset)
        return;
    m_simulation->setSpeedPreset(preset);
    m_speedPreset = preset;
}
