// The drop-file reader: DORINFO1.DEF (or DORINFOn.DEF) with EXITINFO.BBS, or
// DOOR.SYS; and the readers of one named file each, for a caller that has
// already found the file (drop_file_choice.h).
#pragma once

#include <string>

void GetDorinfo(const std::string& node, const std::string& directory);

// DOOR.SYS in either style, from the file `name` as it is spelled on disk.
void ReadDoorSysFile(const std::string& name);
// A DORINFO file; then, while ReadExitInfo is on, EXITINFO.BBS from the text
// `exitinfo` (its newest spelling; exit code 5 when there is none).
// `bbs_directory` becomes BbsDirectory.
void ReadDorinfoFile(const std::string& name, const std::string& exitinfo,
                     const std::string& bbs_directory);
// EXITINFO.BBS from `name` as spelled on disk: converted first when it is in
// a foreign layout, then its record, flag sets and screen length taken.
void ReadExitInfoRecord(const std::string& name);
// The common end of every read: status line, online message name, sysop
// information screen and the status texts.
void FinishDropFile();
