/*
 * Loads the window's state pictures into pixmaps that are shared with their users and filled in
 * place. choose records the wanted set and read brings it in, decoding some pictures on helper
 * threads and turning them into pixmaps on the calling thread. The pressed look follows through a
 * queued call to the owner, whose event loop must run for it to appear.
 */
#include "ui/main/main_skin_faces.h"

#include <QMetaObject>

#include <cstring>

#include "ui/controls/placement.h"

namespace tavrinex::ui {

MainSkinFaces::MainSkinFaces(MainSkinImages& images, QObject& owner)
    : images_(images), owner_(owner) {
    struct Slot {
        const char* file;
        bool carriesLegends;
        SkinImage* image;
    };
    const Slot pictures[] = {{"main_normal.jpg", true, &images_.normal},
                             {"main_over.jpg", true, &images_.over},
                             {"main_down.jpg", true, &images_.down},
                             {"main_disable.jpg", true, &images_.disable},
                             {"Arrow.jpg", false, &images_.arrow}};
    for (const Slot& slot : pictures) {
        // images_ and faces_ point to the same pixmap object. read assigns into that object and
        // never replaces the pointer, so copies of the pointer see the new picture.
        auto empty = std::make_shared<QPixmap>();
        *slot.image = empty;
        faces_.push_back({slot.file, slot.carriesLegends, std::move(empty)});
    }
    // The page indicator's set: the same pictures, shared.
    images_.normal2 = images_.normal;
    images_.over2 = images_.over;
    images_.down2 = images_.down;
    images_.disable2 = images_.disable;
}

MainSkinFaces::~MainSkinFaces() {
    finish();
}

void MainSkinFaces::finish() {
    // Before the first read there is no task, and waiting on an invalid future is not allowed.
    if (later_.valid()) {
        later_.wait();
    }
}

bool MainSkinFaces::choose(KeyLegends legends, int scale) {
    legends_ = legends;
    scale_ = scale;
    // False before the first read, when there is nothing to replace. After a read at scale 1,
    // choosing scale 2 gives true, and choosing scale 1 again gives false.
    return wasRead() && !current();
}

bool MainSkinFaces::current() const {
    return readLegends_ == legends_ && readScale_ == scale_;
}

QImage MainSkinFaces::readFace(const Face& face, const Choice& choice) {
    const QString file = QString::fromLatin1(face.file);
    if (face.carriesLegends && choice.legends != KeyLegends::Us) {
        QImage picture = loadSkinPicture(
            choice.folder / legendPictureName(file, choice.legends).toStdString(), choice.scale);
        if (!picture.isNull()) {
            return picture;
        }
    }
    return loadSkinPicture(choice.folder / face.file, choice.scale);
}

void MainSkinFaces::read(const std::function<void()>& alongside) {
    if (wasRead() && current()) {
        return;
    }
    // A pressed look still being read belongs to the set read before.
    finish();
    // If read 1's pressed look is still queued when read 2 starts, the counter stands at 2, and
    // the late picture, marked 1, is dropped.
    const int generation = ++generation_;
    const Choice choice{folder_, legends_, scale_};
    std::vector<std::pair<Face*, std::future<QImage>>> now;
    Face* normal = nullptr;
    Face* pressed = nullptr;
    for (Face& face : faces_) {
        if (std::strcmp(face.file, "main_normal.jpg") == 0) {
            normal = &face;
        } else if (std::strcmp(face.file, "main_down.jpg") == 0) {
            pressed = &face;
        } else {
            // References are enough here, because the results are collected below before choice
            // goes out of scope. The pressed look outlives this call and therefore takes a copy.
            now.emplace_back(&face, std::async(std::launch::async, [&face, &choice] {
                return readFace(face, choice);
            }));
        }
    }
    if (alongside) {
        alongside();
    }
    if (normal != nullptr) {
        *normal->pixmap = QPixmap::fromImage(readFace(*normal, choice));
    }
    for (auto& [face, decoded] : now) {
        *face->pixmap = QPixmap::fromImage(decoded.get());
    }
    readLegends_ = legends_;
    readScale_ = scale_;
    if (pressed != nullptr) {
        // The helper decodes only a QImage; the QPixmap is made in the owner's thread, since
        // pixmaps belong to the GUI thread.
        later_ = std::async(std::launch::async, [this, pressed, generation, choice] {
            QImage decoded = readFace(*pressed, choice);
            QMetaObject::invokeMethod(
                &owner_,
                [this, pressed, generation, decoded = std::move(decoded)] {
                    if (generation == generation_) {
                        *pressed->pixmap = QPixmap::fromImage(decoded);
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

}  // namespace tavrinex::ui
