// The BIOS keyboard of the local console: KeyPressed and ReadKey, where an
// extended key reads as 0 followed by its scan code. Keys come from the host
// terminal (tty target, raw mode, host sequences decoded), from standard
// input when it is a pipe or file that is not the caller's, or from nowhere.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

bool KeyPressed();
uint8_t ReadKey();  // call only after KeyPressed() answered true

enum class KeySource { kNone, kTerminal, kStream };
// Opens the local keyboard on descriptor fd (-1: none).
void OpenKeyboard(KeySource source, int fd);
void CloseKeyboard();
// True while a key may still come: keys are queued, or a terminal or key
// stream is open and not at its end. False with no keyboard at all, and
// after a key script has ended and its keys were read.
bool KeyboardAvailable();
// Blocks until the local keyboard may have a key, a signal arrives or
// timeout_ms passes. Only the keyboard is watched: input waiting on the
// caller's line does not end the wait.
bool WaitForKey(int timeout_ms);
// Test support: queue BIOS key bytes (0 + scan code for extended keys).
void QueueKeysForTests(const std::string& bios_bytes);
void ResetKeyboardForTests();

}  // namespace pc
