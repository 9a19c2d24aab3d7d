// The four exit-information conversions between the BBS's own layout and the
// 1.xx layout the kit works on. Every rewrite replaces its file atomically, so
// EXITINFO.BBS always exists in one complete layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void ConvertRa004ToRa(const std::string& path);
void ConvertRaToRa004();
void ConvertQbbsToRa(const std::string& path);
void ConvertRaToQbbs();

// The start conversions on the bytes already read from path (its whole
// record), so the layout is decided on the file that was read.
void ConvertRa004BytesToRa(const std::string& path, const std::vector<uint8_t>& bbs);
void ConvertQbbsBytesToRa(const std::string& path, const std::vector<uint8_t>& qbbs);
