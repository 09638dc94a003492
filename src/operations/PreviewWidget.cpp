/*
 * Builds the side panel of a toolpath preview and passes its display choices on. A box that
 * changes state makes the panel emit a signal of its own; four of these signals are also wired
 * straight to the SimulationView inside the embedded SimulationControls, while the quick render
 * and model signals are only emitted for listeners outside. The options can be folded away, and a
 * one-line summary then takes their place. The flat state of the fold button is the only record of
 * whether the panel is folded.
 */
#include "PreviewWidget.h"

#include "SimulationControls.h"
#include "SimulationView.h"

#include <widgets/LockerButton.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The name is the Qt object name, by which style sheets and findChild reach the box. The box
// belongs to parent.
QCheckBox *optionBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setMinimumHeight(20);
    return box;
}
} // namespace

PreviewWidget::PreviewWidget(ProjectManager &project, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewWidget"));
    setWindowTitle(tr("Form"));
    setFixedWidth(360);
    resize(360, 506);
    // The selector works by object name, so it applies only while the panel below is called
    // widget_2.
    setStyleSheet(QStringLiteral("QWidget#widget_2{\n\tbackground-color: #ffffff;\n}"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget_2"));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Preview Path"), panel);
    title->setObjectName(QStringLiteral("label_title_previewpath"));
    title->setFixedHeight(40);
    QFont font = title->font();
    font.setPointSize(13);
    title->setFont(font);
    title->setContentsMargins(16, 0, 0, 0);
    column->addWidget(title);

    auto *body = new QVBoxLayout();
    body->setContentsMargins(6, 6, 6, 6);
    auto *group = new QWidget(panel);
    group->setObjectName(QStringLiteral("widget_4"));
    auto *groupLayout = new QVBoxLayout(group);
    m_fold = new LockerButton(group);
    m_fold->setObjectName(QStringLiteral("pushButton_fold_show_setting"));
    m_fold->setLabelText(tr("Display Setting"));
    m_fold->setMinimumHeight(32);
    // Flat means unfolded: the panel starts with the options shown and the summary hidden.
    // isFolded, the click slot and setDisplaySettings all read this flag.
    m_fold->setFlat(true);
    m_fold->setFocusPolicy(Qt::NoFocus);
    m_fold->setFoldIcon(true);
    groupLayout->addWidget(m_fold);
    m_summary = new QLabel(group);
    m_summary->setObjectName(QStringLiteral("label_tip_show_setting"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->hide();
    groupLayout->addWidget(m_summary);
    m_options = new QWidget(group);
    m_options->setObjectName(QStringLiteral("widget_5"));
    auto *options = new QVBoxLayout(m_options);
    // These start states are set before the connections below exist, so they send no signal.
    m_texture = optionBox(m_options, "checkBox_Texture", tr("Display Texture"), true);
    m_material = optionBox(m_options, "checkBox__show_material", tr("Display Material"), true);
    m_tool = optionBox(m_options, "checkBox__show_tool", tr("Display Tool"), false);
    m_speed = optionBox(m_options, "checkBoxSpeed", tr("Quick Render"), false);
    m_model = optionBox(m_options, "checkBox_display_model", tr("Display Model"), false);
    m_toolPath = optionBox(m_options, "checkBox_show_toolpath_line", tr("Display Tool Path"), true);
    for (QCheckBox *box : {m_texture, m_material, m_tool, m_speed, m_model, m_toolPath})
        options->addWidget(box);
    // Quick Render is never offered to the user, but setDisplaySettings can still check it, and
    // summaryText then lists it.
    m_speed->hide();
    groupLayout->addWidget(m_options);
    body->addWidget(group);
    // Scrolled, so the simulation never makes the side panel taller than the window.
    auto *simulationScroll = new QScrollArea(panel);
    simulationScroll->setObjectName(QStringLiteral("scrollSimulation"));
    simulationScroll->setFrameShape(QFrame::NoFrame);
    simulationScroll->setWidgetResizable(true);
    simulationScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    simulationScroll->setStyleSheet(
        QStringLiteral("QScrollArea#scrollSimulation, QScrollArea#scrollSimulation > QWidget > "
                       "QWidget { background: transparent; }"));
    m_simulation = new SimulationControls(project, simulationScroll);
    simulationScroll->setWidget(m_simulation);
    body->addWidget(simulationScroll, 1);
    auto *buttons = new QHBoxLayout();
    // The top margin of -1 leaves that side unset, so the layout falls back to its default there.
    buttons->setContentsMargins(10, -1, 10, 10);
    auto *exit = new QPushButton(tr("Exit Preview"), panel);
    exit->setObjectName(QStringLiteral("btnTxtExitPreview"));
    exit->setMinimumHeight(32);
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(exit);
    body->addLayout(buttons);
    column->addLayout(body, 1);

    // stateChanged carries a Qt::CheckState number: 2 (Checked) becomes true and 0 (Unchecked)
    // false. The model box skips this step and forwards the raw number.
    const auto on = [](int state) { return state == Qt::Checked; };
    connect(m_toolPath, &QCheckBox::stateChanged, this, [=](int s) { emit showToolPathChanged(on(s)); });
    connect(m_material, &QCheckBox::stateChanged, this, [=](int s) { emit showMaterialChanged(on(s)); });
    connect(m_tool, &QCheckBox::stateChanged, this, [=](int s) { emit showToolChanged(on(s)); });
    connect(m_texture, &QCheckBox::stateChanged, this, [=](int s) { emit showTextureChanged(on(s)); });
    connect(m_speed, &QCheckBox::stateChanged, this, [=](int s) { emit showSpeedChanged(on(s)); });
    connect(m_model, &QCheckBox::stateChanged, this, &PreviewWidget::onDisplayModelStateChanged);
    SimulationView *view = m_simulation->view();
    connect(this, &PreviewWidget::showToolPathChanged, view, &SimulationView::setShowToolPath);
    connect(this, &PreviewWidget::showMaterialChanged, view, &SimulationView::setShowMaterial);
    connect(this, &PreviewWidget::showToolChanged, view, &SimulationView::setShowTool);
    connect(this, &PreviewWidget::showTextureChanged, view, &SimulationView::setShowTexture);
    // The on_..._clicked slots are connected by hand. The button names match them, so a call to
    // QMetaObject::connectSlotsByName would connect them a second time and each click would run
    // them twice.
    connect(exit, &QPushButton::clicked, this, &PreviewWidget::on_btnTxtExitPreview_clicked);
    connect(m_fold, &QPushButton::clicked, this,
            &PreviewWidget::on_pushButton_fold_show_setting_clicked);
}

PreviewWidget::~PreviewWidget() = default;

bool PreviewWidget::isFolded() const
{
    return !m_fold->isFlat();
}

QString PreviewWidget::summaryText() const
{
    // The order here is that of the summary, not of the boxes on screen. With only tool path and
    // material checked the English text is "Show Setting:Display Tool Path | Display Material".
    QStringList shown;
    for (const QCheckBox *box : {m_toolPath, m_material, m_tool, m_model, m_texture, m_speed}) {
        if (box->isChecked())
            shown << box->text();
    }
    const QString list = shown.isEmpty() ? tr("None") : shown.join(tr(" | "));
    return tr("Show Setting:") + list;
}

void PreviewWidget::on_pushButton_fold_show_setting_clicked()
{
    if (m_fold->isFlat()) {
        m_options->hide();
        m_fold->setFlat(false);
        m_fold->setFoldIcon(false);
        // The text is built at the moment of folding. While folded the boxes are hidden, so the
        // user cannot make it stale; setDisplaySettings, which can, rebuilds it.
        m_summary->setText(summaryText());
        m_summary->show();
    } else {
        m_options->show();
        m_fold->setFlat(true);
        m_fold->setFoldIcon(true);
        m_summary->hide();
    }
}

void PreviewWidget::setDisplaySettings(const PreviewDisplayFlags &flags)
{
    m_toolPath->setChecked(flags.showToolPath);
    m_material->setChecked(flags.showMaterial);
    m_tool->setChecked(flags.showTool);
    m_model->setChecked(flags.showModel);
    m_texture->setChecked(flags.showTexture);
    m_speed->setChecked(flags.quickRender);
    // setChecked signals only a real change, so this line makes sure that listeners hear the model
    // state even when it stayed the same. When it did change, they hear it twice.
    emit onDisplayModelStateChanged(m_model->checkState());
    if (m_fold->isFlat()) {
        m_summary->hide();
    } else {
        m_summary->setText(summaryText());
        m_summary->show();
    }
}

void PreviewWidget::on_btnTxtExitPreview_clicked()
{
    // The run is stopped before sigExitPreview goes out, so its listeners find the simulation
    // already halted and its frame timer off.
    m_simulation->stopSimulation();
    emit sigExitPreview();
    close();
}
