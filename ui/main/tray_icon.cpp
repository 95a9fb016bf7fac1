#include "ui/main/tray_icon.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include "app/app_paths.h"
#include "ui/controls/file_icon_engine.h"

namespace tavrinex::ui {

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {
    struct Item {
        int command;
        const char* text;
    };
    for (const Item& item :
         {Item{kCommandOpen, "Open"}, Item{kCommandAbout, "About"}, Item{kCommandExit, "Exit"}}) {
        QAction* action = menu_.addAction(QString::fromLatin1(item.text));
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { emit commandChosen(command); });
    }
    // The first item is the default one, shown in bold.
    QFont bold = menu_.actions().first()->font();
    bold.setBold(true);
    menu_.actions().first()->setFont(bold);
    connect(&menu_, &QMenu::aboutToShow, this, [this] { prepareMenu(); });
}

CTrayIcon::~CTrayIcon() {
    remove();
}

QIcon CTrayIcon::iconPicture(int icon) {
    const QString file = QString::fromStdString(
        (appPaths().skinFolder / ("icon" + std::to_string(icon) + ".png")).string());
    if (!appPaths().skinFolder.empty() && QFile::exists(file)) {
        return QIcon(new FileIconEngine(file));
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = icon == 141   ? QColor(0, 170, 255)
                          : icon == 142 ? QColor(255, 150, 0)
                                        : QColor(120, 120, 120);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(3, 8, 26, 16), 4, 4);
    return QIcon(pixmap);
}

bool CTrayIcon::create(const QString& tip, int icon) {
    currentIcon_ = icon;
    tip_ = tip;
    // A StatusNotifierItem host is looked for once, here; on X Qt also
    // watches for an XEmbed tray that comes later and then embeds the icon.
    // Elsewhere (no host now, not X) no tray can come for this process.
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (!available && QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    tray_ = std::make_unique<QSystemTrayIcon>(iconPicture(icon));
    tray_->setToolTip(tip);
    // Named before a D-Bus host first reads the menu (it need not ask for it
    // to be prepared).
    prepareMenu();
    tray_->setContextMenu(&menu_);
    connect(tray_.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::activated);
    tray_->show();
    return available;
}

bool CTrayIcon::added() const {
    return tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        sinceClickOpen_.start();
        emit commandChosen(kCommandOpen);
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        // The double click's first press already opened the window.
        if (sinceClickOpen_.isValid() &&
            sinceClickOpen_.elapsed() <=
                QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
            return;
        }
        emit commandChosen(kCommandOpen);
    }
}

void CTrayIcon::setTip(const QString& tip) {
    tip_ = tip;
    if (tray_) {
        tray_->setToolTip(tip);
    }
}

void CTrayIcon::remove() {
    if (tray_) {
        tray_->hide();
        tray_.reset();
    }
}

void CTrayIcon::show(int icon) {
    if (icon == currentIcon_) {
        return;
    }
    currentIcon_ = icon;
    if (tray_) {
        tray_->setIcon(iconPicture(icon));
    }
}

void CTrayIcon::setTrayIcon(int kind, int icon) {
    if (kind == 1) {
        show(142);
    } else if (icon != 0) {
        connectionIcon_ = icon;
        show(icon);
    } else {
        show(connectionIcon_);
    }
}

void CTrayIcon::prepareMenu() {
    if (prepare_) {
        prepare_(menu_);
    }
}

}  // namespace tavrinex::ui
