// Fuzz target of the telnet decoder: any bytes from a client, cut into reads
// at places the input chooses. The decoder must not crash, must give the
// same keys and answers however the input is cut, must never make more keys
// than bytes came in, and must answer each request with one 3-byte reply at
// most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fossil/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the read size of the cut run and the greeting.
  const size_t chunk = (data[0] & 0x3F) + 1;
  const bool greeted = data[0] & 0x40;
  ++data;
  --size;

  fossil::TelnetCodec whole, cut;
  if (greeted) {
    whole.Greeting();
    cut.Greeting();
  }
  std::string keys_whole, replies_whole, keys_cut, replies_cut;
  whole.Decode(data, size, keys_whole, replies_whole);
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    cut.Decode(data + at, n, keys_cut, replies_cut);
  }
  if (keys_whole != keys_cut || replies_whole != replies_cut) abort();
  if (keys_whole.size() > size) abort();
  if (replies_whole.size() % 3 != 0 || replies_whole.size() > size) abort();
  for (size_t i = 0; i < replies_whole.size(); i += 3) {
    if (static_cast<uint8_t>(replies_whole[i]) != fossil::telnet::kIac) abort();
  }

  // What the door sends decodes back to itself (a CR LF pair is one Enter
  // on the way in, so LF after CR is left out).
  fossil::TelnetCodec out, in;
  std::string sent, wire;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && !sent.empty() && sent.back() == '\r') continue;
    sent.push_back(static_cast<char>(data[i]));
    out.Encode(data[i], wire);
  }
  out.Encode('.', wire);
  sent.push_back('.');
  std::string back, answers;
  in.Decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), back, answers);
  if (back != sent || !answers.empty()) abort();
  return 0;
}
