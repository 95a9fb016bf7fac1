#pragma once
// The per-key colours on the key buttons and their editing: showing the
// shown profile's colours, painting a key, and the brush colour, base
// colour and tool of the selected user mode. Every change is written to the
// keyboard and to the profile's user colour file at once.
//
// The key without a light (LED 255) has no place in the key colour table:
// it shows black, painting it or changing the base colour sends nothing and
// changes neither its entry in the user colour file nor its base flag.

#include "lighting/colour.h"

namespace tavrinex::lighting {

// Every lighting button shows its colour from the shown profile's part of
// the key colour table.
void ShowKeyColours();
// Every lighting button shows black.
void ClearKeyColours();

// With the panel open and the per-key effect selected: the button's key
// takes the brush colour (tool 0, painted) or the base colour (tool 1,
// base-coloured) on the button, on the keyboard and in the selected mode of
// the user colour file. Returns whether the key was painted.
bool PaintKey(int controlId);

// The selected mode's brush colour; saved with the mode's settings.
void ChangeBrushColour(Colour colour);
// The selected mode's base colour: saved with the mode's settings, and
// every base-coloured key of the shown profile takes it on its button, in
// the table, on the keyboard and in the file (only those keys are sent).
// Nothing happens when the colour is the current one.
void ChangeBaseColour(Colour colour);
// Tool 0 paints with the brush colour, tool 1 with the base colour.
void ChangeTool(int tool);

// After the keyboard has been attached: in all three profiles a button is
// base-coloured exactly when its LED's colour equals the shown profile's
// base colour.
void RecomputeBaseColourFlags();

}  // namespace tavrinex::lighting
