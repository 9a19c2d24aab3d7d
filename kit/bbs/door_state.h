// The kit's one record of the call: caller, BBS, node, port, time, modes and
// settings (DoorState), and the RemoteAccess 1.xx exit-information record
// (ExitInfo). There is exactly one DoorState, `Door`.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "kit/bbs/text.h"
#include "platform/dos/files.h"

constexpr size_t kExitInfoSize = 1493;

// The RemoteAccess 1.xx EXITINFO.BBS record as its 1493 bytes; named views of
// its fields are in exit_info.h.
struct ExitInfo {
  uint8_t bytes[kExitInfoSize] = {};
};

struct Color {
  uint8_t background = 0, foreground = 15, blink = 0;
  bool operator==(const Color& o) const {
    return background == o.background && foreground == o.foreground && blink == o.blink;
  }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

using KeySet = std::bitset<256>;

// What a drop file says of the caller's line (DOOR32.SYS lines 1 and 2,
// BBSDEV.DRP lines 2 and 3); kUnknown for the drop files that say nothing of
// it. kStdio: the caller is on standard input and output; kOther: a line
// this system has no driver for (DropCommName names it).
enum class DropComm : uint8_t { kUnknown, kLocal, kSerial, kTelnet, kStdio, kOther };

struct DoorState {
  // Caller data.
  Text<35> UserName;
  Text<35> UserFirstName;
  Text<35> UserLastName;
  Text<255> UserCity;
  uint16_t SecurityLevel = 0;
  int16_t TimeLeft = 5;
  bool AnsiGraphics = false;
  uint8_t ScreenLength = 24;
  bool ScreenLengthGiven = false;  // a drop file set ScreenLength
  Text<35> BaudText;
  Text<8> UserFlags[5];  // 1..4 = flag sets A..D
  // The caller's record number in the BBS's user file, where the drop file
  // gives one (DOOR32.SYS line 5); empty otherwise.
  std::string UserRecord;

  // BBS and node data.
  Text<255> BbsName;
  Text<35> SysopName;
  Text<35> SysopFirstName;
  Text<35> SysopLastName;
  Text<255> BbsDirectory;
  ExitInfo ExitInfoRecord;
  bool IsRA1 = false;
  bool IsQBBS = false;
  bool IsRA004 = false;
  bool UseronRA110 = false;
  // Paths the kit opens or tests: never cut to a DOS length.
  Text<255> SemaphoreDir;
  Text<255> OnlineMessageName;
  bool NodeMessageWaiting = false;
  Text<3> NodeNumber = "1";   // 1..999, shown whole
  Text<3> LineNumber = "01";  // two digits at least ("03", "12", "123")
  // The files of this call under the one spelling each has on disk (empty
  // until found): every later open, rewrite, rename and delete uses these.
  std::string DropFilePath;       // the drop file that was read
  std::string ExitInfoPath;       // EXITINFO.BBS, when it was read
  std::string SavedExitInfoPath;  // the BBS's own EXITINFO bytes kept while converted
  // EXITINFO.BBS's owner, group and mode when the call read it: every
  // replacement gets them, so the BBS can still read its own record.
  dos::FileOwnership ExitInfoOwner;
  bool OwnerWarningShown = false;  // the one note that an owner could not be kept
  // A second line the exit report shows under its message (for example the
  // path and format of a drop file that was not found); empty: none.
  std::string ExitNote;

  // Hardware, time and activity.
  uint8_t ComPort = 0;
  bool LocalMode = true;
  DropComm DropCommType = DropComm::kUnknown;
  int32_t DropCommHandle = -1;  // the descriptor the drop file names; -1: none
  std::string DropCommName;     // the comm type as the drop file wrote it (kOther)
  // The character set the host expects the door to send, as the drop file
  // says ("cp437" or "utf8"); empty when it says nothing.
  std::string DropCharset;
  // The drop file says there is no operator-side display to draw on.
  bool DropNoLocalDisplay = false;
  bool FossilActive = false;
  uint16_t FossilInitFunction = 0;
  // Set by a transmit time-out: the caller's line takes nothing more, so the
  // exit path's own output to it is dropped instead of waited for again.
  bool LineStalled = false;
  bool OutBuffOn = false;
  Text<20> StartDate;
  Text<10> StartTime;
  uint16_t ClockNow[4] = {0, 0, 0, 0};  // hour, minute, second, hundredths
  // The minute of the day the last CheckTime saw; kNoMinuteYet until the
  // first, which only notes it: the first minute tick comes at the first
  // clock-minute change after start-up, so no granted time is lost.
  static constexpr uint16_t kNoMinuteYet = 0xFFFF;
  uint16_t LastMinute = kNoMinuteYet;
  uint16_t LastTick = 0;
  uint8_t IdleLimit = 5;
  uint8_t IdleCountdown = 5;
  bool IdleWatch = false;

  // Settings.
  bool UseDoorSys = false;
  bool ReadExitInfo = true;
  bool FixedDorinfoName = true;
  bool MultiNode = false;
  bool CheckRaxit = false;
  bool CheckNodeMessages = false;
  bool ShowSysopInfo = true;
  bool DebugLogOn = false;
  bool KeepFossil = true;
  Text<20> ProgramTitle;
  void (*UserExitHook)() = nullptr;
  int32_t WindowDelay = 100;
  bool ShareLoaded = false;

  // Terminal, key and status-line state.
  bool StatusLineOn = false;
  uint8_t StatusPage = 1;
  Text<78> StatusTexts[2][11];  // [0] line 24, [1] line 25; pages 1..10
  Color CurrentColor;
  bool SnoopOn = true;
  bool StopKeysOn = false;
  KeySet StopKeys = KeySet().set(0);
  bool OutputStopped = false;
  uint8_t StackedKey = 0;
  // A key read ahead and given back (the byte that ended an escape sequence,
  // the key after a lone ESC): the next GetKey or ReadRawKey returns it.
  // -1: none.
  int16_t HeldKey = -1;
  // An ESC from the caller was taken as a key of its own by a prompt for any
  // key: should the caller's next byte start an escape sequence, the next
  // GetKey drops that sequence whole (it is the rest of the same key).
  bool EscapeTailPending = false;
  bool DropStopKey = false;
  bool SysopKeysOn = false;
  bool UserKeysOn = false;
  bool ExtendedKey = false;
  bool LocalKeyHit = false;
  bool ControlCharsOn = false;
  uint16_t VideoSegment = 0xB800;
  bool RetraceWait = false;
};

extern DoorState Door;

// A hook that does nothing: the default UserExitHook.
void NoExitHook();
