#pragma once

#include <monitor/MachineRecognition.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace cv {
class Mat;
}
namespace fenrik::sf {
struct SceneRequest;
struct SceneResult;
} // namespace fenrik::sf

// The record of one recognition run: what went into the detection library and what came out,
// kept with the run's result. Only compact copies without the pictures go to the program log;
// the files reach the disk only when the user exports them to a folder of their choice.
struct RecognitionDiagnostics
{
    RecognitionDiagnostics();

    // "yyyyMMdd_HHmmss_zzz_" and eight hexadecimal digits of a new UUID.
    QString runId;
    // The files of the run in the order they were made.
    QList<QPair<QString, QByteArray>> files;
};

// Calls the writer; an exception of a writer is logged and never ends the run.
void runDiagnosticStage(RecognitionDiagnostics &diagnostics, const char *stage, const std::function<void()> &writer);
void dumpAlgorithmInput(RecognitionDiagnostics &diagnostics, const fenrik::sf::SceneRequest &request, int probeType,
                        const RecognitionCalibration &calibration);
void dumpAlgorithmResult(RecognitionDiagnostics &diagnostics, const fenrik::sf::SceneResult &result);
void dumpAdapterError(RecognitionDiagnostics &diagnostics, const QString &error);
// Keeps the document as "<name>.json" and logs its compact copy in parts of at most 4096
// characters.
void writeDiagnosticDocument(RecognitionDiagnostics &diagnostics, const QString &name, const QJsonObject &document);
void saveDiagnosticFile(RecognitionDiagnostics &diagnostics, const QString &name, const QByteArray &bytes);

QJsonObject matrixJson(const cv::Mat &matrix);
// Finite numbers as numbers; NaN and the infinities as "NaN", "+Infinity", "-Infinity".
QJsonValue jsonNumber(double value);
// The text when it is not empty, else the file's bytes (empty when it cannot be read).
QByteArray readDiagnosticSource(const QString &path, const QByteArray &json);
// A copy without the members named "base64" or ending in "_base64", in any letter case.
QJsonValue withoutBase64(const QJsonValue &value);
// The parts of the log copy: [offset, end) pairs that never split a surrogate pair.
QList<QPair<int, int>> diagnosticLogParts(const QString &text, int partLength = 4096);

// Writes the files of a run into "FenrikRecognition/<run id>" under the chosen folder: folders
// and files for the user alone, each file through a temporary file. *savedFolder gets the
// run's folder; false with *error when a folder or a file could not be written.
bool exportRecognitionDiagnostics(const QString &runId, const QList<QPair<QString, QByteArray>> &files,
                                  const QString &chosenFolder, QString *savedFolder, QString *error);
