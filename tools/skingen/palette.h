#pragma once
// Colours and type of the skins: a dark graphite face with one orange
// accent. The accent is the hover colour the windows give button captions
// (RGB 255, 130, 0), so pictures and captions agree.

#include <QColor>
#include <QFont>

namespace tavrinex::skingen::palette {

inline const QColor kOutline{0x2e, 0x33, 0x3b};  // window edge, also outside the outline
inline const QColor kWindowTop{0x17, 0x1a, 0x1f};
inline const QColor kWindowBottom{0x10, 0x12, 0x15};
inline const QColor kTitleBar{0x13, 0x15, 0x19};

inline const QColor kDeck{0x1a, 0x1d, 0x22};
inline const QColor kDeckEdge{0x2b, 0x30, 0x38};
inline const QColor kBezel{0x14, 0x16, 0x1a};

inline const QColor kCard{0x1a, 0x1d, 0x22};  // flat: panel bitmaps are painted on it
inline const QColor kCardEdge{0x29, 0x2d, 0x35};
inline const QColor kWell{0x12, 0x14, 0x17};  // sunken areas (page panels, lists)

inline const QColor kCapTop{0x34, 0x39, 0x42};
inline const QColor kCapBottom{0x2a, 0x2e, 0x35};
inline const QColor kCapSkirt{0x1f, 0x22, 0x27};
inline const QColor kCapOverTop{0x41, 0x47, 0x51};
inline const QColor kCapOverBottom{0x36, 0x3b, 0x44};
inline const QColor kCapDown{0x20, 0x23, 0x28};
inline const QColor kCapMarkedTop{0x3d, 0x2f, 0x22};
inline const QColor kCapMarkedBottom{0x31, 0x26, 0x1c};

inline const QColor kLegend{0xec, 0xee, 0xf1};
inline const QColor kLegendDim{0x8e, 0x95, 0x9f};
inline const QColor kText{0xe4, 0xe4, 0xe4};
inline const QColor kTextMuted{0x7d, 0x84, 0x8e};
inline const QColor kTextFaint{0x4d, 0x53, 0x5c};

inline const QColor kAccent{0xff, 0x82, 0x00};
inline const QColor kAccentDown{0xff, 0x9b, 0x04};
inline const QColor kAccentDeep{0xb3, 0x55, 0x00};
inline const QColor kDanger{0xd9, 0x3f, 0x36};
inline const QColor kRecord{0xe5, 0x48, 0x3f};

inline const QColor kButtonTop{0x2b, 0x2f, 0x36};
inline const QColor kButtonBottom{0x24, 0x27, 0x2d};
inline const QColor kButtonEdge{0x39, 0x3e, 0x47};
inline const QColor kButtonOver{0x33, 0x38, 0x41};
inline const QColor kButtonDown{0x1b, 0x1e, 0x22};
inline const QColor kButtonDisabled{0x1d, 0x20, 0x24};
inline const QColor kButtonDisabledEdge{0x2a, 0x2d, 0x33};
inline const QColor kButtonChecked{0x35, 0x29, 0x1d};

// The face every picture is set in.
inline constexpr const char* kFontFamily = "DejaVu Sans";

inline QFont font(qreal pixelSize, int weight = QFont::Normal) {
    QFont f(kFontFamily);
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace tavrinex::skingen::palette
