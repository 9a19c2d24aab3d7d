// Display of BBS text files with control codes, paging and stop keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void ShowFile(uint8_t text_color, uint8_t pause_style, uint8_t prompt_color,
              const std::string& file_name, const std::string& directory);
void SetHexColor(const std::string& code);

// Whether ShowFile reads the file it opens (the path it resolved) as UTF-8,
// decoding each line to CP437 before the line is cut and its codes are
// read. Null, the default, reads every file as CP437; a door whose files may
// be written in UTF-8 sets it before its first display.
extern bool (*ShowFileReadsUtf8)(const std::string& path);

// The name ShowFile opens for file_name in directory: the directory (given
// its separator) in front, all upper case, and for a name without a dot the
// ".ANS" variant (for an ANSI caller, when it exists: *ansi_variant is then
// true) or ".ASC".
std::string DisplayFileName(const std::string& file_name, const std::string& directory, bool ansi,
                            bool* ansi_variant);

// How many characters of the line, from index p, one Ctrl-F or Ctrl-K code
// takes (the control character, its letter and the digits of "]" and "["),
// as ShowFile moves over it; 0 when line[p] starts no code. For readers
// that leave the codes out (the caller's search).
size_t ShowFileCodeLength(const std::string& line, size_t p);

// One line of a display file as ShowFile's code tables read it, for readers
// that only look (the library checker): what reaches the caller's screen
// when nothing is known of the call, and where the codes are that show "N/A"
// whatever the drop file says.
struct DisplayLineOutline {
  // The characters sent: codes whose value comes from the call, the caller
  // or the system are left out (their width is not known), codes that always
  // show "N/A" give it, prompts their text; the control characters that wait,
  // clear or page give nothing.
  std::string Text;
  std::vector<size_t> NotAvailable;  // index in the line of each such code's Ctrl-F or Ctrl-K
};
// Reads the line (its first 255 characters, as ShowFile keeps them) without
// sending, waiting or clearing anything.
DisplayLineOutline OutlineDisplayLine(const std::string& line);
