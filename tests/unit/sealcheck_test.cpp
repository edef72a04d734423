// Comparing a seal with a kit: each kind of change to the kit gives its mismatch (file and
// reason), in order; the size limit given to the reader; stopping at the first mismatch;
// and the same through real files and Sha256File.
#include "identity/sealcheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kitfixture.h"

namespace {

// Returns a copy with only the ASCII letters a to z raised to capitals, so "Setup.ini" becomes
// "SETUP.INI". FakeKit keys its map by this form, which is why every lookup in it ignores letter
// case.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// A kit folder in memory that finds names without regard to letter case, as Windows does,
// and records what was read.
class FakeKit : public KitFileAccess {
public:
    // The map key is the capitalised name, while name keeps the spelling it was stored under.
    struct Object {
        std::string name;  // as stored
        std::string bytes;
        bool folder;
    };

    // Putting a name that differs from an earlier one only in letter case replaces that entry,
    // since both give the same key.
    void Put(const std::string& name, const std::string& bytes) { objects_[Upper(name)] = {name, bytes, false}; }
    void PutFolder(const std::string& name) { objects_[Upper(name)] = {name, "", true}; }
    void Remove(const std::string& name) { objects_.erase(Upper(name)); }
    // map::at throws std::out_of_range when no stored name matches in any letter case.
    std::string& Bytes(const std::string& name) { return objects_.at(Upper(name)).bytes; }

    // A folder counts as existing here, which is how a folder named like a lookup file can be
    // reported as not named by the seal.
    bool Exists(const char* name) override { return objects_.count(Upper(name)) > 0; }

    // Every call is logged in digested and limits before the lookup, so tests see what was asked
    // for even when the file is missing or is a folder.
    FileDigest Digest(const char* name, std::uint64_t limit) override {
        digested.push_back(name);
        limits.push_back(limit);
        FileDigest result;
        const auto found = objects_.find(Upper(name));
        if (found == objects_.end()) return result;  // Missing
        if (found->second.folder) {
            result.status = FileDigestStatus::Unreadable;
            return result;
        }
        const std::string& bytes = found->second.bytes;
        // Content longer than the limit is not hashed. bytesRead becomes limit + 1, as from a
        // reader that stops one byte past the limit: with the 46-byte sealed INI and one byte
        // appended, the limit is 46 and bytesRead is 47.
        if (bytes.size() > limit) {
            result.status = FileDigestStatus::LongerThanLimit;
            result.bytesRead = limit + 1;
            return result;
        }
        result.status = FileDigestStatus::Hashed;
        result.bytesRead = bytes.size();
        result.digest = Sha256Of(bytes.data(), bytes.size());
        return result;
    }

    // Both vectors grow with each Digest call on this object and are never cleared.
    std::vector<std::string> digested;
    std::vector<std::uint64_t> limits;

private:
    std::map<std::string, Object> objects_;
};

// A kit as published: its INI, two lookup files and a file the program never reads.
FakeKit PublishedKit() {
    // Each call builds a fresh kit, so a change made by one case never reaches the next.
    FakeKit kit;
    kit.Put("SETUP.INI", "[Windows NT - Privileged]\r\nCommand=setup.exe\r\n");
    kit.Put("RuzIreDE.LKP", "0 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n");
    kit.Put("RozEzuEN.LKP", "0 0 \"a\" \"b\"\r\n");
    // README.TXT is left out of the seal, and the cases expect its presence to cause no mismatch.
    kit.Put("README.TXT", "not sealed, never read by the program");
    return kit;
}

// The seal of the published kit, as a sealing tool writes it.
std::vector<unsigned char> SealOf(FakeKit& kit) {
    std::vector<SealFile> files;
    // The names go in with their stored spelling, so the seal holds the exact mixed-case names
    // that mismatches later report, in this order: INI first, then the two lookup files.
    for (const char* name : {"SETUP.INI", "RuzIreDE.LKP", "RozEzuEN.LKP"}) {
        const std::string& bytes = kit.Bytes(name);
        files.push_back({name, bytes.size(), Sha256Of(bytes.data(), bytes.size())});
    }
    std::vector<unsigned char> block(kSealBlockSize);
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value; a failed write is reported and the block is still returned.
    EXPECT_EQ(WriteSeal("SETUP", files, block.data()), SealWriteResult::Written);
    return block;
}

using Found = std::vector<std::pair<std::string, SealMismatchReason>>;

// Reads the block, runs the comparison with room for capacity mismatches and returns only the
// first count of them as name and reason pairs. An empty result means the kit matches the seal.
Found Compare(const std::vector<unsigned char>& block, const std::string& base, KitFileAccess& kit,
              std::size_t capacity = 100) {
    SealView seal;
    // The block must read as Sealed here; the test of unsealed blocks calls CompareSealWithKit
    // directly instead.
    EXPECT_EQ(seal.Read(block.data(), block.size()), SealState::Sealed);
    std::vector<SealMismatch> mismatches(capacity);
    const std::size_t count = CompareSealWithKit(seal, base, kit, mismatches.data(), capacity);
    Found found;
    for (std::size_t i = 0; i < count; ++i) found.push_back({mismatches[i].file, mismatches[i].reason});
    return found;
}

TEST(SealCheck, EachChangeToTheKitGivesItsMismatch) {
    using R = SealMismatchReason;
    // change is a plain function pointer, so every lambda in the table must capture nothing. base
    // is the program's base name; the expectations show the INI checked is that base followed by
    // ".INI".
    struct Case {
        const char* name;
        void (*change)(FakeKit&);
        const char* base;
        Found expected;
    } cases[] = {
        {"untouched", [](FakeKit&) {}, "SETUP", {}},
        {"files stored in other letter case", [](FakeKit& k) {
             // The bytes are copied before Remove, because Bytes returns a reference into the
             // entry that Remove destroys.
             const std::string ini = k.Bytes("SETUP.INI");
             k.Remove("SETUP.INI");
             k.Put("setup.ini", ini);
         }, "setup", {}},
        {"a file the program never reads added", [](FakeKit& k) { k.Put("OTHER.INI", "x"); }, "SETUP", {}},
        {"one byte of the INI changed", [](FakeKit& k) { k.Bytes("SETUP.INI")[10] ^= 0x20; }, "SETUP",
         {{"SETUP.INI", R::ChangedContent}}},
        {"one byte appended to the INI", [](FakeKit& k) { k.Bytes("SETUP.INI") += " "; }, "SETUP",
         {{"SETUP.INI", R::ChangedSize}}},
        {"INI replaced", [](FakeKit& k) { k.Put("SETUP.INI", "[Windows NT - Privileged]\r\nCommand=evil.exe\r\n"); }, "SETUP",
         {{"SETUP.INI", R::ChangedSize}}},
        {"INI shortened", [](FakeKit& k) { k.Bytes("SETUP.INI").pop_back(); }, "SETUP",
         {{"SETUP.INI", R::ChangedSize}}},
        {"INI deleted", [](FakeKit& k) { k.Remove("SETUP.INI"); }, "SETUP", {{"SETUP.INI", R::Missing}}},
        {"INI replaced by a folder", [](FakeKit& k) { k.Remove("SETUP.INI"); k.PutFolder("SETUP.INI"); }, "SETUP",
         {{"SETUP.INI", R::Unreadable}}},
        {"lookup file changed", [](FakeKit& k) { k.Bytes("RozEzuEN.LKP")[9] = 'c'; }, "SETUP",
         {{"RozEzuEN.LKP", R::ChangedContent}}},
        {"lookup file deleted", [](FakeKit& k) { k.Remove("RuzIreDE.LKP"); }, "SETUP",
         {{"RuzIreDE.LKP", R::Missing}}},
        {"lookup file added", [](FakeKit& k) { k.Put("RuzIreFR.LKP", ""); }, "SETUP",
         {{"RuzIreFR.LKP", R::NotNamed}}},
        {"lookup file added in small letters", [](FakeKit& k) { k.Put("redovuzevjp.lkp", "x"); }, "SETUP",
         {{"RedOVuzevJP.LKP", R::NotNamed}}},
        {"folder named like a lookup file", [](FakeKit& k) { k.PutFolder("DazEdoRU.LKP"); }, "SETUP",
         {{"DazEdoRU.LKP", R::NotNamed}}},
        {"program renamed", [](FakeKit& k) { k.Put("INSTALL.INI", k.Bytes("SETUP.INI")); }, "INSTALL",
         {{"INSTALL.INI", R::NotNamed}}},
        {"program renamed, its INI absent", [](FakeKit&) {}, "INSTALL", {{"INSTALL.INI", R::NotNamed}}},
        {"several changes", [](FakeKit& k) {
             // The expected list holds SETUP.INI first, then the missing sealed lookup file, then
             // the unnamed one, whatever order the changes were made in.
             k.Put("RuzIreIT.LKP", "x");
             k.Remove("RozEzuEN.LKP");
             k.Bytes("SETUP.INI")[0] = '#';
         }, "SETUP",
         {{"SETUP.INI", R::ChangedContent}, {"RozEzuEN.LKP", R::Missing}, {"RuzIreIT.LKP", R::NotNamed}}},
    };
    for (const Case& c : cases) {
        FakeKit kit = PublishedKit();
        const std::vector<unsigned char> block = SealOf(kit);
        // The seal is taken before the change, so it always describes the published kit. Flipping
        // bit 0x20 of byte 10 turns 'T' into 't' and keeps the size, giving ChangedContent.
        // "evil.exe" is one byte shorter than "setup.exe", giving ChangedSize. A stored
        // "redovuzevjp.lkp" is expected under another letter case than stored, so the reported
        // name is the comparison's own spelling, not FakeKit's.
        c.change(kit);
        EXPECT_EQ(Compare(block, c.base, kit), c.expected) << c.name;
    }
}

// Files are read in seal order, each with its sealed size as the limit, and README.TXT is never
// read.
TEST(SealCheck, FilesAreReadNoFurtherThanTheirSealedSize) {
    FakeKit kit = PublishedKit();
    const std::vector<unsigned char> block = SealOf(kit);
    EXPECT_EQ(Compare(block, "SETUP", kit), Found());
    EXPECT_EQ(kit.digested, (std::vector<std::string>{"SETUP.INI", "RuzIreDE.LKP", "RozEzuEN.LKP"}));
    EXPECT_EQ(kit.limits, (std::vector<std::uint64_t>{kit.Bytes("SETUP.INI").size(),
                                                      kit.Bytes("RuzIreDE.LKP").size(),
                                                      kit.Bytes("RozEzuEN.LKP").size()}));
}

// kit.digested keeps growing across the three Compare calls, so the check that only SETUP.INI was
// read must follow the first call directly. With room for one mismatch, the comparison stops after
// the first one instead of reading further files.
TEST(SealCheck, CapacityOneStopsAtTheFirstMismatch) {
    FakeKit kit = PublishedKit();
    const std::vector<unsigned char> block = SealOf(kit);
    kit.Bytes("SETUP.INI")[0] = '#';
    kit.Remove("RozEzuEN.LKP");
    kit.Put("RuzIreFR.LKP", "x");
    EXPECT_EQ(Compare(block, "SETUP", kit, 1), (Found{{"SETUP.INI", SealMismatchReason::ChangedContent}}));
    EXPECT_EQ(kit.digested, std::vector<std::string>{"SETUP.INI"});
    // With room for two or three, all three changes are still found.
    EXPECT_EQ(Compare(block, "SETUP", kit, 2).size(), 2u);
    EXPECT_EQ(Compare(block, "SETUP", kit, 3).size(), 3u);
}

// An empty block and a sealed block with its last byte altered are both expected to give no
// mismatch and to read no file. Read's result is ignored here because neither block is meant to be
// compared.
TEST(SealCheck, OnlyASealedBlockIsCompared) {
    FakeKit kit = PublishedKit();
    std::vector<unsigned char> empty(kSealBlockSize);
    WriteEmptySeal(empty.data());
    std::vector<unsigned char> corrupt = SealOf(kit);
    corrupt[kSealBlockSize - 1] = 1;
    for (const auto* block : {&empty, &corrupt}) {
        SealView seal;
        seal.Read(block->data(), block->size());
        SealMismatch mismatch;
        EXPECT_EQ(CompareSealWithKit(seal, "SETUP", kit, &mismatch, 1), 0u);
    }
    EXPECT_TRUE(kit.digested.empty());
}

TEST(SealCheck, ReasonTexts) {
    using R = SealMismatchReason;
    EXPECT_STREQ(SealMismatchText(R::ChangedSize), "changed size");
    EXPECT_STREQ(SealMismatchText(R::ChangedContent), "changed content");
    EXPECT_STREQ(SealMismatchText(R::Missing), "missing");
    EXPECT_STREQ(SealMismatchText(R::NotNamed), "not named by the seal");
    EXPECT_STREQ(SealMismatchText(R::Unreadable), "cannot be read");
}

// The kit in a real folder, read with Sha256File.
class FolderKit : public KitFileAccess {
public:
    explicit FolderKit(std::string folder) : folder_(std::move(folder)) {}
    // Unlike FakeKit, stat matches names exactly on a case-sensitive file system, so a name in
    // other letter case does not exist here. A folder at the path still counts.
    bool Exists(const char* name) override {
        struct stat status;
        return stat((folder_ + "/" + name).c_str(), &status) == 0;
    }
    // The limit goes straight to Sha256File, so the size outcomes come from its own status and
    // bytesRead.
    FileDigest Digest(const char* name, std::uint64_t limit) override {
        return Sha256File(folder_ + "/" + name, limit);
    }

private:
    std::string folder_;
};

// The seal is taken from the in-memory kit and the same three files are written to disk, so the
// untouched folder must match with no mismatch.
TEST(SealCheck, RealFilesThroughTheFileHasher) {
    TempKit folder;
    FakeKit published = PublishedKit();
    const std::vector<unsigned char> block = SealOf(published);
    for (const char* name : {"SETUP.INI", "RuzIreDE.LKP", "RozEzuEN.LKP"})
        folder.Write(name, published.Bytes(name));

    FolderKit kit(folder.Folder());
    EXPECT_EQ(Compare(block, "SETUP", kit), Found());

    folder.Write("SETUP.INI", std::string(100000, ';'));  // far longer: read up to one byte past
    // An unsealed lookup file is added; its mismatch is expected after the INI's.
    folder.Write("RuzIreJP.LKP", "x");
    EXPECT_EQ(Compare(block, "SETUP", kit),
              (Found{{"SETUP.INI", SealMismatchReason::ChangedSize}, {"RuzIreJP.LKP", SealMismatchReason::NotNamed}}));

}

// A folder that tells letter case apart (a case-sensitive share, or Wine, which prefers the
// exact-case name): the INI hashed is the one the program started under that base name reads,
// never the sealed SETUP.INI beside it, and the mismatch names it.
TEST(SealCheck, TheIniHashedIsTheOneTheProgramReadsByItsBaseName) {
    TempKit folder;
    FakeKit published = PublishedKit();
    const std::vector<unsigned char> block = SealOf(published);
    for (const char* name : {"SETUP.INI", "RuzIreDE.LKP", "RozEzuEN.LKP"})
        folder.Write(name, published.Bytes(name));
    const std::string planted = "[Windows NT - Privileged]\r\nCommand=planted.exe\r\n";
    const std::string samePlantedSize = "[Windows NT - Privileged]\r\nCommand=evil1.exe\r\n";
    // This text is made exactly as long as the sealed INI, so the case that plants it can differ
    // only in content and gives ChangedContent rather than ChangedSize.
    ASSERT_EQ(samePlantedSize.size(), published.Bytes("SETUP.INI").size());

    using R = SealMismatchReason;
    struct Case {
        const char* planted;  // the INI written beside the sealed SETUP.INI
        const char* contents;
        const char* base;     // the program's base name as started
        Found expected;
    } cases[] = {
        {nullptr, nullptr, "SETUP", {}},
        {"setup.INI", planted.c_str(), "setup", {{"setup.INI", R::ChangedSize}}},
        {"Setup.INI", samePlantedSize.c_str(), "Setup", {{"Setup.INI", R::ChangedContent}}},
        {"Setup.INI", samePlantedSize.c_str(), "SETUP", {}},  // SETUP.EXE reads SETUP.INI
        {nullptr, nullptr, "setup", {{"setup.INI", R::Missing}}},  // no such name here
    };
    FolderKit kit(folder.Folder());
    // Each planted INI is removed after its case, so every case sees only the three sealed files
    // plus its own plant. In the last case nothing is planted and the base is "setup": no
    // "setup.INI" exists in this folder, so the INI is Missing although SETUP.INI lies beside it.
    for (const Case& c : cases) {
        if (c.planted) folder.Write(c.planted, c.contents);
        EXPECT_EQ(Compare(block, c.base, kit), c.expected) << (c.planted ? c.planted : "-") << " " << c.base;
        if (c.planted) std::remove(folder.Path(c.planted).c_str());
    }
}

}  // namespace
