#pragma once
// The lit caps of key faces the lighting preview tinted lately, kept within a byte budget.

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tavrinex::ui {

// Most effects walk every key through the same few dozen colours of the
// colour wheel or of one colour's brightness curve, so a key is tinted in
// a colour it showed a moment ago again and again. The cache keeps such
// tinted caps for (face, tint), a face being a number the caller gives each
// distinct picture of each key.
//
// A cap is kept only when the same face was tinted the same way once
// before, within kIdleFrames frames: the effects with random hues (the
// ripples, rain, typing and twinkle in many colours) seldom show a key in a
// colour twice, and copying their caps would cost more than tinting. It
// never holds more than its budget: a cap that does not fit is not kept
// (replacing older ones would, for a walk through more colours than fit,
// drop each cap just before it comes round again and never hit), and a cap
// not asked for during kIdleFrames frames is dropped, so that the colours of
// an effect no longer shown soon make room for the next one's.
class LitFaceCache {
  public:
    // Every effect comes back to a colour within 96 frames: a cap unused
    // for longer belongs to an effect or a colour no longer shown.
    static constexpr std::uint32_t kIdleFrames = 100;

    explicit LitFaceCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    // The kept cap of `face` tinted by `tint`, or null.
    const QImage* find(std::uint32_t face, QRgb tint);
    // After a miss: whether a cap of `size` for `face` and `tint` should be
    // kept (it was asked for before and fits). Notes the request.
    bool wants(std::uint32_t face, QRgb tint, QSize size);
    // Keeps a copy of `cap` (32 bits a pixel) when the budget has room for
    // it; whether it did.
    bool keep(std::uint32_t face, QRgb tint, const QImage& cap);
    // The preview drew a frame: counts the frames that caps stay unused.
    void nextFrame();
    void clear();
    // A new budget; the caps kept so far are let go when they exceed it.
    void setBudget(std::size_t budgetBytes);

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }

  private:
    struct Entry {
        QImage cap;
        std::uint32_t lastUse = 0;
    };
    static std::uint64_t keyOf(std::uint32_t face, QRgb tint) {
        return (static_cast<std::uint64_t>(face) << 32) | tint;
    }
    void dropIdle();

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint32_t frame_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
    // Caps asked for once and not kept, by a hash of their key: a slot
    // holds the last one (a collision forgets one, which only delays
    // keeping it), so that noting a request allocates nothing.
    static constexpr int kAskedBits = 12;
    static constexpr std::size_t kAskedSlots = std::size_t{1} << kAskedBits;
    struct Asked {
        std::uint64_t key = 0;
        std::uint32_t frame = 0;
        bool used = false;
    };
    std::vector<Asked> asked_;
};

}  // namespace tavrinex::ui
