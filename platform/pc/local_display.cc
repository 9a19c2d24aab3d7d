// Stub.
#include "platform/pc/local_display.h"
namespace pc {
void StartLocalDisplay(bool) {}
void StartLocalDisplayWith(LocalTarget) {}
LocalTarget CurrentLocalTarget() { return LocalTarget::kNone; }
void PresentLocal() {}
void StopLocalDisplay() {}
void WriteExitText(const char*, int) {}
}  // namespace pc
