// Kit start-up: the local channel, the video answer, the environment
// switches, the defaults and the banner; and the date and time texts.
#include "kit/terminal/startup.h"

#include <cstdio>

#include "kit/bbs/door_state.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/shutdown.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/fossil.h"
#include "kit/terminal/output.h"
#include "platform/dos/clock.h"
#include "platform/dos/env.h"
#include "platform/dos/exit.h"

namespace {

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string TimeString() {
  dos::TimeOfDay t = dos::CurrentClock().Time();
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string DateString() {
  dos::Date d = dos::CurrentClock().Today();
  std::string year = IntToText(d.year);
  return TwoDigits(d.month) + "-" + TwoDigits(d.day) + "-" + (year.size() > 2 ? year.substr(2) : year);
}

void DetectVideo() {
  // The local screen is our own 80x25 colour buffer: a colour adapter of EGA
  // class or better, so there is no retrace to wait for.
  Door.VideoSegment = 0xB800;
  Door.RetraceWait = false;
}

bool ShareInstalled() {
  // Linux shares files between processes without a resident module; the
  // files the kit opens are opened read/write with nothing denied.
  return true;
}

void SetShareRetry(int pause, int retries) {
  // Nothing to set: host file locking never makes an open fail for sharing.
  (void)pause;
  (void)retries;
}

void ReadEnvironment() {
  Door.OutBuffOn = UpperText(dos::GetEnv("OUTBUFF").substr(0, 12)) == "ON";
  if (!Door.OutBuffOn) SetFlowControl();
  // Not cut to a DOS length: a host semaphore directory may be longer.
  std::string sem = NormalizeDir(dos::GetEnv("RASEM"));
  Door.SemaphoreDir = sem == "\\" ? std::string() : sem;
}

void KitDefaults() {
  // Every field gets its default; what the environment set is kept.
  bool out_buff = Door.OutBuffOn;
  std::string sem = Door.SemaphoreDir;
  uint16_t segment = Door.VideoSegment;
  bool retrace = Door.RetraceWait;
  Door = DoorState();
  Door.OutBuffOn = out_buff;
  Door.SemaphoreDir = sem;
  Door.VideoSegment = segment;
  Door.RetraceWait = retrace;
  Door.StartDate = DateString();
  Door.StartTime = TimeString();
  Door.UserExitHook = NoExitHook;
  dos::SetExitProc(KitExitHandler);

  // Our platform answers as a DOS above version 2 with sharing loaded.
  Door.ShareLoaded = ShareInstalled();
  SetShareRetry(10, 8);

  Door.DebugLogOn = UpperText(dos::GetEnv("VX_DEBUG")) == "ON";
  if (Door.DebugLogOn) LocalPrintLn(0, 15, 0, "Debugging Log enabled - VX_DEBUG.LOG");
}

void KitStartup() {
  // The defaults come first, so that the flow-control call and any message
  // of a failed directory check run with a sane door state (local mode, port
  // 0); KitDefaults afterwards keeps what the environment set.
  Door = DoorState();
  Door.UserExitHook = NoExitHook;
  dos::SetExitProc(KitExitHandler);
  DetectVideo();
  ReadEnvironment();
  KitDefaults();
  NewLine();
  LocalPrintLn(0, 15, 0, "\xFE Compiled Using Vexmar Version 3.2/b1");
  LocalPrintLn(0, 15, 1, "\xFE Compiled on Feb 6, 1992");
}
