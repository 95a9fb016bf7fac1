// Keys as the tool's arguments name them: every name and slot form of every
// key with a light leads to that key's LED, and the names of both sides of
// the modifiers are keys wherever a KEY is taken.
#include "cli/key_arguments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_values.h"
#include "cli/macro_arguments.h"
#include "model/key_tables.h"

namespace tavrinex::cli {
namespace {

using model::KeySlot;

std::string hexSlot(const char* format, KeySlot slot) {
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(slot));
    return text;
}

std::string withCase(std::string_view name, int (*change)(int)) {
    std::string text(name);
    for (char& c : text) {
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    }
    return text;
}

// The other names of the left keys, which the table calls plainly "Ctrl",
// "Shift", "Alt" and "Win".
struct SideName {
    const char* name;
    KeySlot slot;
};
constexpr SideName kLeftNames[] = {
    {"Left Ctrl", 0x1D},
    {"Left Shift", 0x2A},
    {"Left Alt", 0x38},
    {"Left Win", 0xDB},
};

// Every form KEY takes for a key of the table: its English name as it
// stands, in lower and in upper case, and its slot in hexadecimal. A name
// that is a number 0–125 is an LED number, not the key.
std::vector<std::string> keyForms(KeySlot slot) {
    std::vector<std::string> forms;
    const std::string_view name = model::keyInfoTable()[slot].englishName;
    if (!parseNumber(name, 0, 125)) {
        forms = {std::string(name), withCase(name, ::tolower), withCase(name, ::toupper)};
    }
    for (const SideName& side : kLeftNames) {
        if (side.slot == slot) {
            forms.insert(forms.end(), {side.name, withCase(side.name, ::tolower),
                                       withCase(side.name, ::toupper)});
        }
    }
    for (const char* format : {"0x%02X", "0x%02x", "0X%02X", "0x%03X"}) {
        forms.push_back(hexSlot(format, slot));
    }
    return forms;
}

TEST(LedArgument, EveryFormOfEveryKeyWithALightGivesItsLed) {
    int lit = 0;
    for (const model::KeyButton& button : model::keyButtonTable()) {
        if (button.led == model::kNoLed) {
            continue;
        }
        ++lit;
        const KeySlot slot = model::slotFromKeyCode(button.keyCode);
        for (const std::string& form : keyForms(slot)) {
            std::string error;
            EXPECT_EQ(parseKeySlot(form, error), slot) << "\"" << form << "\": " << error;
            EXPECT_EQ(parseLed(form, error), static_cast<int>(button.led))
                << "\"" << form << "\": " << error;
        }
    }
    EXPECT_EQ(lit, 105);
    // Every G key of both banks, by name and by slot, lights LED 125.
    for (KeySlot n = 0; n < 18; ++n) {
        const std::string name = "G" + std::to_string(n + 1);
        const KeySlot slot = static_cast<KeySlot>(0x100 + n);
        for (const std::string& form :
             {name, "g" + std::to_string(n + 1), hexSlot("0x%03X", slot), hexSlot("0x%x", slot)}) {
            std::string error;
            EXPECT_EQ(parseKeySlot(form, error), slot) << "\"" << form << "\": " << error;
            EXPECT_EQ(parseLed(form, error), static_cast<int>(model::kGKeyLed))
                << "\"" << form << "\": " << error;
        }
    }
}

TEST(LedArgument, NumbersAreLedsAndOtherWordsAreRefused) {
    for (int led = 0; led <= 125; ++led) {
        std::string error;
        EXPECT_EQ(parseLed(std::to_string(led), error), led) << error;
    }
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Right Win", "the key \"Right Win\" has no light"},
        {"right win", "the key \"right win\" has no light"},
        {"0xDC", "the key \"0xDC\" has no light"},
        {"Mute", "the key \"Mute\" has no light"},  // no key of this keyboard
        {"0x64", "the key \"0x64\" has no light"},  // F13
        {"126", "LED takes 0 to 125 or the name of a key with a light"},
        {"-1", "LED takes 0 to 125 or the name of a key with a light"},
        {"G0", "LED takes 0 to 125 or the name of a key with a light"},
        {"G19", "LED takes 0 to 125 or the name of a key with a light"},
        {"0x112", "LED takes 0 to 125 or the name of a key with a light"},
        {"Nothing", "LED takes 0 to 125 or the name of a key with a light"},
        {"", "LED takes 0 to 125 or the name of a key with a light"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseLed(c.text, error), std::nullopt) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// "Left Ctrl" is the key the table calls "Ctrl", as "Right Ctrl" is the
// other one: as the key of a command, as a remap target and in a macro.
TEST(KeyArgument, BothSidesAreNamedEverywhere) {
    const SideName rightNames[] = {
        {"Right Ctrl", 0x9D}, {"Right Shift", 0x36}, {"Right Alt", 0xB8}, {"Right Win", 0xDC}};
    std::vector<SideName> names(std::begin(kLeftNames), std::end(kLeftNames));
    names.insert(names.end(), std::begin(rightNames), std::end(rightNames));
    names.push_back({"Ctrl", 0x1D});
    for (const SideName& side : names) {
        SCOPED_TRACE(side.name);
        for (const std::string& name : {std::string(side.name), withCase(side.name, ::tolower)}) {
            EXPECT_EQ(parseKeyCode(name), model::keyCodeFromSlot(side.slot));
            std::string error;
            const auto function = parseFunction("key:" + name, 0x1E, {}, error);
            ASSERT_TRUE(function.has_value()) << error;
            EXPECT_EQ(function->value, model::keyCodeFromSlot(side.slot));
            const auto events = parseMacroEvents(name + " down 10, " + name + " up 0", error);
            ASSERT_TRUE(events.has_value()) << error;
            EXPECT_EQ(events->front().key, model::keyCodeFromSlot(side.slot));
        }
    }
    EXPECT_EQ(parseKeyCode("Left"), std::nullopt);
    EXPECT_EQ(parseKeyCode("Left A"), std::nullopt);
    EXPECT_EQ(parseKeyCode("Left Right Ctrl"), std::nullopt);
}

}  // namespace
}  // namespace tavrinex::cli
