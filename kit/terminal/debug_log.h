// The optional debug log VX_Debug.Log: one stamped line per event.
#pragma once

#include <string>

void DebugLog(const std::string& text);
