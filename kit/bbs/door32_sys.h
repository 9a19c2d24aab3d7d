// The DOOR32.SYS reader: the eleven lines modern BBSes write, with the
// caller's line as comm type and handle.
#pragma once

#include <string>

// Reads DOOR32.SYS from `name` as it is spelled on disk into DoorState.
void ReadDoor32SysFile(const std::string& name);
