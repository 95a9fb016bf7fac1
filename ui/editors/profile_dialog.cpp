#include "ui/editors/profile_dialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include <cstdio>
#include <string>
#include <system_error>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "app/profile_storage.h"
#include "device/command_set.h"
#include "lighting/user_colour_file.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/model_ui.h"
#include "model/profile_files.h"
#include "platform/text_format.h"
#include "ui/controls/placement.h"
#include "ui/editors/editor_host.h"

namespace tavrinex::ui {
namespace {

constexpr char kSection[] = "PROFILES";
constexpr char kExtension[] = "fwc";
constexpr int kOnboardProfiles = 3;

// List columns after the check box column.
constexpr int kColumnTitle = 1;
constexpr int kColumnFolder = 2;

struct ImageButton {
    int id;
    const char* textKey;  // the caption's language text
    const char* key;      // the layout key
};

// The skin's pictures carry only the buttons' faces; the captions are the
// person's language.
const ImageButton kImageButtons[] = {
    {CTavrinex_DlgProfile::kAdd, "PROFILE_BUTTON_NEW", "FUNC_ADD"},
    {CTavrinex_DlgProfile::kLoad, "PROFILE_BUTTON_OPEN", "FUNC_LOAD"},
    {CTavrinex_DlgProfile::kDelete, "PROFILE_BUTTON_REMOVE", "FUNC_DELETE"},
    {CTavrinex_DlgProfile::kApply, "PROFILE_APPLY", "CONTROL2_APPLY"},
    {CTavrinex_DlgProfile::kOk, "PROFILE_OK", "CONTROL_OK"},
    {CTavrinex_DlgProfile::kCancel, "PROFILE_CANCLE", "CONTROL_CANCEL"},
};

const char* const kColumnHeadings[] = {"PROFILE_COLUMN_ACTIVE", "PROFILE_COLUMN_NAME",
                                       "PROFILE_COLUMN_FOLDER"};

// The buttons' state pictures, shared by every opening of the dialog for
// the life of the process; released with the application object, before
// Qt's graphics go.
struct ProfilePictures {
    SkinImage normal, over, down;
    int scale = 1;  // the skin scale they were read at
};

ProfilePictures& pictures() {
    static ProfilePictures shared;
    return shared;
}

void releasePictures() {
    pictures() = {};
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

QString text(const char* key) {
    return QString::fromStdString(GetText(key, GetLanguageIndex()));
}

}  // namespace

CTavrinex_DlgProfile::CTavrinex_DlgProfile(EditorHost& host, platform::Prompts& prompts,
                                           QWidget* parent)
    : CBaseDialog(kDialogId, appPaths().profileLayoutFile, parent),
      host_(host),
      prompts_(prompts) {}

CTavrinex_DlgProfile::~CTavrinex_DlgProfile() = default;

int CTavrinex_DlgProfile::runModal() {
    initDialog();
    return exec();
}

void CTavrinex_DlgProfile::open() {
    initDialog();
    show();
}

bool CTavrinex_DlgProfile::onInitDialog() {
    if (!CBaseDialog::onInitDialog()) {
        return false;
    }
    ++openCount_;
    createControls();
    if (!loadPictures()) {
        return false;
    }
    placeControls();
    applyLanguage();
    fillList();
    return true;
}

void CTavrinex_DlgProfile::applyLanguage() {
    setWindowTitle(text("PROFILE_MANAGER_TITLE"));
    if (auto* title = controlAs<QLabel>(kTitle)) {
        title->setText(windowTitle());
    }
    if (CReportCtrl* rows = list()) {
        for (int column = 0; column < 3; ++column) {
            rows->setColumnHeading(column, text(kColumnHeadings[column]));
        }
    }
    for (const ImageButton& entry : kImageButtons) {
        if (CPngButton* b = button(entry.id)) {
            b->setText(text(entry.textKey));
            b->redraw();
        }
    }
}

void CTavrinex_DlgProfile::createControls() {
    // The controls outlive a close; only the rows are built afresh.
    if (list() != nullptr) {
        return;
    }
    auto* rows = new CReportCtrl(this);
    registerControl(kList, rows);
    rows->addColumn(QString(), 60);
    rows->addColumn(QString(), 120);
    rows->addColumn(QString(), 230);
    rows->setCheckBoxes(CheckBoxes::SingleChoice);
    rows->horizontalHeader()->setStretchLastSection(true);
    rows->setShowGrid(true);
    rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows->setStyleSheet(QStringLiteral(
        "QTableWidget { background: #1c1f24; color: #e8eaed; gridline-color: #3a3f47;"
        " border: none; selection-background-color: #ff8a1f; selection-color: #1c1f24; }"
        "QHeaderView::section { background: #2a2e35; color: #e8eaed; border: none;"
        " border-right: 1px solid #3a3f47; padding: 2px 4px; }"));
    connect(rows, &CReportCtrl::checkChanged, this, [this](int, bool) { setListChanged(true); });

    auto* title = new QLabel(this);
    title->setAttribute(Qt::WA_TranslucentBackground);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #e4e4e4;"));
    registerControl(kTitle, title);

    for (const ImageButton& entry : kImageButtons) {
        registerControl(entry.id, new CPngButton(this));
    }
    const auto onClick = [this](int controlId, void (CTavrinex_DlgProfile::*handler)()) {
        connect(button(controlId), &QAbstractButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    onClick(kAdd, &CTavrinex_DlgProfile::onAdd);
    onClick(kLoad, &CTavrinex_DlgProfile::onLoad);
    onClick(kDelete, &CTavrinex_DlgProfile::onDelete);
    connect(button(kApply), &QAbstractButton::clicked, this, [this] { (void)onApply(); });
    onClick(kOk, &CTavrinex_DlgProfile::onOk);
    onClick(kCancel, &CTavrinex_DlgProfile::onCancel);

    // A leftover of the window's template: never shown, never used. As a
    // push button of a dialog it must not become the button Enter presses.
    auto* test = new QPushButton(QStringLiteral("Test"), this);
    test->setAutoDefault(false);
    test->setDefault(false);
    test->setEnabled(false);
    test->hide();
    registerControl(kTest, test);
}

bool CTavrinex_DlgProfile::loadPictures() {
    ProfilePictures& shared = pictures();
    const int scale = skinScale();
    if (shared.normal && shared.over && shared.down && shared.scale == scale) {
        return true;
    }
    shared.scale = scale;
    const QSize client = size();
    const struct {
        const char* file;
        SkinImage* slot;
    } wanted[] = {{"Profile_normal.jpg", &shared.normal},
                  {"Profile_over.jpg", &shared.over},
                  {"Profile_down.jpg", &shared.down}};
    for (const auto& picture : wanted) {
        // A picture file that cannot be read leaves its surface blank; only
        // a surface that cannot be made at all ends the process.
        SkinImage surface = loadSkinSurface(skinFolder() / picture.file, client, scale);
        if (!surface || surface->isNull()) {
            std::fprintf(stderr, "tavrinex: cannot make the skin picture \"%s\"\n",
                         (skinFolder() / picture.file).c_str());
            std::fflush(stderr);
            releasePictures();
            endProcess(kSkinFailureExitCode);
            return false;
        }
        *picture.slot = std::move(surface);
    }
    [[maybe_unused]] static const bool releaseAtExit = [] {
        qAddPostRoutine(releasePictures);
        return true;
    }();
    return true;
}

void CTavrinex_DlgProfile::skinScaleChanged(int scale) {
    CBaseDialog::skinScaleChanged(scale);
    if (openCount_ == 0 || !loadPictures()) {
        return;  // read at the next opening
    }
    // Open on a screen of another scale: the buttons show the pictures at
    // that scale, where they are.
    const ProfilePictures& p = pictures();
    for (const ImageButton& entry : kImageButtons) {
        if (CPngButton* b = button(entry.id)) {
            b->setStateImages(p.normal, p.over, p.down, p.down, p.down);
        }
    }
}

void CTavrinex_DlgProfile::placeControls() {
    const ProfilePictures& p = pictures();
    for (const ImageButton& entry : kImageButtons) {
        // The pressed picture is also the disabled and the checked one.
        placeImageButton(button(entry.id), layout(), entry.key, p.normal, p.over, p.down, p.down,
                         p.down);
        button(entry.id)->setTextStyle(true, 9, QStringLiteral("Arial Unicode MS"), kCaptionNormal,
                                       kCaptionOver, kCaptionDown, kCaptionDisabled,
                                       kCaptionChecked, Qt::AlignCenter);
    }
    placeControl(list(), layout(), "PROGRAM_LIST");
    placeControl(control(kTitle), layout(), "PROFILE_TITLE");
}

void CTavrinex_DlgProfile::fillList() {
    CReportCtrl* rows = list();
    if (rows == nullptr) {
        return;
    }
    lighting::PrepareUserColourFolder();
    // The first three rows stand for the onboard profiles, all kept in the
    // scratch file.
    for (int i = 0; i < kOnboardProfiles; ++i) {
        appendFile(model::scratchFilePath());
    }
    const int current = device::GetCurrentProfile();
    if (current >= 0 && current < kOnboardProfiles) {
        rows->setItemChecked(current, true);
    }
    // Checking the active row is no change of the person's.
    setListChanged(false);
}

void CTavrinex_DlgProfile::appendFile(const std::filesystem::path& file) {
    CReportCtrl* rows = list();
    if (rows == nullptr) {
        return;
    }
    std::string folder = file.parent_path().string();
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    rows->appendItem({QString(), fromPath(file.stem()), QString::fromStdString(folder)});
}

void CTavrinex_DlgProfile::setListChanged(bool changed) {
    listChanged_ = changed;
    if (CPngButton* apply = button(kApply)) {
        apply->setEnabled(changed);
    }
}

void CTavrinex_DlgProfile::onAdd() {
    lighting::PrepareUserColourFolder();
    const std::filesystem::path folder = perUserFolder();
    // The language text may already start with the folder separator.
    std::string name = GetText("PROFILE_NEW", GetLanguageIndex());
    while (!name.empty() && name.front() == '/') {
        name.erase(0, 1);
    }
    platform::FileRequest request;
    request.save = true;
    request.defaultExtension = kExtension;
    request.initialName = folder.string() + "/" + name;
    request.filter = model::profileFileFilter(GetLanguageIndex());
    request.overwritePrompt = true;
    request.title = GetText("PROFILE_ADD_DIALOG_TITLE", GetLanguageIndex());
    const std::optional<std::filesystem::path> chosen = prompts_.chooseFile(request);
    if (!chosen || chosen->empty()) {
        return;
    }
    // A file that cannot be written still gets its row: the list only names
    // files.
    model::BuildEmptyImage(&*chosen);
    appendFile(*chosen);
    setListChanged(true);
}

void CTavrinex_DlgProfile::onLoad() {
    platform::FileRequest request;
    request.save = false;
    request.defaultExtension = kExtension;
    request.initialName = perUserFolder().string() + "/*.fwc";
    request.filter = model::profileFileFilter(GetLanguageIndex());
    request.fileMustExist = true;
    request.title = GetText("PROFILE_LOAD_DIALOG_TITLE", GetLanguageIndex());
    const std::optional<std::filesystem::path> chosen = prompts_.chooseFile(request);
    if (!chosen || chosen->empty()) {
        return;
    }
    appendFile(*chosen);
    setListChanged(true);
}

void CTavrinex_DlgProfile::onDelete() {
    CReportCtrl* rows = list();
    if (rows == nullptr) {
        return;
    }
    const int selected = rows->selectedItem();
    if (selected < 0) {
        return;
    }
    // The selection moves to the next row, or back from the last one; the
    // file itself stays where it is.
    rows->selectItem(selected + 1 < rows->itemCount() ? selected + 1 : selected - 1);
    rows->deleteItem(selected);
    setListChanged(true);
}

bool CTavrinex_DlgProfile::onApply() {
    if (applying_) {
        return false;  // the last Apply is still reading the keyboard
    }
    CReportCtrl* rows = list();
    const int count = rows != nullptr ? rows->itemCount() : 0;
    platform::KeyStore* store = appShared().keyStore.get();
    for (int row = 0; row < count; ++row) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "PROFILE%02d", row + 1);
        const std::string path = rows->itemText(row, kColumnFolder).toStdString() +
                                 rows->itemText(row, kColumnTitle).toStdString() + "." + kExtension;
        WriteProfileString(store, kSection, entry, path);
    }
    WriteProfileString(store, kSection, "PROFILE00", std::to_string(count));

    // Only the first three rows have an onboard profile to switch to. A
    // file row is no profile of the keyboard: making it "active" would show
    // a profile the keyboard does not hold. The person is told how a file
    // reaches the keyboard, and the check goes back to the active profile.
    const int checked = rows != nullptr ? rows->checkedItem() : -1;
    if (checked >= kOnboardProfiles) {
        prompts_.showMessage(
            {platform::formatText(GetText("PROFILE_FILE_NOT_ONBOARD", GetLanguageIndex()),
                                  rows->itemText(checked, kColumnTitle).toStdString()),
             "", platform::MessageButtons::Ok, 0, false});
        const int active = device::GetCurrentProfile();
        for (int row = 0; row < rows->itemCount(); ++row) {
            rows->setItemChecked(row, row == active);
        }
        setListChanged(false);
        return false;
    }
    // The switch and the read run off the window thread, in this order; the
    // window answers meanwhile and this dialog takes no second click.
    applying_ = true;
    model::KeyboardRead read;
    model::runWork(host_.backgroundWork(), [checked, &read] {
        if (checked >= 0) {
            device::SetCurrentProfile(checked);
        }
        read = model::ReadKeyboardConfiguration();
    });
    applying_ = false;
    (void)model::InstallKeyboardRead(std::move(read), false);
    if (checked >= 0 && checked < kOnboardProfiles) {
        // The window shows the profile that is now active, with its lighting.
        host_.showActiveProfile(checked);
    }
    host_.refreshProfileCaption();
    setListChanged(false);
    host_.markChangesPending(false);
    return true;
}

void CTavrinex_DlgProfile::onOk() {
    // A refused row keeps the dialog open, so the person can choose again.
    if (onApply()) {
        finish(QDialog::Accepted);
    }
}

void CTavrinex_DlgProfile::onCancel() {
    if (applying_) {
        return;  // closes once the keyboard has been read
    }
    finish(QDialog::Rejected);
}

void CTavrinex_DlgProfile::finish(int result) {
    setListChanged(false);
    if (openCount_ > 0) {
        --openCount_;
    }
    // The next opening builds the list afresh.
    if (CReportCtrl* rows = list()) {
        rows->deleteAllItems();
    }
    done(result);
}

void CTavrinex_DlgProfile::closeIfOpen() {
    if (openCount_ > 0) {
        onCancel();
    }
}

void CTavrinex_DlgProfile::markActiveRow(int profile) {
    if (openCount_ <= 0) {
        return;
    }
    if (CReportCtrl* rows = list()) {
        for (int row = 0; row < rows->itemCount(); ++row) {
            rows->setItemChecked(row, row == profile);
        }
    }
    setListChanged(false);
}

void CTavrinex_DlgProfile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();  // no button is pressed by Enter
            return;
        case Qt::Key_F1:
            host_.showHelp();
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

}  // namespace tavrinex::ui
