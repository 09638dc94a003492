#pragma once

// Layers of KiCad's demo boards (Debian's kicad-demos) plotted to Gerber by KiCad's own plotter
// (Debian's python3-kicad), as a user's board reaches us.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace fenrik::test {

// The demo board with a copper pour round rows of pads on its bottom layer.
QString kicadPicProgrammer();

// Each named layer ("B_Cu", "Edge_Cuts", ...) of the board plotted into folder, by layer name;
// none when KiCad's plotter, Debian's python or the board is missing, or a layer was not
// written (why in *why). A plotter that hangs fails the test as well.
std::optional<QMap<QString, QString>> plotKicadLayers(const QString &board,
                                                      const QStringList &layers,
                                                      const QString &folder, QString *why);

} // namespace fenrik::test
