#pragma once
// Control functions of the virtual keyboard, exported by libhidserv.so next
// to the twelve entry points. Tests look them up with dlsym; people reach the
// same controls with the tavrinex-vkbd tool. Each returns 0 when the library
// does not run the virtual backend.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Device areas, as the keyboard's commands address them.
#define HIDSERV_AREA_SETTINGS 0u     /* 44 bytes */
#define HIDSERV_AREA_PROFILES 1u     /* 3 x 42 bytes */
#define HIDSERV_AREA_DEFAULT_KEYS 2u /* 378 bytes */
#define HIDSERV_AREA_KEY_TABLES 3u   /* 3 x 378 bytes */
#define HIDSERV_AREA_MACROS 4u       /* capacity x 128 bytes */
#define HIDSERV_AREA_COLOURS 5u      /* 3 x 512 bytes */

// Faults, each for the next `count` replies (or reports) unless stated.
#define HIDSERV_FAULT_NONE 0u       /* clears every fault */
#define HIDSERV_FAULT_DROP_REPLY 1u /* the command runs, no reply is sent */
#define HIDSERV_FAULT_WRONG_COMMAND \
    2u /* the reply's command byte is altered; the command does not run */
#define HIDSERV_FAULT_ERROR_STATUS \
    3u /* the reply carries status `parameter` (0xFF or 0xFE); the command does not run */
#define HIDSERV_FAULT_REMOVE_AFTER \
    4u /* the keyboard is unplugged after `count` more output reports */
#define HIDSERV_FAULT_DELAY_REPLY 5u /* the reply comes `parameter` microseconds late */

// Factory memory, plugged in, no faults, empty report log, no open write
// sequence; the state file is rewritten.
int HidServVirtual_Reset(void);
// Time from an output report to its reply (default 1000, or
// HIDSERV_VIRTUAL_LATENCY_US).
int HidServVirtual_SetLatencyUs(uint32_t microseconds);
int HidServVirtual_Plug(void);
int HidServVirtual_Unplug(void);
// Nonzero: the keyboard is plugged in but this user may not open it (it is
// counted as absent, HidServ_AccessProblem names it); zero lifts that.
int HidServVirtual_DenyAccess(int denied);
// The keyboard's bank key: the keyboard flips its bank and reports 0x02FF.
int HidServVirtual_PressBankKey(void);
// The keyboard's lighting key: the active profile's effect moves to the next
// offered code and the keyboard reports 0x0401.
int HidServVirtual_PressLightingKey(void);
// Any consumer-control code, reported as the keyboard would.
int HidServVirtual_SendConsumer(uint16_t code);
int HidServVirtual_InjectFault(uint32_t fault, uint32_t count, uint32_t parameter);
// The same fault, starting only after `after` more control reports have been
// answered normally: a fault in the middle of a sequence.
int HidServVirtual_InjectFaultAfter(uint32_t fault, uint32_t count, uint32_t parameter,
                                    uint32_t after);
// Copies an area (at most `capacity` bytes); returns the bytes copied, or
// the area's size when `buffer` is null.
int HidServVirtual_ReadArea(uint32_t area, uint8_t* buffer, uint32_t capacity);
// Overwrites part of an area; 1 when it lies inside the area.
int HidServVirtual_WriteArea(uint32_t area, uint32_t offset, const uint8_t* data, uint32_t length);
// The last bank-state payload written to the LED collection; returns its
// length (0 when none was written since the reset).
int HidServVirtual_LedPayload(uint8_t* buffer, uint32_t capacity);
// Output reports received on the control collection since the last reset
// or ClearLog, and a copy of one of them (64 bytes; the log keeps the last
// 4096). OutputReport returns the report's length, 0 when not kept.
uint32_t HidServVirtual_OutputReportCount(void);
int HidServVirtual_OutputReport(uint32_t index, uint8_t* buffer, uint32_t capacity);
int HidServVirtual_ClearLog(void);

#ifdef __cplusplus
}  // extern "C"
#endif
