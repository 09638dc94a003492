#pragma once

#include "FaceSelection.h"
#include "PathType.h"
#include "Tool.h"
#include "operation/PathDepth.h"
#include "operation/PathSafePosition.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Base of the operation parameter records (pocket, contour, drilling, ...):
// identity, name, type code, depths, safe position, tools, the chosen objects
// and faces, and the generation state and results. One class per operation
// kind derives from it and adds its own parameters and JSON keys.
//
// Records live on the heap, owned by their DesignItem. A record owns its
// Tool objects (see setTools/addTool). Records are copied only by copy
// construction (duplicate()), which keeps the parameters and drops the
// generation results. GUI thread only, like the rest of the project model.
class Paths
{
public:
    // Operation type codes 0..17 name a record kind; anything else names none.
    static constexpr int kFirstType = PathType::kPocket2D;
    static constexpr int kLastType = PathType::kTangentialCut;

    // A record about to be read whole, its id too: no fresh id is drawn for it.
    using ToBeRead = Tool::ToBeRead;

    virtual ~Paths();
    Paths &operator=(const Paths &) = delete;

    virtual QJsonObject toJson() const;
    // toJson() straight to a record writer, the same bytes.
    virtual void writeJson(RecordJson::ObjectWriter &out) const;
    // Base keys first; missing keys read as 0, 0.0, false or empty.
    virtual void fromJson(const QJsonObject &obj);
    virtual void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    virtual void hook();
    // A new record of the same class made by its copy constructor: same
    // parameters and id, no generation results. The caller owns it.
    virtual std::unique_ptr<Paths> duplicate() const = 0;
    // The keys of toJson() that hold generation results rather than parameters.
    virtual QStringList generatedKeys() const { return {}; }

    // A faithful copy of everything the record holds (used when a whole
    // project is copied): what duplicate() keeps, the generation results and
    // the values never stored (tool pictures, working values). Rest-machining
    // links still name the records they named; DesignItem::clone() points
    // them at the copies. The caller owns it.
    std::unique_ptr<Paths> clone() const;

    std::string getId() const { return id; }
    void setId(std::string value) { id = std::move(value); }
    QString getPathName() const { return pathName; }
    void setPathName(const QString &value) { pathName = value; }
    int getType() const { return type; }
    void setType(int value) { type = value; }
    bool getShowState() const { return showstate; }
    void setShowState(bool value) { showstate = value; }
    PathDepth &depth() { return m_depth; }
    const PathDepth &depth() const { return m_depth; }
    void setDepth(const PathDepth &value) { m_depth = value; }
    PathSafePosition getSafePosition() const { return safe; }
    void setSafePosition(const PathSafePosition &value) { safe = value; }

    // The record keeps ownership of the returned tools.
    QList<Tool *> getTools() const { return tools; }
    // Takes ownership of the given tools; the previous ones are not deleted
    // (call clearTools() first when replacing them).
    void setTools(const QList<Tool *> &value) { tools = value; }
    // Takes ownership; a null pointer is ignored.
    void addTool(Tool *tool);
    // Deletes every tool and empties the list.
    void clearTools();

    std::vector<std::string> getSelectedMeshes() const { return selectedmeshes; }
    void setSelectedMeshes(const std::vector<std::string> &value) { selectedmeshes = value; }
    int getSelectObjCount() const { return nSelectObjCount; }
    void setSelectObjCount(int value) { nSelectObjCount = value; }
    // 0 not generated or out of date, 1 generated, 2 generation failed.
    int getPathState() const { return emPathState; }
    void setPathState(int value) { emPathState = value; }
    // Rotary machining angle in degrees; -1 for none.
    double getPathAngle() const { return dPathAngle; }
    void setPathAngle(double value) { dPathAngle = value; }
    // Estimated machining time in seconds.
    double getProcessingTime() const { return processingTime; }
    void setProcessingTime(double value) { processingTime = value; }
    std::map<int, std::vector<std::string>> getGcodeMeshUuidMap() const { return gcodemeshuuidmap; }
    // A new map names passes made with the tools as they are now: copies of them are kept as
    // passTools. An empty map forgets them.
    void setGcodeMeshUuidMap(const std::map<int, std::vector<std::string>> &value);
    // The tools the passes of the map were made with, in list order (null tools left out);
    // empty while the map is. Not stored: a loaded record's passes were made with its stored
    // tools.
    const std::vector<Tool> &passTools() const { return m_passTools; }
    // Renumbers the pass tool at index (passTools order) when there is one: the passes do not
    // depend on the machine's tool number, so renumbering keeps them valid.
    void setPassToolNumber(std::size_t index, int number);
    // The names of the builder's supports when the record was last calculated, a line feed
    // after each; not stored.
    QString getSupportNamesText() const { return supportNamesText; }
    void setSupportNamesText(QString text) { supportNamesText = std::move(text); }
    FaceSelectionMap getStepMeshFaceSelectionMap() const { return stepmesh_face_selection_map; }
    void setStepMeshFaceSelectionMap(const FaceSelectionMap &value);
    void clearStepMeshFaceSelection() { stepmesh_face_selection_map.clear(); }
    bool isLoadedFromConfigure() const { return bLoadedFromConfigure; }
    bool isRestMachining() const { return bRestMachining; }
    void setRestMachining(bool value) { bRestMachining = value; }
    // Records of the same design item; not owned.
    QList<Paths *> getRestMachiningPaths() const { return lstRestMachiningPaths; }
    void setRestMachiningPaths(const QList<Paths *> &value) { lstRestMachiningPaths = value; }

    // "[T3,12]" from the tools' numbers in list order; empty without tools.
    QString formatToolNumbers() const;

    // Default parameter files of the operation types, in <AppData>/PrjPathConfig/
    // with a fallback to <AppData>/configure/, then to the program's
    // data/configure/ (the shipped defaults). An empty name means the file of
    // the record's type. Loading keeps the record's type code: the code picks
    // the class that rebuilds the record, so a file of another type must not
    // change it. Reading opens files read-only and never creates one.
    // Keys made by generation (a program and its snapshot) are never read from or written to
    // a type's defaults: a new operation must not start with another part's results.
    bool loadDefaultParams(const QString &fileName = QString());
    QJsonObject readDefaultParamFile(const QString &fileName);
    // Replaces the file only once the new text is complete; false (old file
    // kept) when it cannot be written.
    bool writeDefaultParamFile(const QJsonObject &params, const QString &fileName = QString());
    // toJson() without the keys generation made: what new operations of the type start from.
    QJsonObject defaultParamsJson() const;
    // "Pocket2DPath.json" ... for codes 0..17, empty otherwise.
    static QString defaultParamFileName(int type);
    // The clearance and retract height (mm above the stock's top) a record takes from
    // loadDefaultParams, hit or miss, where its default file leaves one at or below the top
    // (or there is no file): a new operation's rapids never start at the stock's surface.
    static constexpr double kFallbackSafeHeight = 15.0;

    static bool isKnownType(int type);
    // The record class a stored object describes, by its "type" (a JSON number
    // equal to the code): "Pocket2DPath" ... "TangentialCutPath"; code 15 is
    // "RotationV4DPath" when "rotationV4D" is true, else "RotationVReliefPath"
    // when "pocket_strategy" is present, else "RotationV4DPath". Empty when no
    // class fits.
    static QString kindNameForJson(const QJsonObject &obj);
    // A new record of that class, filled by fromJson(); null when no class
    // fits. The caller owns it.
    static std::unique_ptr<Paths> createFromJson(const QJsonObject &obj);
    static std::unique_ptr<Paths> createFromJson(const RecordJson::Object &obj);
    // A default-constructed record of the class for a type code (code 15:
    // RotationV4DPath); null for unknown codes.
    static std::unique_ptr<Paths> createForType(int type);

protected:
    // Sets the defaults; the record class sets its own type code.
    explicit Paths(int typeCode);
    Paths(int typeCode, ToBeRead);
    // Copies the parameters and deep-copies the tools; generation results
    // (state, angle, time, mesh map) and the rest-machining links start afresh.
    Paths(const Paths &other);
    // Copies from `source`, a record of the same class, what the copy
    // constructor leaves out; clone() calls it on the duplicate. A class whose
    // copy constructor leaves out values of its own overrides it and calls the
    // base.
    virtual void completeClone(const Paths &source);

private:
    // Reads a kind's fields beside the base values (readFound()).
    friend struct RecordFields;
    // The keys the base record reads, in the order readFound() takes their values.
    static const std::vector<QLatin1String> &storedKeyNames();
    // The base values from those found for storedKeyNames().
    void readFound(const RecordJson::Value *found);
    template <typename Values> void readValues(const Values &found);

    // passTools from the tools, or nothing when the map is empty.
    void keepPassTools();

    std::string id; // braced UUID text
    QString pathName;
    int type = 0;
    bool showstate = true;
    PathDepth m_depth;
    PathSafePosition safe;
    QList<Tool *> tools; // owned
    std::vector<std::string> selectedmeshes;
    int nSelectObjCount = 0;
    int emPathState = 0;
    double dPathAngle = -1.0;
    double processingTime = 3120.0;
    std::map<int, std::vector<std::string>> gcodemeshuuidmap;
    std::vector<Tool> m_passTools;
    QString supportNamesText;
    FaceSelectionMap stepmesh_face_selection_map;
    bool bLoadedFromConfigure = false;
    bool bRestMachining = true;
    QList<Paths *> lstRestMachiningPaths;
};
