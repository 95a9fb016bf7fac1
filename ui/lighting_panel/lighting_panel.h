#pragma once
// The lighting panel of the main window: the toggle that opens and closes
// lighting editing, the effect list, brightness, speed, direction, effect
// colours, colour choice, and the user modes of the per-key effect, plus
// the key buttons' colours and the live preview drawn on them. Every change
// goes to the keyboard at once through the lighting operations; the panel
// only shows the state and turns clicks into those operations.
// Window thread only.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "lighting/lighting_buttons.h"
#include "lighting/lighting_view.h"
#include "lighting/preview.h"
#include "ui/controls/keyboard_layer.h"
#include "ui/controls/png_button.h"
#include "ui/lighting_panel/colours_question.h"
#include "ui/lighting_panel/panel_host.h"

namespace tavrinex::ui {

class LightingPanel : public QObject, public lighting::LightingView {
    Q_OBJECT

  public:
    explicit LightingPanel(std::unique_ptr<LightingPanelHost> host, QObject* parent = nullptr);
    ~LightingPanel() override;

    // Start-up, once the window's controls exist: slider ranges and first
    // pictures, the colour buttons' palettes and "other" entries, the
    // pictures, and every handler. The panel becomes the lighting view.
    void setUp();
    // The toggle, always in sight, has its pictures once the window shows;
    // the rest of the panel's pictures (sliders, directions, colours) are
    // read when the panel first shows its controls. A start in the tray
    // reads none.
    void showTogglePictures();
    void loadPicturesOnce();
    // The window came to a screen of another skin scale: the pictures read
    // so far are read again at it.
    void skinScaleChanged();
    // Every control from the lighting state (after each load of it).
    void refresh();
    // Closes the panel: the setting, the toggle, black keys, the keys'
    // captions, and every control but the title and toggle hidden.
    void close();
    bool isOpen() const;
    // A key button was clicked while the panel is open: with the per-key
    // effect selected the key is painted. Whether it was.
    bool paintKey(int controlId);
    // One tick of the preview timer: the preview's frame on the key buttons.
    void previewTick();
    // While the window is hidden or minimised the panel is inactive and a
    // tick does nothing.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The widget that draws the key buttons while the panel is open on a
    // window on screen (null before it first did).
    KeyboardLayer* keyboardLayer() const { return layer_.data(); }
    // The labels' texts in language `languageIndex`.
    void applyLanguage(int languageIndex);
    // The question about a keyboard whose colours this computer never
    // wrote, while the panel is open on the per-key effect (null before it
    // was first shown).
    ColoursQuestion* coloursQuestion() const { return question_.data(); }

  signals:
    // The panel was shown open or closed (after opening, closing and each
    // refresh from the lighting state).
    void openShown(bool open);

  public:
    // lighting::LightingView
    void clearEffectList() override;
    void addEffectName(const std::string& name) override;
    void setEffectSelection(int position) override;
    void showKeyColour(int controlId, lighting::Colour colour) override;
    void clearUserModeList() override;
    void insertUserModeName(int index, const std::string& name) override;
    void setUserModeSelection(int index) override;
    void showEffectSettings() override;
    void showUserModeSettings() override;
    void showWriteFailure(device::CommandResult result) override;

  private:
    struct DirectionSet {
        QPixmap firstNormal, firstSelected, secondNormal, secondSelected;
    };

    template <class T>
    T* controlAs(int controlId) const {
        return dynamic_cast<T*>(host_->control(controlId));
    }
    QPixmap picture(const char* file) const;
    void loadPictures();
    // The pictures, read first when not yet.
    const QPixmap& sliderPicture(int n);
    const DirectionSet& directionSet(int code);
    void setUpControls();
    void connectControls();
    void connectPictures();
    void connectColourButtons();
    void connectLists();

    void open();
    void showToggle();
    // The keys drawn by one layer while the preview runs, else by themselves.
    void showLayer(bool on);
    void showControlsOf(int code);
    void hideSwitchedControls();
    void placeDirectionControls(int code);
    void showDirection(int code);
    void showSliders();
    void showColourChoice(int choice);
    void showMultiColour();
    void showTool();
    void showEffect();
    void showColourFields();
    void showColoursQuestion();
    void answerColoursQuestion(bool send);
    lighting::Colour editedColour() const;
    void applyEditedColour(lighting::Colour colour);

    void onToggle();
    void onEffectSelected(int position);
    void onSlider(int controlId, int position);
    void onDirection(int controlId);
    void onEffectColour(int controlId, int colour);
    void onMultiColour();
    void onColourChoice(int controlId);
    void onBrushColour(int colour);
    void onBaseColour(int colour);
    void onTool(int controlId);
    void onUserModeSelected(int index);
    void onUserModeEdited(const QString& name);
    void onColourFieldDone(int controlId);

    std::unique_ptr<LightingPanelHost> host_;
    std::vector<QPixmap> sliderPictures_;     // 0.bmp … 11.bmp
    std::array<DirectionSet, 3> directions_;  // left/right, up/down, spread/converge
    bool picturesLoaded_ = false;
    bool tellingWriteFailure_ = false;  // its message is on screen
    bool togglePicturesLoaded_ = false;
    std::array<QPointer<CPngButton>, lighting::kLightingButtonCount> keys_;
    lighting::PreviewFrame frame_;
    QPointer<KeyboardLayer> layer_;       // a child of the keys' window
    QPointer<ColoursQuestion> question_;  // a child of the panel's window
    bool active_ = false;
    int shownEffect_ = -1;  // the effect whose controls and keys the panel shows
};

}  // namespace tavrinex::ui
