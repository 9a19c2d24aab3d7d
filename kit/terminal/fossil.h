// The FOSSIL routines: open, close, status, receive, transmit and flow
// control on the caller's port, through the interrupt-14h call.
#pragma once

#include <cstdint>

void FossilInit(uint8_t port);
void FossilDeinit(uint8_t port);
bool FossilStatus(uint8_t port);
uint8_t FossilReceive(uint8_t port);
bool CharWaiting();
bool CarrierPresent();
bool TransmitReady();
void SetFlowControl();
void SendChar(uint8_t c);
bool OpenPort();
void ClosePort();

// How long SendChar waits for room before it ends the door with exit code 7.
constexpr int kTransmitRoomWaitMs = 60000;
