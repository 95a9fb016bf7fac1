#pragma once
// A colour swatch button that opens the colour chooser.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "lighting/colour.h"

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

// Conversions between the program's colour values (red | green << 8 |
// blue << 16) and Qt's.
QColor toQColor(lighting::Colour colour);
lighting::Colour fromQColor(const QColor& colour);

// A colour as the button holds and reports it: a 24-bit colour, or
// kAutomaticColour when none is chosen and the automatic colour stands in.
inline constexpr int kAutomaticColour = -1;

// A drop-down colour picker with its own face: the left part shows the
// colour, the right part a grey field with a drop-down triangle. A click
// drops down a palette; picking a cell, the automatic entry or a colour from
// the "other" entry's colour dialog reports the choice to the owner.
class CSkinColorBtn : public QAbstractButton {
    Q_OBJECT

  public:
    explicit CSkinColorBtn(int controlId, QWidget* parent = nullptr);
    ~CSkinColorBtn() override;

    // Where the "other" entry opens the colour dialog; it must outlive the
    // button. Without prompts (the state at creation) the entry does nothing.
    void setPrompts(platform::Prompts* prompts) { prompts_ = prompts; }

    int controlId() const { return controlId_; }

    // The chosen colour, or kAutomaticColour.
    int colour() const { return colour_; }
    // Sets the colour without reporting it; values outside 0–0xFFFFFF count as
    // kAutomaticColour.
    void setColour(int colour);
    // The colour used while none is chosen (kAutomaticColour: none).
    int automaticColour() const { return automatic_; }
    void setAutomaticColour(int colour);
    // The colour the face shows: the chosen colour, else the automatic one,
    // else kAutomaticColour.
    int shownColour() const;

    // Adds an entry with `caption` that reports kAutomaticColour.
    void enableAutomaticEntry(const QString& caption);
    // Adds an entry with `caption` that opens the colour dialog.
    void enableOtherEntry(const QString& caption);
    void setColumns(int columns);
    int columns() const { return columns_; }
    void setPaletteColours(std::vector<lighting::Colour> colours);
    const std::vector<lighting::Colour>& paletteColours() const { return paletteColours_; }

    // Drops the palette down under the button (a click does the same).
    void showPopup();
    // The palette while it is open; its cells are named "colour<index>", the
    // entries "automatic" and "other".
    QWidget* popup() const;

    // The palette's cells and entries report here.
    void choosePaletteColour(std::size_t index);
    void chooseAutomatic();
    void chooseOther();

    QSize sizeHint() const override;

  signals:
    // Every choice, the same colour again included: a colour or
    // kAutomaticColour.
    void colourChosen(int controlId, int colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void choose(int colour);
    void closePopup();

    int controlId_;
    platform::Prompts* prompts_ = nullptr;
    int colour_ = kAutomaticColour;
    int automatic_ = kAutomaticColour;
    int columns_ = 10;
    std::vector<lighting::Colour> paletteColours_;
    QString automaticCaption_;
    QString otherCaption_;
    QPointer<QWidget> popup_;
};

}  // namespace tavrinex::ui
