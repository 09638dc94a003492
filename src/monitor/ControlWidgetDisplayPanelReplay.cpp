// The program's replay in the monitor panel's preview and the lists of what it draws.
#include "ControlWidgetDisplayPanel.h"

#include "internal/KnifeWorkSettingDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Builds the replay controls and hands what the operator does with them to the preview, which does
// the drawing. onReplayState and onReplayProgress work the other way and bring the play button and
// slider in line with the replay. buildReplayRow has to run first, since the other methods use its
// widgets directly; the preview and the two check lists may be absent, and the handlers then do
// nothing. The two lists share lastListToolpath, which tells whose selection to reset when the
// operator changes from one to the other.
constexpr int kPictureButtonSize = 28;

} // namespace

// The widgets are children of the panel, but the returned layout has no parent yet: the caller
// must put it into the panel's own layout, which then owns it.
QLayout *ControlWidgetDisplayPanel::buildReplayRow()
{
    // The slot type takes no argument; connect() drops the bool that clicked() carries.
    const auto makeButton = [this](const char *name, void (ControlWidgetDisplayPanel::*slot)()) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // The style sheet draws each as a picture.
        button->setFixedSize(kPictureButtonSize, kPictureButtonSize);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    btnPlayToStart = makeButton("btnPlayToStart", &ControlWidgetDisplayPanel::on_btnPlayToStart_clicked);
    btnGcodePlayOrStop =
        makeButton("btnPlayStart", &ControlWidgetDisplayPanel::on_btnGcodePlayOrStop_clicked);
    btnPlayToEnd = makeButton("btnPlayToEnd", &ControlWidgetDisplayPanel::on_btnPlayToEnd_clicked);
    btnPlaySpeedDown =
        makeButton("btnPlaySpeedDown", &ControlWidgetDisplayPanel::on_btnPlaySpeedDown_clicked);
    btnPlaySpeedUp = makeButton("btnPlaySpeedUp", &ControlWidgetDisplayPanel::on_btnPlaySpeedUp_clicked);
    // Hidden widgets take no room in a layout, so the transport row closes up around the slider
    // although both buttons are added to it below.
    btnPlaySpeedDown->hide();
    btnPlaySpeedUp->hide();
    sliderGcodePlay = new QSlider(Qt::Horizontal, this);
    sliderGcodePlay->setObjectName(QStringLiteral("sliderGcodePlay"));
    // The slider counts in thousandths of the replay. onReplayProgress and the valueChanged
    // handler both use the factor 1000, so the three must change together.
    sliderGcodePlay->setRange(0, 1000);
    connect(sliderGcodePlay, &QSlider::sliderPressed, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderPressed);
    connect(sliderGcodePlay, &QSlider::sliderReleased, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderReleased);
    connect(sliderGcodePlay, &QSlider::valueChanged, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_valueChanged);
    cmbPlaySpeed = new QComboBox(this);
    cmbPlaySpeed->setObjectName(QStringLiteral("cmbPlaySpeed"));
    for (const char *factor : {"0.25", "0.5", "1", "1.25", "1.5", "2", "4", "6", "10", "16"})
        cmbPlaySpeed->addItem(QString::fromLatin1(factor));
    // Filling the box and choosing "1" both change the current index. They come before the
    // connect, so that neither reaches the preview as a speed change.
    cmbPlaySpeed->setCurrentIndex(cmbPlaySpeed->findText(QStringLiteral("1")));
    connect(cmbPlaySpeed, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ControlWidgetDisplayPanel::on_cmbPlaySpeed_currentIndexChanged);
    btnToolList = makeButton("pushButton_KnifeWorkSetting",
                             &ControlWidgetDisplayPanel::on_pushButton_KnifeWorkSetting_clicked);
    // Made by hand because its slot takes the bool of clicked(), which does not fit makeButton's
    // slot type.
    btnToolpathList = new QPushButton(this);
    btnToolpathList->setObjectName(QStringLiteral("pushButton_ToolPathSetting"));
    btnToolpathList->setFixedSize(kPictureButtonSize, kPictureButtonSize);
    connect(btnToolpathList, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::sltBtnToolPathSettingClicked);
    btnToolList->setEnabled(false);
    btnToolpathList->setEnabled(false);
    // Two rows, so the replay does not widen the panel: transport and slider, then speed and
    // the two filters.
    auto *transport = new QHBoxLayout;
    transport->addWidget(btnPlayToStart);
    transport->addWidget(btnGcodePlayOrStop);
    transport->addWidget(btnPlayToEnd);
    transport->addWidget(btnPlaySpeedDown);
    transport->addWidget(sliderGcodePlay, 1);
    transport->addWidget(btnPlaySpeedUp);
    auto *filters = new QHBoxLayout;
    filters->addWidget(cmbPlaySpeed);
    filters->addStretch(1);
    filters->addWidget(btnToolList);
    filters->addWidget(btnToolpathList);
    auto *row = new QVBoxLayout;
    row->addLayout(transport);
    row->addLayout(filters);
    return row;
}

void ControlWidgetDisplayPanel::onReplayState(bool playing)
{
    // The style sheet keys the button's picture on its name.
    btnGcodePlayOrStop->setObjectName(playing ? QStringLiteral("btnPlayPause")
                                              : QStringLiteral("btnPlayStart"));
    // Qt does not match the style sheet again when an object name changes. Without unpolish and
    // polish the button would keep the old picture.
    btnGcodePlayOrStop->style()->unpolish(btnGcodePlayOrStop);
    btnGcodePlayOrStop->style()->polish(btnGcodePlayOrStop);
    retranslate();
    btnGcodePlayOrStop->update();
}

// Turns a share of the replay into a slider position: 0.4567 becomes 457, and anything outside 0
// to 1 ends at the nearer end of the slider.
void ControlWidgetDisplayPanel::onReplayProgress(double fraction)
{
    // While the operator holds the handle, the replay must not pull it away.
    if (sliderGcodePlay->isSliderDown())
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
}

void ControlWidgetDisplayPanel::on_btnGcodePlayOrStop_clicked()
{
    if (!preview)
        return;
    // Read once, before the switch, so that the preview and the button get the same new state.
    const bool playing = preview->isPlaying();
    preview->playPreview(!playing);
    onReplayState(!playing);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderPressed()
{
    if (!preview)
        return;
    // Despite its name this holds whether the replay was running when the drag began, so that the
    // release knows whether to resume it.
    sliderPressed = preview->isPlaying();
    if (sliderPressed)
        preview->playPreview(false);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_valueChanged(int value)
{
    // Passes on values from a drag alone. Positions set by onReplayProgress would otherwise come
    // back to the preview as seeks. A drag to 250 shows the replay at 0.25.
    if (!preview || !sliderGcodePlay->isSliderDown())
        return;
    preview->setDisplayProgress(value / 1000.0);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderReleased()
{
    if (!preview)
        return;
    // A replay that stood still before the drag stays still at the new position.
    if (sliderPressed)
        preview->playPreview(true);
    sliderPressed = false;
}

void ControlWidgetDisplayPanel::on_btnPlayToStart_clicked()
{
    if (!preview)
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(0);
    preview->setPlaybackIndex(0);
}

void ControlWidgetDisplayPanel::on_btnPlayToEnd_clicked()
{
    if (!preview)
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(sliderGcodePlay->maximum());
    preview->showWholeToolpath();
}

void ControlWidgetDisplayPanel::on_btnPlaySpeedDown_clicked()
{
    if (preview)
        preview->halvePlaySpeed();
}

void ControlWidgetDisplayPanel::on_btnPlaySpeedUp_clicked()
{
    if (preview)
        preview->doublePlaySpeed();
}

void ControlWidgetDisplayPanel::on_cmbPlaySpeed_currentIndexChanged(int index)
{
    bool ok = false;
    const double factor = cmbPlaySpeed->itemText(index).toDouble(&ok);
    if (preview && ok)
        preview->setPlaySpeed(factor);
}

void ControlWidgetDisplayPanel::showCheckList(KnifeWorkSettingDlg *list, QPushButton *under)
{
    // Below the button, right edges aligned.
    const QPoint corner = under->mapToGlobal(QPoint(0, 0));
    // The size must be settled before the move, which needs the final width. A list 200 wide under
    // a 28 wide button at screen x 500 gets its left edge at 500 + 28 - 200 = 328. These are
    // screen coordinates, so the list has to be a window of its own.
    list->adjustSize();
    list->move(corner.x() + under->width() - list->width(), corner.y() + under->height());
    list->raise();
    list->activateWindow();
    list->show();
}

void ControlWidgetDisplayPanel::on_pushButton_KnifeWorkSetting_clicked()
{
    if (!m_toolCheckList)
        return;
    // Switching lists draws every toolpath again before tools are chosen.
    if (m_toolpathCheckList && lastListToolpath)
        m_toolpathCheckList->resetSelection();
    // Set after the test above, which needs to know the list opened before. Opening the same list
    // twice in a row therefore keeps its selection.
    lastListToolpath = false;
    showCheckList(m_toolCheckList.get(), btnToolList);
}

void ControlWidgetDisplayPanel::sltBtnToolPathSettingClicked(bool)
{
    if (!m_toolpathCheckList)
        return;
    // The reverse switch: the tool selection is dropped before toolpaths are chosen, so the two
    // filters do not add up.
    if (m_toolCheckList && !lastListToolpath)
        m_toolCheckList->resetSelection();
    lastListToolpath = true;
    showCheckList(m_toolpathCheckList.get(), btnToolpathList);
}

void ControlWidgetDisplayPanel::sltSelectionChanged(std::vector<int> maskIds, int mode)
{
    if (!preview)
        return;
    // Any mode other than ToolPath is taken as a choice of tools.
    if (mode == KnifeWorkSettingDlg::ToolPath)
        preview->setVisibleToolpaths(maskIds);
    else
        preview->setVisibleTools(maskIds);
}
