#pragma once

// Registers the device list's pictures once.
void registerDeviceResources();
