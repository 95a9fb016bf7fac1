#include "model/configuration_io.h"

#include <algorithm>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/key_table_codec.h"
#include "model/little_endian.h"
#include "model/macro_area.h"
#include "model/macro_list.h"
#include "model/model_ui.h"
#include "platform/atomic_file.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kMacroAreaHead = 16;

}  // namespace

int ReadImageFromKeyboard(const std::filesystem::path& file) {
    if (device::GetCurrentProfile() < 0) {
        return 0;
    }
    std::array<device::KeyTable, 3> tables{};
    for (int profile = 0; profile < 3; ++profile) {
        if (device::ReadKeyTableBlock(tables[static_cast<std::size_t>(profile)], profile) != 1) {
            return 0;
        }
    }
    std::vector<MacroRecord> macros;
    std::array<std::uint8_t, kMacroAreaHead> head{};
    if (device::ReadMacroArea(head) == 1 && getU16(head, 0) == kMacroAreaMagic) {
        // The area's own size field says how much to read; the keyboard's
        // capacity bounds it when known.
        std::size_t size = std::max<std::size_t>(getU16(head, 2), kMacroAreaHead);
        if (const std::uint32_t capacity = appShared().macroAreaCapacity.load(); capacity > 0) {
            size = std::min<std::size_t>(size, std::max<std::size_t>(capacity, kMacroAreaHead));
        }
        std::vector<std::uint8_t> area(size);
        if (device::ReadMacroArea(area) == 1) {
            macros = decodeMacroArea(area);
        }
    }
    ConfigImage image;
    buildEmptyHeaderBlock(image);
    image.records.fill(KeyFunctionRecord{});
    const KeyTable defaults = defaultKeyTable();
    for (int profile = 0; profile < 3; ++profile) {
        decodeKeyTable(tables[static_cast<std::size_t>(profile)], defaults,
                       image.profileBlock(profile));
    }
    image.macros = std::move(macros);
    const std::vector<std::uint8_t> bytes = serializeImageFile(image);
    return platform::writeFileAtomically(
               file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
               ? 1
               : 0;
}

int ReloadFromKeyboard(bool keepPending) {
    const std::filesystem::path folder = perUserFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path scratch = scratchFilePath();
    const bool read = device::GetCurrentProfile() >= 0 && ReadImageFromKeyboard(scratch) == 1;
    {
        std::lock_guard lock(workingImageLock());
        DiscardWorkingImage();
        if (read) {
            LoadImageFile(scratch);
        } else {
            BuildEmptyImage(nullptr);
        }
        refreshKeyButtons();
    }
    if (!keepPending) {
        if (PendingChanges* pending = modelUi().pending) {
            pending->setChangesPending(false);
        }
    }
    return 1;
}

int MakeSnapshotAndWrite(bool allProfiles) {
    std::lock_guard working(workingImageLock());
    std::lock_guard snapshotLock(snapshotImageLock());
    ConfigImage& source = workingImage();
    if (!source.hasHeader) {
        buildEmptyHeaderBlock(source);
    }
    ConfigImage& snapshot = snapshotImage();
    snapshot.blob = packStrings(source);
    snapshot.head = source.head;
    snapshot.records = source.records;
    snapshot.macros = source.macros;
    snapshot.stringBytes = static_cast<std::uint32_t>(snapshot.blob.size());
    snapshot.hasHeader = true;
    updateFileHeader(
        std::span<std::uint8_t, kFileHeaderSize>(snapshot.head.data(), kFileHeaderSize),
        snapshot.macros.size(), snapshot.stringBytes);
    return writeConfiguration(allProfiles);
}

int writeConfiguration(bool allProfiles) {
    std::lock_guard lock(snapshotImageLock());
    const ConfigImage& snapshot = snapshotImage();
    const MacroAreaSizes sizes = macroAreaSize(snapshot.macros);
    const std::size_t capacity = appShared().macroAreaCapacity.load();
    const int language = GetLanguageIndex();
    if (capacity < sizes.withoutNames) {
        showTextMessage(GetText("EXTRA_MACRO_TOO_LONG", language), true);
        return 0;
    }
    const bool names = capacity >= sizes.withNames;
    std::vector<std::uint8_t> area(names ? sizes.withNames : sizes.withoutNames);
    encodeMacroArea(snapshot.macros, area, names);

    std::vector<int> profiles;
    if (allProfiles) {
        profiles = {0, 1, 2};
    } else if (const int current = device::GetCurrentProfile(); current >= 0 && current <= 2) {
        profiles = {current};
    }
    const KeyTable defaults = defaultKeyTable();
    std::vector<device::KeyTable> tables;
    for (int profile : profiles) {
        tables.push_back(
            buildKeyTable(snapshot.profileBlock(profile), defaults, &macroIndexFromId));
    }

    device::BeginDeviceWrite();
    device::WriteMacroArea(area);
    int last = 0;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        last = device::WriteKeyTableBlock(tables[i], profiles[i]);
    }
    device::EndDeviceWrite();
    if (!names) {
        showTextMessage(GetText("EXTRA_PROFILE_SPACE_TIGHT", language), true);
    }
    return last == 1 ? 1 : 0;
}

}  // namespace tavrinex::model
