#pragma once

// The relief's rest machining over the program's own tri-dexel G-code simulation.

#include <cam/TriDexelSimulation.h>

#include <functional>
#include <memory>

namespace stocksim {
class SessionClock;
}

namespace preview {

// A tri-dexel session behind the preview's simulation interface. The program is placed for
// display: its stock is the STOCK box about the ORIGIN record's point, and the stock transform
// maps the program's frame to the scene's, where the stock is centred on the scene origin.
// clock: the session's own (the steady clock when null).
std::unique_ptr<toolpath::TriDexelSimulation>
makeTriDexelSessionSimulation(std::shared_ptr<stocksim::SessionClock> clock = nullptr);

// What setSimulationFactory takes: a fresh session per rest-machining build.
std::function<std::unique_ptr<toolpath::TriDexelSimulation>()> triDexelSessionFactory();

} // namespace preview
