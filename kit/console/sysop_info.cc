// The sysop information screen: a framed summary of the call the kit has just
// taken over, drawn straight into the local video buffer (the caller sees
// nothing of it), held for half a second, then cleared away.
#include "kit/console/sysop_info.h"

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_utils.h"
#include "kit/console/window.h"
#include "platform/dos/wait.h"
#include "platform/pc/console.h"

namespace {

constexpr uint8_t kFrameAttr = 0x0F;  // bright white on black
constexpr uint8_t kTitleAttr = 0x0C;  // light red
constexpr uint8_t kLabelAttr = 0x0E;  // yellow
constexpr uint8_t kValueAttr = 0x02;  // green
constexpr int kHoldMs = 500;

struct Row {
  const char* label;
  std::string value;
};

void WriteRows(int label_column, int value_column, const Row* rows, int count) {
  for (int i = 0; i < count; ++i) {
    VideoWrite(label_column, 4 + i, kLabelAttr, rows[i].label);
    VideoWrite(value_column, 4 + i, kValueAttr, rows[i].value);
  }
}

const char* OnOff(bool on) {
  return on ? "ON" : "OFF";
}

// The speed taken out of BaudText, at most six characters.
std::string BaudValue() {
  return SpeedShownOf(Door.BaudText).substr(0, 6);
}

}  // namespace

void SysopInfoScreen() {
  pc::ClrScr();
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);
  VideoWrite(5, 2, kFrameAttr, "\xB9");
  VideoWrite(6, 2, kTitleAttr, " Vexmar 3.2/b1 ");
  VideoWrite(21, 2, kFrameAttr, "\xCC");

  const Row left[] = {
      {"User:", Door.UserName},
      {"Location:", Door.UserCity},
      {"Baud:", BaudValue()},
      {"Security:", IntToText(Door.SecurityLevel)},
      {"Time:", IntToText(Door.TimeLeft)},
      {"A-Flags:", Door.UserFlags[1]},
      {"B-Flags:", Door.UserFlags[2]},
      {"C-Flags:", Door.UserFlags[3]},
      {"D-Flags:", Door.UserFlags[4]},
  };
  WriteRows(3, 13, left, 9);

  // The BBS type: each flag that is set writes its name over the one before.
  const Row right[] = {
      {"BBS Type:", std::string()},
      {"Buffers:", OnOff(Door.OutBuffOn)},
      {"Sysop Keys:", OnOff(Door.SysopKeysOn)},
      {"User Keys:", OnOff(Door.UserKeysOn)},
      {"Local Mode:", OnOff(Door.LocalMode)},
      {"Exit Path:", Door.BbsDirectory},
      {"Start Time:", Door.StartTime},
      {"Start Date:", Door.StartDate},
      {"Node:", Door.NodeNumber},
  };
  WriteRows(42, 54, right, 9);
  const struct {
    bool set;
    const char* name;
  } types[] = {
      {Door.IsRA004, "RemoteAccess V0.04"},
      {Door.IsRA1, "RemoteAccess V1.0x"},
      {Door.UseronRA110, "RemoteAccess V1.10"},
      {Door.IsQBBS, "QuickBBS V2.75"},
  };
  for (const auto& type : types) {
    if (type.set) VideoWrite(54, 4, kValueAttr, type.name);
  }

  dos::Delay(kHoldMs);
  pc::ClrScr();
}
