#pragma once
// Loading the lighting of the shown profile from the keyboard and sending
// every lighting change to it. Each change is one write sequence (begin,
// the record or colour writes, end); the results of the writes are not
// examined: the state takes the new value whether or not the keyboard took
// it, as the keyboard shows what it holds and the next load tells.
// Window thread only.

#include <span>
#include <string>

#include "device/command_set.h"
#include "lighting/colour.h"

namespace tavrinex::lighting {

// Reads the offered effects and the three profile records and decodes the
// shown profile's record into the state; also reads whether the panel is
// open. Empties the view's effect list first. 0, or −1 when the settings
// block cannot be read (the effect list then stays empty and the rest of
// the state as it was).
int LoadLighting();
// The load run when the keyboard has been attached: as LoadLighting, but
// when the keyboard offers the per-key effect, the shown profile's user
// mode list is refilled and its selected mode applied (which sends the
// whole key colour table) before the records are read.
int LoadLightingAfterAttach();
// The command line's load: the offered effects from a settings block the
// caller has read, and only the shown profile's record (the others are not
// shown and keep what the state held), read in the same write sequence.
void LoadShownLighting(const device::SettingsBlock& settings);

// Fills the view's effect list with the names of the offered effects, in
// list order, and selects the shown effect.
void FillEffectList();
// The display name of an effect code in the current language.
std::string effectName(int code);

// The panel's effect list selected `position`. Writes the code (and the
// multi-colour flag for the effects that have one); the per-key effect
// repaints the key buttons from the key colour table. Nothing is written
// for a position that holds no effect or an effect the panel does not
// handle (code 19).
void SelectEffect(int position);
// Level 0–5; nothing is sent when it is the current one.
void SetBrightness(int level);
// Speed slider position 0–5, stored as 5 − position; nothing is sent when
// that is the current value.
void SetSpeed(int position);
// kDirectionFirst or kDirectionSecond.
void SetDirection(int direction);
void ToggleMultiColour();
// Turns multi-colour off and sets the effect colour.
void SetEffectColour(Colour colour);
// 0 red, 1 yellow, 2 green, 3 blue.
void SetColourChoice(int choice);
// The report-rate button 0–3 of the profile bar.
void SetReportRate(int index);

// One LED of the shown profile: the table and the keyboard. LEDs outside
// 0–125 (the key without a light) change nothing and send nothing.
void SendKeyColour(int led, Colour colour);
// The shown profile's 126 LEDs in seven writes of 18 LEDs.
void SendKeyColourTable();
// Several LEDs of `profile` (0–2), as the table holds them, in one write
// sequence: one write per run of up to 18 LEDs that follow each other. Only
// the named LEDs are written: the keyboard's other colours may not be the
// table's. LEDs outside 0–125 are left out; none left sends nothing. Whether
// every write went through (a failure is also told, LightingWrite).
bool SendKeyColours(int profile, std::span<const int> leds);

// Back to the factory lighting of the shown profile: wave effect, full
// brightness, medium speed, multi-colour, white; the user colour file of
// the profile from the template when the keyboard offers the per-key effect.
void RestoreLightingDefaults();

// Whether an effect code is one the panel handles (1–18 and 20).
bool isHandledEffect(int code);
// Whether selecting the effect also writes the multi-colour flag.
bool writesMultiColour(int code);

}  // namespace tavrinex::lighting
