/*
 * Paints a two-part colour button and runs the palette that drops down from it. Each opening
 * builds a new popup from the stored captions, column count and palette colours, so changes to the
 * layout show the next time it opens. Picks from the palette, the automatic entry and the colour
 * dialog meet in choose(), which closes the popup, stores the colour and emits the signal, while
 * setColour() stores without a signal. Colours are kept as int so that −1 can stand beside the
 * 24-bit values.
 */
#include "ui/controls/skin_colour_button.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/prompts.h"

namespace tavrinex::ui {
namespace {

using lighting::Colour;
using lighting::makeColour;

// The grey of the drop-down field beside the colour.
constexpr Colour kDropFieldColour = 0x8B9294;
// Side of a palette cell in pixels; the swatch drawn in it is 6 smaller, so 12 by 12.
constexpr int kCellSize = 18;
constexpr Colour kLargestColour = 0xFFFFFF;

// Four rows of ten: pure hues, greys, light hues, dark hues.
std::vector<Colour> defaultPalette() {
    constexpr std::array<std::uint32_t, 40> rgb = {
        0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00, 0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF,
        0x0000FF, 0x8000FF, 0xFF00FF, 0xFF0080, 0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0xA0A0A0,
        0x808080, 0x606060, 0x404040, 0x000000, 0xFF8080, 0xFFC080, 0xFFFF80, 0xC0FF80,
        0x80FF80, 0x80FFC0, 0x80FFFF, 0x80C0FF, 0x8080FF, 0xC080FF, 0x800000, 0x804000,
        0x808000, 0x408000, 0x008000, 0x008040, 0x008080, 0x004080, 0x000080, 0x400080};
    std::vector<Colour> colours;
    colours.reserve(rgb.size());
    for (std::uint32_t value : rgb) {
        // The table is written as 0xRRGGBB, but a Colour has red in its low byte, so each value is
        // taken apart and rebuilt: 0xFF8000 gives red 0xFF, green 0x80, blue 0 and is stored as
        // 0x0080FF. The casts keep the low eight bits of each shift.
        colours.push_back(makeColour(static_cast<std::uint8_t>(value >> 16),
                                     static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value)));
    }
    return colours;
}

// Both 0x1000000 and −7 come back as −1, so callers can store the result and later test for
// kAutomaticColour alone.
int validColour(int colour) {
    return colour >= 0 && static_cast<Colour>(colour) <= kLargestColour ? colour : kAutomaticColour;
}

QIcon swatch(Colour colour) {
    QPixmap pixmap(kCellSize - 6, kCellSize - 6);
    pixmap.fill(toQColor(colour));
    return QIcon(pixmap);
}

}  // namespace

QColor toQColor(lighting::Colour colour) {
    return QColor(lighting::redOf(colour), lighting::greenOf(colour), lighting::blueOf(colour));
}

// Alpha is dropped. The conversion comes first so that a colour held as HSV or CMYK gives its RGB
// channels.
lighting::Colour fromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return makeColour(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                      static_cast<std::uint8_t>(rgb.blue()));
}

CSkinColorBtn::CSkinColorBtn(int controlId, QWidget* parent)
    : QAbstractButton(parent), controlId_(controlId), paletteColours_(defaultPalette()) {
    // Focus comes by Tab as well as by click; the focus frame and focusOutEvent() depend on it.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &CSkinColorBtn::showPopup);
}

CSkinColorBtn::~CSkinColorBtn() {
    // The palette is a child window; it goes first, while the button can
    // still take its last notice.
    if (popup_) {
        // Without this, deleting the frame would emit destroyed and run the lambda from
        // showPopup(), which calls update() on a button already being destroyed.
        QObject::disconnect(popup_.data(), nullptr, this, nullptr);
        delete popup_.data();
    }
}

void CSkinColorBtn::setColour(int colour) {
    colour_ = validColour(colour);
    update();
}

void CSkinColorBtn::setAutomaticColour(int colour) {
    automatic_ = validColour(colour);
    update();
}

// With nothing chosen and automatic_ at 0x0000FF this gives 0x0000FF, which is red; with both at
// −1 it gives −1 and the face stays unfilled.
int CSkinColorBtn::shownColour() const {
    return colour_ != kAutomaticColour ? colour_ : automatic_;
}

// An empty caption takes the entry away again, as showPopup() adds it only when there is text.
void CSkinColorBtn::enableAutomaticEntry(const QString& caption) {
    automaticCaption_ = caption;
}

void CSkinColorBtn::enableOtherEntry(const QString& caption) {
    otherCaption_ = caption;
}

void CSkinColorBtn::setColumns(int columns) {
    // showPopup() divides by the column count, so it must not be zero.
    columns_ = std::max(1, columns);
}

void CSkinColorBtn::setPaletteColours(std::vector<lighting::Colour> colours) {
    for (Colour& colour : colours) {
        // Clearing the top byte keeps the later cast to int from giving a negative value that
        // could pass for kAutomaticColour.
        colour &= kLargestColour;
    }
    paletteColours_ = std::move(colours);
}

QWidget* CSkinColorBtn::popup() const {
    return popup_.data();
}

void CSkinColorBtn::showPopup() {
    closePopup();
    // The button owns the frame, yet Qt::Popup makes it a window of its own that closes on a click
    // outside.
    auto* frame = new QFrame(this, Qt::Popup);
    // The frame deletes itself however it is closed, and popup_, being a QPointer, then turns null
    // without further code.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    if (!automaticCaption_.isEmpty()) {
        auto* automatic = new QPushButton(automaticCaption_, frame);
        automatic->setObjectName(QStringLiteral("automatic"));
        connect(automatic, &QPushButton::clicked, this, &CSkinColorBtn::chooseAutomatic);
        layout->addWidget(automatic);
    }

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    for (std::size_t index = 0; index < paletteColours_.size(); ++index) {
        auto* cell = new QToolButton(frame);
        cell->setObjectName(QStringLiteral("colour%1").arg(index));
        cell->setFixedSize(kCellSize, kCellSize);
        cell->setAutoRaise(true);
        cell->setIcon(swatch(paletteColours_[index]));
        cell->setToolTip(toQColor(paletteColours_[index]).name());
        // The cell remembers its index, not its colour, so the colour is looked up at the click.
        connect(cell, &QToolButton::clicked, this, [this, index] { choosePaletteColour(index); });
        const int position = static_cast<int>(index);
        // Cells fill row by row: with 10 columns, index 23 lands in row 2, column 3.
        grid->addWidget(cell, position / columns_, position % columns_);
    }
    layout->addLayout(grid);

    if (!otherCaption_.isEmpty()) {
        auto* other = new QPushButton(otherCaption_, frame);
        other->setObjectName(QStringLiteral("other"));
        connect(other, &QPushButton::clicked, this, &CSkinColorBtn::chooseOther);
        layout->addWidget(other);
    }

    // Once the palette is gone, however it went, the face is drawn afresh.
    connect(frame, &QObject::destroyed, this, [this] { update(); });
    popup_ = frame;
    frame->adjustSize();
    // A popup is placed in screen coordinates, hence mapToGlobal; its top left corner meets the
    // button's lower left one.
    frame->move(mapToGlobal(QPoint(0, height())));
    frame->show();
}

void CSkinColorBtn::closePopup() {
    if (popup_) {
        // Closing hides the frame at once but leaves its deletion to the event loop, so a cell can
        // close the palette from within its own click.
        popup_->close();
    }
}

void CSkinColorBtn::choosePaletteColour(std::size_t index) {
    // The list may have been replaced by a shorter one while the palette was open.
    if (index < paletteColours_.size()) {
        choose(static_cast<int>(paletteColours_[index]));
    }
}

void CSkinColorBtn::chooseAutomatic() {
    // Reports −1 itself, not the colour in automatic_; an owner that needs the colour asks
    // shownColour().
    choose(kAutomaticColour);
}

void CSkinColorBtn::chooseOther() {
    // An open popup holds mouse and keyboard input, so it has to go before the dialog opens.
    closePopup();
    if (prompts_ == nullptr) {
        return;
    }
    const int start = shownColour();
    // The dialog starts from the colour on the face, or from black when there is none. Cancelling
    // returns no value, and then colour_ stays and nothing is reported.
    const std::optional<std::uint32_t> picked =
        prompts_->chooseColour(start == kAutomaticColour ? 0 : static_cast<Colour>(start));
    update();
    if (picked) {
        choose(static_cast<int>(*picked & kLargestColour));
    }
}

// Does not check the range: callers pass kAutomaticColour or a 24-bit value. The colour is stored
// before the signal, so a slot that calls colour() already reads the new one.
void CSkinColorBtn::choose(int colour) {
    closePopup();
    colour_ = colour;
    update();
    emit colourChosen(controlId_, colour_);
}

QSize CSkinColorBtn::sizeHint() const {
    return {40, 20};
}

void CSkinColorBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The face is laid out on the control grown by one pixel on every side.
    const QRect face = rect().adjusted(-1, -1, 1, 1);
    // At the hinted 40 by 20 the face is 42 wide and split is 26: the colour part covers x −1 to
    // 24, the drop-down field 25 to 40.
    const int split = face.width() / 2 + 5;
    const QRect colourPart(face.left(), face.top(), split, face.height());
    const QRect dropPart(face.left() + split, face.top(), face.width() - split, face.height());

    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the −1. The
    // other three sides fall outside the control, so only the right-hand line is seen.
    painter.drawRect(colourPart.adjusted(0, 0, -1, -1));
    const int shown = shownColour();
    if (isEnabled() && shown != kAutomaticColour) {
        painter.fillRect(colourPart.adjusted(1, 1, -1, -1), toQColor(static_cast<Colour>(shown)));
    }

    painter.fillRect(dropPart, toQColor(kDropFieldColour));
    const int right = face.left() + face.width();
    const int middle = face.top() + face.height() / 2;
    // Measured from the right edge, so the triangle stays put there when the control widens. At 40
    // by 20 it runs from x 30 to 36 at y 8, with its tip at (33, 11).
    const QPolygon triangle({QPoint(right - 11, middle - 2), QPoint(right - 5, middle - 2),
                             QPoint(right - 8, middle + 1)});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CSkinColorBtn::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void CSkinColorBtn::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // A press that lost the focus half way must not leave the button down.
    setDown(false);
    repaint();
}

}  // namespace tavrinex::ui
