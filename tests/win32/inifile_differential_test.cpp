// The portable INI reader against the system's GetPrivateProfileStringA: every INI file of the
// table is written to disk and asked the same questions through both, and the answers - the
// count and the bytes placed in the buffer - must be the same. Besides the questions written
// in the table, every section list, the key list of every section the reader found and every
// key it found are asked too, so a section or key that only one side sees shows up.
//
// One difference is known and kept: Windows reads a UTF-8 byte-order mark as three bytes of
// text, Wine skips it. The reader follows Windows; that case states both answers.
#include "host/inifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/windows_include.h"

namespace {

struct Query {
    const char* section;  // null: the list of sections
    const char* key;      // null: the list of the section's keys
    const char* defaultText;
    unsigned size;        // the buffer, in bytes
};

const unsigned kValue = kIniValueBufferSize;  // the buffer SETUP.EXE reads its values with

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Query> queries;
};

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// A literal's bytes, NUL bytes inside it included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

const std::string kLongDefault = Repeat('D', 1100);

std::string Utf16(const std::u16string& text, bool littleEndian, bool mark = true) {
    std::string bytes;
    for (char16_t unit : (mark ? u"\uFEFF" : u"") + text) {
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

const std::vector<Case>& Table() {
    static const std::vector<Case> table = {
        {"names without regard to letter case or outer blanks",
         "[Windows NT - Privileged]\r\nCommand=setup.exe\r\n[Control]\r\nEnableDebug=Yes\r\n",
         {{"windows nt - privileged", "COMMAND", "", kValue},
          {"  Control\t", " enabledebug ", "No", kValue},
          {"Windows NT-Privileged", "Command", "none", kValue}}},
        {"the first of two sections and of two keys",
         "[S]\r\na=1\r\nA=2\r\n a =3\r\n[s]\r\nb=4\r\n[T]\r\nk\r\nk=5\r\n",
         {{"S", "a", "d", kValue}, {"S", "b", "d", kValue}, {"T", "k", "d", kValue}}},
        {"blanks around the '=' and the value",
         "[S]\r\n \t a b \t=\t value  one \x0b\x0c\x1a\r\n\x1a[T]\x1a\r\nc= \x1a" "3\x1ax\r\n",
         {{"S", "a b", "d", kValue}, {"T", "c", "d", kValue}}},
        {"quotes", "[S]\r\nq1=  \"x\"  \r\nq2=\"x\" ;c\r\nq3='x\"\r\nq4='\r\nq5=''\r\n"
                   "q6=\"\"\"\r\nq7=' x '\r\nq8=\"a\"b\"\r\n",
         {{"S", "q1", "d", kValue}, {"S", "q2", "d", kValue}, {"S", "q3", "d", kValue},
          {"S", "q4", "d", kValue}, {"S", "q5", "d", kValue}, {"S", "q6", "d", kValue},
          {"S", "q7", "d", kValue}, {"S", "q8", "d", kValue}}},
        {"comment lines", "[S]\r\n;a=1\r\n ;b=2\r\n#c=3\r\n;Command=x\r\nd=4 ; not a comment\r\n",
         {{"S", ";a", "d", kValue}, {"S", ";b", "d", kValue}, {"S", "Command", "d", kValue},
          {"S", "d", "d", kValue}}},
        {"a section line without ']'", "[Windows 98\r\nCommand=a\r\n[S\r\nk=1\r\n[S=2\r\n",
         {{"Windows 98", "Command", "d", kValue}, {"", "Command", "d", kValue},
          {"", "[S", "d", kValue}}},
        {"lines before any section", "pre=1\r\n[S]\r\nk=2\r\n[]\r\nlate=3\r\n[ ]\r\nx=4\r\n",
         {{"", "pre", "d", kValue}, {"S", "pre", "d", kValue}, {"", "late", "d", kValue}}},
        {"section lines", "  [\tS\t]  tail\r\na=1\r\n[a]b] c\r\nb=2\r\n[T]=9\r\nt=3\r\nx=[y]\r\n",
         {{"S", "a", "d", kValue}, {"a]b", "b", "d", kValue}, {"a", "b", "d", kValue},
          {"T", "x", "d", kValue}}},
        {"LF line ends", "[S]\na=1\nb=2\n[T]\nc=3", {{"T", "c", "d", kValue}}},
        {"CR line ends", "[S]\ra=1\rb=2\r[T]\rc=3\r", {{"S", "b", "d", kValue}}},
        {"mixed line ends", "[S]\ra=1\nb=2\r\nc=3\n\rd=4\r", {{"S", "d", "d", kValue}}},
        {"NUL bytes", Bytes("[S\0X]\r\na\0b=1\r\nc=2\0 3\r\nd=\0 x\r\n\0=5\r\n[T]\r\nt=6\r\n"),
         {{"S", "a", "d", kValue}, {"S", "c", "d", kValue}, {"S", "d", "d", kValue},
          {"S", "", "d", kValue}, {"S X", "a", "d", kValue}}},
        {"keys without names", "[S]\r\na=1\r\n=v\r\n=w\r\nb=2\r\n[T]\r\n=x\r\n=y\r\n",
         {{"S", "", "d", kValue}, {"T", "", "d", kValue}}},
        {"the cut at 1023 characters",
         "[S]\r\nlong=" + Repeat('x', 2000) + "\r\nexact=" + Repeat('e', 1023) + "\r\nover=" +
             Repeat('o', 1024) + "\r\nq1021=\"" + Repeat('y', 1021) + "\"\r\nq1022=\"" +
             Repeat('y', 1022) + "\"\r\nq1023=\"" + Repeat('y', 1023) + "\"\r\n[" +
             Repeat('N', 1500) + "]\r\nk=1\r\n",
         {{"S", "long", "d", kValue}, {"S", "exact", "d", kValue}, {"S", "over", "d", kValue},
          {"S", "q1021", "d", kValue}, {"S", "q1022", "d", kValue}, {"S", "q1023", "d", kValue},
          {"S", "long", "d", 10}, {"S", "q1021", "d", 20}}},
        {"an empty file", "", {{"S", "k", "\"quoted\"  ", kValue}, {"", "", "d", kValue}}},
        {"blank lines only", "\r\n \t\r\n\x1a\r\n", {{"S", "k", "d", kValue}}},
        {"defaults", "[S]\r\nk=1\r\n",
         {{"S", "none", "No  ", kValue}, {"S", "none", "   ", kValue},
          {"S", "none", "'q'", kValue}, {"S", "none", "", kValue},
          {"S", "none", kLongDefault.c_str(), kValue}}},
        {"lists in small buffers", "[One]\r\n;c=0\r\nbare\r\nk1=1\r\nkey2=2\r\n[Two]\r\n[Three]\r\n",
         {{nullptr, nullptr, "", 2}, {nullptr, nullptr, "", 6}, {nullptr, nullptr, "", 9},
          {nullptr, nullptr, "", 15}, {"One", nullptr, "d", 3}, {"One", nullptr, "d", 5},
          {"One", nullptr, "d", 8}, {" One", nullptr, "d", kValue},
          {"Two", nullptr, "none", kValue}}},
        {"UTF-16 little-endian", Utf16(u"[S]\r\na = 1 \r\nb=\"2\"\r\n[T]\rc=3", true),
         {{"S", "a", "d", kValue}, {"S", "b", "d", kValue}, {"T", "c", "d", kValue}}},
        {"UTF-16 big-endian", Utf16(u"[S]\r\na=1\r\n", false), {{"S", "a", "d", kValue}}},
        {"UTF-16 without a byte-order mark", Utf16(u"[S]\r\na=1\r\n", true, false),
         {{"S", "a", "d", kValue}}},
        {"a kit's launch INI file",
         "[Control]\r\nEnableDebug=No\r\n\r\n[Windows NT - Privileged]\r\n"
         "Command=\"%ComSpec%\" /c echo \"done\"\r\nCheckPath=$INSDIR$\\A.TXT, $PROGFILES$\\T\\t.exe;1024\r\n"
         "FreeSpace=\\DRIVE_C:;10\r\nVisible=No\r\n\r\n[Windows NT - Non-Privileged]\r\n"
         "MessageTitle=Example\r\nMessageText=Please ask an administrator.\r\n",
         {{"Windows NT - Privileged", "Command", "", kValue},
          {"Windows NT - Privileged", "Visible", "Yes", kValue},
          {"Windows 95", "Command", "", kValue}}},
    };
    return table;
}

// What the system answered: the count and the bytes before it, and whether the byte at the
// count is the NUL the call must write there.
struct SystemAnswer {
    std::string text;
    bool terminated;
};

SystemAnswer AskSystem(const std::string& path, const Query& query) {
    std::vector<char> buffer(query.size + 1, char(0xCC));  // a sentinel beyond every write
    DWORD count = GetPrivateProfileStringA(query.section, query.key, query.defaultText,
                                           buffer.data(), query.size, path.c_str());
    if (count >= query.size) return {"<count " + std::to_string(count) + ">", false};
    return {std::string(buffer.data(), count), buffer[count] == '\0'};
}

std::string Describe(const Query& query) {
    return std::string("[") + (query.section ? query.section : "<null>") + "] " +
           (query.key ? query.key : "<null>") + ", buffer " + std::to_string(query.size);
}

class IniDifferential : public ::testing::Test {
protected:
    // Each file gets a name of its own: Wine keeps the last file it read and goes by its name
    // and time stamp, which two quick writes can share.
    std::string WriteFile(std::size_t index, const std::string& bytes) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        std::string path = std::string(folder) + "inidiff_" + std::to_string(GetCurrentProcessId()) +
                           "_" + std::to_string(index) + ".ini";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr) << path;
        if (out) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        written_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : written_) DeleteFileA(path.c_str());
    }

    // Asks both sides; true when they agree.
    bool Agree(const char* caseName, const std::string& path, const IniFile& reader,
               const Query& query) {
        const SystemAnswer system = AskSystem(path, query);
        const IniAnswer portable =
            reader.ProfileString(query.section, query.key, query.defaultText, query.size);
        EXPECT_TRUE(system.terminated) << caseName << ": " << Describe(query);
        EXPECT_EQ(portable.text, system.text) << caseName << ": " << Describe(query);
        ++asked_;
        return portable.text == system.text;
    }

    std::vector<std::string> written_;
    int asked_ = 0;
};

TEST_F(IniDifferential, TheReaderAnswersAsTheSystem) {
    const int codePage = int(GetACP());
    const std::vector<Case>& table = Table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        const std::string path = WriteFile(i, c.bytes);
        const IniFile reader = IniFile::Parse(c.bytes, codePage);

        for (const Query& query : c.queries) Agree(c.name, path, reader, query);
        Agree(c.name, path, reader, {nullptr, nullptr, "", kValue});
        for (const IniSection& section : reader.Sections()) {
            Agree(c.name, path, reader, {section.name.c_str(), nullptr, "none", kValue});
            for (const IniKey& key : section.keys)
                Agree(c.name, path, reader, {section.name.c_str(), key.name.c_str(), "none", kValue});
        }
    }
    // A missing file gives the default as it is written, quotes and all.
    const Query missing = {"S", "k", "\"quoted\"  ", kValue};
    Agree("a missing file", "C:\\no\\such\\folder\\kit.ini", IniFile(), missing);
    std::printf("[ INFO     ] %d questions in code page %d\n", asked_, codePage);
}

TEST_F(IniDifferential, Utf16TextIsConvertedToTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the conversion table covers code page 1252 only";
    const std::string bytes = Utf16(u"[S]\r\na=\u00e9\u0416\u20ac\r\n", true);
    const std::string path = WriteFile(0, bytes);
    Agree("UTF-16 outside ASCII", path, IniFile::Parse(bytes, 1252), {"S", "a", "d", kValue});
}

TEST_F(IniDifferential, Utf8ByteOrderMarkIsTextToWindows) {
    const std::string bytes = "\xEF\xBB\xBF[Control]\r\nEnableDebug=Yes\r\n[S]\r\na=1\r\n";
    const std::string path = WriteFile(0, bytes);
    const IniFile reader = IniFile::Parse(bytes, int(GetACP()));
    const Query query = {"Control", "EnableDebug", "No", kValue};
    // Windows: the mark's bytes begin the first line, so "[Control]" is no section there.
    EXPECT_EQ(reader.ProfileString(query.section, query.key, query.defaultText).text, "No");
    // Wine skips the mark and finds the section. Should a Wine version read it as Windows
    // does, this expectation fails and the case joins the table.
    EXPECT_EQ(AskSystem(path, query).text, "Yes");
    // Everything after the first line reads the same on both.
    Agree("UTF-8 byte-order mark", path, reader, {"S", "a", "d", kValue});
}

}  // namespace
