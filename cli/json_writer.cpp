/*
 * Builds a JSON document by appending to one string, with commas placed by a stack of flags for
 * the open containers and a flag for a key still waiting for its value. The nesting is not
 * checked: the caller must pair begins with ends and write a key before each object member's
 * value.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "cli/terminal_text.h"
#include "platform/quoted_text.h"

namespace tavrinex::cli {

std::string jsonQuote(std::string_view text) {
    std::string out = "\"";
    char escape[8];
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        char32_t c = decodeUtf8At(text, pos, length);
        if (length == 0) {
            // Not UTF-8: the replacement character keeps the document valid.
            c = 0xFFFD;
            // Stepping over one byte lets decoding resume at the next one.
            length = 1;
        }
        const std::string_view escaped = platform::backslashEscape(c);
        if (!escaped.empty()) {
            out += escaped;
        } else if (c == '\t') {
            // Tab is tested before the control characters so that it gets the short escape.
            out += "\\t";
        } else if (isTerminalControl(c) || c == 0xFFFD) {
            // Control characters (and the bidirectional ones, which a
            // terminal showing the document would act on) as \u escapes.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    out += '"';
    return out;
}

// Runs before every key, value and opening bracket. For {"a":1,"b":2} the key "a" finds false and
// sets it, the value 1 only clears afterKey_, and the key "b" finds true and writes the comma.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back()) {
            text_ += ',';
        }
        filled_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    text_ += '{';
    // Pushed after separate(), which has to mark the enclosing container and not this new one.
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    text_ += '}';
    // Popping an empty vector is undefined, so an end without its begin must not happen.
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    text_ += '[';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    text_ += ']';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    text_ += jsonQuote(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    text_ += jsonQuote(text);
    return *this;
}

JsonWriter& JsonWriter::value(long long number) {
    separate();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    text_ += "null";
    return *this;
}

}  // namespace tavrinex::cli
