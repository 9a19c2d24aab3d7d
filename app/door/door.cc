// The help door's run-wide state.
#include "app/door/door.h"
#include "app/door/usage_events.h"

bool LeaveFlag = false;
uint16_t ConnectSpeed = 0;
uint8_t FirstShown = 1;
UsageEvents* Usage = nullptr;
