// The four exit-information conversions between the BBS's own layout and the
// 1.xx layout the kit works on. Every rewrite replaces its file atomically, so
// EXITINFO.BBS always exists in one complete layout.
#pragma once

#include <string>

void ConvertRa004ToRa(const std::string& path);
void ConvertRaToRa004();
void ConvertQbbsToRa(const std::string& path);
void ConvertRaToQbbs();
