// What the command line names for the call.
#include "app/host/host.h"

Text<80> StartTopic;
Text<8> CatalogueName;
