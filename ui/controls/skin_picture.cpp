/*
 * Holds two pixmaps and a flag and shows the one the flag selects, scaled to the label; both
 * setters end in showPicture(), and a left release inside the bounds emits clicked with the
 * control's id.
 */
#include "ui/controls/skin_picture.h"

#include <QMouseEvent>

namespace tavrinex::ui {

SkinPicture::SkinPicture(int controlId, QWidget* parent) : QLabel(parent), controlId_(controlId) {
    setScaledContents(true);
}

void SkinPicture::setPictures(const QPixmap& normal, const QPixmap& selected) {
    normal_ = normal;
    selectedPicture_ = selected;
    showPicture();
}

void SkinPicture::setSelected(bool selected) {
    selected_ = selected;
    showPicture();
}

void SkinPicture::showPicture() {
    const QPixmap& picture = selected_ ? selectedPicture_ : normal_;
    // There is no falling back to the other picture: a null one empties the label.
    if (picture.isNull()) {
        clear();
    } else {
        setPixmap(picture);
    }
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void SkinPicture::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the picture still delivers its release here, so the position decides
    // whether it counts.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked(controlId_);
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace tavrinex::ui
