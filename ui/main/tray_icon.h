#pragma once
// The utility's icon in the notification area, with its menu: Open (the
// default, in bold), About, Exit. The icon tells whether the keyboard is
// attached (128 none, 141 attached, 142 while the keyboard reports its
// special state). A click (or a double click) on the icon opens the window.
// On X the icon is created even while no tray exists and moves into a tray
// that appears later; without any tray the program goes on without it.

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace tavrinex::ui {

class CTrayIcon : public QObject {
    Q_OBJECT

  public:
    static constexpr int kCommandOpen = 32771;
    static constexpr int kCommandAbout = 32773;
    static constexpr int kCommandExit = 32774;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Adds the icon with its tip and first picture, also while no tray holds
    // it yet where a tray can still come (X); returns whether a tray holds it
    // now.
    bool create(const QString& tip, int icon);
    // The icon exists and a tray holds it now.
    bool added() const;
    void remove();
    // The tip shown over the icon.
    void setTip(const QString& tip);
    const QString& tip() const { return tip_; }

    // Kind 0 with an icon: the connection's icon, remembered and shown.
    // Kind 0 with 0: the remembered connection icon again. Kind 1: the
    // keyboard's state icon 142.
    void setTrayIcon(int kind, int icon);
    int currentIcon() const { return currentIcon_; }
    int connectionIcon() const { return connectionIcon_; }

    // Run on the menu before every display (the window renames the items
    // in the current language).
    void setMenuPreparation(std::function<void(QMenu&)> prepare) { prepare_ = std::move(prepare); }
    QMenu& menu() { return menu_; }
    // The menu as it would be shown now.
    void prepareMenu();

    // The picture of an icon number: Skins/icon<n>.png beside the program,
    // else a drawn stand-in.
    static QIcon iconPicture(int icon);

  signals:
    void commandChosen(int command);

  private:
    void show(int icon);
    void activated(QSystemTrayIcon::ActivationReason reason);

    QMenu menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::function<void(QMenu&)> prepare_;
    QString tip_;
    // Since the last open by a single click: on X a double click first
    // arrives as that click.
    QElapsedTimer sinceClickOpen_;
    int currentIcon_ = 128;
    int connectionIcon_ = 128;
};

}  // namespace tavrinex::ui
