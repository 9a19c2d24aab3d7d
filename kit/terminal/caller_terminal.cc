// The caller's character set and screen length, taken from the sysop's
// choice and the line.
#include "kit/terminal/caller_terminal.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "platform/fossil/int14.h"

namespace {

// Also keeps the row count inside the uint8_t that TakeCallerScreenLength casts it to.
constexpr int kMostRows = 25;

const char* NameOf(fossil::Charset charset) {
  return charset == fossil::Charset::kUtf8 ? "utf8" : "cp437";
}

// Starts as cp437, so CallerCharsetName has an answer before the first Install; it only ever
// points at string literals, so the returned pointer stays valid.
const char* g_installed = "cp437";

// Sets the line, the remembered name and the log entry together, so CallerCharsetName always
// matches what was last installed here.
void Install(fossil::Charset charset, const std::string& why) {
  fossil::SetCallerCharset(charset);
  g_installed = NameOf(charset);
  DebugLog(std::string("Caller character set: ") + NameOf(charset) + " (" + why + ")");
}

}  // namespace

void SetCallerCharset(const std::string& name) {
  const std::string lower = LowerText(name);
  if (lower == "cp437") return Install(fossil::Charset::kCp437, "as set");
  if (lower == "utf8") return Install(fossil::Charset::kUtf8, "as set");
  // What the host expects the door to send comes before asking the terminal:
  // a host that converts the door's output would otherwise get it twice.
  if ((lower.empty() || lower == "auto") && !Door.DropCharset.empty()) {
    // This compare is case-sensitive, unlike the one on the sysop's name: "UTF8" in DropCharset
    // gives cp437.
    return Install(Door.DropCharset == "utf8" ? fossil::Charset::kUtf8 : fossil::Charset::kCp437,
                   "as the drop file says");
  }
  if (lower.empty()) return Install(fossil::Charset::kCp437, "as set");
  if (lower != "auto") {
    return Install(fossil::Charset::kCp437, "unknown character set '" + name + "'");
  }
  // From here on the name is "auto" and no drop file named a set; both tests come before the
  // probe, so these callers are never asked.
  if (Door.LocalMode) return Install(fossil::Charset::kCp437, "auto: local call");
  if (!Door.AnsiGraphics) return Install(fossil::Charset::kCp437, "auto: no ANSI, not asked");
  const fossil::ProbeResult found =
      fossil::ProbeCallerCharset(kCharsetProbeBoundMs, kCharsetLateAnswerMs);
  const std::string waited = IntToText(found.waited_ms) + " ms";
  // Column 0 means that no answer came; the set installed is still the one the probe returned.
  if (found.column == 0) {
    Install(found.charset, "auto: no answer within " + IntToText(kCharsetProbeBoundMs) + " ms");
  } else {
    Install(found.charset,
            "auto: cursor in column " + IntToText(found.column) + " after " + waited);
  }
}

void TakeCallerScreenLength() {
  if (Door.ScreenLengthGiven || Door.LocalMode) return;
  int rows = fossil::CallerScreenRows();
  if (rows <= 0) return;
  // A 50-line window is stored as 25, a 20-line one as 20.
  if (rows > kMostRows) rows = kMostRows;
  Door.ScreenLength = static_cast<uint8_t>(rows);
}

const char* CallerCharsetName() { return g_installed; }
