// Previews of the skins. Three kinds of picture:
//  - <window>_<picture>.png: a state picture (or the background) of a window
//    under its mask, as one look of every control at once;
//  - <window>_*.png views: the window as it will look, with each image button
//    showing its rectangle of the state picture its state chooses (exactly as
//    the button does), captions and labels from the language file, and
//    stand-ins for the controls that draw themselves;
//  - lighting_bitmaps.png and icons.png: contact sheets.
#include "screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>

#include "paint_kit.h"
#include "palette.h"
#include "preview_views.h"
#include "preview_widgets.h"
#include "skin_files.h"

namespace tavrinex::skingen {
namespace {

using namespace palette;

class Files {
  public:
    explicit Files(const std::vector<OutputFile>& files) : files_(files) {}
    // A picture kept as the bytes of its file (the main window's faces, the
    // masks) is decoded from them.
    QImage image(const QString& name) const {
        for (const OutputFile& file : files_) {
            if (file.name == name) {
                return file.image.isNull() ? QImage::fromData(file.text) : file.image;
            }
        }
        return {};
    }

  private:
    const std::vector<OutputFile>& files_;
};

// Cuts the window's shape out of a picture: where the mask is pure white the result is fully
// transparent, elsewhere the face stays as it is. The mask must be at least as large as the face,
// since it is read at the same coordinates.
QImage masked(const QImage& face, const QImage& mask) {
    // This format gives each pixel an alpha channel and exactly 32 bits, which the QRgb access to
    // the scan lines below relies on.
    QImage out = face.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The comparison is exact, so a mask pixel of 254, 255, 255 still counts as part of
            // the window.
            if (mask.pixel(x, y) == qRgb(255, 255, 255)) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return out;
}

// The window on a quiet desktop, with a shadow.
QImage onDesk(const QImage& window) {
    // The margin must hold the shadow, which reaches furthest at the bottom: 12 pixels of spread
    // plus 6 of offset, leaving 10 of the 28.
    const int margin = 28;
    QImage desk(window.width() + 2 * margin, window.height() + 2 * margin, QImage::Format_RGB32);
    QPainter p(&desk);
    QLinearGradient g(0, 0, desk.width(), desk.height());
    g.setColorAt(0, QColor(0x3b, 0x45, 0x55));
    g.setColorAt(1, QColor(0x24, 0x2a, 0x33));
    p.fillRect(desk.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // Twelve faint rounded rectangles, the largest first, lie on top of each other. The outer rim
    // gets one layer of about 4 percent black and the middle all twelve, about 38 percent
    // together, which gives a soft edge without a blur.
    for (int i = 12; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(
            QRectF(margin - i, margin - i + 6, window.width() + 2 * i, window.height() + 2 * i),
            14 + i, 14 + i);
    }
    // Drawn last, so desk and shadow show through the transparent corners of the window.
    p.drawImage(margin, margin, window);
    p.end();
    return desk;
}

// The picture a button in `look` shows: the one its images name, or, when
// its set has no such picture, the set's stand-in (the key, media and
// function sets show their normal picture when disabled, the profile set
// its pressed one).
const StatePicture* pictureFor(const WindowSkin& skin, const SkinItem& item, ImageSet set,
                               Look look) {
    const int state = item.images[static_cast<int>(look)];
    // Only state 3 has a substitute; for other states both attempts look for the same picture.
    // State 3 in the profile set tries 3, then 2, and in another set 3, then 0.
    const int standIn = state == 3 ? (set == ImageSet::Profile ? 2 : 0) : state;
    for (int attempt : {state, standIn}) {
        for (const StatePicture& picture : skin.pictures) {
            if (picture.set == set && picture.state == attempt) {
                return &picture;
            }
        }
    }
    // The caller then draws no face, and the background shows in the button's place.
    return nullptr;
}

// Paints one view without mask or desk: the background first, then the controls in the order of
// the skin's items, so later ones cover earlier ones. Image buttons and arrows appear unless
// hidden; the other kinds need an entry in the view. Lists stay empty here.
QImage renderView(const View& view, const Files& files, const Texts& texts) {
    const WindowSkin& skin = *view.skin;
    // The conversion also gives the painter an image of its own to work on, so the generated
    // background is not painted over.
    QImage image = files.image(skin.background).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor labelColour =
        skin.name == QLatin1String("main") ? QColor(Qt::white) : QColor(228, 228, 228);
    for (const SkinItem& item : skin.items) {
        const auto found = view.items.find(item.key);
        // A control the view does not list gets the defaults: visible, normal look, the view's
        // picture set and the language text.
        const ItemView state = found != view.items.end() ? found->second : ItemView{};
        const bool listed = found != view.items.end();
        if (state.hidden || item.kind == Kind::Hidden) {
            continue;
        }
        const QRectF r(item.rect);
        // The view's own text wins over the language file.
        const QString text = !state.text.isEmpty() ? state.text : texts.get(item.text);
        switch (item.kind) {
            case Kind::ImageButton: {
                const Look look = state.look.value_or(Look::Normal);
                const ImageSet set = state.set.value_or(view.set);
                if (const StatePicture* picture = pictureFor(skin, item, set, look)) {
                    // The face is read one pixel up and left of where it is drawn: a button at
                    // 488, 68 takes its pixels from 487, 67.
                    p.drawImage(item.rect.topLeft(), files.image(picture->file),
                                item.rect.translated(-1, -1));
                }
                // This asks for the skin's text reference, so a button without one stays bare even
                // if the view supplies a text.
                if (!item.text.isEmpty() && !state.noCaption) {
                    const bool turned = item.key == QLatin1String("FUNC_PROFILES");
                    preview::buttonCaption(p, r, text, look, skin.name == "main" ? 13 : 12, turned);
                }
                break;
            }
            case Kind::Arrow: {
                const bool left = item.key == QLatin1String("LEFT_ARROW");
                // The name is put together from page and direction, such as UP_ARROW_LEFT on page
                // one; the 1 added below selects one frame of that arrow.
                const QString frame =
                    QStringLiteral("%1_ARROW_%2")
                        .arg(view.pageOne ? "UP" : "DOWN", left ? "LEFT" : "RIGHT");
                for (const Frame& f : arrowFrames()) {
                    if (f.key == frame + QLatin1Char('1')) {
                        // The size comes from the control and only the position from the frame,
                        // with the same one pixel shift as for the buttons.
                        p.drawImage(item.rect.topLeft(), files.image("Arrow.jpg"),
                                    QRect(f.rect.topLeft() - QPoint(1, 1), item.rect.size()));
                    }
                }
                break;
            }
            case Kind::Label:
                if (listed) {
                    preview::label(p, r, text, labelColour);
                }
                break;
            case Kind::Picture:
            case Kind::Slider:
                if (listed && !state.bitmap.isEmpty()) {
                    p.drawImage(item.rect.topLeft(), files.image(state.bitmap));
                }
                break;
            case Kind::Combo:
                if (listed) {
                    preview::combo(p, r, text, !state.checked);
                }
                break;
            case Kind::Edit:
                if (listed) {
                    // Fields taller than 40 pixels get large centred text, the others normal text
                    // at the left.
                    const bool large = item.rect.height() > 40;
                    preview::edit(p, r, text, large ? 22 : 13,
                                  large ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
                }
                break;
            case Kind::ColourButton:
                if (listed) {
                    preview::colourButton(p, r, state.colour);
                }
                break;
            case Kind::CheckBox:
                if (listed) {
                    // The key's prefix alone decides between a round radio button and a square
                    // box.
                    preview::checkBox(p, r, state.checked, item.key.startsWith("FUNC_KEY_RADIO"));
                }
                break;
            // List rows are added by drawListContents once this function is done. Hidden items
            // were skipped above and are named here only to complete the switch.
            case Kind::List:
            case Kind::Hidden:
                break;
        }
    }
    p.end();
    return image;
}

// Works in two passes: the first collects the pictures in the order of the names and finds a cell
// size that fits the largest, the second draws them row by row. Names without a generated file
// take no cell. The column count must be above zero, as it is a divisor.
QImage contactSheet(const std::vector<OutputFile>& files, const QStringList& names, int columns,
                    qreal scale, const QString& title) {
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<const OutputFile*> chosen;
    for (const QString& name : names) {
        for (const OutputFile& file : files) {
            if (file.name == name) {
                chosen.push_back(&file);
                cellWidth = std::max(cellWidth, int(file.image.width() * scale) + 24);
                cellHeight = std::max(cellHeight, int(file.image.height() * scale) + 30);
            }
        }
    }
    // Small pictures still need room for the file name beneath them.
    cellWidth = std::max(cellWidth, 120);
    // Rounds up, so a partly filled last row counts: 50 pictures in 6 columns give 55 / 6 = 9
    // rows.
    const int rows = (int(chosen.size()) + columns - 1) / columns;
    QImage sheet(columns * cellWidth + 24, rows * cellHeight + 64, QImage::Format_RGB32);
    sheet.fill(kWindowBottom);
    QPainter p(&sheet);
    // Without smoothing, enlarged pictures keep hard pixel edges and can be checked pixel by
    // pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    kit::text(p, QRectF(16, 8, sheet.width() - 32, 32), title, 15, kText,
              Qt::AlignLeft | Qt::AlignVCenter, QFont::DemiBold);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Index 7 with 6 columns lands in the second column of the second row. The offsets leave
        // 12 pixels at the left and 48 at the top for the title.
        const int x = 12 + int(i % columns) * cellWidth;
        const int y = 48 + int(i / columns) * cellHeight;
        const QImage& image = chosen[i]->image;
        const QSize size(int(image.width() * scale), int(image.height() * scale));
        // One pixel larger on each side than the picture, so a thin outline remains around it.
        p.fillRect(QRect(x + 11, y + 3, size.width() + 2, size.height() + 2), kOutline);
        p.drawImage(QRect(QPoint(x + 12, y + 4), size), image);
        kit::text(p, QRectF(x, y + size.height() + 8, cellWidth, 16), chosen[i]->name, 10.5,
                  kTextMuted, Qt::AlignHCenter | Qt::AlignTop);
    }
    p.end();
    return sheet;
}

// The order here is the order on the sheet. Each name must match a generated file exactly,
// extension included, to appear there.
QStringList lightingBitmapNames() {
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("%1.bmp").arg(i);
    }
    names << "dengup.bmp"
          << "dengdown.bmp"
          << "sjsup.bmp"
          << "sjsdown.bmp";
    for (const char* pair : {"left", "right", "up", "down"}) {
        names << QStringLiteral("%1up.bmp").arg(pair) << QStringLiteral("%1down.bmp").arg(pair);
    }
    names << "kuosan.bmp"
          << "kuosandown.bmp"
          << "julong.bmp"
          << "julongdown.bmp";
    for (const char* colour : {"hong", "huang", "lv", "lan"}) {
        names << QStringLiteral("%1.bmp").arg(colour) << QStringLiteral("%1ok.bmp").arg(colour);
    }
    names << "user1up.bmp"
          << "user1down.bmp"
          << "user2up.bmp"
          << "user2down.bmp";
    for (int i = 1; i <= 10; ++i) {
        names << QStringLiteral("jdt%1.bmp").arg(i);
    }
    return names;
}

}  // namespace

QStringList renderScreenshots(const std::vector<OutputFile>& skinFiles, const SkinOptions& options,
                              const QString& folder, const QString& languageFile) {
    QDir out(folder);
    out.mkpath(QStringLiteral("."));
    QStringList written;
    auto save = [&](const QString& name, const QImage& image) {
        const QString path = out.absoluteFilePath(name);
        if (image.save(path, "PNG")) {
            written << path;
        }
    };
    const Files files(skinFiles);
    const Texts texts(languageFile);
    const WindowSkin main = mainWindowSkin(options);
    const WindowSkin composite = compositeSkin();
    const WindowSkin profile = profileSkin();

    for (const WindowSkin* skin : {&main, &composite, &profile}) {
        const QImage& mask = files.image(skin->mask);
        save(QStringLiteral("%1_background.png").arg(skin->name),
             masked(files.image(skin->background), mask));
        for (const StatePicture& picture : skin->pictures) {
            QString base = QFileInfo(picture.file).completeBaseName();
            if (!base.startsWith(skin->name, Qt::CaseInsensitive)) {
                base = skin->name + QLatin1Char('_') + base;
            }
            save(base.toLower() + QStringLiteral(".png"),
                 masked(renderFace(*skin, picture.set, picture.state, false), mask));
        }
    }

    // The main window's views also with the ABNT2 legends, as the window
    // shows them in Portuguese.
    const WindowSkin abnt2 = mainWindowSkin(options, ui::KeyLegends::Abnt2);
    std::vector<View> views = previewViews(main, composite, profile, texts);
    for (const View& view : std::vector<View>(views)) {
        if (view.skin == &main && view.file == QLatin1String("main_window.png")) {
            View legends = view;
            legends.skin = &abnt2;
            legends.file = QStringLiteral("main_window_abnt2.png");
            views.push_back(legends);
        }
    }
    for (const View& view : views) {
        QImage image = renderView(view, files, texts);
        drawListContents(image, view);
        save(view.file, onDesk(masked(image, files.image(view.skin->mask))));
    }

    save("lighting_bitmaps.png", contactSheet(skinFiles, lightingBitmapNames(), 6, 2.0,
                                              "Lighting panel and busy indicator"));
    save("icons.png",
         contactSheet(skinFiles, {"icon128.png", "icon141.png", "icon142.png", "Arrow.jpg"}, 4, 1.0,
                      "Icons 128, 141, 142 and the arrow frames"));
    return written;
}

}  // namespace tavrinex::skingen
