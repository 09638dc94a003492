#include "internal/ToolLibrary.h"
