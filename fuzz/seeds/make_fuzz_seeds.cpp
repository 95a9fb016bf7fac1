// Writes the fuzzers' seed corpus, made by the program's own encoders:
// usage: make_fuzz_seeds <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hidserv/virtual_state_file.h"
#include "model/config_image.h"
#include "model/key_table_codec.h"
#include "model/macro_area.h"

namespace {

using namespace tavrinex::model;

// Creates the seed's folder when needed and replaces an existing file, so the tool can run again
// over an old corpus.
void write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Builds a macro with a predictable run of events: the first field grows by 37 per event, the keys
// repeat after six and the last field alternates between 0 and 1. Event 7, for example, becomes
// {259, 0x02A, 1}. As six is even, a key gets the same last value each time it comes round. The id
// is 1 whatever the name.
MacroRecord sampleMacro(std::u16string name, std::size_t events) {
    MacroRecord m;
    m.name = std::move(name);
    m.macroId = 1;
    const KeyCode keys[] = {0x01E, 0x02A, 0x162, 0x15E, 0x120, 0x171};
    for (std::size_t i = 0; i < events; ++i) {
        m.events.push_back(
            {static_cast<std::uint32_t>(i * 37), keys[i % 6], static_cast<std::uint16_t>(i % 2)});
    }
    return m;
}

// The buffer gets exactly the length macroAreaSize() gives, so `names` has to choose the size and
// the encoding alike; a mismatch would hand the encoder a buffer of the wrong length.
std::vector<std::uint8_t> area(const std::vector<MacroRecord>& macros, bool names) {
    const MacroAreaSizes sizes = macroAreaSize(macros);
    std::vector<std::uint8_t> bytes(names ? sizes.withNames : sizes.withoutNames);
    encodeMacroArea(macros, bytes, names);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];

    // A short name, an empty one and a longer one, with 2, 9 and 30 events. The full image below
    // uses the same list.
    const std::vector<MacroRecord> macros = {sampleMacro(u"ab", 2), sampleMacro(u"", 9),
                                             sampleMacro(u"longer name", 30)};
    write(root / "macro_area_fuzz" / "empty", area({}, true));
    write(root / "macro_area_fuzz" / "named", area(macros, true));
    write(root / "macro_area_fuzz" / "unnamed", area(macros, false));

    KeyTable table = builtInDefaultKeyTable();
    write(root / "key_table_fuzz" / "factory", {table.begin(), table.end()});
    const DeviceAction entries[] = {{5, 1, 2}, {3, 0x27, 0x02}, {1, 5, 0xFF}, {2, 1, 0x10},
                                    {5, 5, 3}, {0, 0, 0},       {2, 2, 0x05}, {5, 2, 0}};
    // Overwrites positions 17 to 24 and leaves the others at their factory entry, so this seed
    // mixes both kinds.
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        setActionAt(table, 17 + i, entries[i]);
    }
    write(root / "key_table_fuzz" / "functions", {table.begin(), table.end()});

    ConfigImage image;
    // Both image seeds come from this one object, so the empty one has to be serialized before the
    // records, strings and macros are added.
    buildEmptyHeaderBlock(image);
    write(root / "image_file_fuzz" / "empty", serializeImageFile(image));
    image.records[3] = {3, 0, 0, 0, 0};
    image.records[600] = {6, 0, 0, 0, 0};
    image.records[0x1E] = {2, 0, 0x30, 0, 0};
    setRecordString(image, 3, u"/usr/bin/game");
    setRecordString(image, 600, u"hello");
    image.macros = macros;
    write(root / "image_file_fuzz" / "full", serializeImageFile(image));
    // Covers a comment, a plain value, an empty one, a quoted one with spaces inside the quotes,
    // and a second section, all with CRLF line ends.
    const std::string ini =
        "; comment\r\n[TEXT]\r\nKEY=value\r\nEMPTY=\r\nQuoted=\"  x  \"\r\n[Other]\r\na=b\r\n";
    write(root / "ini_document_fuzz" / "sample", {ini.begin(), ini.end()});
    // A keyboard-like descriptor: a vendor collection with report id 4 and a
    // consumer collection with report id 2.
    const std::vector<std::uint8_t> descriptor = {
        0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF,
        0x00, 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02,
        0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x00, 0x2A, 0xFF,
        0x03, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
    write(root / "report_descriptor_fuzz" / "keyboard", descriptor);

    // The virtual keyboard's state file, with a small macro area so that the
    // seed stays small.
    tavrinex::hidserv::VirtualMemory memory = tavrinex::hidserv::factoryMemory();
    memory.settings[tavrinex::hidserv::kSettingsMacroUnits] = 1;
    write(root / "virtual_state_fuzz" / "factory", tavrinex::hidserv::encodeState(memory));
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}
