/*
 * Turns a JSON description into sections of cards and keeps the cards in step with the machine's
 * reports. The constructor reads the description once; buildForModel then filters it by model name
 * and replaces the page's content. updateDiagnoseState parses each report into m_state and passes
 * it to the existing cards, while buildSection gives the same state to new ones, so reports and
 * builds may come in either order. Commands travel the other way, from a card's sendCommand signal
 * to the controller.
 */
#include "ControlEquipmentDiagnosis.h"

#include "internal/DescriptionFile.h"

#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <widgets/AbstractJsonWidget.h>
#include <widgets/JsonUiCompositeCard.h>
#include <widgets/JsonUiStateBox.h>
#include <widgets/JsonUiStateBox2.h>
#include <widgets/JsonUiSwitch.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcDiagnosis, "fenrik.maintenance.diagnosis")

constexpr int kColumns = 2;

} // namespace

ControlEquipmentDiagnosis::ControlEquipmentDiagnosis(QWidget *parent, const QString &descriptionPath)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ControlEquipmentDiagnosis"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(40, 26, 9, 9);
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("label_Diagnonse_title"));
    QFont font = m_pTitle->font();
    font.setPointSize(12);
    m_pTitle->setFont(font);
    head->addWidget(m_pTitle);
    root->addLayout(head);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea_ControlEquipmentDiagnosis"));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("scrollAreaWidgetContent"));
    m_pContent = new QVBoxLayout(content);
    // m_pContent holds only what a build creates, because clearContent empties it completely. The
    // page title sits in the outer layout and survives a rebuild.
    m_pContent->setSpacing(24);
    m_pContent->setContentsMargins(40, 24, 40, 40);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    retranslate();
    m_sections = loadInterfaceDescription(
        descriptionPath.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/config/interface_config.json")
            : descriptionPath);
}

ControlEquipmentDiagnosis::~ControlEquipmentDiagnosis() = default;

void ControlEquipmentDiagnosis::retranslate()
{
    m_pTitle->setText(tr("Diagnose ( Be careful, do not change except diagnosing "));
}

void ControlEquipmentDiagnosis::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sections are read first, so that each element can be filed under the one whose id it names. An
// element naming an unknown section is dropped, and if two sections share an id the first gets all
// its elements. A file that cannot be read gives an empty list and a warning; malformed JSON gives
// an empty list without one.
QList<InterfaceSection> ControlEquipmentDiagnosis::loadInterfaceDescription(const QString &path)
{
    QList<InterfaceSection> sections;
    QByteArray content;
    if (!MaintenanceInternal::readDescriptionFile(path, content)) {
        qCWarning(lcDiagnosis) << "Cannot open interface_config.json";
        return sections;
    }
    const QJsonObject root = QJsonDocument::fromJson(content)
                                 .object()
                                 .value(QStringLiteral("interface_config"))
                                 .toObject();
    for (const QJsonValue &value : root.value(QStringLiteral("sections")).toArray()) {
        InterfaceSection section;
        section.id = value.toObject().value(QStringLiteral("id")).toString();
        section.title = section.id;
        sections.append(section);
    }
    for (const QJsonValue &value : root.value(QStringLiteral("elements")).toArray()) {
        const InterfaceElement element = InterfaceElement::fromJson(value.toObject());
        for (InterfaceSection &section : sections) {
            if (section.id == element.section) {
                section.elements.append(element);
                break;
            }
        }
    }
    return sections;
}

// Takes "all" or a comma-separated list of model names. Spaces around a name are ignored but case
// counts: "A1, B2" matches "B2" and not "b2".
bool ControlEquipmentDiagnosis::machineMatches(const QString &machine, const QString &modelName)
{
    if (machine == QLatin1String("all"))
        return true;
    for (const QString &part : machine.split(QLatin1Char(','))) {
        if (part.trimmed() == modelName)
            return true;
    }
    return false;
}

// Splits a report into keys and value lists. "{fan:1,50|door:0}" gives fan the values "1" and
// "50", and door the value "0". Keys and values keep any inner spaces, and a repeated key keeps
// its last values.
DiagnoseStateMap ControlEquipmentDiagnosis::parseDiagnoseReport(const QString &text)
{
    QString body = text.trimmed();
    if (body.startsWith(QLatin1Char('{')))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char('}')))
        body.chop(1);
    DiagnoseStateMap map;
    for (const QString &part : body.split(QLatin1Char('|'))) {
        // Only the first colon separates, so later ones stay in the values. Parts without a colon,
        // such as the single empty part of an empty report, are skipped.
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        map.insert(part.left(colon), part.mid(colon + 1).split(QLatin1Char(',')));
    }
    return map;
}

// Moves a cursor that never goes back, so the cards keep their order even where that leaves a
// hole. Spans 1, 2, 1 give the cells (0,0), (0,1) and (0,2): the wide card does not fit beside the
// first, and cell (1,0) stays empty. Each point holds the column in x and the row in y.
QList<QPoint> ControlEquipmentDiagnosis::placeCards(const QList<int> &columnSpans)
{
    QSet<quint64> taken;
    // Packs row and column into one number. The column must stay below 256 for keys to be unique,
    // which kColumns ensures.
    auto key = [](int row, int column) { return (quint64(row) << 8) | quint64(column); };
    QList<QPoint> cells;
    int row = 0;
    int column = 0;
    for (const int wanted : columnSpans) {
        // Without this clamp a card wider than the grid would never fit and the loop below would
        // not end.
        const int span = qBound(1, wanted, kColumns);
        for (;;) {
            bool fits = column + span <= kColumns;
            for (int c = column; fits && c < column + span; ++c)
                fits = !taken.contains(key(row, c));
            if (fits)
                break;
            // The cursor is left on the cell just used; the next card finds it taken and moves on
            // from here.
            if (++column >= kColumns) {
                column = 0;
                ++row;
            }
        }
        cells.append(QPoint(column, row));
        for (int c = column; c < column + span; ++c)
            taken.insert(key(row, c));
    }
    return cells;
}

void ControlEquipmentDiagnosis::clearContent()
{
    // takeAt hands the layout item over, so it is deleted here. Its widget goes later, when
    // control returns to the event loop; a stretch has no widget.
    while (QLayoutItem *item = m_pContent->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Emptied together with the widgets, so updateDiagnoseState no longer reaches cards that are
    // waiting to be deleted.
    m_cards.clear();
    m_placements.clear();
}

// Does nothing for -1, so the cards already shown stay, and nothing when this model is already
// built. Any other change of model replaces all cards.
void ControlEquipmentDiagnosis::buildForModel(int model)
{
    if ((m_bBuilt && model == m_nCurrentModel) || model == -1)
        return;
    m_nCurrentModel = model;
    m_bBuilt = true;
    const QString modelName = CNCStateManager::machineModelName(model);
    clearContent();
    int n = 0;
    for (const InterfaceSection &section : qAsConst(m_sections)) {
        QList<InterfaceElement> shown;
        for (const InterfaceElement &element : section.elements) {
            if (element.section == section.id && machineMatches(element.machine, modelName))
                shown.append(element);
        }
        // n counts only the sections shown, so the title labels are numbered without gaps. A
        // section with nothing for this model gets no title either.
        if (!shown.isEmpty())
            buildSection(n++, section.title, shown);
    }
    // Takes up the spare height below the last section, so the cards are not spread over the page.
    m_pContent->addStretch(1);
}

void ControlEquipmentDiagnosis::buildSection(int n, const QString &title,
                                             const QList<InterfaceElement> &elements)
{
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("label_section_title_%1").arg(n));
    m_pContent->addWidget(label);
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(24);
    layout->setContentsMargins(0, 0, 0, 0);
    // Sliders keyed by the id of the switch they belong to, collected first because a slider may
    // come after its switch in the description. If two name the same switch, the later one wins.
    QMap<QString, InterfaceElement> sliders;
    for (const InterfaceElement &element : elements) {
        if (element.type == QLatin1String("slider") && !element.enableGroup.isEmpty())
            sliders.insert(element.enableGroup, element);
    }
    QList<AbstractJsonWidget *> placed;
    for (const InterfaceElement &element : elements) {
        AbstractJsonWidget *card = nullptr;
        if (element.type == QLatin1String("switch")) {
            // A switch with a slider becomes one composite card. A slider gets no card of its own,
            // so one whose switch is not among these elements is not shown.
            const auto paired = sliders.constFind(element.id);
            card = paired != sliders.constEnd()
                       ? static_cast<AbstractJsonWidget *>(new JsonUiCompositeCard(element, *paired, grid))
                       : new JsonUiSwitch(element, grid);
        } else if (element.type == QLatin1String("StateBox")) {
            card = new JsonUiStateBox(element, grid);
        } else if (element.type == QLatin1String("StateBox2")) {
            card = new JsonUiStateBox2(element, grid);
        }
        if (!card)
            continue;
        // The controller is looked up when the command is sent, so it may be set or replaced after
        // the cards are built. With none set the command is dropped.
        connect(card, &AbstractJsonWidget::sendCommand, this, [this](const QString &command) {
            if (m_pMachineControl)
                m_pMachineControl->sendCommand(command, false);
        });
        // Shows the last known state at once instead of waiting for the next report.
        card->updateFromStatus(m_state);
        m_cards.append(card);
        placed.append(card);
    }
    // Spans and cells follow the order of placed, which lets the loop below match them by index.
    QList<int> spans;
    for (AbstractJsonWidget *card : placed)
        spans.append(card->columnSpan());
    const QList<QPoint> cells = placeCards(spans);
    for (int i = 0; i < placed.size(); ++i) {
        layout->addWidget(placed.at(i), cells.at(i).y(), cells.at(i).x(), 1, spans.at(i));
        m_placements.append(cells.at(i));
    }
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    m_pContent->addWidget(grid);
}

// The report is kept even before the first build, since buildSection reads m_state for its new
// cards.
void ControlEquipmentDiagnosis::updateDiagnoseState(const QString &report)
{
    m_state = parseDiagnoseReport(report);
    if (!m_bBuilt)
        return;
    for (AbstractJsonWidget *card : qAsConst(m_cards))
        card->updateFromStatus(m_state);
}
