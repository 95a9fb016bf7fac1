#pragma once
// Tells a window when the scale of the skin pictures its screen wants changes.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace tavrinex::ui {

// Watches a top-level widget: when it is shown, when Qt moves it to another
// screen, and when its screen's pixel density changes, it works out the
// skin scale for the widget's device pixel ratio (skinScaleFor) and calls
// `changed` with it if it differs from the last scale. The first scale is
// the one the widget has at construction.
class SkinScaleWatch : public QObject {
    Q_OBJECT

  public:
    using Changed = std::function<void(int scale)>;

    SkinScaleWatch(QWidget& widget, Changed changed);
    ~SkinScaleWatch() override;

    int scale() const { return scale_; }
    // Works the scale out now (and calls `changed` when it moved).
    void check();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followScreen();

    QWidget& widget_;
    Changed changed_;
    int scale_ = 1;
    QPointer<QScreen> screen_;
    QMetaObject::Connection densityConnection_;
    QMetaObject::Connection logicalConnection_;
};

}  // namespace tavrinex::ui
