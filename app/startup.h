// The help door's start-up sequence and main flow.
#pragma once

void StartUp();
// The whole program after the kit's start-up: start-up, start topic, menu, ending.
void TavlinMain();
