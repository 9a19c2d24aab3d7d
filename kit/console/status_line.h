// The sysop's two status lines at the bottom of the local screen.
#pragma once

void BuildStatusTexts();
void UpdateStatusLine();
