// The door's own arguments (every command-line argument that is not an
// option): a catalogue, a start topic and DEBUG.
#pragma once

#include <string>

#include "kit/bbs/text.h"

// One command-line argument as ParseParameters takes it: a name ending in
// DAT sets *catalogue (the part before its first dot), DEBUG answers true,
// anything else sets *topic.
bool TakeParameter(const std::string& param, Text<8>* catalogue, Text<80>* topic);
// Takes every argument into CatalogueName and StartTopic; DEBUG shows the
// sysop ShowDebugInfo at once.
void ParseParameters();
// The loaded catalogue and the configuration's paths and header on the
// local console, until the sysop presses Enter.
void ShowDebugInfo();
