// Fuzz target of the caller's UTF-8 decoder and the cursor-report filter:
// any bytes a caller's client sends, cut into reads at places the input
// chooses. Neither may crash or hold more than its bound; both must give the
// same keys however the input is cut; the decoder never makes more keys than
// bytes came in and gives every ASCII byte back in place when no sequence is
// open; the door's own text in UTF-8 decodes back to itself, but for the
// glyphs of control positions, which never come back as controls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fossil/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the read size of the cut run.
  const size_t chunk = (data[0] & 0x3F) + 1;
  ++data;
  --size;

  fossil::Utf8Decoder whole, cut;
  std::string keys_whole, keys_cut;
  whole.Decode(data, size, keys_whole);
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    cut.Decode(data + at, n, keys_cut);
    if (cut.Held() > 3) abort();
  }
  if (keys_whole != keys_cut) abort();
  if (keys_whole.size() > size) abort();

  // Pure ASCII input comes out as it went in.
  bool ascii = true;
  for (size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;
  if (ascii && keys_whole != std::string(reinterpret_cast<const char*>(data), size)) abort();

  fossil::ReportFilter filter_whole, filter_cut;
  std::string rest_whole, rest_cut;
  filter_whole.Feed(data, size, rest_whole);
  filter_whole.Release(rest_whole);
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    filter_cut.Feed(data + at, n, rest_cut);
  }
  filter_cut.Release(rest_cut);
  if (rest_whole != rest_cut || rest_whole.size() > size) abort();
  if (filter_whole.Reports() != filter_cut.Reports()) abort();

  // The door's text, every byte as its glyph, decodes back to itself (the
  // blank of 0x00 comes back as 0x20), except the glyphs of control
  // positions, which give no key.
  std::string wire, sent;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    wire += fossil::Utf8ForCaller(c);
    if ((c >= 0x01 && c < 0x20) || c == 0x7F) {
      if (fossil::IsKeptControl(c)) sent.push_back(static_cast<char>(c));
      continue;
    }
    sent.push_back(c == 0 ? ' ' : static_cast<char>(c));
  }
  fossil::Utf8Decoder back;
  std::string decoded;
  back.Decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), decoded);
  if (decoded != sent) abort();
  return 0;
}
