// The kit's exit handler, run once on every way out of the program.
#pragma once

void KitExitHandler();
