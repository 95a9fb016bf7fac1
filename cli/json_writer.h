#pragma once
// A small writer of JSON documents for the tool's reading commands.

#include <string>
#include <string_view>
#include <vector>

namespace tavrinex::cli {

class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(long long number);
    JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
    JsonWriter& value(unsigned number) { return value(static_cast<long long>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();

    // The document, with a final line break.
    std::string str() const { return text_ + "\n"; }

  private:
    void separate();
    std::string text_;
    // Per open container: whether it holds an element yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

// `text` as a JSON string literal (UTF-8 kept, control characters escaped).
std::string jsonQuote(std::string_view text);

}  // namespace tavrinex::cli
