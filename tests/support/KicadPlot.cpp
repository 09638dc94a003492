/*
 * Plots layers of a KiCad board to Gerber files by running a small pcbnew script in a separate
 * Python process. The script gets the board, the output folder and the layer names as arguments,
 * and the C++ side then looks in that folder for one file per layer. When a plot can't be had, the
 * result is empty and *why holds the reason, so `why` must point to a string.
 */
#include "support/KicadPlot.h"

#include "support/Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace fenrik::test {

namespace {

// argv: the board, the folder, then the layers by pcbnew's names.
const char kPlotLayers[] = R"(import sys
import pcbnew
board = pcbnew.LoadBoard(sys.argv[1])
plot = pcbnew.PLOT_CONTROLLER(board)
options = plot.GetPlotOptions()
options.SetOutputDirectory(sys.argv[2])
options.SetUseGerberProtelExtensions(False)
options.SetUseGerberX2format(True)
options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
for name in sys.argv[3:]:
    plot.SetLayer(getattr(pcbnew, name))
    plot.OpenPlotfile(name, pcbnew.PLOT_FORMAT_GERBER, name)
    plot.PlotLayer()
plot.ClosePlot()
)";

} // namespace

QString kicadPicProgrammer()
{
    return QStringLiteral("/usr/share/kicad/demos/pic_programmer/pic_programmer.kicad_pcb");
}

std::optional<QMap<QString, QString>> plotKicadLayers(const QString &board,
                                                      const QStringList &layers,
                                                      const QString &folder, QString *why)
{
    // Only /usr/bin is searched, so a python3 found earlier on PATH, such as a virtual
    // environment's, is not picked.
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty() || !QFileInfo::exists(board)) {
        *why = QStringLiteral("Debian's python or KiCad's demo boards are not installed");
        return std::nullopt;
    }
    QProcess plot;
    // KiCad keeps its settings under HOME: an empty one of the caller's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder);
    plot.setProcessEnvironment(environment);
    plot.start(python,
               QStringList{QStringLiteral("-c"), QString::fromLatin1(kPlotLayers), board, folder} +
                   layers);
    // guardMs() stretches the two minutes on a slow or loaded machine.
    if (!plot.waitForFinished(guardMs(120000))) {
        plot.kill();
        plot.waitForFinished();
        // A hang fails the running test here; the other failures only fill *why and leave the
        // verdict to the caller.
        ADD_FAILURE() << "KiCad's plotter did not finish";
        *why = QStringLiteral("KiCad's plotter hangs");
        return std::nullopt;
    }
    if (plot.exitStatus() != QProcess::NormalExit || plot.exitCode() != 0) {
        *why = QStringLiteral("KiCad's plotter is not installed: ") +
               QString::fromLocal8Bit(plot.readAllStandardError());
        return std::nullopt;
    }
    QMap<QString, QString> out;
    for (const QString &layer : layers) {
        // The script passes the layer's name as the file suffix, so "F_Cu" is looked for as
        // "*-F_Cu.gbr", whatever the board is called.
        const QStringList plotted =
            QDir(folder).entryList({QStringLiteral("*-%1.gbr").arg(layer)}, QDir::Files);
        if (plotted.isEmpty()) {
            *why = QStringLiteral("KiCad's plotter wrote no ") + layer;
            return std::nullopt;
        }
        // The first match by name is taken, so the folder should hold the plots of one board only.
        out.insert(layer, QDir(folder).filePath(plotted.front()));
    }
    return out;
}

} // namespace fenrik::test
