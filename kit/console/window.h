// The window layer: drawing straight into the local screen's video buffer,
// cursor-neutral, with the window-error code and its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern uint16_t LastWinError;
extern bool WinErrorReport;

void VideoWrite(int column, int line, uint8_t attr, const std::string& text);
void VideoWriteChars(int column, int line, const std::string& text);
// Cell offset from the start of the screen: (line-1)*160 + (column-1)*2.
uint16_t CellAddress(int column, int line);
// Copies count cells (character, attribute) between video memory, addressed
// by byte offset as CellAddress gives it, and a buffer.
void VideoToMemory(uint16_t source, uint8_t* destination, int count);
void MemoryToVideo(const uint8_t* source, uint16_t destination, int count);
std::string RepeatChar(int count, char c);
void GetBlock(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer);
void PutBlock(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& buffer);
void MoveBlock(int x1, int y1, int x2, int y2, int new_x, int new_y);
void ScrollBlock(int x1, int y1, int x2, int y2);
uint8_t MakeAttr(int foreground, int background);
void FillBlock(int x1, int y1, int x2, int y2, int foreground, int background);
void DrawFrame(int x1, int y1, int x2, int y2, int foreground, int background, int style);
void DrawBox(int x1, int y1, int x2, int y2, int foreground, int background, int style);
void ExplodeBox(int x1, int y1, int x2, int y2, int foreground, int background, int style);
void WinError(int code);
std::string WinErrorMessage(int code);
// The pause between two steps of ExplodeBox for a WindowDelay setting.
int ExplodeStepMs(int32_t window_delay);
