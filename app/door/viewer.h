// The topic viewer: the ANSI pager for ANSI callers, ShowFile for the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/door/usage_events.h"
#include "app/library/line_index.h"

void ShowTopic(const std::string& name);
// The same for a topic chosen at the menu or from a search's results: the
// usage log, when there is one, is told where it came from, and that it was
// left however the viewer is left.
void ShowTopic(const std::string& name, const TopicOpening& opening);
void DisplayFile(const std::string& name);
void ShowPlainTopic(const std::string& name);
// The names the viewer tries for a topic, in order: the name, then with
// ".ANS", then with ".ASC", in the topic directory.
std::vector<std::string> TopicFileNames(const std::string& name);
std::string ResolveTopicFile(const std::string& name);
bool FileOpens(const std::string& path);

// The pager's state during one DisplayFile call.
struct ViewerState {
  int32_t TotalLines = 0;  // lines in the file
  int32_t TopLine = 0;     // file lines above the page
  int16_t PageLines = 21;  // file lines per page: ScreenLength - 3
  bool NeedSeek = true;    // the next page starts again at TopLine
  bool LeaveViewer = false;
  bool TimeShown = false;  // the minutes field has been written
  int16_t TimeLastShown = 0;
  int32_t FurthestLine = 0;  // the furthest line shown, counted from 1
};
extern ViewerState Viewer;

// A tool that opens a topic at a line of its own and steps on with F (the
// caller's search, for a topic chosen from its results). The tool sets
// ViewerSearch while it shows the topic; null is the plain viewer.
class ViewerMarker {
 public:
  virtual ~ViewerMarker() = default;
  // The line (from 0) to open at, put on top and marked; -1 opens at the start.
  virtual int32_t OpenLine() const = 0;
  // The next line after `after` to put on top, wrapping; -1 when none.
  virtual int32_t NextLine(TopicLines* lines, int32_t after) = 0;
  // A line's text as the caller reads it (its codes left out), for the mark.
  virtual std::string PlainText(const std::string& line) const = 0;
};
extern ViewerMarker* ViewerSearch;

// Clears to the end of the line in the given colours (the menu uses it too).
void ClearToEol(uint8_t background, uint8_t foreground, uint8_t blink);

void DrawViewerHeader();
void ShowTimeLeft();
void DrawFooterBars();
void ViewerPrompt();
void ScrollBy(int16_t delta);
