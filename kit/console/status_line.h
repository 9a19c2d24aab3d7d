// The sysop's two status lines at the bottom of the local screen.
#pragma once

// The first of the two lines the bar takes while it is shown.
constexpr int kStatusFirstLine = 24;

void BuildStatusTexts();
void UpdateStatusLine();
// Puts the bar of the last UpdateStatusLine back when something else wrote
// over lines 24 and 25 (local text that ran below line 23); the texts are not
// rebuilt and no node or semaphore check runs. Does nothing before the first
// drawing or when the bar is intact.
void RepairStatusBar();
// Test support: forget what the last drawing put on the bar.
void ForgetStatusBarForTests();
