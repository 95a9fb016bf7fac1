#pragma once
// Painting keys by dragging across them: the keys take the colour on the screen at once and reach
// the keyboard together.
//
// Every key the brush crosses shows its colour and takes it (with its base
// flag) in the key colour table as it is crossed. When the stroke ends the
// keyboard gets all of them in one write sequence (a write per run of up to
// 18 neighbouring LEDs) and the user colour file in one write: a key write
// costs the keyboard a sequence of its own (three reports and its 10 ms
// store pause), so a stroke across five keys costs about a quarter of five
// single writes, and the keyboard never holds half a stroke. A cancelled
// stroke puts every key back as it was and writes nothing.
// Window thread only.

#include <cstddef>
#include <vector>

#include "lighting/colour.h"

namespace tavrinex::lighting {

class PaintStroke {
  public:
    // Starts a stroke where a click would paint: the panel open on the
    // per-key effect. False (nothing started) otherwise, or while a stroke
    // runs.
    bool begin();
    // The button's key joins the stroke: it shows the tool's colour (the
    // brush colour, or the base colour with the base flag) and takes it in
    // the table. False for a key without a light, a button that is no
    // lighting button, a key already in the stroke, or no stroke.
    bool add(int controlId);
    // Ends the stroke: its keys go to the keyboard and to the selected
    // user mode of the profile the stroke began on. The keys show their
    // stroke colour again when they lost it meanwhile (the lighting was
    // read again). Nothing happens without a stroke.
    void finish();
    // Ends the stroke with every key back as it was before it, on the
    // screen and in the table; nothing is written.
    void cancel();

    bool active() const { return active_; }
    // The keys painted so far, as control ids.
    std::vector<int> paintedKeys() const;

  private:
    struct Painted {
        int buttonIndex;
        int controlId;
        int led;
        Colour before;
        bool beforeBase;
    };

    bool showsProfile() const;

    bool active_ = false;
    int profile_ = 0;
    int mode_ = 0;
    Colour colour_ = 0;
    bool base_ = false;
    std::vector<Painted> keys_;
};

}  // namespace tavrinex::lighting
