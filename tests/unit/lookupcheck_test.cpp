// The lookup file checker: for every file, the same decision as the loader SETUP.EXE uses,
// and for a rejected one the place of the first fault (line and column of the file's bytes)
// and its reason; the records with their places.
#include "identity/lookupcheck.h"

#include <gtest/gtest.h>

#include <string>

#include "identity/lookupfile.h"
#include "kitfixture.h"
#include "lookupfixture.h"

namespace {

// One table row: the file's bytes, which lead-byte test reads them, whether the loader takes the
// file, and for a rejected file the expected 1-based line and column of the fault and a piece of
// text its reason must contain.
struct CheckCase {
    const char* name;
    std::string bytes;
    bool shiftJis;        // read with the Shift-JIS lead bytes
    bool taken;
    unsigned line;        // the fault, for a rejected file
    unsigned column;
    const char* reason;   // a part of the reason
};

const CheckCase kCases[] = {
    {"two records", "0 0 \"a\" \"b\"\r\n1 2 \"c\" \"d\"\r\n", false, true, 0, 0, ""},
    {"semicolon between the numbers", "0 0 \"a\" \"b\"\n1 ; 2 \"c\" \"d\"\n", false, false, 2, 3,
     "';' between the two numbers"},
    {"raw line feed in a text", "0 0 \"a\" \"b\"\n0 0 \"line\none\" \"x\"\n", false, false, 2, 10,
     "raw line break"},
    {"CR LF in a text stands where the CR is", "0 0 \"ab\r\nc\" \"x\"\r\n", false, false, 1, 8,
     "raw line break"},
    {"unknown escape", "; comment \"\\q\"\n  0 0 \"a\\q\" \"b\"\n", false, false, 2, 10,
     "\\q is no escape"},
    {"a text where the first number belongs", "0 0 \"a\" \"b\"\n\"c\" \"d\"\n", false, false, 2,
     1, "a text where a record's first number belongs"},
    {"a number where the translated text belongs", "0 0 \"a\"\n  7 7 \"b\"\n", false, false, 2, 3,
     "a number where the record's translated text belongs"},
    {"a byte that begins nothing", "0 0 \"a\" \"b\"\n\t  x\n", false, false, 2, 4,
     "expected a hexadecimal number, a quoted text or a ';' comment, found 'x'"},
    {"a letter after the first number", "0 g \"a\" \"b\"\n", false, false, 1, 3,
     "expected the record's second number"},
    {"empty file", "", false, false, 1, 1, "holds no record"},
    {"numbers only", "0 0\n", false, false, 1, 1, "ends inside its first record"},
    {"ends inside its first record", "0 0 \"a\"", false, false, 1, 1,
     "ends inside its first record"},
    {"ends inside a later record: kept", "0 0 \"a\" \"b\"\n0 0 \"c\"", false, true, 0, 0, ""},
    {"Ctrl+Z ends the input", std::string("0 0 \"a\" \"b\"\n\x1A garbage \"", 21), false, true, 0,
     0, ""},
    {"Shift-JIS second byte 0x5C is no escape", "0 0 \"\x95\x5C\" \"\x83\x5C\"\n", true, true, 0,
     0, ""},
    {"the same bytes in a single-byte code page", "0 0 \"\x95\x5C\" \"\x83\x5C\"\n", false, false,
     1, 11, "found byte 0x83"},
    {"a comment holding Shift-JIS", "; \x83\x5C\x83\n0 0 \"a\" \"b\" ; \x95\n", true, true, 0, 0,
     ""},
    {"a lone CR stays a CR", "0 0 \"a\r\" \"b\"\n", false, false, 1, 7, "raw line break"},
    {"CR CR LF is a CR and a line end", "0 0 \"a\" \"b\"\r\r\n0 0 \"c\" \"d\r\r\n\"\n", false,
     false, 2, 11, "raw line break"},
    {"a CR at the very end", "0 0 \"a\" \"b\"\r", false, true, 0, 0, ""},
};

// Everything a check says, to hold two readings of the same bytes against each other.
std::string Described(const LookupFileCheck& check) {
    // Both flags, the unfinished place, the fault place, the reason and then each record's key,
    // place and bracketed texts, so any difference between two checks shows up in one failure
    // message.
    std::string text = std::to_string(check.opened) + std::to_string(check.taken) + " " +
                       std::to_string(check.endsInsideRecord) + " " +
                       std::to_string(check.unfinished.line) + ":" +
                       std::to_string(check.unfinished.column) + " " +
                       std::to_string(check.fault.line) + ":" + std::to_string(check.fault.column) +
                       " " + check.reason;
    for (const LookupRecordEntry& record : check.records)
        text += "\n" + std::to_string(record.key) + " " + std::to_string(record.place.line) + ":" +
                std::to_string(record.place.column) + " [" + record.source + "] [" +
                record.translated + "]";
    return text;
}

class LookupCheck : public ::testing::TestWithParam<CheckCase> {};

// Each row is held three ways: the check's verdict against the loader's on the same path, the file
// check against a check of the same bytes in memory, and the check against the row's expectations.
TEST_P(LookupCheck, DecidesAsTheLoaderAndPlacesTheFault) {
    const CheckCase& test = GetParam();
    TempKit kit;
    kit.Write("RuzIreDE.LKP", test.bytes);
    const std::string path = kit.Path("RuzIreDE.LKP");
    const LeadByteTest leadBytes =
        test.shiftJis ? lookuptest::ShiftJisLeadByte : lookuptest::NoLeadByte;

    // A fresh table, so the loader's answer depends on these bytes alone.
    const LookupFileCheck check = CheckLookupFile(path, leadBytes);
    ComponentTable table;
    EXPECT_EQ(check.taken, LoadLookupFile(table, path, leadBytes)) << test.name;
    // kitcheck reads a file once and checks its bytes: the same reading to the last place.
    EXPECT_EQ(Described(CheckLookupBytes(test.bytes, leadBytes)), Described(check)) << test.name;
    // Every row writes its file first, so the open must succeed.
    EXPECT_TRUE(check.opened);
    EXPECT_EQ(check.taken, test.taken) << test.name << ": " << check.reason;
    if (test.taken) {
        EXPECT_EQ(check.reason, "") << test.name;
        // For a taken file, the check lists exactly as many records as the loader stored.
        EXPECT_EQ(check.records.size(), table.Count()) << test.name;
        return;
    }
    EXPECT_EQ(check.fault.line, test.line) << test.name << ": " << check.reason;
    EXPECT_EQ(check.fault.column, test.column) << test.name << ": " << check.reason;
    // The reason only has to contain the row's text, not equal it.
    EXPECT_NE(check.reason.find(test.reason), std::string::npos) << test.name << ": " << check.reason;
}

INSTANTIATE_TEST_SUITE_P(Table, LookupCheck, ::testing::ValuesIn(kCases), RowName());

TEST(LookupCheckRecords, RecordsKeepTheirPlacesAndUnescapedTexts) {
    TempKit kit;
    kit.Write("RuzIreFR.LKP",
              "; French\r\n"
              "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (fran\xE7" "ais)\"\r\n"
              "\r\n"
              "   0 0\r\n"
              "\"Say \\\"hi\\\"\\n\" \"Dis \\\"salut\\\"\"\r\n"
              "0 0 \"unfinished\"");
    const LookupFileCheck check = CheckLookupFile(kit.Path("RuzIreFR.LKP"), lookuptest::NoLeadByte);
    ASSERT_TRUE(check.taken);
    ASSERT_EQ(check.records.size(), 2u);
    // Escapes are undone in both texts, so the stored source holds real quotes and a line feed.
    EXPECT_EQ(check.records[0].source, "5.00 FT2");
    EXPECT_EQ(check.records[0].key, 0x46BDA767u);
    EXPECT_EQ(check.records[0].place.line, 2u);
    EXPECT_EQ(check.records[0].place.column, 1u);
    EXPECT_EQ(check.records[1].source, "Say \"hi\"\n");
    EXPECT_EQ(check.records[1].translated, "Dis \"salut\"");
    EXPECT_EQ(check.records[1].place.line, 4u);
    EXPECT_EQ(check.records[1].place.column, 4u);
    EXPECT_TRUE(check.endsInsideRecord);
    EXPECT_EQ(check.unfinished.line, 6u);
    EXPECT_EQ(check.unfinished.column, 1u);
}

// When the folder does not exist, the file cannot be opened, so the check reports it as neither
// opened nor taken.
TEST(LookupCheckRecords, AFileThatCannotBeOpenedIsNeitherOpenedNorTaken) {
    const LookupFileCheck check = CheckLookupFile("/no/such/folder/RuzIreDE.LKP",
                                                  lookuptest::NoLeadByte);
    EXPECT_FALSE(check.opened);
    EXPECT_FALSE(check.taken);
}

}  // namespace
