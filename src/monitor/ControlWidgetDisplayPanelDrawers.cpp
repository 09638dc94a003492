// The requests of the set-point drawers: spindle, laser, external output and tool commands.
// A drawer may stay open while the machine starts a job, so each request is checked against
// the state in force when it arrives, not when the drawer opened.
#include "ControlWidgetDisplayPanel.h"

#include "internal/SetPointDrawers.h"

#include <machine/session/MachineController.h>
#include <machine/session/SafetyManager.h>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

Q_LOGGING_CATEGORY(lcPanelTiles, "fenrik.monitor.tiles")

// The power argument of the laser-mode switch that selects the machine's laser-mode off command
// (1 selects the on command).
constexpr int kLaserModeOff = 2;

// The readout card and its tiles; the style sheet draws them by these names.
// Wide enough for a tool length such as "TLO:-12.3456" beside its picture.
constexpr int kCardMinWidth = 440;
// The card takes exactly this height. Two tile rows of 42 use 84 of it, and the remaining 36 go to
// the margins and the gap between the rows; buildReadoutTiles derives its margins from the same
// numbers.
constexpr int kCardHeight = 120;
constexpr int kTileMinWidth = 94;
// Four columns at the minimum need 4 * 94 = 376 pixels plus side margins of 3 each, which fits the
// card's minimum width of 440. Wider cards stretch a tile no further than this.
constexpr int kTileMaxWidth = 120;
constexpr int kTileHeight = 42;
constexpr int kTileIconSide = 32;
// The two value heights stack without spacing, 18 + 16 = 34, and must stay within kTileHeight.
constexpr int kUpperValueHeight = 18;
constexpr int kLowerValueHeight = 16;

// Fixed data for one tile: the object names for the tile and its picture, and the grid cell it
// sits in. The position in the array is the tile's index, so screen order may differ from index
// order.
struct ReadoutTile
{
    const char *name;
    const char *icon;
    int row;
    int column;
};

// In DrawerTile order; the laser tile stands left of the tool length tile.
constexpr ReadoutTile kReadoutTiles[] = {
    {"widget_WorkPointX", "label_Img_WorkPointX", 0, 0},
    {"widget_WorkPointY", "label_Img_WorkPointY", 0, 1},
    {"widget_WorkPointZ", "label_Img_WorkPointZ", 0, 2},
    {"widget_WorkPointA", "label_Img_WorkPointA", 0, 3},
    {"widget_Feedrate", "label_Img_Feedrate", 1, 0},
    {"widget_PrincipalAxis", "label_Img_PrincipalAxis", 1, 1},
    {"widget_PrincipalAxisTLO", "label_Img_PrincipalAxisTLO", 1, 3},
    {"widget_Laser", "label_Img_Laser", 1, 2},
};

} // namespace

// Gate for the commands that need a machine at rest. An Idle state is not enough by itself: while
// a job counts as active the answer stays false, even if the last state stored is Idle.
bool ControlWidgetDisplayPanel::idleForCommands() const
{
    return isConnected() && machineState == int(CNCState::Idle) && !jobActive();
}

void ControlWidgetDisplayPanel::sltGetControlSpindleSwitchVal(bool switchOn, int rpm)
{
    // Switching on needs an idle machine and a positive speed, but switching off needs just a
    // connection, so the spindle can be stopped during a job. The speed is forced to 0 on the way
    // out: (true, 0) sends nothing, and (false, 12000) goes out as (false, 0).
    if (switchOn ? idleForCommands() && rpm > 0 : isConnected())
        emit sigSetspindleSHVal(switchOn, switchOn ? rpm : 0);
}

void ControlWidgetDisplayPanel::sltGetControlExtOutMode(bool mode)
{
    if (idleForCommands())
        emit sigExtoutMode(mode);
}

void ControlWidgetDisplayPanel::sltGetControlLaserVal(bool on)
{
    // As with the spindle, off is accepted in any connected state and on must wait for an idle
    // machine.
    if (on ? idleForCommands() : isConnected())
        emit sigSetLaserVal(on);
}

// On accepts a power of 0, unlike the spindle's speed, and refuses negative values. On off the
// power passed in is ignored, so (false, 50) goes out as (false, 2).
void ControlWidgetDisplayPanel::sltGetControlEnbleLaserVal(bool switchOn, int power)
{
    // Off always goes out as the off code: the 0 it once carried named no mode at all.
    if (switchOn ? idleForCommands() && power >= 0 : isConnected())
        emit sigSetEnbleLaserVal(switchOn, switchOn ? power : kLaserModeOff);
}

void ControlWidgetDisplayPanel::sltGetControlCalibrate()
{
    // A request that fails this check is dropped without a message; the signal is the sole effect
    // of the slot.
    if (idleForCommands())
        emit sigSetCalibrate();
}

void ControlWidgetDisplayPanel::sltGetControlDropTool()
{
    if (idleForCommands())
        emit sigDropTool();
}

// Decides whether a tool request may go out and, as a side effect, keeps the panel's
// ToolOutOfRange message in step with the answer. Both tool length slots call it last in their
// condition, just before they emit.
bool ControlWidgetDisplayPanel::toolNumberAllowed(const std::string &tool)
{
    // A number names a place of the tool changer, held to the machine's highest as a console
    // line's T word is; the letters name the machine's own tools.
    bool number = false;
    // The flag, not the value, tells numbers from letters, because toInt also returns 0 when it
    // fails. "3" gives 3 and is checked; "A" clears the flag and passes without a range check.
    const int value = QString::fromStdString(tool).toInt(&number);
    if (!number)
        return true;
    // Without a controller or its safety manager there is no limit to check against, and a
    // numbered tool is then refused rather than let through.
    SafetyManager *safety = machineController ? machineController->safetyManager() : nullptr;
    if (safety && safety->validateToolNumber(value)) {
        // A valid number withdraws just this check's own message. Some other message on display is
        // left as it is.
        if (message == Message::ToolOutOfRange) {
            message = Message::None;
            retranslate();
        }
        return true;
    }
    message = Message::ToolOutOfRange;
    retranslate();
    return false;
}

void ControlWidgetDisplayPanel::sltGetControlSetTLO(std::string tool)
{
    // The order matters: toolNumberAllowed can change the message, so a request that arrives while
    // the machine is busy must stop at the first test and leave the display alone.
    if (idleForCommands() && toolNumberAllowed(tool))
        emit sigSetTLO(tool);
}

void ControlWidgetDisplayPanel::sltGetControlChangeTLO(std::string tool)
{
    if (idleForCommands() && toolNumberAllowed(tool))
        emit sigSetchangeTLO(tool);
}

void ControlWidgetDisplayPanel::sltGetControlZClear()
{
    if (idleForCommands())
        emit sigZClear();
}

void ControlWidgetDisplayPanel::sltGetControlFastMove(double value)
{
    // NaN and infinity are stopped here, before the travel check, so neither can reach the signal.
    // Like a request on a busy machine, they are dropped without a message.
    if (!idleForCommands() || !std::isfinite(value))
        return;
    // The travel may be unknown, in which case the optional is empty and the range test is
    // skipped. When it is known, a value outside it sends nothing and puts up the OutsideTravel
    // message.
    if (const auto travel = axisTravel('A'); travel && !travel->contains(value)) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    emit sigFastMove(value);
}

// Builds the card that holds the eight tiles and fills drawerTiles, which installDrawerTiles and
// the press handling rely on. The value labels must exist before the call, since they are moved
// into the tiles here rather than created.
QWidget *ControlWidgetDisplayPanel::buildReadoutTiles()
{
    // The loop below indexes the table by tile number, so a tile added to the enum without a table
    // row has to fail at compile time.
    static_assert(std::size(kReadoutTiles) == TileCount, "one tile per drawer");
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("widget_ControPoint"));
    card->setMinimumSize(kCardMinWidth, kCardHeight);
    card->setMaximumHeight(kCardHeight);
    auto *grid = new QGridLayout(card);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    // Top and bottom margins are (120 - 84) / 4 = 9 pixels each, which leaves 18 for the space
    // between the two rows.
    grid->setContentsMargins(3, (kCardHeight - 2 * kTileHeight) / 4, 3, (kCardHeight - 2 * kTileHeight) / 4);
    // Both arrays follow the index order of kReadoutTiles, not the screen order: tool length is
    // entry 6 and laser entry 7, although the laser stands to its left. An entry out of order
    // would show a value beside the wrong picture and under the wrong drawer.
    QLabel *upper[TileCount] = {labelWorkPos[0], labelWorkPos[1], labelWorkPos[2], labelWorkPos[3],
                                labelFeed,       labelSpindle,    labelTool,       labelLaser};
    QLabel *lower[TileCount] = {labelMachinePos[0], labelMachinePos[1], labelMachinePos[2], labelMachinePos[3],
                                labelFeed2,         labelSpindle2,      labelToolLength,    labelLaserScale};
    for (int t = 0; t < TileCount; ++t) {
        const ReadoutTile &entry = kReadoutTiles[t];
        auto *tile = new QWidget(card);
        tile->setObjectName(QLatin1String(entry.name));
        tile->setMinimumSize(kTileMinWidth, kTileHeight);
        tile->setMaximumSize(kTileMaxWidth, kTileHeight);
        // A plain widget paints its style-sheet border only with this.
        tile->setAttribute(Qt::WA_StyledBackground);
        auto *icon = new QLabel(tile);
        icon->setObjectName(QLatin1String(entry.icon));
        icon->setFixedSize(kTileIconSide, kTileIconSide);
        // The label leaves its former parent and belongs to the tile from here on, so it is
        // destroyed along with the tile.
        upper[t]->setParent(tile);
        upper[t]->setFixedHeight(kUpperValueHeight);
        lower[t]->setParent(tile);
        lower[t]->setFixedHeight(kLowerValueHeight);
        auto *values = new QVBoxLayout;
        values->setSpacing(0);
        values->addWidget(upper[t]);
        values->addWidget(lower[t]);
        auto *row = new QHBoxLayout(tile);
        row->setSpacing(4);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(icon);
        // The stretch of 1 gives the values all the width that the fixed 32 pixel picture leaves.
        row->addLayout(values, 1);
        // Presses on the picture and the values are the tile's own.
        for (QLabel *part : {icon, upper[t], lower[t]})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(tile, entry.row, entry.column);
        drawerTiles[t] = tile;
    }
    return card;
}

// Makes the tiles built by buildReadoutTiles behave like buttons. They have no click signal of
// their own, so the panel watches their events as a filter.
void ControlWidgetDisplayPanel::installDrawerTiles()
{
    for (QWidget *tile : drawerTiles) {
        // The property gets a value from the start so that style sheet rules on it have something
        // to match before the first click.
        tile->setProperty("selected", false);
        // Has Qt repaint the tile when the pointer enters or leaves, which a hover rule in the
        // style sheet depends on.
        tile->setAttribute(Qt::WA_Hover);
        tile->setCursor(Qt::PointingHandCursor);
        tile->installEventFilter(this);
    }
}

// Handles a left press on a tile or on the view tabs. True means the press is used up and goes no
// further; false lets the watched widget receive it as usual.
bool ControlWidgetDisplayPanel::drawerTileEvent(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent is valid only once the event is
    // known to be a mouse press.
    if (event->type() != QEvent::MouseButtonPress
        || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    const bool onTile = std::find(std::begin(drawerTiles), std::end(drawerTiles), watched) != std::end(drawerTiles);
    if (!onTile && watched != viewTabs)
        return false;
    // The pointer is tested before use because no drawer has been opened at first, and a drawer
    // that was closed stays current while hidden.
    const bool drawerShown = currentDrawer && currentDrawer->isVisible();
    qCDebug(lcPanelTiles) << "current dialog:" << currentDrawer.data() << ", visible:" << drawerShown;
    // A press beside an open drawer only folds it, so a second press is needed for another.
    if (drawerShown
        && !QRect(currentDrawer->pos(), currentDrawer->size())
                .contains(static_cast<QMouseEvent *>(event)->globalPos())) {
        currentDrawer->closeDrawer();
        return true;
    }
    // The job page sets X and Y itself while it is shown.
    if (isJobPageShown() && (watched == drawerTiles[TileX] || watched == drawerTiles[TileY]))
        return false;
    onTileClicked(watched);
    return true;
}

// Says whether a tile's drawer may be open in the present state. This is looser than
// idleForCommands, as it does not ask about an active job. Opening a drawer therefore grants
// nothing: a spindle drawer opened in Run can still switch the spindle off, but its request to
// switch on is refused.
bool ControlWidgetDisplayPanel::drawerTileAllowed(int index) const
{
    const bool idle = isConnected() && machineState == int(CNCState::Idle);
    const bool idleOrRun = isConnected() && (machineState == int(CNCState::Idle) || machineState == int(CNCState::Run));
    switch (index) {
    case TileFeed:
    case TileSpindle:
    case TileLaser:
        return idleOrRun;
    case TileToolLength:
        // The tool length drawer has a further condition: it stays shut while flag0 of the last
        // laser status is set.
        return idle && !lastStatus.laser.flag0;
    case TileX:
    case TileY:
    case TileZ:
    case TileA:
        return idle;
    default:
        return false;
    }
}

// Applies the opening rule again to a drawer that is already on screen, so that one opened in Idle
// does not outlast a change to a state that forbids it.
void ControlWidgetDisplayPanel::closeDisallowedDrawer()
{
    if (!currentDrawer || !currentDrawer->isVisible())
        return;
    // The drawers array is indexed by tile, so the position found here is the index that
    // drawerTileAllowed expects.
    const auto at = std::find(std::begin(drawers), std::end(drawers), currentDrawer);
    if (at != std::end(drawers) && !drawerTileAllowed(int(at - std::begin(drawers))))
        currentDrawer->closeDrawer();
}

// Null until drawerFor has built the drawer for this tile, so callers must check the result.
DrawerDialogBase *ControlWidgetDisplayPanel::drawer(DrawerTile tile) const
{
    return drawers[tile];
}

// Clears the selection from all tiles, whichever one was marked. Qt does not evaluate property
// rules in a style sheet again when the property changes, so each tile is unpolished and polished
// to take its new look.
void ControlWidgetDisplayPanel::sltDoPopupClosed()
{
    for (QWidget *tile : drawerTiles) {
        tile->setProperty("selected", false);
        tile->style()->unpolish(tile);
        tile->style()->polish(tile);
        tile->update();
    }
}

// Marks the pressed tile, folds the drawer that was current, then opens the tile's own drawer
// below it if the state allows. The press handler can also pass the view tabs, for which no drawer
// exists.
void ControlWidgetDisplayPanel::onTileClicked(QObject *tileObject)
{
    auto *tile = qobject_cast<QWidget *>(tileObject);
    sltDoPopupClosed();
    if (tile) {
        tile->setProperty("selected", true);
        tile->style()->unpolish(tile);
        tile->style()->polish(tile);
        tile->update();
        selectedTile = tile;
    }
    if (currentDrawer)
        currentDrawer->closeDrawer();
    const int index = int(std::find(std::begin(drawerTiles), std::end(drawerTiles), tile) - std::begin(drawerTiles));
    // For an object that is not a tile the search ends at the array's end and gives TileCount.
    // Returning here keeps that value from being used as an index.
    if (index >= TileCount)
        return;
    const bool allowed = drawerTileAllowed(index);
    if (!allowed) {
        // The tile was marked before its permission was known, so a refusal has to take the mark
        // off again.
        sltDoPopupClosed();
        return;
    }
    DrawerDialogBase *d = drawerFor(index);
    if (!d)
        return;
    // The size must be settled before the position is worked out, because right alignment uses the
    // drawer's width.
    d->adjustSize();
    const QPoint p = tile->mapToGlobal(QPoint(0, 0));
    // These two tiles stand in the last column, so their drawers extend to the left. With a tile
    // at x 800, 100 wide, and a drawer 300 wide, x is 800 + 100 - 300 = 600 and both right edges
    // meet at 900. Other drawers start 3 pixels left of their tile.
    const bool rightAligned = index == TileA || index == TileToolLength;
    const int x = rightAligned ? p.x() + tile->width() - d->width() : p.x() - 3;
    // Set before the drawer appears, so that the press handler and closeDisallowedDrawer already
    // refer to the new one once it is visible.
    currentDrawer = d;
    d->showDrawerAt(QPoint(x, p.y() + tile->height() + 3));
}

// Builds a drawer the first time it is asked for and returns the same one afterwards. The panel is
// the parent and owns it. An index outside the tiles gives null.
DrawerDialogBase *ControlWidgetDisplayPanel::drawerFor(int index)
{
    if (index < 0 || index >= TileCount)
        return nullptr;
    // Returning the existing drawer also keeps the connections single; connecting the same drawer
    // twice would send each of its requests twice.
    if (drawers[index])
        return drawers[index];
    DrawerDialogBase *made = nullptr;
    switch (index) {
    case TileFeed: {
        // The label's text is the value at the time of building. Later feed values reach the
        // drawer through sigUpdateFeedState.
        auto *d = new SetControlPatametWdg(QStringLiteral("Feedrate"), labelFeed->text(), this);
        connect(d, &SetControlPatametWdg::sigSendControlSpeedValue, this,
                &ControlWidgetDisplayPanel::sltGetControlSpeedValue);
        connect(d, &SetControlPatametWdg::sigPopupClosed, this, &ControlWidgetDisplayPanel::sltDoPopupClosed);
        connect(this, &ControlWidgetDisplayPanel::sigUpdateFeedState, d, &SetControlPatametWdg::sltUpdateFeedState);
        made = d;
        break;
    }
    case TileSpindle: {
        // The model code is the one in the last status when the drawer is built; applyDrawerModel
        // brings later changes.
        auto *d = new SetControlPatemetPrincipalAxisWdg(lastStatus.info.modelCode, this);
        connect(d, &SetControlPatemetPrincipalAxisWdg::sigSendSpindleScale, this,
                &ControlWidgetDisplayPanel::sltGetControlSpindleVal);
        connect(d, &SetControlPatemetPrincipalAxisWdg::sigSendSpindleVal, this,
                &ControlWidgetDisplayPanel::sltGetControlSpindleSwitchVal);
        connect(d, &SetControlPatemetPrincipalAxisWdg::sigExtOutMode, this,
                &ControlWidgetDisplayPanel::sltGetControlExtOutMode);
        connect(d, &SetControlPatemetPrincipalAxisWdg::sigPopupClosed, this,
                &ControlWidgetDisplayPanel::sltDoPopupClosed);
        connect(this, &ControlWidgetDisplayPanel::sigUpdateSpindleState, d,
                &SetControlPatemetPrincipalAxisWdg::sltUpdateSpindleState);
        made = d;
        break;
    }
    case TileToolLength: {
        auto *d = new SetControlPatemetPrincipalAxisTLOWdg(lastStatus.info.modelCode, this);
        // The constructor takes just the model code, so the option bit has to be handed over in a
        // second step.
        d->setMachineModel(lastStatus.info.modelCode, lastStatus.info.optionBit2);
        connect(d, &SetControlPatemetPrincipalAxisTLOWdg::sigCalibrate, this,
                &ControlWidgetDisplayPanel::sltGetControlCalibrate);
        connect(d, &SetControlPatemetPrincipalAxisTLOWdg::sigDrop, this,
                &ControlWidgetDisplayPanel::sltGetControlDropTool);
        connect(d, &SetControlPatemetPrincipalAxisTLOWdg::sigSetTLO, this,
                &ControlWidgetDisplayPanel::sltGetControlSetTLO);
        connect(d, &SetControlPatemetPrincipalAxisTLOWdg::sigchangeTLO, this,
                &ControlWidgetDisplayPanel::sltGetControlChangeTLO);
        connect(d, &SetControlPatemetPrincipalAxisTLOWdg::sigPopupClosed, this,
                &ControlWidgetDisplayPanel::sltDoPopupClosed);
        connect(this, &ControlWidgetDisplayPanel::sigUpdateToolInfo, d,
                &SetControlPatemetPrincipalAxisTLOWdg::sltUpdateToolInfo);
        made = d;
        break;
    }
    case TileLaser: {
        auto *d = new SetControlPatemetLaserWdg(this);
        connect(d, &SetControlPatemetLaserWdg::sigSendLaserScale, this,
                &ControlWidgetDisplayPanel::sltGetControlLaserScale);
        connect(d, &SetControlPatemetLaserWdg::sigSendEnbleLaserVal, this,
                &ControlWidgetDisplayPanel::sltGetControlEnbleLaserVal);
        connect(d, &SetControlPatemetLaserWdg::sigSendLaserVal, this,
                &ControlWidgetDisplayPanel::sltGetControlLaserVal);
        connect(d, &SetControlPatemetLaserWdg::sigPopupClosed, this, &ControlWidgetDisplayPanel::sltDoPopupClosed);
        connect(this, &ControlWidgetDisplayPanel::sigUpdateLaserState, d,
                &SetControlPatemetLaserWdg::sltUpdateLaserState);
        made = d;
        break;
    }
    default: {
        // Only indexes 0 to 3 come this far, since the other four tiles have their own cases and
        // the range was checked above. Index 2 picks 'Z'. This relies on the axis tiles being
        // first in the enum, in this order.
        const QString axis(QLatin1Char("XYZA"[index]));
        auto *d = new SetPointWdg(axis, labelWorkPos[index]->text(), this);
        connect(d, &SetPointWdg::sigSendControlPointValue, this, &ControlWidgetDisplayPanel::sltGetControlPointValue);
        connect(d, &SetPointWdg::sigZClear, this, &ControlWidgetDisplayPanel::sltGetControlZClear);
        connect(d, &SetPointWdg::sigFastMove, this, &ControlWidgetDisplayPanel::sltGetControlFastMove);
        connect(d, &SetPointWdg::sigPopupClosed, this, &ControlWidgetDisplayPanel::sltDoPopupClosed);
        if (index == TileZ)
            connect(this, &ControlWidgetDisplayPanel::sigUpdateZMaxDelta, d, &SetPointWdg::sltUpdateZMaxDelta);
        made = d;
        break;
    }
    }
    drawers[index] = made;
    // QDialog emits finished whether it was accepted or rejected, so the tile's mark is also
    // cleared when the dialog ends that way.
    connect(made, &QDialog::finished, this, [this] {
        if (currentDrawer)
            sltDoPopupClosed();
    });
    return made;
}

// Passes a new machine model to the two drawers that depend on it. A drawer not built yet is null,
// the cast gives null, and it is skipped; it will read the model from lastStatus when it is made.
void ControlWidgetDisplayPanel::applyDrawerModel(int model)
{
    if (auto *d = qobject_cast<SetControlPatemetPrincipalAxisWdg *>(drawers[TileSpindle].data()))
        d->setMachineModel(model);
    // The model comes as an argument but the option bit is read from lastStatus, so the status
    // must be stored before this is called.
    if (auto *d = qobject_cast<SetControlPatemetPrincipalAxisTLOWdg *>(drawers[TileToolLength].data()))
        d->setMachineModel(model, lastStatus.info.optionBit2);
}
