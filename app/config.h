// TAVLIN.CFG and the command line.
#pragma once

bool ReadConfiguration();
void ParseParameters();
void ShowDebugInfo();
