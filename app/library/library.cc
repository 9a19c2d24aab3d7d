// The help door's run-wide state.
#include "app/library/library.h"

Configuration Config;
CatalogueTable Catalogue;
Text<80> StartTopic;
Text<8> CatalogueName;
bool LeaveFlag = false;
uint16_t ConnectSpeed = 0;
uint8_t FirstShown = 1;
