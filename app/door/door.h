// The help door itself: the topic menu (menu), the topic viewer (viewer),
// and the exit codes with the run-time error report (exit_report). This
// header holds the door's run-wide state.
//
// app/door/ includes app/library/ only. A tool the menu or the viewer must
// reach (the caller's search) is handed to them at start-up through the
// small interfaces in menu.h and viewer.h, so the door never includes it.
#pragma once

#include <cstdint>

// The caller leaves the door (set by the menu and the viewer).
extern bool LeaveFlag;
// The caller's speed, from the drop file's speed text.
extern uint16_t ConnectSpeed;
// The catalogue entry the next menu page starts with.
extern uint8_t FirstShown;
