// The one DoorState instance.
#include "kit/bbs/door_state.h"

DoorState Door;

void NoExitHook() {}
