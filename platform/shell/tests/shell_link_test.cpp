/*
 * Checks the shortcut readers against inputs the test builds itself: binary shell links assembled
 * byte by byte by BuildLink from a LinkSpec, desktop entries as text, and files, symbolic links
 * and folders on disk read through ReadShortcut. BuildLink sets one header flag for each LinkSpec
 * field present and writes the matching sections in a fixed order, so a case can add, drop or
 * damage one section at a time. The broken-file test starts from a ProgramLink image and relies on
 * its layout, so its hard-coded offsets move if ProgramLink or BuildLink change.
 */
#include "platform/shell_link.h"
#include "platform/shell_command_line.h"
#include "shell_fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using shell::Shortcut;
using shelltest::ScratchDir;
using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v little-endian, low byte first; Put32 is two of these, low half
// first.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Appends the text and one NUL; an empty string gives a single zero byte.
void PutAnsiZ(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Items of a target list: the computer, a volume, then folder and file entries by short name.
Bytes ComputerItem()
{
    Bytes b;
    // The size field counts itself: 2 size bytes + 2 type bytes + 16 filler bytes = 20.
    Put16(b, 20);
    b.push_back(0x1F);
    b.push_back(0x50);
    b.resize(b.size() + 16, 0xAB);
    return b;
}
Bytes VolumeItem(const std::string& root)
{
    Bytes body{0x2F};
    PutAnsiZ(body, root);
    body.resize(23, 0);
    Bytes b;
    Put16(b, uint32_t(body.size() + 2));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes EntryItem(uint8_t type, const std::string& shortName)
{
    // The fixed part is 12 bytes (type, a zero, 4-byte size, 4-byte time, 2-byte attributes), then
    // the NUL-ended short name.
    Bytes body{type, 0};
    Put32(body, 1234); // size
    Put32(body, 0);    // modified
    Put16(body, 0x20); // attributes
    PutAnsiZ(body, shortName);
    // Keeps the body even: PROGRA~1 gives 12 + 9 = 21 bytes, padded to 22 with a size field of 24;
    // ATLAS.EXE gives 22 with no pad.
    if (body.size() % 2)
        body.push_back(0);
    Bytes b;
    Put16(b, uint32_t(body.size() + 2));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Describes one link to build: each engaged optional turns on a header flag and writes its
// section, and unicode switches the counted strings to two bytes per character. share is used only
// when localBase is unset, and suffix is written whenever either of them is set.
struct LinkSpec {
    std::optional<Bytes> items; // the target list's items, without its terminator
    std::optional<std::string> localBase;
    std::string suffix;
    std::optional<std::string> share;
    std::optional<std::string> name, relative, workingDir, arguments;
    bool unicode = false;
};

// Lays out, in order, the 0x4C-byte header, the item list, the link info, then the counted strings
// name, relative, workingDir and arguments; a section whose field is unset is left out.
Bytes BuildLink(const LinkSpec& spec)
{
    Bytes b;
    Put32(b, 0x4C);
    const uint8_t clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    b.insert(b.end(), clsid, clsid + 16);
    // Flag bits: 0x01 item list, 0x02 link info, 0x04 name, 0x08 relative path, 0x10 working
    // folder, 0x20 arguments, 0x80 two-byte strings. The flags land at offset 20, after the 4-byte
    // size and the 16-byte class id.
    uint32_t flags = 0;
    if (spec.items)
        flags |= 0x01;
    if (spec.localBase || spec.share)
        flags |= 0x02;
    if (spec.name)
        flags |= 0x04;
    if (spec.relative)
        flags |= 0x08;
    if (spec.workingDir)
        flags |= 0x10;
    if (spec.arguments)
        flags |= 0x20;
    if (spec.unicode)
        flags |= 0x80;
    Put32(b, flags);
    // Zero-fills the rest of the header so the next section starts exactly at 0x4C.
    b.resize(0x4C, 0); // attributes, times, size, icon, show, hot key, reserved
    if (spec.items) {
        // The list's 16-bit size counts its items and the 2-byte zero terminator but not the size
        // field itself: a lone ComputerItem gives 20 + 2 = 22.
        Bytes list = *spec.items;
        Put16(list, 0);
        Put16(b, uint32_t(list.size()));
        b.insert(b.end(), list.begin(), list.end());
    }
    if (spec.localBase || spec.share) {
        Bytes tail; // everything after the 0x1C-byte header
        // Offsets are from the start of the link info; an unused one stays 0.
        uint32_t volumeAt = 0, baseAt = 0, shareAt = 0, suffixAt = 0;
        if (spec.localBase) {
            volumeAt = 0x1C;
            // These 17 bytes put the base path at 0x1C + 17 = 0x2D.
            Put32(tail, 0x11); // volume id: size, drive type, serial, label offset, empty label
            Put32(tail, 3);
            Put32(tail, 0x1234);
            Put32(tail, 0x10);
            tail.push_back(0);
            baseAt = uint32_t(0x1C + tail.size());
            PutAnsiZ(tail, *spec.localBase);
        } else {
            shareAt = 0x1C;
            Bytes share;
            // The first field is a placeholder replaced below by the real size; the third, 0x14,
            // is where the name begins, right after the five 4-byte fields.
            Put32(share, 0);
            Put32(share, 0);
            Put32(share, 0x14);
            Put32(share, 0);
            Put32(share, 0);
            PutAnsiZ(share, *spec.share);
            // Rebuilds the block with its own length in front: for \\SERVER\SHARE that is 20 + 15
            // = 35 bytes.
            Bytes sized;
            Put32(sized, uint32_t(share.size()));
            sized.insert(sized.end(), share.begin() + 4, share.end());
            tail.insert(tail.end(), sized.begin(), sized.end());
        }
        // The suffix is written even when empty, as a single NUL.
        suffixAt = uint32_t(0x1C + tail.size());
        PutAnsiZ(tail, spec.suffix);
        // Seven 4-byte fields make the 0x1C header. For ProgramLink the tail is 17 + 28 + 1 = 46
        // bytes, so the size is 0x4A and the suffix offset is 0x49.
        Put32(b, uint32_t(0x1C + tail.size()));
        Put32(b, 0x1C);
        // 1 marks a local volume, 2 a network share.
        Put32(b, spec.localBase ? 1 : 2);
        Put32(b, volumeAt);
        Put32(b, baseAt);
        Put32(b, shareAt);
        Put32(b, suffixAt);
        b.insert(b.end(), tail.begin(), tail.end());
    }
    // Each string is a 16-bit character count followed by its characters, one byte each or two
    // when unicode is set; an unset string writes nothing.
    auto counted = [&](const std::optional<std::string>& s) {
        if (!s)
            return;
        if (spec.unicode) {
            // test texts are Latin-1, which these code points equal
            Put16(b, uint32_t(s->size()));
            for (unsigned char c : *s)
                Put16(b, c);
        } else {
            Put16(b, uint32_t(s->size()));
            b.insert(b.end(), s->begin(), s->end());
        }
    };
    // The order is fixed; the broken-file test counts back from the end of the arguments, which
    // come last.
    counted(spec.name);
    counted(spec.relative);
    counted(spec.workingDir);
    counted(spec.arguments);
    return b;
}

LinkSpec ProgramLink()
{
    LinkSpec s;
    s.localBase = "C:\\PROGRA~1\\ATLAS\\ATLAS.EXE";
    s.name = "The atlas";
    s.relative = "..\\ATLAS\\ATLAS.EXE";
    s.workingDir = "C:\\Program Files\\Atlas";
    s.arguments = "/data \"D:\\My Data\"";
    return s;
}

TEST(ShellLink, ReadsTargetArgumentsAndFolder)
{
    struct Case {
        const char* what;
        LinkSpec spec;
        Shortcut expected;
    };
    LinkSpec unicode = ProgramLink();
    unicode.unicode = true;
    // The literal is split so the hex escape stops at E9 and does not swallow the following 'e' as
    // another hex digit.
    unicode.workingDir = "C:\\Donn\xE9"
                         "es";
    LinkSpec items;
    Bytes list = ComputerItem();
    // Computer, volume C:\, folder PROGRA~1 and file ATLAS.EXE, which the parser must join to
    // C:\PROGRA~1\ATLAS.EXE.
    for (const Bytes& item : {VolumeItem("C:\\"), EntryItem(0x31, "PROGRA~1"), EntryItem(0x32, "ATLAS.EXE")})
        list.insert(list.end(), item.begin(), item.end());
    items.items = list;
    LinkSpec both = ProgramLink();
    // A list holding only the computer item beside full link info, which must decide the target.
    both.items = Bytes(ComputerItem());
    LinkSpec share;
    share.share = "\\\\SERVER\\SHARE";
    share.suffix = "ATLAS\\ATLAS.EXE";
    // An empty argument string still sets its flag and writes a zero count.
    share.arguments = "";
    LinkSpec suffix;
    // The base ends with a backslash, so joining it with the suffix must add none.
    suffix.localBase = "C:\\PROGRA~1\\";
    suffix.suffix = "ATLAS.EXE";

    // Each expected Shortcut is target, arguments and working folder.
    const Case cases[] = {
        {"local path",
         ProgramLink(),
         {"C:\\PROGRA~1\\ATLAS\\ATLAS.EXE", "/data \"D:\\My Data\"", "C:\\Program Files\\Atlas"}},
        {"unicode texts",
         unicode,
         {"C:\\PROGRA~1\\ATLAS\\ATLAS.EXE", "/data \"D:\\My Data\"",
          "C:\\Donn\xE9"
          "es"}},
        {"item list only", items, {"C:\\PROGRA~1\\ATLAS.EXE", "", ""}},
        {"link info wins over the item list",
         both,
         {"C:\\PROGRA~1\\ATLAS\\ATLAS.EXE", "/data \"D:\\My Data\"", "C:\\Program Files\\Atlas"}},
        {"network share", share, {"\\\\SERVER\\SHARE\\ATLAS\\ATLAS.EXE", "", ""}},
        {"base and suffix", suffix, {"C:\\PROGRA~1\\ATLAS.EXE", "", ""}},
    };
    for (const Case& c : cases) {
        std::optional<Shortcut> got = shell::ParseShellLink(BuildLink(c.spec));
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, c.expected) << c.what;
    }
}

TEST(ShellLink, BrokenFilesGiveNothing)
{
    const Bytes good = BuildLink(ProgramLink());
    // The undamaged image must parse, or the failures below prove nothing.
    ASSERT_TRUE(shell::ParseShellLink(good));
    // Every cut of a good file fails cleanly (the sanitizers watch the reads).
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(shell::ParseShellLink(std::span(good).first(n))) << "cut at " << n;

    // Link info fields sit at +0 size, +4 header size, +8 flags, +12 volume offset, +16 base path
    // offset, +20 share offset and +24 suffix offset. 0x7F at +1 makes the size 0x7F4A; 0x10 at +0
    // is below the 0x1C header; 0xF0 at +16 points past the 0x4A-byte block; 0x40 at +25 makes the
    // suffix offset 0x4049.
    const size_t linkInfo = 0x4C; // ProgramLink has no item list
    // The arguments take the last 20 bytes, an 18-character string after its 2-byte count, so size
    // - 19 is the count's high byte and 0xFF turns the count into 0xFF12. Clearing flag bits 0x01
    // and 0x02 leaves neither an item list nor link info to give a target.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"header size", [](Bytes& b) { b[0] = 0x4D; }},
        {"class id", [](Bytes& b) { b[4] ^= 1; }},
        {"link info larger than the file", [&](Bytes& b) { b[linkInfo + 1] = 0x7F; }},
        {"link info smaller than its header", [&](Bytes& b) { b[linkInfo] = 0x10; }},
        {"local path offset outside", [&](Bytes& b) { b[linkInfo + 16] = 0xF0; }},
        {"suffix offset outside", [&](Bytes& b) { b[linkInfo + 25] = 0x40; }},
        {"local path without its end",
         [&](Bytes& b) {
             // overwrite the terminators of the base path and the suffix inside the link info
             uint32_t size = b[linkInfo] | (b[linkInfo + 1] << 8);
             // Starts at the base path, 0x2D into the link info, so the empty volume label's NUL
             // at 0x2C survives and only the path and the suffix lose their ends.
             for (size_t i = linkInfo + 0x2D; i < linkInfo + size; ++i)
                 if (b[i] == 0)
                     b[i] = 'X';
         }},
        {"counted string past the end", [](Bytes& b) { b[b.size() - 19] = 0xFF; }},
        {"item list flag with a list past the end",
         [](Bytes& b) {
             // Offset 20 is the low byte of the header flags.
             b[20] |= 0x01;
             // The two bytes right after the header become the list size 0x7FFF, far past the
             // file.
             b.insert(b.begin() + 0x4C, {0xFF, 0x7F});
         }},
        {"no target at all", [](Bytes& b) { b[20] &= uint8_t(~0x03); }},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(shell::ParseShellLink(b)) << c.what;
    }

    // Item lists: a volume without its end, an entry without a volume, an item larger than the list.
    Bytes noEnd{0x06, 0x00, 0x2F, 'C', ':', '\\'};
    // An entry with no volume item before it.
    Bytes orphan = EntryItem(0x32, "A.EXE");
    // Claims 0x40 bytes, though the item has 7 and only the terminator follows.
    Bytes oversized{0x40, 0x00, 0x2F, 'C', ':', '\\', 0};
    for (const Bytes& items : {noEnd, orphan, oversized}) {
        LinkSpec s;
        s.items = items;
        EXPECT_FALSE(shell::ParseShellLink(BuildLink(s)));
    }
}

TEST(DesktopEntry, ExecAndPathBecomeTargetArgumentsAndFolder)
{
    ScratchDir scratch;
    std::filesystem::create_directory(scratch / "bin");
    // Made executable so the lookup through pathList accepts it.
    shelltest::WriteFile(scratch / "bin/atlasprog", "#!/bin/sh\n");
    chmod((scratch / "bin/atlasprog").c_str(), 0755);
    // The missing first folder checks that the lookup goes on to the next entry of the
    // colon-separated list.
    const std::string pathList = "/nonexistent:" + (scratch / "bin");

    // The third case's file text is Exec=/bin/prog "a \\"q\\" b" 100%% x\sy; the expected
    // arguments a "q" b, 100%, x and y show a doubled backslash before a quote yielding a literal
    // quote, %% yielding % and \s splitting like a space.
    struct Case {
        const char* text;
        std::optional<Shortcut> expected;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=\"/opt/atlas/bin/atlas\" --data \"/srv/my data\" "
         "%U\nPath=/opt/atlas\n",
         Shortcut{"/opt/atlas/bin/atlas", "--data \"/srv/my data\"", "/opt/atlas"}},
        {"# comment\r\n[Desktop Entry]\r\nExec=atlasprog %f\r\n", Shortcut{scratch / "bin/atlasprog", "", ""}},
        {"[Desktop Entry]\nExec=/bin/prog \"a \\\\\"q\\\\\" b\" 100%% x\\sy\n",
         Shortcut{"/bin/prog", shell::JoinCommandLine({"a \"q\" b", "100%", "x", "y"}), ""}},
        {"[Desktop Action new]\nExec=/bin/other\n[Desktop Entry]\nExec=/bin/prog\n", Shortcut{"/bin/prog", "", ""}},
        {"[Other]\nExec=/bin/prog\n", std::nullopt},
        {"[Desktop Entry]\nName=no exec\n", std::nullopt},
        {"[Desktop Entry]\nExec=\"/bin/unbalanced\n", std::nullopt},
        {"[Desktop Entry]\nExec=notonpath\n", std::nullopt},
        {"[Desktop Entry]\nExec=%U\n", std::nullopt},
        {"", std::nullopt},
    };
    // Only Exec in the [Desktop Entry] group counts: an action group's Exec is passed over, and
    // another group, a missing Exec, an open quote, a program not on pathList, a lone field code
    // or empty text give nothing.
    for (const auto& c : cases)
        EXPECT_EQ(shell::ParseDesktopEntry(c.text, pathList), c.expected) << c.text;
}

TEST(ReadShortcut, ReadsEachFormByContentOrLink)
{
    ScratchDir scratch;
    const std::string lnk = scratch / "Atlas.lnk";
    const Bytes link = BuildLink(ProgramLink());
    shelltest::WriteFile(lnk, std::string(link.begin(), link.end()));
    std::optional<Shortcut> got = shell::ReadShortcut(lnk);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->target, "C:\\PROGRA~1\\ATLAS\\ATLAS.EXE");

    // A desktop entry under a .lnk name is still read as one: the content, not the name, picks the
    // form.
    shelltest::WriteFile(scratch / "Entry.lnk", "[Desktop Entry]\nExec=/usr/bin/env -i\nPath=/tmp\n");
    EXPECT_EQ(shell::ReadShortcut(scratch / "Entry.lnk"), (Shortcut{"/usr/bin/env", "-i", "/tmp"}));

    // Symbolic links give their target, a relative one taken from the link's folder; moved targets
    // are not looked for.
    std::filesystem::create_directory(scratch / "apps");
    // Dangling on purpose: the target need not exist.
    std::filesystem::create_symlink("/opt/gone/prog", scratch / "Abs.lnk");
    std::filesystem::create_symlink("apps/prog", scratch / "Rel.lnk");
    EXPECT_EQ(shell::ReadShortcut(scratch / "Abs.lnk"), (Shortcut{"/opt/gone/prog", "", ""}));
    EXPECT_EQ(shell::ReadShortcut(scratch / "Rel.lnk"), (Shortcut{scratch / "apps/prog", "", ""}));

    // Text that is neither form, a missing file and a folder all give nothing.
    shelltest::WriteFile(scratch / "Text.lnk", "just text");
    EXPECT_FALSE(shell::ReadShortcut(scratch / "Text.lnk"));
    EXPECT_FALSE(shell::ReadShortcut(scratch / "Missing.lnk"));
    EXPECT_FALSE(shell::ReadShortcut(scratch / "apps"));
}

} // namespace
