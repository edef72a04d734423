// A small writer of indented JSON for the JSON and SARIF reports. Strings are taken as UTF-8
// (made well-formed) and escaped as JSON wants; the writer puts the commas and the indentation.
#ifndef HOST_JSONWRITER_H
#define HOST_JSONWRITER_H

#include <ostream>
#include <string>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    ~JsonWriter() { out_ << '\n'; }

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the open object.
    JsonWriter& Key(const std::string& name);
    JsonWriter& String(const std::string& utf8);
    JsonWriter& Number(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Key and value in one call.
    JsonWriter& Member(const std::string& name, const std::string& utf8) {
        return Key(name).String(utf8);
    }

private:
    void BeforeValue();
    JsonWriter& End(char close);
    void NewLine();

    std::ostream& out_;
    struct Level {
        bool array;
        bool empty;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// A JSON string literal of a UTF-8 text, with its quotes.
std::string JsonString(const std::string& utf8);

#endif
