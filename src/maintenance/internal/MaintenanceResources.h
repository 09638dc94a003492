#pragma once

// Registers the machine maintenance pages' pictures once.
void registerMaintenanceResources();
