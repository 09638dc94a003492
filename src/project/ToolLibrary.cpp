#include "ToolLibrary.h"
