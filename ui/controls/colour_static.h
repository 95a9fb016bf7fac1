#pragma once
// A label in a chosen colour, drawn straight onto its parent's picture.

#include <QLabel>

#include "lighting/colour.h"

namespace tavrinex::ui {

// A label drawn in a chosen text colour straight onto its parent: it paints
// no background of its own, so the parent's picture shows through around
// and between the letters.
class ColorStatic : public QLabel {
    Q_OBJECT

  public:
    explicit ColorStatic(QWidget* parent = nullptr);

    // Stores the colour (red | green << 8 | blue << 16) and repaints at once.
    void setTextColour(lighting::Colour colour);
    lighting::Colour textColour() const { return textColour_; }

  private:
    lighting::Colour textColour_ = lighting::kWhite;
};

}  // namespace tavrinex::ui
