/*
 * Writes indented JSON through a stack of open levels. Each Begin pushes a level marked empty, and
 * each value first calls BeforeValue, which puts a comma after any earlier sibling and starts a
 * new indented line. End pops the level and closes it. Key sets a flag so that the value after it
 * stays on the key's line. Every string goes through JsonString.
 */
#include "host/jsonwriter.h"

#include <cstdio>

#include "host/textcodec.h"

std::string JsonString(const std::string& utf8) {
    const std::string text = WellFormedUtf8(utf8);
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t c;
        // c is the code point at `at` and length is its byte count; the loop advances by that
        // length.
        const std::size_t length = Utf8CodePointAt(text, at, c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The same text, but a tool that prints a value cannot be made to send a control
            // or a bidirectional override to a terminal.
            if (IsDisplayControl(c)) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
                out += escape;
            } else {
                // Every other character is copied as its own bytes.
                out.append(text, at, length);
            }
        }
        at += length;
    }
    return out + "\"";
}

void JsonWriter::NewLine() {
    out_ << '\n';
    // Two spaces per open level, so a closing bracket written after the pop lines up with its
    // opener.
    for (std::size_t i = 0; i < levels_.size(); ++i) out_ << "  ";
}

void JsonWriter::BeforeValue() {
    // The value after a key stays on the key's line, with no comma and no line end.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    if (!levels_.back().empty) out_ << ',';
    levels_.back().empty = false;
    NewLine();
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ << '{';
    // A new level starts empty, so its first member gets no comma.
    levels_.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::End(char close) {
    // Every End must match an open Begin, since back() needs a level. An empty container closes at
    // once, as {} or [].
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) NewLine();
    out_ << close;
    return *this;
}

JsonWriter& JsonWriter::EndObject() { return End('}'); }

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ << '[';
    levels_.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::EndArray() { return End(']'); }

JsonWriter& JsonWriter::Key(const std::string& name) {
    BeforeValue();
    out_ << JsonString(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& utf8) {
    BeforeValue();
    out_ << JsonString(utf8);
    return *this;
}

JsonWriter& JsonWriter::Number(long long value) {
    BeforeValue();
    out_ << value;
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
    return *this;
}
