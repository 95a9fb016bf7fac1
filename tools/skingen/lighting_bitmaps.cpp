// The lighting panel's bitmaps and the busy indicator's frames. Each is cut
// from the background under the control that shows it and drawn over, so it
// sits seamlessly on the card.
#include <QLinearGradient>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "paint_kit.h"
#include "palette.h"
#include "skin_files.h"

namespace tavrinex::skingen {
namespace {

using namespace palette;

// Slider position p (0–5) of a face `width` pixels wide: the control maps a
// press at x to the position (x + 10) ÷ width × 5, so the knob of p sits
// where a press selects p.
qreal knobX(int position, int width) {
    const qreal margin = 11;
    // The margin of 11 keeps the knob inside the picture at both ends: its shadow and its ringed
    // disc both reach 8.5 from the centre, which leaves 2.5 to spare. With width 200 the stops run
    // from 11 to 189 in steps of 35.6, so position 2 lies at 82.2.
    return margin + position * (width - 2 * margin) / 5.0;
}

// A bitmap's size in layout pixels: the pictures are drawn at their scale.
QSizeF layoutSize(const QImage& image) {
    // QPainter works in these units on an image with a device pixel ratio. A picture 400 pixels
    // wide at ratio 2 is drawn as 200 wide, so sizes taken from width() would put shapes out of
    // place.
    return image.deviceIndependentSize();
}

// Paints from back to front: track, filled part, stop dots, shadow, knob. The knob comes last
// because it has to cover the dot of its own position and the end of the fill.
QImage slider(const QImage& base, int position) {
    // QImage shares its pixels until one copy is painted on, so `base` stays clean and the caller
    // can reuse it for the next position.
    QImage image = base;
    const int width = static_cast<int>(layoutSize(image).width());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cy = layoutSize(image).height() / 2.0;
    const qreal left = knobX(0, width);
    const qreal right = knobX(5, width);
    const qreal x = knobX(position, width);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x2e, 0x35));
    // The track runs 3 past the first and last stops, the same as its corner radius, so its round
    // ends are centred on those stops.
    p.drawRoundedRect(QRectF(left - 3, cy - 3, right - left + 6, 6), 3, 3);
    // The gradient spans the whole track, not just the filled part, so a given x has the same
    // colour at each position and the fill seems to be uncovered as the knob moves.
    QLinearGradient fill(left, 0, right, 0);
    fill.setColorAt(0, kAccentDeep);
    fill.setColorAt(1, kAccent);
    p.setBrush(fill);
    // At position 0 this is a 6 × 6 dot, which the knob hides.
    p.drawRoundedRect(QRectF(left - 3, cy - 3, x - left + 6, 6), 3, 3);
    for (int i = 0; i <= 5; ++i) {
        const qreal tx = knobX(i, width);
        p.setBrush(i <= position ? QColor(255, 220, 180) : QColor(0x4a, 0x50, 0x5a));
        p.drawEllipse(QPointF(tx, cy), 1.4, 1.4);
    }
    // Knob: a light disc with an accent ring and a soft shadow.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QPointF(x, cy + 1.2), 8.5, 8.5);
    p.setBrush(QColor(0xf4, 0xf5, 0xf7));
    p.setPen(QPen(kAccent, 2));
    p.drawEllipse(QPointF(x, cy), 7.5, 7.5);
    // Painting ends here so that no painter is still active on the image when it is handed back.
    p.end();
    return image;
}

// A pill switch: off is a dark track with the knob at the left, on an
// accent track (or a rainbow for the multicolour switch) with the knob at
// the right.
QImage toggle(const QImage& base, bool on, bool rainbow) {
    QImage image = base;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = layoutSize(image);
    // The pill keeps 3 free above and below and is at most 22 high. A 50 × 30 picture gives h = 22
    // and w = 41.8; in a narrow one only the width gives way.
    const qreal h = std::min<qreal>(size.height() - 6, 22);
    const qreal w = std::min<qreal>(size.width() - 4, h * 1.9);
    const QRectF track(size.width() / 2.0 - w / 2, size.height() / 2.0 - h / 2, w, h);
    // `rainbow` counts only when the switch is on; both kinds of switch look alike when off.
    if (on && rainbow) {
        QLinearGradient g(track.left(), 0, track.right(), 0);
        const QColor stops[] = {QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0x8c, 0x00),
                                QColor(0xfd, 0xd8, 0x35), QColor(0x43, 0xa0, 0x47),
                                QColor(0x1e, 0x88, 0xe5), QColor(0x8e, 0x24, 0xaa)};
        for (int i = 0; i < 6; ++i) {
            g.setColorAt(i / 5.0, stops[i]);
        }
        p.setBrush(g);
    } else {
        p.setBrush(on ? kAccent : QColor(0x2c, 0x30, 0x37));
    }
    // The outline turns fully transparent when on, so no grey edge shows round the coloured track.
    p.setPen(QPen(on ? QColor(0, 0, 0, 0) : QColor(0x3a, 0x3f, 0x48), 1));
    p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), h / 2, h / 2);
    // The knob shares its centre with the round end of the track and is 3 smaller in radius: for h
    // = 22 it has radius 8 and sits 11 from the end.
    const qreal r = h / 2 - 3;
    const QPointF knob(on ? track.right() - h / 2 : track.left() + h / 2, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(knob + QPointF(0, 1), r, r);
    p.setBrush(on ? QColor(Qt::white) : QColor(0x8a, 0x90, 0x99));
    p.drawEllipse(knob, r, r);
    p.end();
    return image;
}

// A segment of a two-way choice: the selected one carries the accent.
QImage segment(const QImage& base, Glyph glyph, bool selected) {
    QImage image = base;
    QPainter p(&image);
    const QRectF r(0.5, 1.5, layoutSize(image).width() - 1, layoutSize(image).height() - 3);
    kit::buttonFace(p, r, selected ? Look::Checked : Look::Normal);
    const qreal box = std::min<qreal>(r.height() - 6, 22);
    // The icon is centred, but sits 1 higher when the segment is selected.
    drawGlyph(p, glyph,
              QRectF(r.center() - QPointF(box / 2, box / 2 + (selected ? 1 : 0)), QSizeF(box, box)),
              selected ? kAccent : kTextMuted, 2.0);
    p.end();
    return image;
}

QImage swatch(const QImage& base, const QColor& colour, bool selected) {
    QImage image = base;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // These margins make room for the selection ring: its 2-wide line is centred 2 outside the
    // chip and so covers 1 to 3 beyond it, just up to the top and bottom edges.
    const QRectF chip = QRectF(QPointF(0, 0), layoutSize(image)).adjusted(4, 3, -4, -3);
    if (selected) {
        p.setPen(QPen(QColor(Qt::white), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(chip.adjusted(-2, -2, 2, 2), 7, 7);
    }
    // darker(100) leaves a colour unchanged, so a selected chip has an edge of its own colour and
    // an unselected one a darker edge.
    p.setPen(QPen(colour.darker(selected ? 100 : 160), 1));
    p.setBrush(selected ? colour : colour.darker(150));
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    if (selected) {
        const qreal box = 14;
        // The tick turns dark on light colours. Of the swatches below only the yellow passes the
        // limit, with lightness (253 + 53) / 2 = 153; the red has 141 and gets a white tick.
        drawGlyph(p, Glyph::Check,
                  QRectF(chip.center() - QPointF(box / 2, box / 2), QSizeF(box, box)),
                  colour.lightness() > 150 ? QColor(0x22, 0x22, 0x22) : QColor(Qt::white), 3);
    }
    p.end();
    return image;
}

// Busy indicator frame k of 10: ten dots round a circle, the k-th bright with
// a fading tail behind it.
QImage busyFrame(const QImage& base, int k) {
    QImage image = base;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = layoutSize(image);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const qreal radius = std::min(size.width(), size.height()) / 2.0 - 4;
    for (int i = 0; i < 10; ++i) {
        // Steps from the bright dot back to dot i. Adding 10 keeps the remainder from going
        // negative: for k = 2, dot 9 gives 3.
        const int behind = (k - i + 10) % 10;
        // Dot 0 is at the top, and since y grows downwards the dots, and so the frames, go
        // clockwise.
        const qreal a = (i * 36.0 - 90.0) * std::numbers::pi / 180.0;
        QColor colour = kAccent;
        // The tail has alphas 255, 207, 159, 111 and 63. From 5 steps on the dot is plain grey;
        // the floor of 40 keeps the alpha in its valid range there, as 9 steps would give -177.
        colour.setAlpha(std::max(40, 255 - behind * 48));
        p.setPen(Qt::NoPen);
        p.setBrush(behind < 5 ? colour : QColor(0x3a, 0x3f, 0x48));
        const qreal dot = behind == 0 ? 2.8 : 2.2;
        p.drawEllipse(c + QPointF(std::cos(a) * radius, std::sin(a) * radius), dot, dot);
    }
    p.end();
    return image;
}

}  // namespace

std::vector<OutputFile> lightingBitmaps(const WindowSkin& main, const QImage& background) {
    auto under = [&](const char* key) { return cutLayoutRect(background, main.rect(key)); };
    std::vector<OutputFile> files;

    const QImage light = under("CONTROL_LightSlider");
    const QImage speed = under("CONTROL_SpeedSlider");
    // Checked before any picture is drawn, and compared in device pixels.
    if (light.size() != speed.size()) {
        throw std::logic_error("the two sliders share their pictures' size");
    }
    for (int position = 0; position <= 5; ++position) {
        // Brightness takes the numbers 0 to 5 and speed 6 to 11, so position 3 gives 3.bmp and
        // 9.bmp.
        files.push_back({QStringLiteral("%1.bmp").arg(position), slider(light, position), {}});
        files.push_back({QStringLiteral("%1.bmp").arg(6 + position), slider(speed, position), {}});
    }

    const QImage lamp = under("CONTROL_DengStaPic");
    files.push_back({"dengup.bmp", toggle(lamp, false, false), {}});
    files.push_back({"dengdown.bmp", toggle(lamp, true, false), {}});
    const QImage multi = under("CONTROL_FYSJSStaPic");
    files.push_back({"sjsup.bmp", toggle(multi, false, true), {}});
    files.push_back({"sjsdown.bmp", toggle(multi, true, true), {}});

    const QImage first = under("CONTROL_BLFXLStaPic");
    const QImage second = under("CONTROL_BLFXRStaPic");
    // The three pairs of directions share two places on the card. `first` picks the place whose
    // background goes under the picture; a wrong value would leave a visible seam.
    const struct {
        const char* normal;
        const char* selected;
        Glyph glyph;
        bool first;
    } directions[] = {
        {"leftup.bmp", "leftdown.bmp", Glyph::ArrowLeft, true},
        {"rightup.bmp", "rightdown.bmp", Glyph::ArrowRight, false},
        {"upup.bmp", "updown.bmp", Glyph::ArrowUp, true},
        {"downup.bmp", "downdown.bmp", Glyph::ArrowDown, false},
        {"kuosan.bmp", "kuosandown.bmp", Glyph::Spread, true},
        {"julong.bmp", "julongdown.bmp", Glyph::Converge, false},
    };
    for (const auto& d : directions) {
        const QImage& base = d.first ? first : second;
        files.push_back({d.normal, segment(base, d.glyph, false), {}});
        files.push_back({d.selected, segment(base, d.glyph, true), {}});
    }

    const struct {
        const char* name;
        const char* key;
        QColor colour;
    } swatches[] = {
        {"hong", "CONTROL_HONGPIC", QColor(0xe5, 0x39, 0x35)},
        {"huang", "CONTROL_HUANGPIC", QColor(0xfd, 0xd8, 0x35)},
        {"lv", "CONTROL_LVPIC", QColor(0x43, 0xa0, 0x47)},
        {"lan", "CONTROL_LANPIC", QColor(0x1e, 0x88, 0xe5)},
    };
    for (const auto& s : swatches) {
        const QImage base = under(s.key);
        files.push_back({QStringLiteral("%1.bmp").arg(s.name), swatch(base, s.colour, false), {}});
        files.push_back({QStringLiteral("%1ok.bmp").arg(s.name), swatch(base, s.colour, true), {}});
    }

    const QImage brush = under("CONTROL_USERgjStaPic1");
    const QImage bucket = under("CONTROL_USERgjStaPic2");
    files.push_back({"user1up.bmp", segment(brush, Glyph::Brush, false), {}});
    files.push_back({"user1down.bmp", segment(brush, Glyph::Brush, true), {}});
    files.push_back({"user2up.bmp", segment(bucket, Glyph::Bucket, false), {}});
    files.push_back({"user2down.bmp", segment(bucket, Glyph::Bucket, true), {}});

    const QImage busy = under("CONTROL_JDTStatic");
    for (int k = 0; k < 10; ++k) {
        // File numbers start at 1 while frames start at 0: jdt1.bmp has the top dot bright.
        files.push_back({QStringLiteral("jdt%1.bmp").arg(k + 1), busyFrame(busy, k), {}});
    }
    return files;
}

}  // namespace tavrinex::skingen
