#pragma once
// A picture control of the skin: shows one of two bitmaps (normal or
// selected) from the skin folder and reports clicks.

#include <QLabel>
#include <QPixmap>

namespace tavrinex::ui {

class SkinPicture : public QLabel {
    Q_OBJECT

  public:
    explicit SkinPicture(int controlId, QWidget* parent = nullptr);

    int controlId() const { return controlId_; }
    // The two pictures; a null one leaves the control without a picture.
    void setPictures(const QPixmap& normal, const QPixmap& selected);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

  signals:
    void clicked(int controlId);

  protected:
    // A left press is the picture's: it is taken here, so that it neither
    // reaches the window (where it could start a window move) nor is lost
    // for the release that clicks the picture.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void showPicture();

    int controlId_;
    QPixmap normal_;
    QPixmap selectedPicture_;
    bool selected_ = false;
};

}  // namespace tavrinex::ui
