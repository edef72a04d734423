// The lookup template: texts escaped as the lookup file reader reads them back.
#include "kitcheck/lookuptemplate.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/languages.h"
#include "identity/checksum.h"
#include "kitcheck/keytable.h"

namespace {

// A text in double quotes, with the escapes the reader turns back into its bytes.
std::string QuotedRecordText(const std::string& text) {
    // Each escape keeps the reader from ending the text early or taking a byte as an escape: the
    // text a"b\c is written "a\"b\\c", and a line break becomes \n so that a record stays on one
    // line.
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        // Every other byte, including those above 0x7F, is copied unchanged, so the text keeps the
        // kit's own code page.
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

// One distinct box text and the places that show it, in the order they were first met.
struct BoxText {
    std::string text;
    std::string shownIn;  // "[Windows 98] MessageText, [Windows 95] MessageText"
};

}  // namespace

std::vector<std::string> BoxTexts(const KitExplanation& explanation) {
    std::vector<std::string> texts;
    for (const CategoryExplanation& category : explanation.categories)
        for (KitKeyIndex key : {kMessageTitleKey, kMessageTextKey}) {
            const ReadValue& read = category.keys[key];
            // A category without a section, a key the kit does not set, and an empty value add
            // nothing; a repeated value is kept only where it first appears.
            if (!category.section || !read.key || read.value.empty()) continue;
            bool known = false;
            for (const std::string& text : texts) known = known || text == read.value;
            if (!known) texts.push_back(read.value);
        }
    return texts;
}

bool HasTranslation(const LookupFileEntry& file, const std::string& text) {
    // A file SETUP.EXE rejects whole translates nothing, so none of its records counts. A record
    // matches by key alone, not by comparing its source text.
    if (!file.check.taken) return false;
    const std::uint32_t key = TextKey(text.c_str());
    for (const LookupRecordEntry& record : file.check.records)
        if (record.key == key) return true;
    return false;
}

void WriteLookupTemplate(const Kit& kit, const KitExplanation& explanation, int language,
                         std::ostream& out) {
    std::vector<BoxText> texts;
    for (const CategoryExplanation& category : explanation.categories) {
        if (!category.section) continue;
        for (KitKeyIndex key : {kMessageTitleKey, kMessageTextKey}) {
            const ReadValue& read = category.keys[key];
            // Only a text the kit writes is looked up; the default title stays as it is.
            if (!read.key || read.value.empty()) continue;
            const std::string place = "[" + category.name + "] " + Key(key);
            bool known = false;
            // The search does not stop at a match, but texts holds each value only once, so at
            // most one entry grows.
            for (BoxText& box : texts)
                if (box.text == read.value) {
                    box.shownIn += ", " + place;
                    known = true;
                }
            if (!known) texts.push_back({read.value, place});
        }
    }
    out << "; RuzIre" << LanguageCode(language) << ".LKP: the box texts of " << kit.utility
        << " to translate; replace each record's second text\n";
    for (const BoxText& box : texts) {
        char key[16];
        // The key is written as eight zero-padded upper-case hex digits, e.g. 0x1A2B as 00001A2B;
        // the buffer holds those eight digits and the terminator.
        std::snprintf(key, sizeof key, "%08lX", static_cast<unsigned long>(TextKey(box.text.c_str())));
        // The second text repeats the source, so an unedited template shows every box in its
        // original text.
        out << "; " << box.shownIn << '\n'
            << key << " 0 " << QuotedRecordText(box.text) << ' ' << QuotedRecordText(box.text)
            << '\n';
    }
}
