// Multi-node support: the BBS system directory, the caller's line in
// USERON.BBS, online message names, and the RAXIT semaphore.
#pragma once

#include <cstdint>
#include <string>

std::string BbsSystemDir();
int16_t FindNodeNumber();
// Step 14 of the drop-file reader: names OnlineMessageName when multi-node is on.
void AssignOnlineMessageName();
void NodeMessageCheck();
void RaxitCheck();
