#pragma once

// The recognition records live with the wizard that takes them in.
#include <jobui/MachineRecognition.h>
