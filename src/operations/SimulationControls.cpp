/*
 * Runs the milling simulation of a program and shows its progress. loadProgram gives the text to
 * the view, takes the tool and toolpath filters from the view's record, and then loads the
 * visualizer. A timer drives poll, which fetches new pictures, redraws the view and switches the
 * timer off when the run ends. Methods that change state finish with refresh, which writes the
 * labels, buttons and filter boxes anew from the visualizer, the two filter maps and the panel's
 * own flags. An optional section adds file choice, filters and lighting.
 */
#include "SimulationControls.h"

#include "SimulationView.h"
#include "internal/CpuStockSession.h"

#include <simulation/dexel/DexelVisualizer.h>

#include <gcode/reader/CNC.h>
#include <render/dexel/ToolpathLineBuffer.h>

#include <platform/DialogFolders.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

// The picture's box in the side panel.
constexpr int kPictureSize = 280;
// The frame timer of a run.
constexpr int kPollMilliseconds = 40;
// Moves one Step cuts.
constexpr int kStepMoves = 10;

// The visualizer's status texts, translated; an error text passes as it is.
const char *const kStatusTexts[] = {
    QT_TRANSLATE_NOOP("SimulationControls", "Idle"),
    QT_TRANSLATE_NOOP("SimulationControls", "GCode Ready (Paused)"),
    QT_TRANSLATE_NOOP("SimulationControls", "Load GCode first"),
    QT_TRANSLATE_NOOP("SimulationControls", "GCode Loading"),
    QT_TRANSLATE_NOOP("SimulationControls", "Loading stock"),
    QT_TRANSLATE_NOOP("SimulationControls", "Stock ready"),
    QT_TRANSLATE_NOOP("SimulationControls", "Preparing tool collision data"),
    QT_TRANSLATE_NOOP("SimulationControls", "Milling"),
    QT_TRANSLATE_NOOP("SimulationControls", "Paused"),
    QT_TRANSLATE_NOOP("SimulationControls", "Finished"),
    QT_TRANSLATE_NOOP("SimulationControls", "Stopped"),
};

// The section's own status texts.
const char kFileSelected[] = QT_TRANSLATE_NOOP("SimulationControls", "File selected");
// These are kept as English source texts. m_panelStatus points at one of them, and the translation
// is looked up only when the status is displayed.
const char kSelectFirst[] = QT_TRANSLATE_NOOP("SimulationControls", "Select an NC file first");
const char kUnreadable[] = QT_TRANSLATE_NOOP("SimulationControls", "The NC file cannot be read");
const char kTooLarge[] = QT_TRANSLATE_NOOP("SimulationControls", "The NC file is too large");

// Goes into the file dialog's filter, where Qt expects patterns separated by spaces.
const char kProgramPatterns[] = "*.nc *.gcode *.ngc *.tap *.cnc";
// Slider steps per unit: two decimals.
constexpr int kSliderScale = 100;

// The lighting sliders: label, range.
struct LightSlider
{
    // Source text, translated when the slider is built.
    const char *label;
    float low;
    float high;
};
// The order is a contract: buildControlsSection lists the start values in this order, and
// applyLighting reads sliders 0-2 as the direction, then global, fill, ambient and wrap. A new row
// needs a change in both.
constexpr LightSlider kLightSliders[] = {
    {QT_TRANSLATE_NOOP("SimulationControls", "Global Light Dir X"), -1.0f, 1.0f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Global Light Dir Y"), -1.0f, 1.0f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Global Light Dir Z"), -1.0f, 1.0f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Global Light Intensity"), 0.0f, 2.5f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Fill Light Intensity"), 0.0f, 2.5f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Ambient Intensity"), 0.0f, 1.0f},
    {QT_TRANSLATE_NOOP("SimulationControls", "Wrap Diffuse"), 0.0f, 1.0f},
};
// Catches a row added without raising the count in the class, against which lightLow and lightHigh
// check their index.
static_assert(std::size(kLightSliders) == std::size_t(SimulationControls::kLightSliderCount));

// Only an exact match of the whole text is translated. Anything else, such as an error message
// with details in it, comes back unchanged.
QString translatedStatus(const std::string &text)
{
    for (const char *known : kStatusTexts)
        if (text == known)
            return QCoreApplication::translate("SimulationControls", known);
    return QString::fromStdString(text);
}

} // namespace

// The position in this list is what counts: the index in the combo box is cast straight to
// SpeedPreset, so the names must keep the order of that enumeration.
const char *const SimulationControls::kSpeedPresetNames[5] = {
    QT_TRANSLATE_NOOP("SimulationControls", "Slow"),
    QT_TRANSLATE_NOOP("SimulationControls", "Slower"),
    QT_TRANSLATE_NOOP("SimulationControls", "Normal"),
    QT_TRANSLATE_NOOP("SimulationControls", "Fast"),
    QT_TRANSLATE_NOOP("SimulationControls", "Fastest"),
};

// The CPU sessions are built on *m_visualizer in the initialiser list. Members are initialised in
// the order of their declaration, so m_visualizer has to be declared first.
SimulationControls::SimulationControls(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_visualizer(std::make_unique<stocksim::DexelVisualizer>()),
      m_cpuSessions(std::make_unique<CpuStockSessions>(*m_visualizer))
{
    setObjectName(QStringLiteral("SimulationControls"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    auto *title = new QLabel(tr("Milling Simulation"), this);
    title->setObjectName(QStringLiteral("labelSimulationTitle"));
    column->addWidget(title);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("labelSimulationPicture"));
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background-color: #202428;"));
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    // The view works on the visualizer and the sessions owned here. It has to exist before
    // buildControlsSection, which reads and sets its lighting.
    m_view = new SimulationView(*m_visualizer, *m_cpuSessions, project, this);
    m_view->setFixedSize(kPictureSize, kPictureSize);
    // Until showBackend learns of a working backend, the flat picture label stands in this place.
    m_view->hide();
    column->addWidget(m_view, 0, Qt::AlignHCenter);
    m_backend = new QLabel(this);
    m_backend->setObjectName(QStringLiteral("labelSimulationBackend"));
    m_backend->setWordWrap(true);
    m_backend->hide();
    column->addWidget(m_backend);
    connect(m_view, &SimulationView::backendChanged, this, &SimulationControls::showBackend);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("labelSimulationStatus"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_move = new QLabel(this);
    m_move->setObjectName(QStringLiteral("labelSimulationMove"));
    column->addWidget(m_move);

    // Two by two: four buttons side by side do not fit the panel at the buttons' width.
    auto *buttons = new QGridLayout();
    m_play = new QPushButton(tr("Play"), this);
    m_play->setObjectName(QStringLiteral("btnSimulationPlay"));
    m_pause = new QPushButton(tr("Pause"), this);
    m_pause->setObjectName(QStringLiteral("btnSimulationPause"));
    m_step = new QPushButton(tr("Step"), this);
    m_step->setObjectName(QStringLiteral("btnSimulationStep"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("btnSimulationStop"));
    int place = 0;
    for (QPushButton *b : {m_play, m_pause, m_step, m_stop}) {
        b->setMinimumHeight(28);
        // Places 0 to 3 become row and column (0,0), (0,1), (1,0) and (1,1).
        buttons->addWidget(b, place / 2, place % 2);
        ++place;
    }
    column->addLayout(buttons);
    auto *speedRow = new QHBoxLayout();
    auto *speedLabel = new QLabel(tr("Speed"), this);
    speedRow->addWidget(speedLabel);
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("comboSimulationSpeed"));
    for (const char *name : kSpeedPresetNames)
        m_speed->addItem(tr(name));
    speedRow->addWidget(m_speed, 1);
    column->addLayout(speedRow);

    m_controlsSwitch = new QToolButton(this);
    m_controlsSwitch->setObjectName(QStringLiteral("btnSimulationControlsSwitch"));
    m_controlsSwitch->setText(tr("Controls"));
    m_controlsSwitch->setCheckable(true);
    column->addWidget(m_controlsSwitch, 0, Qt::AlignLeft);
    m_controls = new QGroupBox(tr("Controls"), this);
    m_controls->setObjectName(QStringLiteral("groupSimulationControls"));
    // m_controls is already set at this point, so the refresh calls made inside also reach the
    // widgets of the section. That is why the section builds its filter boxes last, after
    // everything refresh touches.
    buildControlsSection(m_controls);
    m_controls->hide();
    column->addWidget(m_controls);
    connect(m_controlsSwitch, &QToolButton::toggled, this,
            &SimulationControls::setShowSimulationControls);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &SimulationControls::poll);
    connect(m_play, &QPushButton::clicked, this, &SimulationControls::play);
    connect(m_pause, &QPushButton::clicked, this, [this] {
        m_visualizer->pause();
        refresh();
    });
    connect(m_step, &QPushButton::clicked, this, [this] {
        m_visualizer->step(kStepMoves);
        // The timer may be off after a finished or stopped run; without it no poll would fetch the
        // picture of the moves just cut.
        m_timer->start();
        refresh();
    });
    connect(m_stop, &QPushButton::clicked, this, &SimulationControls::stopSimulation);
    // Connected after the names were added, because the first addItem already changes the current
    // index.
    connect(m_speed, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_visualizer->setSpeedPreset(stocksim::DexelMillingSession::SpeedPreset(index));
    });
    refresh();
}

SimulationControls::~SimulationControls()
{
    // The view must go before the visualizer and the sessions it refers to. Left to Qt it would be
    // deleted with the other children in the base class destructor, which runs after the members
    // of this class are gone.
    delete m_view;
}

void SimulationControls::showBackend()
{
    // Either the view or the flat picture is visible, never both. A backend that is neither Gpu,
    // Cpu nor Unavailable shows the picture without a message.
    const SimulationView::Backend backend = m_view->backend();
    // The CPU preview takes its stock in the view's own painting: a view kept hidden until it
    // had painted would never show it.
    const bool shown =
        backend == SimulationView::Backend::Gpu || backend == SimulationView::Backend::Cpu;
    m_view->setVisible(shown);
    m_picture->setVisible(!shown);
    if (backend == SimulationView::Backend::Unavailable) {
        m_backend->setText(
            tr("3D preview unavailable: %1").arg(SimulationView::failureReason(m_view->failure())));
        m_backend->show();
    } else if (backend == SimulationView::Backend::Cpu) {
        m_backend->setText(tr("3D preview on the CPU (the GPU preview failed: %1)")
                               .arg(SimulationView::failureReason(m_view->failure())));
        m_backend->show();
    } else {
        m_backend->hide();
    }
}

int SimulationControls::cpuSessionsMade() const
{
    return m_cpuSessions->sessionsMade();
}

// An empty program clears what is shown: the old run is stopped and the view and filters get the
// empty text, but the visualizer loads nothing and the timer is not started.
void SimulationControls::loadProgram(const std::string &program)
{
    m_visualizer->stop();
    m_panelRunning = false;
    // The view has to take the program first, since takeProgramFilters reads the record that the
    // view keeps of it.
    m_view->setProgram(program);
    takeProgramFilters();
    if (program.empty()) {
        refresh();
        return;
    }
    m_visualizer->load(program);
    m_timer->start();
    refresh();
}

void SimulationControls::setShowSimulationControls(bool show)
{
    m_showControls = show;
    m_controls->setVisible(show);
    // The switch and this method call each other through toggled. The comparison ends the loop and
    // also brings the switch into line when the section is closed by its own button.
    if (m_controlsSwitch->isChecked() != show)
        m_controlsSwitch->setChecked(show);
}

void SimulationControls::buildControlsSection(QGroupBox *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 4, 6, 4);
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("btnSimulationControlsClose"));
    close->setText(tr("Close"));
    column->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QToolButton::clicked, this, [this] { setShowSimulationControls(false); });

    const auto button = [&](const char *name) {
        auto *b = new QPushButton(box);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(26);
        column->addWidget(b);
        return b;
    };
    m_selectFile = button("btnSimulationSelectFile");
    m_startMilling = button("btnSimulationStartMilling");
    m_toggleToolpath = button("btnSimulationToggleToolpath");
    m_toggleDexelView = button("btnSimulationToggleDexelView");
    m_togglePause = button("btnSimulationTogglePause");
    connect(m_selectFile, &QPushButton::clicked, this, &SimulationControls::selectNcFile);
    connect(m_startMilling, &QPushButton::clicked, this, &SimulationControls::startMilling);
    connect(m_toggleToolpath, &QPushButton::clicked, this, &SimulationControls::toggleToolpath);
    connect(m_toggleDexelView, &QPushButton::clicked, this, &SimulationControls::toggleDexelView);
    connect(m_togglePause, &QPushButton::clicked, this, &SimulationControls::togglePause);

    // One pass builds the tool section, the other the toolpath section; the flag is captured by
    // the handlers to tell them apart.
    for (bool tools : {true, false}) {
        FilterSection &f = tools ? m_toolBoxes : m_toolpathBoxes;
        f.title = new QLabel(box);
        f.title->setObjectName(tools ? QStringLiteral("labelSimulationToolFilter")
                                     : QStringLiteral("labelSimulationToolpathFilter"));
        f.title->setWordWrap(true);
        column->addWidget(f.title);
        auto *allNone = new QHBoxLayout();
        f.all = new QCheckBox(tr("All"), box);
        f.none = new QCheckBox(tr("None"), box);
        f.all->setObjectName(tools ? QStringLiteral("checkSimulationToolsAll")
                                   : QStringLiteral("checkSimulationToolpathsAll"));
        f.none->setObjectName(tools ? QStringLiteral("checkSimulationToolsNone")
                                    : QStringLiteral("checkSimulationToolpathsNone"));
        allNone->addWidget(f.all);
        allNone->addWidget(f.none);
        allNone->addStretch(1);
        column->addLayout(allNone);
        f.boxes = new QWidget(box);
        f.grid = new QGridLayout(f.boxes);
        f.grid->setContentsMargins(0, 0, 0, 0);
        f.grid->setHorizontalSpacing(4);
        column->addWidget(f.boxes);
        // The handlers listen to clicked, not toggled: refresh calls setChecked on these boxes,
        // which sends toggled but never clicked, so a refresh cannot set off another filter
        // change. Unchecking All turns every entry off, and unchecking None turns every entry on.
        connect(f.all, &QCheckBox::clicked, this,
                [this, tools](bool on) { setFilterAll(tools, on); });
        connect(f.none, &QCheckBox::clicked, this,
                [this, tools](bool on) { setFilterAll(tools, !on); });
    }

    m_onlyTraversed = new QCheckBox(tr("Only traversed toolpath"), box);
    m_onlyTraversed->setObjectName(QStringLiteral("checkSimulationOnlyTraversed"));
    m_onlyTraversed->setChecked(true);
    column->addWidget(m_onlyTraversed);
    // Here toggled is right, because setOnlyTraversed changes the box from code and the view must
    // hear of it.
    connect(m_onlyTraversed, &QCheckBox::toggled, this,
            [this](bool on) { m_view->setOnlyTraversed(on); });

    m_selectedLabel = new QLabel(box);
    m_selectedLabel->setObjectName(QStringLiteral("labelSimulationSelectedFile"));
    m_selectedLabel->setWordWrap(true);
    column->addWidget(m_selectedLabel);

    auto *lightTitle = new QLabel(tr("Volume Lighting"), box);
    column->addWidget(lightTitle);
    const SimulationView::Lighting light = m_view->lighting();
    // The sliders start from the lighting the view already has, in the order of kLightSliders.
    const float values[] = {light.direction.x, light.direction.y, light.direction.z, light.global,
                            light.fill,        light.ambient,     light.wrap};
    auto *sliders = new QGridLayout();
    int row = 0;
    for (const LightSlider &entry : kLightSliders) {
        auto *label = new QLabel(tr(entry.label), box);
        label->setWordWrap(true);
        auto *slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(QStringLiteral("sliderSimulationLight%1").arg(row));
        // QSlider holds whole numbers, so values are scaled by 100: a range of 0.0 to 2.5 becomes
        // 0 to 250, and a start value of 0.35 becomes 35. Rounding matters, since a plain cast
        // could turn 34.999 into 34.
        slider->setRange(int(std::lround(entry.low * kSliderScale)),
                         int(std::lround(entry.high * kSliderScale)));
        slider->setValue(int(std::lround(values[row] * kSliderScale)));
        auto *value = new QLabel(box);
        value->setMinimumWidth(34);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sliders->addWidget(label, 2 * row, 0, 1, 2);
        sliders->addWidget(slider, 2 * row + 1, 0);
        sliders->addWidget(value, 2 * row + 1, 1);
        m_lightSliders.push_back(slider);
        m_lightValues.push_back(value);
        // Connected after setValue, so filling in the start values does not call applyLighting for
        // a half-built set of sliders.
        connect(slider, &QSlider::valueChanged, this, &SimulationControls::applyLighting);
        ++row;
    }
    column->addLayout(sliders);
    // Fills in the number labels and gives the view the values as rounded to the slider steps.
    applyLighting();
    rebuildFilterBoxes(true);
    rebuildFilterBoxes(false);
}

// Reads all the sliders again whichever one moved. A position of 35 gives 0.35, shown as "0.35".
void SimulationControls::applyLighting()
{
    float v[7];
    for (std::size_t i = 0; i < m_lightSliders.size() && i < 7; ++i) {
        v[i] = float(m_lightSliders[i]->value()) / float(kSliderScale);
        m_lightValues[i]->setText(QString::number(double(v[i]), 'f', 2));
    }
    // With fewer than seven sliders part of v has no value yet, so nothing may be passed on.
    if (m_lightSliders.size() < 7)
        return;
    SimulationView::Lighting light;
    light.direction = glm::vec3(v[0], v[1], v[2]);
    light.global = v[3];
    light.fill = v[4];
    light.ambient = v[5];
    light.wrap = v[6];
    m_view->setLighting(light);
}

void SimulationControls::selectNcFile()
{
    const QString title = tr("Select NC File");
    const QString filter = tr("G-code files (%1)").arg(QLatin1String(kProgramPatterns));
    const QString start = DialogFolders::startFolderFor(QStringLiteral("program"));
    // chooseProgramFile, when set, takes the place of the system file dialog and gets the same
    // arguments.
    const QString path = chooseProgramFile
                             ? chooseProgramFile(this, title, start, filter)
                             : QFileDialog::getOpenFileName(this, title, start, filter);
    DialogFolders::remember(QStringLiteral("program"), path);
    // A cancelled dialog gives an empty path; the file chosen earlier and its status then stay.
    if (path.isEmpty())
        return;
    m_selectedFile = path;
    m_panelStatus = kFileSelected;
    // The chosen file is not the program shown: its lines and tool go until the next start.
    m_view->releaseProgramOverlays();
    refresh();
}

void SimulationControls::toggleToolpath()
{
    m_showToolpath = !m_showToolpath;
    m_view->setShowToolPath(m_showToolpath);
    refresh();
}

void SimulationControls::toggleDexelView()
{
    m_showMaterial = !m_showMaterial;
    m_view->setShowMaterial(m_showMaterial);
    refresh();
}

// Decides both what togglePause does and which text refresh puts on its button, so the two cannot
// disagree.
bool SimulationControls::pauseToggleResumes() const
{
    // A finished run's session is not paused, yet nothing plays: the toggle replays it.
    return m_visualizer->isLoaded() &&
           (m_visualizer->isPaused() || m_visualizer->isFinished() || m_visualizer->hasError());
}

void SimulationControls::togglePause()
{
    if (pauseToggleResumes()) {
        m_visualizer->play();
        // poll switched the timer off if the run had finished or failed, so resuming has to start
        // it again.
        m_timer->start();
    } else {
        m_visualizer->pause();
    }
    refresh();
}

void SimulationControls::setFilterEntry(bool tools, std::int32_t number, bool on)
{
    std::map<std::int32_t, bool> &filter = tools ? m_toolFilter : m_toolpathFilter;
    // Looked up with find, because operator[] would add an entry for a number that the program
    // does not have.
    const auto entry = filter.find(number);
    if (entry == filter.end())
        return;
    entry->second = on;
    filterChanged(tools);
}

void SimulationControls::setFilterAll(bool tools, bool on)
{
    for (auto &entry : tools ? m_toolFilter : m_toolpathFilter)
        entry.second = on;
    filterChanged(tools);
}

// Goes through the box, so that the box and the view change together.
void SimulationControls::setOnlyTraversed(bool only) { m_onlyTraversed->setChecked(only); }

bool SimulationControls::onlyTraversed() const { return m_onlyTraversed->isChecked(); }

void SimulationControls::setSpeedPreset(int preset)
{
    // Out-of-range presets are moved to the nearest end: with the five names, -1 becomes 0 and 9
    // becomes 4. A changed index reaches the visualizer through the combo box's signal.
    m_speed->setCurrentIndex(std::clamp(preset, 0, m_speed->count() - 1));
}

int SimulationControls::speedPreset() const { return m_speed->currentIndex(); }

float SimulationControls::lightLow(int slider)
{
    return slider >= 0 && slider < kLightSliderCount ? kLightSliders[slider].low : 0.0f;
}

float SimulationControls::lightHigh(int slider)
{
    return slider >= 0 && slider < kLightSliderCount ? kLightSliders[slider].high : 0.0f;
}

void SimulationControls::setLightValue(int slider, float value)
{
    // NaN has to be refused here, because std::clamp would let it through and it has no whole
    // number to round to.
    if (slider < 0 || slider >= int(m_lightSliders.size()) || !std::isfinite(value))
        return;
    value = std::clamp(value, lightLow(slider), lightHigh(slider));
    // The slider's value change lights the stock.
    m_lightSliders[std::size_t(slider)]->setValue(int(std::lround(value * kSliderScale)));
}

float SimulationControls::lightValue(int slider) const
{
    if (slider < 0 || slider >= int(m_lightSliders.size()))
        return 0.0f;
    return float(m_lightSliders[std::size_t(slider)]->value()) / float(kSliderScale);
}

// Reads the chosen file, loads it and starts the run. Each failure before the load leaves its
// reason in m_panelStatus and keeps the program loaded so far. A call during a run started here is
// ignored until that run ends, is stopped or another program is loaded.
void SimulationControls::startMilling()
{
    if (m_selectedFile.isEmpty()) {
        m_panelStatus = kSelectFirst;
        refresh();
        return;
    }
    if (m_panelRunning)
        return;
    // The whole file is read into memory: bounded first.
    QFile file(m_selectedFile);
    // A missing file has size 0 and passes this test; the failing open below then reports it as
    // unreadable.
    if (QFileInfo(file).size() > kMaxProgramFileBytes) {
        m_panelStatus = kTooLarge;
        refresh();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_panelStatus = kUnreadable;
        refresh();
        return;
    }
    // One byte more than the limit is asked for, so a file of exactly the limit can be told from a
    // longer one. This also covers a file that has grown since its size was checked.
    const QByteArray text = file.read(kMaxProgramFileBytes + 1);
    if (text.size() > kMaxProgramFileBytes) {
        m_panelStatus = kTooLarge;
        refresh();
        return;
    }
    // With the panel's own text gone, the visualizer's status shows again, including the reason if
    // the load fails.
    m_panelStatus = nullptr;
    loadProgram(text.toStdString());
    if (!m_visualizer->isLoaded() || m_visualizer->hasError()) {
        refresh();
        return;
    }
    m_visualizer->setSpeedPreset(stocksim::DexelMillingSession::SpeedPreset(m_speed->currentIndex()));
    m_visualizer->play();
    // Set only after loadProgram, which clears the flag.
    m_panelRunning = true;
    m_timer->start();
    refresh();
}

// Both maps are filled before the view gets them, so it never sees the tools of one program with
// the toolpaths of another.
void SimulationControls::takeProgramFilters()
{
    const gcode::CNC &cnc = m_view->programRecord();
    fillToolFilter(m_toolFilter, cnc, true);
    fillToolpathFilter(m_toolpathFilter, cnc, true);
    m_view->setLineFilters(m_toolFilter, m_toolpathFilter);
    if (m_controls) {
        rebuildFilterBoxes(true);
        rebuildFilterBoxes(false);
    }
}

// Replaces all boxes of one section with boxes for the current filter entries. It must not run
// from a click on one of these boxes, as it deletes them at once; filterChanged therefore only
// refreshes.
void SimulationControls::rebuildFilterBoxes(bool tools)
{
    FilterSection &f = tools ? m_toolBoxes : m_toolpathBoxes;
    std::map<std::int32_t, bool> &filter = tools ? m_toolFilter : m_toolpathFilter;
    for (QCheckBox *b : f.entries)
        delete b;
    f.entries.clear();
    const bool empty = filter.empty();
    f.title->setText(tools ? (empty ? tr("Toolpath Tools: no tools loaded") : tr("Toolpath Tools"))
                           : (empty ? tr("Toolpaths: no toolpath numbers loaded")
                                    : tr("Toolpaths")));
    f.title->setEnabled(!empty);
    f.all->setVisible(!empty);
    f.none->setVisible(!empty);
    const int perRow = tools ? kToolsPerRow : kToolpathsPerRow;
    int place = 0;
    for (auto &entry : filter) {
        const std::int32_t number = entry.first;
        auto *b = new QCheckBox(tools ? tr("T%1").arg(number) : tr("toolpath %1").arg(number),
                                f.boxes);
        b->setObjectName(QStringLiteral("%1%2")
                             .arg(tools ? QStringLiteral("checkSimulationTool")
                                        : QStringLiteral("checkSimulationToolpath"))
                             .arg(number));
        b->setChecked(entry.second);
        // Boxes are placed row by row: with three to a row, the fifth box (place 4) would land in
        // row 1, column 1.
        f.grid->addWidget(b, place / perRow, place % perRow);
        connect(b, &QCheckBox::clicked, this,
                [this, tools, number](bool on) { setFilterEntry(tools, number, on); });
        // The list follows the map, which is sorted by number. refresh pairs boxes and entries by
        // position and relies on this.
        f.entries.push_back(b);
        ++place;
    }
    refresh();
}

// Both setFilterEntry and setFilterAll end here. Turning off one tool, for example, switches every
// toolpath back on, so only one of the two filters hides anything at a time.
void SimulationControls::filterChanged(bool tools)
{
    // A choice in one section shows every entry of the other again.
    for (auto &entry : tools ? m_toolpathFilter : m_toolFilter)
        entry.second = true;
    m_view->setLineFilters(m_toolFilter, m_toolpathFilter);
    // The boxes stay (one of them may be the sender); refresh sets their states.
    refresh();
}

// Serves the Stop button and the exit from the preview. The timer goes off without a last poll, so
// runMoved is not sent for the stop itself.
void SimulationControls::stopSimulation()
{
    m_panelRunning = false;
    m_visualizer->stop();
    m_timer->stop();
    refresh();
}

void SimulationControls::play()
{
    m_visualizer->play();
    m_timer->start();
    refresh();
}

// The timer is started even for a paused or finished run, so that poll can show the stock at the
// new move.
void SimulationControls::seekToMove(std::int32_t move)
{
    m_visualizer->seek(move);
    m_timer->start();
    refresh();
}

QString SimulationControls::statusText() const
{
    // The panel's own text hides the visualizer's until startMilling has read a file and set it to
    // null.
    if (m_panelStatus)
        return tr(m_panelStatus);
    return translatedStatus(m_visualizer->statusText());
}

// Follows the same precedence as statusText but stays untranslated, so it can be compared whatever
// the language.
std::string SimulationControls::statusSourceText() const
{
    return m_panelStatus ? std::string(m_panelStatus) : m_visualizer->statusText();
}

void SimulationControls::poll()
{
    const stocksim::DexelVisualizer &v = *m_visualizer;
    const auto runState = [&v] {
        return std::make_tuple(v.currentMove(), v.totalMoves(), v.isPaused(), v.isFinished(),
                               v.hasError());
    };
    // Taken before the visualizer advances, so the comparison at the end sees any change made by
    // this poll.
    const auto before = runState();
    if (m_visualizer->poll()) {
        const stocksim::StockPicture &p = m_visualizer->picture();
        if (p.width > 0 && p.height > 0) {
            // The QImage only wraps the pixels of the picture without copying them, so it must not
            // outlive p. A row takes four bytes per pixel, 1280 bytes for a width of 320.
            const QImage image(reinterpret_cast<const uchar *>(p.pixels.data()), p.width, p.height,
                               p.width * 4, QImage::Format_ARGB32);
            // Scaled to fit the box without distortion: a picture of 560 by 420 becomes 280 by
            // 210.
            m_picture->setPixmap(QPixmap::fromImage(image.scaled(
                kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    m_view->refresh();
    // A finished, stopped or failed run needs no more frames.
    if (m_visualizer->isFinished() || m_visualizer->hasError()) {
        m_timer->stop();
        m_panelRunning = false;
    }
    refresh();
    // Sent after refresh, so a listener that reads the panel finds the new move and status in it.
    if (runState() != before)
        emit runMoved();
}

// Can be called at any time after construction and changes no run state. The setChecked calls
// below do not send clicked, so the filter handlers stay quiet.
void SimulationControls::refresh()
{
    m_status->setText(tr("Status: %1").arg(statusText()));
    m_move->setText(
        m_visualizer->totalMoves() > 0
            ? tr("Move %1 of %2").arg(m_visualizer->currentMove()).arg(m_visualizer->totalMoves())
            : QString());
    const bool loaded = m_visualizer->isLoaded();
    m_play->setEnabled(loaded);
    m_pause->setEnabled(loaded);
    m_step->setEnabled(loaded);
    m_stop->setEnabled(loaded);
    // The widgets below belong to the controls section and exist only once it has been built.
    if (!m_controls)
        return;
    m_selectFile->setText(tr("1. Select NC File"));
    m_startMilling->setText(tr("2. Start Milling"));
    m_toggleToolpath->setText(m_showToolpath ? tr("Hide Toolpath") : tr("Show Toolpath"));
    m_toggleDexelView->setText(m_showMaterial ? tr("Hide Dexel View") : tr("Show Dexel View"));
    m_togglePause->setText(pauseToggleResumes() ? tr("Resume Milling") : tr("Pause Milling"));
    m_togglePause->setEnabled(loaded);
    m_selectedLabel->setText(tr("Selected file: %1")
                                 .arg(m_selectedFile.isEmpty()
                                          ? tr("<none>")
                                          : QDir::toNativeSeparators(m_selectedFile)));
    for (bool tools : {true, false}) {
        const FilterSection &f = tools ? m_toolBoxes : m_toolpathBoxes;
        const std::map<std::int32_t, bool> &filter = tools ? m_toolFilter : m_toolpathFilter;
        const bool every = std::all_of(filter.begin(), filter.end(),
                                       [](const auto &e) { return e.second; });
        const bool none = std::none_of(filter.begin(), filter.end(),
                                       [](const auto &e) { return e.second; });
        // all_of and none_of are both true for an empty map, so without the extra test All and
        // None would be checked together. With T1 on and T2 off neither is checked.
        f.all->setChecked(!filter.empty() && every);
        f.none->setChecked(!filter.empty() && none);
        // The bound is needed while a program is being taken over: takeProgramFilters fills both
        // maps, and rebuilding the tool boxes refreshes before the toolpath boxes have been
        // replaced. The new map can then have more entries than there are boxes.
        std::size_t i = 0;
        for (const auto &entry : filter)
            if (i < f.entries.size())
                f.entries[i++]->setChecked(entry.second);
    }
}
