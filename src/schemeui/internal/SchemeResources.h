#pragma once

// The pictures of the scheme items (the laser modes); safe to call more than once.
void registerSchemeResources();
