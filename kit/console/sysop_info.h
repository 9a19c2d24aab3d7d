// The framed sysop information screen shown after the drop files are read.
#pragma once

void SysopInfoScreen();
