// TAVLIN.CFG and the command line.
#include "app/config.h"

bool ReadConfiguration() { return false; }
void ParseParameters() {}
void ShowDebugInfo() {}
