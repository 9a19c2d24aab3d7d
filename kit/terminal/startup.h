// Kit start-up: local channel, video, environment switches, defaults, file
// sharing, the banner; and the date and time texts.
#pragma once

#include <string>

void KitStartup();
void ReadEnvironment();
void KitDefaults();
void DetectVideo();
bool ShareInstalled();
void SetShareRetry(int pause, int retries);
std::string TimeString();
std::string DateString();
