// Fuzz target: arbitrary local-channel bytes through the console driver,
// then the resulting screen through the renderer. The cursor must stay on
// the screen and the rendered bytes must hold no control but the renderer's
// own CSI sequences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc/console.h"
#include "platform/pc/local_display.h"
#include "platform/pc/renderer.h"
#include "platform/pc/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    pc::StartLocalDisplayWith(pc::LocalTarget::kNone);
    started = true;
  }
  pc::ResetConsoleForTests();
  pc::Video().Clear();
  // The first half is drawn on a blank screen, the second half as a diff.
  const size_t half = size / 2;
  for (size_t i = 0; i < half; ++i) pc::ConsoleWrite(data[i]);
  pc::Frame before = pc::Frame::FromVideo(pc::Video(), pc::WhereX(), pc::WhereY());
  for (size_t i = half; i < size; ++i) pc::ConsoleWrite(data[i]);
  if (pc::WhereX() < 1 || pc::WhereX() > 80 || pc::WhereY() < 1 || pc::WhereY() > 25) std::abort();
  pc::Frame after = pc::Frame::FromVideo(pc::Video(), pc::WhereX(), pc::WhereY());
  for (const std::string& out : {pc::RenderFrame(nullptr, after), pc::RenderFrame(&before, after)}) {
    for (size_t i = 0; i < out.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(out[i]);
      if (b == 0x1B && (i + 1 >= out.size() || out[i + 1] != '[')) std::abort();
      if ((b < 0x20 && b != 0x1B) || b == 0x7F) std::abort();
      if (b == 0xC2 && i + 1 < out.size() && static_cast<uint8_t>(out[i + 1]) <= 0x9F) std::abort();
    }
  }
  return 0;
}
