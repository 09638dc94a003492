#pragma once

#include <QString>

#include <optional>

class Paths;

// What an operation's tools can reach, checked at Calculate before its job: a tool picked by
// hand may be a drill, which breaks when moved sideways, or have flutes shorter than the cut,
// above which its shank rubs the material.
namespace ToolReach {

// The first tool of `record` used past its reach, as a translated sentence naming the tool and
// the figures; empty when every tool reaches. `objectsDepth` is how deep the chosen objects
// reach below the stock's top when known: a 3D operation cuts no deeper than them.
QString refusal(const Paths &record, std::optional<double> objectsDepth);

} // namespace ToolReach
