// The help door's start-up sequence and main flow.
#pragma once

#include <cstdint>
#include <string>

void StartUp();
// The exit hook StartUp installs: the usage log's end of the call, then ExitReport.
void EndOfCall();
// The whole program after the kit's start-up: start-up, start topic, menu, ending.
void TavlinMain();
// ConnectSpeed from the drop file's speed text: the number before its first
// blank (0 when there is none), held within 0..65535.
uint16_t SpeedFromBaudText(const std::string& baud_text);
