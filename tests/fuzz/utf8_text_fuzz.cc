// Fuzz target of the UTF-8 to CP437 string decoder: any bytes, as a help
// file or a drop file may hold them. It must not crash; the control bytes of
// the output are exactly those of the input, in order (a decoded character
// never becomes one, and none is lost); a line of ASCII comes out as it
// went in; nothing grows past three bytes a byte of input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc/utf8_to_cp437.h"

namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

std::string Controls(const std::string& text) {
  std::string controls;
  for (unsigned char c : text) {
    if (IsControl(c)) controls.push_back(static_cast<char>(c));
  }
  return controls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = pc::Utf8ToCp437(in);
  if (Controls(out) != Controls(in)) abort();
  if (out.size() > 3 * size) abort();
  bool ascii = true;
  for (unsigned char c : in) ascii = ascii && c < 0x80;
  if (ascii && out != in) abort();
  // Appending to text already there changes nothing of it.
  std::string appended = "x";
  pc::AppendUtf8AsCp437(in.data(), in.size(), &appended);
  if (appended != "x" + out) abort();
  return 0;
}
