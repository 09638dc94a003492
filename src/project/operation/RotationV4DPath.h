#pragma once

#include "../Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <string>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// The four-axis job (type 15): one operation that machines the chosen model on
// the rotary axis in a rough, a middle and a finish stage with exactly three
// tools. It keeps the generated G-code program together with a JSON snapshot
// of the tools it was generated with, so a program made with other tools is
// never exported.
class RotationV4DPath : public Paths
{
public:
    RotationV4DPath();
    explicit RotationV4DPath(ToBeRead);
    // Copies the parameters only: the copy has no program, no snapshot, no
    // error and must be generated again.
    RotationV4DPath(const RotationV4DPath &other);
    RotationV4DPath &operator=(const RotationV4DPath &) = delete;
    ~RotationV4DPath() override;

    // Adds "rotationV4D": true, the program and the tools snapshot.
    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // The type code stays 15 whatever the object holds.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override;
    // The program and its tools snapshot.
    QStringList generatedKeys() const override;

    // Unless the record holds exactly three tools, replaces them with Rough,
    // Middle and Finish tools made from the first tool (or a default one), with
    // fresh ids and numbers 1, 2, 3, and drops the program.
    void ensureFourAxisTools();
    // The stored program while the tools still equal the snapshot it was made
    // with; empty otherwise.
    std::string programForCurrentTools() const;

    // G-code of the three stages (UTF-8).
    std::string getProgram() const { return rotationV4DProgram; }
    // Tool objects the program was generated with.
    QJsonArray getToolsSnapshot() const { return rotationV4DTools; }
    // Message of the last failed generation.
    QString getLastError() const { return strLastError; }
    // A generation that succeeded: the program, with a snapshot of the tools it was made
    // with; the last error is cleared.
    void setGeneratedProgram(std::string program);
    // A generation that failed: the message; the program and its snapshot stay.
    void setLastError(const QString &message) { strLastError = message; }

protected:
    // A clone keeps the program, its tools snapshot and the last error.
    void completeClone(const Paths &source) override;

private:
    std::string rotationV4DProgram;
    QJsonArray rotationV4DTools;
    QString strLastError;
};
