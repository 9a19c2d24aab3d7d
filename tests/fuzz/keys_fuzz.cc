// Fuzz target: arbitrary bytes through the key decoder, whole and cut in two
// at a point the input chooses. The output must be BIOS keys (every 0 is
// followed by a scan code other than 0), and cutting the input within the
// escape time must not change the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc/key_decoder.h"

namespace {

std::string Decode(const pc::KeyDecoder::Options& o, const uint8_t* data, size_t size, size_t cut) {
  pc::KeyDecoder d(o);
  std::string out;
  d.Feed(data, cut, 0, &out);
  d.Feed(data + cut, size - cut, 1, &out);
  d.Finish(&out);
  return out;
}

void CheckBios(const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    if (i + 1 >= keys.size() || keys[i + 1] == '\0') std::abort();
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t cut = data[0] % size;
  for (int mode = 0; mode < 2; ++mode) {
    pc::KeyDecoder::Options o;
    o.utf8 = mode == 0;
    o.bios_pairs = mode == 1;
    const std::string whole = Decode(o, data + 1, size - 1, 0);
    const std::string split = Decode(o, data + 1, size - 1, cut > 0 ? cut - 1 : 0);
    CheckBios(whole);
    if (whole != split) std::abort();
  }
  return 0;
}
