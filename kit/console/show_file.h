// Display of BBS text files with control codes, paging and stop keys.
#pragma once

#include <cstdint>
#include <string>

void ShowFile(uint8_t text_color, uint8_t pause_style, uint8_t prompt_color,
              const std::string& file_name, const std::string& directory);
void SetHexColor(const std::string& code);
