#include "foundation/config/YxUserConfigKey.h"
#include "platform/system/system.h"
#include "platform/testing/ScratchConfigTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class YxUserConfigKeyTest : public ScratchConfigTest {
protected:
    // What "Write Config" does.
    static long Write(const char *section, const char *name, const char *text) {
        YxUserConfigKey key;
        long status = key.OpenSection(section, sys::kKeySetValue);
        if (status == sys::kRegistryOk)
            status = key.WriteString(name, text);
        key.CloseSection();
        return status;
    }

    // What "Read Config" does: the byte count, or -1 for an absent entry.
    static int Read(const char *section, const char *name, std::string &text) {
        char buffer[YxUserConfigKey::READBUFFERSIZE];
        memset(buffer, 'x', sizeof buffer);
        YxUserConfigKey key;
        text.clear();
        if (key.OpenSection(section, sys::kKeyQueryValue) != sys::kRegistryOk)
            return -1;
        int result = key.ReadString(name, buffer);
        key.CloseSection();
        EXPECT_NE(memchr(buffer, 0, sizeof buffer), nullptr) << "the buffer is always terminated";
        text = buffer;
        return result;
    }
};

} // namespace

TEST_F(YxUserConfigKeyTest, ValuesOutliveTheProcessThatWroteThem) {
    ASSERT_TRUE(InChild([] {
        return Write("Game", "Player", "Ada") == sys::kRegistryOk &&
               Write("Game\\Scores", "Best", "1200") == sys::kRegistryOk;
    }));
    sys::RegistryReload();
    std::string text;
    EXPECT_EQ(Read("Game", "Player", text), 4);
    EXPECT_EQ(text, "Ada");
    EXPECT_EQ(Read("Game\\Scores", "Best", text), 5);
    EXPECT_EQ(text, "1200");

    // And the other way round: this process writes, a new one reads.
    ASSERT_EQ(Write("Game", "Player", "Grace"), sys::kRegistryOk);
    EXPECT_TRUE(InChild([] {
        sys::RegistryReload();
        std::string seen;
        return Read("Game", "Player", seen) == 6 && seen == "Grace";
    }));

    sys::RegistryKey *key = nullptr;
    ASSERT_EQ(sys::RegistryOpenKey(nullptr, "Software\\Zormanel\\UserConfig\\Game", sys::kKeyRead, &key),
              sys::kRegistryOk);
    std::string stored;
    EXPECT_EQ(sys::RegistryGetText(key, "Player", stored), sys::kRegistryOk);
    EXPECT_EQ(stored, "Grace");
    sys::RegistryCloseKey(key);
}

TEST_F(YxUserConfigKeyTest, ReadsOnlyTextValuesThatFit) {
    std::string longest(255, 'a'), tooLong(256, 'b');
    ASSERT_EQ(Write("Limits", "Longest", longest.c_str()), sys::kRegistryOk);
    ASSERT_EQ(Write("Limits", "TooLong", tooLong.c_str()), sys::kRegistryOk);
    ASSERT_EQ(Write("Limits", "Empty", ""), sys::kRegistryOk);
    sys::RegistryKey *key = nullptr;
    ASSERT_EQ(sys::RegistryCreateKey(nullptr, "Software\\Zormanel\\UserConfig\\Limits", sys::kKeyWrite, &key),
              sys::kRegistryOk);
    ASSERT_EQ(sys::RegistrySetDword(key, "Number", 42), sys::kRegistryOk);
    sys::RegistryCloseKey(key);

    struct Case {
        const char *name;
        int result;
        std::string text;
    } cases[] = {
        {"Longest", 256, longest}, {"TooLong", -1, ""}, {"Empty", 1, ""},
        {"Number", -1, ""},        {"Absent", -1, ""},
    };
    for (const Case &c : cases) {
        std::string text;
        EXPECT_EQ(Read("Limits", c.name, text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(YxUserConfigKeyTest, SectionsThatLeaveTheRootAreRefused) {
    for (const char *section : {"..\\..\\Other", "a\\\\b", "a\\"}) {
        EXPECT_NE(Write(section, "x", "1"), sys::kRegistryOk) << section;
        std::string text;
        EXPECT_EQ(Read(section, "x", text), -1) << section;
    }
    YxUserConfigKey key;
    EXPECT_NE(key.WriteString("x", "1"), sys::kRegistryOk) << "no section open";
}
