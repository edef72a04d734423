// The seal check a run makes before it reads its kit, on real files in a kit folder named the
// Windows way: what stops the run ("<file> <reason>") for each kind of block and each change
// to the kit, and which files were looked at on the way.
#include "launch/kitseal.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_module_path.h"
#include "host/platform.h"
#include "identity/kitfolderfiles.h"
#include "sealfixture.h"

namespace {

// A fresh kit folder, removed with everything in it.
class KitDir {
public:
    // mkdtemp rewrites the XXXXXX of pattern in place, so path takes the name of the folder it has
    // just made.
    KitDir() {
        char pattern[] = "/tmp/kitseal-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        path = pattern;
    }
    // remove_all takes the folder with every file and every folder a case created in it, so each
    // case starts from an empty kit.
    ~KitDir() { std::filesystem::remove_all(path); }
    // Binary mode writes the "\r\n" line ends to disk byte for byte; a file that cannot be opened
    // fails the test and nothing is written.
    void Write(const std::string& name, const std::string& bytes) const {
        std::FILE* file = std::fopen((path + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // remove_all, not a plain remove, so the same call takes away either a file or a folder put in
    // a file's place.
    void Remove(const std::string& name) const { std::filesystem::remove_all(path + "/" + name); }

    // Names given to the code under test are built from this by appending a backslash, as the
    // tests below do.
    std::string path;  // POSIX
};

// The kit folder's files as SETUP.EXE reaches them, with every question recorded.
class RecordingFiles : public KitFileAccess {
public:
    // Every call is passed on to a KitFolderFiles over the same folder; the wrapper only records
    // the names asked for.
    explicit RecordingFiles(const std::string& windowsFolder) : files_(windowsFolder) {}
    // looked keeps each name asked about, in call order, duplicates included.
    bool Exists(const char* name) override {
        looked.push_back(name);
        return files_.Exists(name);
    }
    // read keeps each name whose digest was asked for, in order; the limit is passed on unchanged.
    FileDigest Digest(const char* name, std::uint64_t limit) override {
        read.push_back(name);
        return files_.Digest(name, limit);
    }
    std::vector<std::string> looked, read;

private:
    KitFolderFiles files_;
};

// 45 bytes: 27 for the section line and 18 for the Command line, each counted with its "\r\n".
const char kIni[] = "[Windows NT - Privileged]\r\nCommand=tool.exe\r\n";

// Writes the three files of kSealed, plus README.TXT, which no seal covers.
void Publish(const KitDir& kit) {
    kit.Write("SETUP.INI", kIni);
    kit.Write("RuzIreDE.LKP", "46BDA767 0 \"5.00 FT2\" \"5.00 FT2 (deutsch)\"\r\n");
    kit.Write("RozEzuEN.LKP", "0 0 \"a\" \"b\"\r\n");
    kit.Write("README.TXT", "never read by the program");
}

// The order counts: the seal is built over these names in this order, and a clean check must read
// them in the same order.
const std::vector<std::string> kSealed = {"SETUP.INI", "RuzIreDE.LKP", "RozEzuEN.LKP"};

enum class Block { Empty, Sealed, Corrupt, UnknownVersion };

// The block is built from what the folder holds at the time of the call, so it must be made before
// a case changes the kit.
std::vector<unsigned char> MakeBlock(Block kind, const KitDir& kit) {
    if (kind == Block::Empty) return sealtest::EmptySeal();
    std::vector<unsigned char> block = sealtest::SealOfFolder(kit.path, "SETUP", kSealed);
    if (kind == Block::Corrupt) block[kSealBlockSize - 1] = 1;  // a byte past the entries
    // Byte 16 set to 2 is what the check reports as a seal of an unknown version.
    if (kind == Block::UnknownVersion) block[16] = 2;
    return block;
}

class KitSealTest : public ::testing::Test {
protected:
    // ResetPlatform runs after each test, once its cases have installed a fake module path.
    void TearDown() override { ResetPlatform(); }
};

TEST_F(KitSealTest, WhatStopsTheRunForEachBlockAndEachChange) {
    // A case gives the block, the change made after sealing, the program's name and the expected
    // fault. An empty fault lets the run go on. When a case makes several changes, only the first
    // fault found is reported, so SETUP.INI comes before a missing lookup file.
    struct Case {
        const char* name;
        Block block;
        void (*change)(const KitDir&);
        const char* program;  // the executable's file name
        const char* fault;
    } cases[] = {
        {"unsealed, untouched", Block::Empty, [](const KitDir&) {}, "SETUP.EXE", ""},
        {"unsealed, INI changed", Block::Empty, [](const KitDir& k) { k.Write("SETUP.INI", "x"); },
         "SETUP.EXE", ""},
        {"unsealed, INI gone", Block::Empty, [](const KitDir& k) { k.Remove("SETUP.INI"); },
         "SETUP.EXE", ""},
        {"corrupt block", Block::Corrupt, [](const KitDir&) {}, "SETUP.EXE",
         "SETUP.EXE has a corrupt seal"},
        {"corrupt block, renamed program", Block::Corrupt, [](const KitDir&) {}, "Install Kit.exe",
         "Install Kit.exe has a corrupt seal"},
        {"block of a later version", Block::UnknownVersion, [](const KitDir&) {}, "SETUP.EXE",
         "SETUP.EXE has a seal of an unknown version"},
        {"sealed, untouched", Block::Sealed, [](const KitDir&) {}, "SETUP.EXE", ""},
        {"sealed, a file the program never reads changed", Block::Sealed,
         [](const KitDir& k) { k.Write("README.TXT", "changed"); k.Write("OTHER.INI", "x"); },
         "SETUP.EXE", ""},
        {"one byte of the INI changed", Block::Sealed,
         [](const KitDir& k) { std::string ini = kIni; ini[3] = 'w'; k.Write("SETUP.INI", ini); },
         "SETUP.EXE", "SETUP.INI changed content"},
        {"INI replaced by one of the same size", Block::Sealed,
         [](const KitDir& k) { k.Write("SETUP.INI", "[Windows NT - Privileged]\r\nCommand=evil.exe\r\n"); },
         "SETUP.EXE", "SETUP.INI changed content"},
        {"INI deleted", Block::Sealed, [](const KitDir& k) { k.Remove("SETUP.INI"); }, "SETUP.EXE",
         "SETUP.INI missing"},
        {"a folder in the INI's place", Block::Sealed,
         [](const KitDir& k) { k.Remove("SETUP.INI"); mkdir((k.path + "/SETUP.INI").c_str(), 0700); },
         "SETUP.EXE", "SETUP.INI cannot be read"},
        {"lookup file changed", Block::Sealed,
         [](const KitDir& k) { k.Write("RozEzuEN.LKP", "0 0 \"a\" \"c\"\r\n"); }, "SETUP.EXE",
         "RozEzuEN.LKP changed content"},
        {"lookup file deleted", Block::Sealed, [](const KitDir& k) { k.Remove("RuzIreDE.LKP"); },
         "SETUP.EXE", "RuzIreDE.LKP missing"},
        {"lookup file added", Block::Sealed, [](const KitDir& k) { k.Write("RuzIreFR.LKP", ""); },
         "SETUP.EXE", "RuzIreFR.LKP not named by the seal"},
        {"a folder named like a lookup file", Block::Sealed,
         [](const KitDir& k) { mkdir((k.path + "/DazEdoJP.LKP").c_str(), 0700); }, "SETUP.EXE",
         "DazEdoJP.LKP not named by the seal"},
        {"program renamed: it reads another INI", Block::Sealed,
         [](const KitDir& k) { k.Write("INSTALL.INI", kIni); }, "INSTALL.EXE",
         "INSTALL.INI not named by the seal"},
        {"INI and a lookup file changed: the first is named", Block::Sealed,
         [](const KitDir& k) { k.Write("SETUP.INI", "x"); k.Remove("RozEzuEN.LKP"); }, "SETUP.EXE",
         "SETUP.INI changed size"},
    };
    for (const Case& c : cases) {
        KitDir kit;
        Publish(kit);
        // Sealing before the change puts the published files' digests in the block, so each change
        // shows as a difference from them.
        const std::vector<unsigned char> block = MakeBlock(c.block, kit);
        c.change(kit);
        // The executable's path is given the Windows way: the POSIX folder and the file name
        // joined by a backslash.
        const std::string program = kit.path + "\\" + c.program;
        fakemodule::Install(program.c_str());
        // The name up to its last dot: "Install Kit.exe" gives "Install Kit" and "INSTALL.EXE"
        // gives "INSTALL"; a name with no dot is kept whole.
        const std::string baseName =
            std::string(c.program).substr(0, std::string(c.program).rfind('.'));

        RecordingFiles files(kit.path + "\\");
        EXPECT_EQ(FindKitSealFault(block.data(), baseName, files), c.fault) << c.name;
        // Only a sealed block leads to file access; empty, corrupt and unknown-version blocks are
        // judged from the block alone.
        if (c.block != Block::Sealed) {
            // Without a seal to compare with, the kit is not looked at.
            EXPECT_TRUE(files.looked.empty() && files.read.empty()) << c.name;
        }
    }
}

// A sealed kit is read once, file by file, and no further than the first fault.
TEST_F(KitSealTest, FilesLookedAtBeforeTheRunGoesOn) {
    KitDir kit;
    Publish(kit);
    const std::vector<unsigned char> block = MakeBlock(Block::Sealed, kit);
    const std::string program = kit.path + "\\SETUP.EXE";
    fakemodule::Install(program.c_str());

    RecordingFiles intact(kit.path + "\\");
    EXPECT_EQ(FindKitSealFault(block.data(), "SETUP", intact), "");
    EXPECT_EQ(intact.read, kSealed);
    // looked counts only Exists calls and read only Digest calls, so a clean run asks 26 existence
    // questions beside its three digests.
    EXPECT_EQ(intact.looked.size(), 4u * 7u - 2u);  // every other lookup file of every language

    // SETUP.INI shrinks from 45 bytes to 7, so the fault is a change of size; the table's one-byte
    // change keeps 45 bytes and is reported as changed content.
    kit.Write("SETUP.INI", "changed");
    RecordingFiles broken(kit.path + "\\");
    EXPECT_EQ(FindKitSealFault(block.data(), "SETUP", broken), "SETUP.INI changed size");
    // The INI is checked first and the check stops at its fault: no other file is digested and no
    // lookup file is asked about.
    EXPECT_EQ(broken.read, std::vector<std::string>{"SETUP.INI"});
    EXPECT_TRUE(broken.looked.empty());
}

}  // namespace
