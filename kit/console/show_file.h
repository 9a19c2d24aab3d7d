// Display of BBS text files with control codes, paging and stop keys.
#pragma once

#include <cstdint>
#include <string>

void ShowFile(uint8_t text_color, uint8_t pause_style, uint8_t prompt_color,
              const std::string& file_name, const std::string& directory);
void SetHexColor(const std::string& code);

// The file ShowFile opens for this name and directory: the directory with a
// separator, the name upper-cased, and ".ANS" (for an ANSI caller, when that
// file exists; *ansi_variant is then set) or ".ASC" added to a name without a
// dot.
std::string ShowFilePath(const std::string& file_name, const std::string& directory,
                         bool* ansi_variant = nullptr);
// How many characters of the line, from index p, one Ctrl-F or Ctrl-K code
// takes (the control character, its letter and the digits of "]" and "["),
// as ShowFile reads it; 0 when line[p] starts no code.
size_t ShowFileCodeLength(const std::string& line, size_t p);
