/*
 * Tests the registry calls, whose keys and values are kept in a text file below the configuration
 * folder, or in memory with the headless backend. Most tests go through the Write and Read
 * helpers, which open keys, do one operation and close them again. RegistryReload drops what this
 * process has loaded, so a read after it shows what was really stored. Other tests use child
 * processes to check that values pass between processes and that concurrent writers do not lose
 * each other's changes.
 */
#include "platform/system/system.h"
#include "platform/testing/ScratchConfigTest.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kUserConfig[] = "Software\\Zormanel\\UserConfig";

class RegistryTest : public ScratchConfigTest {
protected:
    std::string File() const { return m_Config / "tundrel/HKEY_CURRENT_USER.cfg"; }

    // What the configuration blocks do: open the root, open a section, one
    // write, close both.
    static long Write(const char *section, const char *name, const char *value) {
        sys::RegistryKey *root = nullptr, *key = nullptr;
        // The root needs write access because a section may have to be created below it; setting
        // values in the section needs no more than kKeySetValue.
        long status = sys::RegistryCreateKey(nullptr, kUserConfig, sys::kKeyWrite, &root);
        if (status != sys::kRegistryOk)
            return status;
        status = sys::RegistryCreateKey(root, section, sys::kKeySetValue, &key);
        if (status == sys::kRegistryOk)
            status = sys::RegistrySetText(key, name, value);
        // The key is null here if the section could not be opened, so closing has to accept null.
        sys::RegistryCloseKey(key);
        sys::RegistryCloseKey(root);
        return status;
    }

    static std::string Read(const char *chain, const char *name) {
        sys::RegistryKey *key = nullptr;
        // A marker rather than an empty text, because an empty text is itself a value that can be
        // stored. A failed read leaves it in place.
        std::string value = "<absent>";
        if (sys::RegistryOpenKey(nullptr, chain, sys::kKeyRead, &key) == sys::kRegistryOk)
            sys::RegistryGetText(key, name, value);
        sys::RegistryCloseKey(key);
        return value;
    }
};

// Texts the file format could lose: blanks at the ends, separators, tags,
// comments, line breaks, escapes and a text that reads like a number.
const char *const kAwkwardTexts[] = {
    "  two leading, two trailing  ",
    "a = b = c",
    "<Section>",
    "</Software>",
    "# not a comment",
    "line one\nline two\r\n",
    "100% %41",
    "dword:0000002a",
    "",
    "\t",
};

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByTheNext) {
    // The writing happens in a child, so nothing the parent reads below can come from its own
    // memory; it must have gone through the file.
    ASSERT_TRUE(InChild([] {
        bool ok = Write("Video", "Driver", "OpenGL 1.x") == sys::kRegistryOk;
        for (size_t i = 0; i < std::size(kAwkwardTexts); ++i)
            ok = ok && Write("Awkward", std::to_string(i).c_str(), kAwkwardTexts[i]) == sys::kRegistryOk;
        // The section name holds characters that mean something in the file format, and the value
        // name has blanks at both ends. Names need the same protection as texts.
        return ok && Write("Odd <name> = #1", " key ", "v") == sys::kRegistryOk;
    }));
    EXPECT_EQ(sys::RegistryFilePath(), File());
    ASSERT_TRUE(sys::FileExists(File().c_str()));

    EXPECT_EQ(Read("Software\\Zormanel\\UserConfig\\Video", "Driver"), "OpenGL 1.x");
    // Case is ignored in every part of the chain and in the value name as well.
    EXPECT_EQ(Read("SOFTWARE\\zormanel\\USERCONFIG\\video", "DRIVER"), "OpenGL 1.x") << "names ignore case";
    std::string awkward = std::string(kUserConfig) + "\\Awkward";
    for (size_t i = 0; i < std::size(kAwkwardTexts); ++i)
        EXPECT_EQ(Read(awkward.c_str(), std::to_string(i).c_str()), kAwkwardTexts[i]) << i;
    std::string odd = std::string(kUserConfig) + "\\Odd <name> = #1";
    EXPECT_EQ(Read(odd.c_str(), " key "), "v");
}

TEST_F(RegistryTest, ReloadReadsTheFileAsANewProcessWould) {
    ASSERT_EQ(Write("Sound", "Volume", "80"), sys::kRegistryOk);
    // Without this the read could be answered from memory and would prove nothing about the file.
    sys::RegistryReload();
    EXPECT_EQ(Read("Software\\Zormanel\\UserConfig\\Sound", "Volume"), "80");

    // Only the file and its lock are left in the folder: no temporary files.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(m_Config / "tundrel"))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"HKEY_CURRENT_USER.cfg", "HKEY_CURRENT_USER.cfg.lock"}));
    // The folder is open to its owner alone, mode 0700.
    EXPECT_EQ(std::filesystem::status(m_Config / "tundrel").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(RegistryTest, TheFileIsTheConfigurationTextFormat) {
    ASSERT_EQ(Write("Video", "Driver", "GL"), sys::kRegistryOk);
    std::string text = ScratchFolder::Read(File());
    // Each part of the key chain becomes a nested tag, indented by four more blanks per level,
    // with the value one level below its section. Searching for the block instead of comparing the
    // whole file leaves room for other lines around it.
    EXPECT_NE(text.find("<Software>\n"
                        "    <Zormanel>\n"
                        "        <UserConfig>\n"
                        "            <Video>\n"
                        "                Driver = GL\n"
                        "            </Video>\n"
                        "        </UserConfig>\n"
                        "    </Zormanel>\n"
                        "</Software>\n"),
              std::string::npos)
        << text;

    // A file edited by hand: comments, blank lines, other indentation, CRLF.
    m_Config.Write("tundrel/HKEY_CURRENT_USER.cfg", "# settings\r\n\r\n<Software>\r\n  <Test>\r\n"
                                                    "\tName =  Hello World  \r\n  Count = dword:0000002A\r\n"
                                                    "  </Test>\r\n</Software>\r\n");
    sys::RegistryKey *key = nullptr;
    // No reload comes between the edit and this open, although the process has already used the
    // registry: opening a key has to notice that the file has changed.
    ASSERT_EQ(sys::RegistryOpenKey(nullptr, "Software\\Test", sys::kKeyRead, &key), sys::kRegistryOk);
    std::string name;
    EXPECT_EQ(sys::RegistryGetText(key, "Name", name), sys::kRegistryOk);
    // Blanks around the value and the carriage return are dropped, while the blank inside it
    // stays.
    EXPECT_EQ(name, "Hello World");
    uint32_t count = 0;
    // The digits after dword: are hexadecimal in either case, so 0000002A is 2 * 16 + 10 = 42. The
    // name is asked for in another case than the file has.
    EXPECT_EQ(sys::RegistryGetDword(key, "count", count), sys::kRegistryOk);
    EXPECT_EQ(count, 42u);
    sys::RegistryCloseKey(key);
}

TEST_F(RegistryTest, ChainsWithEmptyOrParentPartsAreRefused) {
    // Covers a separator at the start, at the end, doubled and alone, and a part that is exactly
    // two dots in several places.
    const char *refused[] = {"\\Software",      "Software\\", "Software\\\\Zormanel", "..",
                             "Software\\..\\x", "\\",         "..\\..\\etc"};
    for (const char *chain : refused) {
        // A made-up pointer that is never followed: it shows that a refused call sets the result
        // to null instead of leaving it as it was.
        sys::RegistryKey *key = reinterpret_cast<sys::RegistryKey *>(1);
        EXPECT_EQ(sys::RegistryCreateKey(nullptr, chain, sys::kKeyWrite, &key), sys::kRegistryBadPathName)
            << chain;
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(sys::RegistryOpenKey(nullptr, chain, sys::kKeyRead, &key), sys::kRegistryBadPathName)
            << chain;
    }
    EXPECT_FALSE(sys::FileExists(File().c_str())) << "nothing was written";

    // Dots are refused only when they make up the whole part \"..\"; one dot, three dots or dots
    // within a name are ordinary names.
    const char *accepted[] = {"a.b\\c", "...", ".", "dots..in.names"};
    for (const char *chain : accepted) {
        sys::RegistryKey *key = nullptr;
        EXPECT_EQ(sys::RegistryCreateKey(nullptr, chain, sys::kKeyWrite, &key), sys::kRegistryOk) << chain;
        sys::RegistryCloseKey(key);
    }
}

TEST_F(RegistryTest, TextReadsAreTerminatedAndTypeChecked) {
    sys::RegistryKey *key = nullptr;
    ASSERT_EQ(sys::RegistryCreateKey(nullptr, "Software\\Test", sys::kKeyAllAccess, &key), sys::kRegistryOk);
    ASSERT_EQ(sys::RegistrySetText(key, "Name", "abcdef"), sys::kRegistryOk);
    ASSERT_EQ(sys::RegistrySetDword(key, "Number", 7), sys::kRegistryOk);

    char buffer[8];
    // The filler makes sure that a terminator found later was written by the call.
    memset(buffer, 'x', sizeof buffer);
    uint32_t length = 0;
    // Seven bytes are just enough: six letters and the terminator, which the reported length
    // includes.
    EXPECT_EQ(sys::RegistryGetText(key, "Name", buffer, 7, &length), sys::kRegistryOk);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(length, 7u);

    memset(buffer, 'x', sizeof buffer);
    // One byte short. The buffer becomes an empty text, not a truncated one, and the length tells
    // how much is needed.
    EXPECT_EQ(sys::RegistryGetText(key, "Name", buffer, 6, &length), sys::kRegistryMoreData);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(length, 7u);
    // A null buffer asks for the length alone and counts as success, so a caller can ask first and
    // allocate afterwards.
    EXPECT_EQ(sys::RegistryGetText(key, "Name", nullptr, 0, &length), sys::kRegistryOk);
    EXPECT_EQ(length, 7u);

    memset(buffer, 'x', sizeof buffer);
    // A value of the wrong type is not converted. The buffer still ends up as an empty text, so a
    // caller that ignores the result reads no filler.
    EXPECT_EQ(sys::RegistryGetText(key, "Number", buffer, sizeof buffer, &length),
              sys::kRegistryUnsupportedType);
    EXPECT_EQ(buffer[0], '\0');
    uint32_t number = 0;
    EXPECT_EQ(sys::RegistryGetDword(key, "Name", number), sys::kRegistryUnsupportedType);
    EXPECT_EQ(sys::RegistryGetDword(key, "Number", number), sys::kRegistryOk);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(sys::RegistryGetText(key, "Absent", buffer, sizeof buffer, &length), sys::kRegistryNotFound);

    // The same value written again of another type takes the new type.
    ASSERT_EQ(sys::RegistrySetText(key, "NUMBER", "seven"), sys::kRegistryOk);
    std::string text;
    EXPECT_EQ(sys::RegistryGetText(key, "Number", text), sys::kRegistryOk);
    EXPECT_EQ(text, "seven");
    sys::RegistryCloseKey(key);
}

TEST_F(RegistryTest, AccessMasksAreHonoured) {
    sys::RegistryKey *reader = nullptr, *writer = nullptr, *child = nullptr;
    // This call creates the key, so it must come before the open below, which fails for a key that
    // does not exist.
    ASSERT_EQ(sys::RegistryCreateKey(nullptr, "Software\\Test", sys::kKeyQueryValue, &reader),
              sys::kRegistryOk);
    ASSERT_EQ(sys::RegistryOpenKey(nullptr, "Software\\Test", sys::kKeySetValue, &writer), sys::kRegistryOk);
    EXPECT_EQ(sys::RegistrySetText(reader, "a", "1"), sys::kRegistryAccessDenied);
    EXPECT_EQ(sys::RegistrySetText(writer, "a", "1"), sys::kRegistryOk);
    std::string value;
    // Access is judged per handle: the one that has just written the value may not read it.
    EXPECT_EQ(sys::RegistryGetText(writer, "a", value), sys::kRegistryAccessDenied);
    // The value set through the other handle is visible here at once, without reopening.
    EXPECT_EQ(sys::RegistryGetText(reader, "a", value), sys::kRegistryOk);
    EXPECT_EQ(sys::RegistryCreateKey(reader, "Child", sys::kKeyRead, &child), sys::kRegistryAccessDenied);
    EXPECT_EQ(sys::RegistryOpenKey(nullptr, "Software\\Absent", sys::kKeyRead, &child),
              sys::kRegistryNotFound);
    EXPECT_EQ(child, nullptr);
    // A missing key and a missing text are told apart by their results.
    EXPECT_EQ(sys::RegistrySetText(nullptr, "a", "1"), sys::kRegistryInvalidHandle);
    EXPECT_EQ(sys::RegistrySetText(writer, "a", nullptr), sys::kRegistryInvalidParameter);
    sys::RegistryCloseKey(reader);
    sys::RegistryCloseKey(writer);
}

TEST_F(RegistryTest, WritersOfTwoProcessesKeepEachOthersValues) {
    auto writer = [](const char *prefix) {
        // Gives a job that stores 25 values named by the prefix and a number, such as a0 to a24,
        // and stops at the first failure. Each value is a separate write, which gives the two
        // processes many chances to collide.
        return [prefix] {
            for (int i = 0; i < 25; ++i)
                if (Write("Shared", (prefix + std::to_string(i)).c_str(), "x") != sys::kRegistryOk)
                    return false;
            return true;
        };
    };
    pid_t first = fork();
    // _exit ends the child here, so it does not go on to run the rest of the test or the
    // framework's cleanup.
    if (first == 0)
        _exit(writer("a")() ? 0 : 1);
    // Starts the second writer before waiting for the first; the other order would run them one
    // after the other and test no overlap.
    bool second = InChild(writer("b"));
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(second && WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string shared = std::string(kUserConfig) + "\\Shared";
    // A writer that stored an outdated copy of the whole file would erase values of the other, and
    // some of these reads would then find nothing.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(Read(shared.c_str(), ("a" + std::to_string(i)).c_str()), "x") << i;
        EXPECT_EQ(Read(shared.c_str(), ("b" + std::to_string(i)).c_str()), "x") << i;
    }
}

TEST_F(RegistryTest, AMalformedFileIsKeptAsideBeforeItIsRewritten) {
    std::string original = "<Software>\n    <Test>\n        Kept = yes\n        no separator here\n"
                           "        Lost = no\n    </Test>\n</Software>\n";
    m_Config.Write("tundrel/HKEY_CURRENT_USER.cfg", original);
    // Reading stops at the line without a separator, so Kept, which comes before it, is known and
    // Lost, which comes after it, is not.
    EXPECT_EQ(Read("Software\\Test", "Kept"), "yes") << "what read before the fault stays";
    EXPECT_EQ(Read("Software\\Test", "Lost"), "<absent>");

    // This write replaces the file with what was understood plus the new value. Lost would vanish
    // for good without the .bad copy, which must equal the original byte for byte.
    ASSERT_EQ(Write("Video", "Driver", "GL"), sys::kRegistryOk);
    EXPECT_EQ(ScratchFolder::Read(File() + ".bad"), original);
    sys::RegistryReload();
    EXPECT_EQ(Read("Software\\Test", "Kept"), "yes");
    EXPECT_EQ(Read("Software\\Zormanel\\UserConfig\\Video", "Driver"), "GL");
}

TEST_F(RegistryTest, AnUnusableFolderIsAnErrorResult) {
    std::string notAFolder = m_Config.Write("plain-file", "x");
    // A plain file stands where the folder should be, so nothing can be created below it and the
    // write reports an I/O failure.
    setenv("XDG_CONFIG_HOME", notAFolder.c_str(), 1);
    sys::RegistryReload();
    EXPECT_EQ(Write("Video", "Driver", "GL"), sys::kRegistryIoFailed);

    // Copied into a string before the variable is removed, since the pointer from getenv need not
    // stay valid after that.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    sys::RegistryReload();
    sys::RegistryKey *key = nullptr;
    // With neither variable set there is no place for the file at all, which is a different result
    // from a place that cannot be used.
    EXPECT_EQ(sys::RegistryCreateKey(nullptr, "Software", sys::kKeyWrite, &key), sys::kRegistryPathNotFound);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(sys::RegistryFilePath(), "");
    // The environment belongs to the whole process, so later tests would otherwise run without it.
    setenv("HOME", home.c_str(), 1);
}

TEST_F(RegistryTest, TheHeadlessRegistryLivesInMemory) {
    sys::SelectBackend(sys::Backend::Headless);
    EXPECT_EQ(sys::RegistryFilePath(), "");
    ASSERT_EQ(Write("Video", "Driver", "GL"), sys::kRegistryOk);
    EXPECT_EQ(Read("Software\\Zormanel\\UserConfig\\Video", "Driver"), "GL");
    EXPECT_FALSE(std::filesystem::exists(m_Config / "tundrel"));
    // With no file behind it, a reload leaves nothing to read back, so the value is gone.
    sys::RegistryReload();
    EXPECT_EQ(Read("Software\\Zormanel\\UserConfig\\Video", "Driver"), "<absent>");
}

} // namespace
