// Stub.
#include "kit/console/window.h"
uint16_t LastWinError = 0;
bool WinErrorReport = false;
void VideoWrite(int, int, uint8_t, const std::string&) {}
void VideoWriteChars(int, int, const std::string&) {}
uint16_t CellAddress(int column, int line) { return static_cast<uint16_t>((line - 1) * 160 + (column - 1) * 2); }
std::string RepeatChar(int, char) { return ""; }
void GetBlock(int, int, int, int, std::vector<uint8_t>&) {}
void PutBlock(int, int, int, int, const std::vector<uint8_t>&) {}
void MoveBlock(int, int, int, int, int, int) {}
void ScrollBlock(int, int, int, int) {}
uint8_t MakeAttr(int f, int b) { return static_cast<uint8_t>(b * 16 + f); }
void FillBlock(int, int, int, int, int, int) {}
void DrawFrame(int, int, int, int, int, int, int) {}
void DrawBox(int, int, int, int, int, int, int) {}
void ExplodeBox(int, int, int, int, int, int, int) {}
void WinError(int) {}
std::string WinErrorMessage(int) { return ""; }
