#pragma once

// The parsed form of one Gerber or Excellon file: coordinate format, apertures, macro bodies
// and the ordered command list. No geometry: buildLayerShapes replays the commands.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One aperture or drill tool. Primitive 0 of a macro instance is (name, params); primitive k
// >= 1 is (primitiveNames[k-1], primitiveParams[k-1]), each list [code, value 1, ...].
struct Aperture
{
    std::string name;
    std::vector<double> params;
    std::vector<std::string> primitiveNames;
    std::vector<std::vector<double>> primitiveParams;
    // Diameter of the round hole of a standard aperture (file units), 0 for none.
    double holeDiameter = 0.0;

    // The number of primitives: 0 for an empty record.
    std::size_t primitiveCount() const;
    // Primitive k; throws PcbReadError "not valid idx" past the last one.
    const std::vector<double> &primitiveAt(std::size_t k) const;
};

enum class CommandKind : std::int32_t
{
    PolarityChange = 1,
    QuadrantMode = 2,
    RegionMode = 3,
    Operation = 4,
    StepRepeat = 5,
};

struct FabricationCommand
{
    // PolarityChange: the new clear flag; QuadrantMode: 1 multi, 0 single quadrant;
    // RegionMode: 1 start, 0 end; Operation: the clear flag at the statement. StepRepeat
    // ends the block before it and opens one of x by y copies stepped by i, j (file units);
    // 1 by 1 closes without repeating.
    std::uint8_t value = 0;
    CommandKind kind = CommandKind::Operation;
    // File units, decoded but not scaled.
    double x = 0.0;
    double y = 0.0;
    double i = 0.0;
    double j = 0.0;
    std::int32_t aperture = -1;
    // 1 draw, 2 move, 3 flash; others do nothing on replay.
    std::int32_t dCode = 0;
    std::int32_t interpolation = 1;
};

struct FabricationLayer
{
    // Keyed by aperture index: D code minus 10 for Gerber, the tool number for Excellon.
    // Missing keys are undefined apertures.
    std::map<std::int32_t, Aperture> apertures;
    std::vector<FabricationCommand> commands;
    bool leadingZerosOmitted = false;
    std::int32_t totalDigits = 0;
    std::int32_t decimalDigits = 0;
    std::int32_t integerDigits = 0;
    // Millimetres per file unit.
    double unitScale = 1.0;
    std::int32_t currentAperture = -1;
    // 1 linear, 2 clockwise, 3 counter-clockwise.
    std::int32_t interpolationMode = 1;
    bool clearPolarity = false;
    // IPNEG: the shapes are a dark field over the extent of the dark objects, with every
    // object's polarity inverted.
    bool imageNegative = false;
    std::map<std::string, std::vector<std::string>> macros;
    double currentX = 0.0;
    double currentY = 0.0;
    bool excellonBodyStarted = false;

    // What the file uses that the shapes do not reproduce (step and repeat, mirroring,
    // macro primitives without support ...), each once in order of discovery. A layer with
    // any is not to be machined.
    std::vector<std::string> unsupportedConstructs;
    // What the reader assumed where the file left something out (a format without zero
    // suppression ...), each once in order: read and drawn, but worth telling the user.
    std::vector<std::string> readNotes;
    // Macro primitives whose arithmetic left the file range or gave no number, left out of
    // their aperture: per D code as its last definition stands, in the order they were noted (a
    // D code redefined whole and then lacking again goes last).
    struct DroppedPrimitives
    {
        std::int32_t dCode = 0;
        std::string macro;
        std::int32_t count = 0;
    };
    std::vector<DroppedPrimitives> droppedMacroPrimitives;
    // The message of the error that ended the read, empty when it completed.
    std::string parserError;

    // The aperture at index, or null when it is undefined or has no parameters.
    const Aperture *aperture(std::int32_t index) const;
    void noteUnsupported(const std::string &construct);
    void note(const std::string &text);
    // What the D code's definition just read lacks; a count of 0 says it lacks nothing.
    void noteDroppedPrimitives(std::int32_t dCode, const std::string &macro, std::int32_t count);
};

struct PcbFabricationFile
{
    std::vector<FabricationLayer> layers;
    std::int32_t currentLayer = -1;
    bool isExcellon = false;
    bool isPlatedDrill = false;
    bool isOutlineFile = false;

    FabricationLayer *layer();
    const FabricationLayer *layer() const;
};
