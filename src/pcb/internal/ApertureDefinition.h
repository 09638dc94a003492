#pragma once

// Gerber aperture definitions (AD) and the parameters of aperture-macro instances.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FabricationLayer;

// Token 0 the leading letters ("ADD"), 1 the D-code digits, 2 the type or macro name, 3 on
// the parameters. C keeps only its diameter, R and O their two sizes.
std::vector<std::string> tokenizeApertureDefinition(std::string_view statement);

// A macro parameter: numbers and '$' variables with + - x / and parentheses ($1, -$2,
// 0.1+$1, ($1-$2)x2/3); $n is token n + 2. Empty when a variable lies beyond the tokens.
// Malformed text throws std::invalid_argument or std::out_of_range.
std::optional<double> evaluateMacroParameter(std::string_view text,
                                             const std::vector<std::string> &tokens);

// Stores the aperture an AD statement defines in the layer; a macro's variable definitions
// ($3=$1x2) and expressions are evaluated here, so its primitives hold plain numbers. A D
// code below 10, a variable without a value or too many apertures skip the definition and
// are noted among the layer's unsupported constructs, as are macro primitives the shapes
// cannot draw (unknown codes, polygons of fewer than 3 vertices, thermals without a ring).
// A primitive whose values leave the file range or are no number is left out and counted
// among the layer's dropped macro primitives.
void defineAperture(FabricationLayer &layer, std::string_view statement);

// The most apertures one layer may define; real files use a few hundred.
constexpr std::size_t kMaxApertures = 10000;
// The most statements of a macro an aperture may take; real macros hold a few dozen. Each
// primitive is outlined and united at the aperture's first use.
constexpr std::size_t kMaxMacroStatements = 20000;
