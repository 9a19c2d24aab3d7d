// The drop-file reader: DORINFO1.DEF (or DORINFOn.DEF) with EXITINFO.BBS, or DOOR.SYS.
#pragma once

#include <string>

void GetDorinfo(const std::string& node, const std::string& directory);
