#include "foundation/config/YxConfigStore.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> EntryNames(const YxConfigSection *section) {
    std::vector<std::string> names;
    YxConfigEntryIterator it = section->BeginEntries();
    while (YxConfigEntry *entry = section->NextEntry(it))
        names.push_back(entry->GetName());
    return names;
}

// Every section and entry below the section, one line each, in storage order.
void Describe(const YxConfigSection *section, const std::string &prefix, std::string &out) {
    YxConfigEntryIterator entries = section->BeginEntries();
    while (YxConfigEntry *entry = section->NextEntry(entries))
        out += prefix + entry->GetName() + "=" + entry->GetValue() + "\n";
    YxConfigSectionIterator subs = section->BeginSubSections();
    while (YxConfigSection *sub = section->NextSubSection(subs)) {
        EXPECT_EQ(sub->GetParent(), section);
        out += prefix + "<" + sub->GetName() + ">\n";
        Describe(sub, prefix + "  ", out);
    }
}

std::string Describe(const YxConfigStore &store) {
    std::string out;
    Describe(store.GetRoot(), "", out);
    return out;
}

struct ParseResult {
    BOOL ok;
    int line;
    std::string message;
};

ParseResult Parse(YxConfigStore &store, const char *text) {
    int line = -1;
    XString message;
    BOOL ok = store.BuildFromText(text, &line, &message);
    return {ok, line, message.CStr()};
}

} // namespace

TEST(YxConfigEntryTest, NumbersAreKeptAsPrintedText) {
    YxConfigSection section("s", nullptr);
    EXPECT_STREQ(section.AddEntry("i", -12)->GetValue(), "-12");
    EXPECT_STREQ(section.AddEntry("u", DWORD(4000000000u))->GetValue(), "4000000000");
    EXPECT_STREQ(section.AddEntry("f", 1.5f)->GetValue(), "1.500000");
    YxConfigEntry *entry = section.AddEntry("e", "");
    EXPECT_STREQ(entry->GetValue(), "");
    EXPECT_EQ(entry->GetParent(), &section);
    entry->SetValue(0.25f);
    EXPECT_STREQ(entry->GetValue(), "0.250000");
    entry->SetValue(DWORD(7));
    EXPECT_STREQ(entry->GetValue(), "7");
    entry->SetValue(static_cast<const char *>(nullptr));
    EXPECT_STREQ(entry->GetValue(), "");
}

TEST(YxConfigEntryTest, ReadsAcceptLeadingBlanksAndTrailingText) {
    struct Case {
        const char *value;
        BOOL intOk;
        int intValue;
        BOOL floatOk;
        float floatValue;
    } cases[] = {
        {"12abc", TRUE, 12, TRUE, 12.0f}, {"  -7", TRUE, -7, TRUE, -7.0f}, {"2.75", TRUE, 2, TRUE, 2.75f},
        {"abc", FALSE, 0, FALSE, 0.0f},   {"", FALSE, 0, FALSE, 0.0f},
    };
    YxConfigSection section("s", nullptr);
    for (const Case &c : cases) {
        YxConfigEntry entry(&section, "x", c.value);
        int i = 0;
        float f = 0.0f;
        EXPECT_EQ(entry.ReadInt(&i), c.intOk) << c.value;
        EXPECT_EQ(entry.ReadFloat(&f), c.floatOk) << c.value;
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue) << c.value;
        }
        if (c.floatOk) {
            EXPECT_FLOAT_EQ(f, c.floatValue) << c.value;
        }
    }
    YxConfigEntry big(&section, "u", "4294967295");
    DWORD u = 0;
    EXPECT_TRUE(big.ReadUnsigned(&u));
    EXPECT_EQ(u, 4294967295u);
}

TEST(YxConfigSectionTest, AddingAnExistingNameKeepsTheFirstValue) {
    YxConfigSection section("s", nullptr);
    YxConfigEntry *existing = reinterpret_cast<YxConfigEntry *>(1);
    YxConfigEntry *first = section.AddEntry("x", "1", &existing);
    EXPECT_EQ(existing, nullptr);
    EXPECT_EQ(section.AddEntry("x", 2, &existing), first);
    EXPECT_EQ(existing, first);
    EXPECT_STREQ(first->GetValue(), "1");
    EXPECT_EQ(section.GetNumberOfEntries(), 1);

    // An entry and a sub-section may share a name; names are case-sensitive.
    YxConfigSection *sub = section.GetOrCreateSubSection("x");
    EXPECT_EQ(section.GetOrCreateSubSection("x"), sub);
    EXPECT_EQ(sub->GetParent(), &section);
    EXPECT_EQ(section.FindEntry("X"), nullptr);
    EXPECT_EQ(section.FindSubSection("X"), nullptr);
}

TEST(YxConfigSectionTest, RemovalMovesTheLastItemIntoItsPlace) {
    YxConfigSection section("s", nullptr);
    for (const char *name : {"a", "b", "c"})
        section.AddEntry(name, name);
    EXPECT_TRUE(section.DeleteEntry("a"));
    EXPECT_FALSE(section.DeleteEntry("a"));
    EXPECT_EQ(EntryNames(&section), (std::vector<std::string>{"c", "b"}));

    YxConfigEntry *detached = section.DetachEntry("c");
    ASSERT_NE(detached, nullptr);
    EXPECT_STREQ(detached->GetValue(), "c");
    EXPECT_EQ(detached->GetParent(), nullptr);
    delete detached;
    EXPECT_EQ(section.DetachEntry("c"), nullptr);
    EXPECT_EQ(EntryNames(&section), (std::vector<std::string>{"b"}));
}

TEST(YxConfigSectionTest, GrowingTablesKeepEveryItemFindable) {
    YxConfigSection section("s", nullptr);
    for (int i = 0; i < 40; ++i) {
        std::string name = "n" + std::to_string(i);
        section.AddEntry(name.c_str(), i);
        section.GetOrCreateSubSection(name.c_str())->AddEntry("v", i);
    }
    std::vector<std::string> names = EntryNames(&section);
    ASSERT_EQ(names.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        std::string name = "n" + std::to_string(i);
        EXPECT_EQ(names[i], name) << "insertion order survives growth";
        int value = -1;
        ASSERT_NE(section.FindEntry(name.c_str()), nullptr) << name;
        EXPECT_TRUE(section.FindSubSection(name.c_str())->FindEntry("v")->ReadInt(&value));
        EXPECT_EQ(value, i);
    }
}

TEST(YxConfigSectionTest, CountsReachEveryDepthAndClearEmptiesAll) {
    YxConfigSection root("root", nullptr);
    root.AddEntry("a", 1);
    YxConfigSection *s = root.GetOrCreateSubSection("s");
    s->AddEntry("b", 2);
    s->AddEntry("c", 3);
    YxConfigSection *t = s->GetOrCreateSubSection("t");
    t->AddEntry("d", 4);
    root.GetOrCreateSubSection("u");
    EXPECT_EQ(root.GetNumberOfEntries(), 1);
    EXPECT_EQ(root.GetNumberOfSubSections(), 2);
    EXPECT_EQ(root.CountAllEntries(), 4);
    EXPECT_EQ(root.CountAllSubSections(), 3);

    YxConfigSection *detached = root.DetachSubSection("s");
    ASSERT_EQ(detached, s);
    EXPECT_EQ(s->GetParent(), nullptr);
    EXPECT_EQ(root.CountAllEntries(), 1);
    delete detached;

    EXPECT_TRUE(root.DeleteSubSection("u"));
    EXPECT_FALSE(root.DeleteSubSection("u"));
    root.GetOrCreateSubSection("v")->GetOrCreateSubSection("w")->AddEntry("e", 5);
    root.Clear();
    EXPECT_EQ(root.CountAllEntries(), 0);
    EXPECT_EQ(root.CountAllSubSections(), 0);
    root.AddEntry("again", 1);
    EXPECT_NE(root.FindEntry("again"), nullptr);
}

TEST(YxConfigStoreTest, DottedPathsNestOnlyWhenAsked) {
    YxConfigStore store(2);
    ASSERT_TRUE(store.AddEntry("video.card", "Renderer", "Mesa"));
    ASSERT_TRUE(store.AddEntry("video.card", "Company", "X"));
    ASSERT_TRUE(store.AddEntry(nullptr, "top", 1));
    EXPECT_EQ(Describe(store), "top=1\n<video>\n  <card>\n    Renderer=Mesa\n    Company=X\n");

    YxConfigEntry *renderer = store.FindEntry("video.card.Renderer", TRUE);
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(renderer->GetValue(), "Mesa");
    EXPECT_STREQ(renderer->GetParent()->GetName(), "card");
    EXPECT_EQ(store.FindEntry("video.card.Renderer", FALSE), nullptr);
    EXPECT_EQ(store.FindEntry("video.card.Missing", TRUE), nullptr);
    EXPECT_NE(store.FindEntry("top", TRUE), nullptr);

    EXPECT_EQ(store.FindSection("video.card", FALSE), nullptr) << "one whole name without dots";
    EXPECT_STREQ(store.FindSection("video.card", TRUE)->GetName(), "card");
    store.CreateSection(nullptr, "video.card");
    EXPECT_EQ(store.FindSection("video.card", FALSE)->GetParent(), store.GetRoot());
    EXPECT_EQ(store.FindSection("video.nothing", TRUE), nullptr);
}

TEST(YxConfigStoreTest, LookupsFallBackToTheDefaults) {
    YxConfigStore store;
    EXPECT_EQ(store.GetDefaults(), nullptr);
    ASSERT_TRUE(store.AddDefaultEntry("gl.limits", "MaxTexture", 2048));
    ASSERT_TRUE(store.AddDefaultEntry(nullptr, "Name", "default name"));
    ASSERT_NE(store.GetDefaults(), nullptr);
    EXPECT_STREQ(store.GetDefaults()->GetName(), "default");
    EXPECT_STREQ(store.GetRoot()->GetName(), "root");

    EXPECT_STREQ(store.FindEntry("gl.limits.MaxTexture", TRUE)->GetValue(), "2048");
    EXPECT_STREQ(store.FindEntry("Name", FALSE)->GetValue(), "default name");

    // The main tree's section exists but lacks the entry: the defaults answer.
    store.GetRoot()->GetOrCreateSubSection("gl")->GetOrCreateSubSection("limits");
    store.AddEntry("gl.limits", "MaxLights", 8);
    EXPECT_STREQ(store.FindEntry("gl.limits.MaxTexture", TRUE)->GetValue(), "2048");
    EXPECT_STREQ(store.FindEntry("gl.limits.MaxLights", TRUE)->GetValue(), "8");
    store.AddEntry(nullptr, "Name", "mine");
    EXPECT_STREQ(store.FindEntry("Name", FALSE)->GetValue(), "mine");

    // A section only the defaults hold takes the new entry there.
    store.AddDefaultEntry("only.default", "a", 1);
    store.AddEntry("only.default", "b", 2);
    EXPECT_EQ(store.GetRoot()->FindSubSection("only"), nullptr);
    EXPECT_EQ(store.GetDefaults()->CountAllEntries(), 4);

    store.ClearDefaults();
    EXPECT_EQ(store.FindEntry("gl.limits.MaxTexture", TRUE), nullptr);
    EXPECT_STREQ(store.FindEntry("gl.limits.MaxLights", TRUE)->GetValue(), "8");
}

TEST(YxConfigStoreTest, TopLevelSectionOperationsNeedTheirParent) {
    YxConfigStore store;
    EXPECT_EQ(store.CreateSection("absent", "x"), nullptr);
    EXPECT_EQ(store.CreateDefaultSection("absent", "x"), nullptr);
    EXPECT_EQ(store.GetDefaults(), nullptr) << "a named parent never makes the defaults";
    YxConfigSection *dflt = store.CreateDefaultSection(nullptr, "d");
    ASSERT_NE(dflt, nullptr);
    EXPECT_EQ(store.CreateDefaultSection("d", "e")->GetParent(), dflt);

    YxConfigSection *a = store.CreateSection(nullptr, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(store.CreateSection(nullptr, "a"), a);
    YxConfigSection *b = store.CreateSection("a", "b");
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(store.GetNumberOfSections(), 1);
    EXPECT_EQ(store.CountAllSections(), 2);

    store.AddEntry("a", "x", 1);
    store.AddEntry(nullptr, "y", 2);
    EXPECT_EQ(store.GetNumberOfEntries(), 1);
    EXPECT_EQ(store.CountAllEntries(), 2);
    EXPECT_FALSE(store.DeleteEntry("absent", "x"));
    EXPECT_TRUE(store.DeleteEntry("a", "x"));
    YxConfigEntry *y = store.DetachEntry(nullptr, "y");
    ASSERT_NE(y, nullptr);
    delete y;

    EXPECT_EQ(store.DetachSection("absent", "b"), nullptr);
    EXPECT_FALSE(store.DeleteSection("a", "nothing"));
    EXPECT_TRUE(store.DeleteSection("a", "b"));
    YxConfigSection *detached = store.DetachSection(nullptr, "a");
    EXPECT_EQ(detached, a);
    delete detached;
    EXPECT_EQ(store.CountAllSections(), 0);
}

TEST(YxConfigStoreTest, TextLinesBuildTheTree) {
    YxConfigStore store;
    ParseResult result = Parse(store, "# comment\n"
                                      "\n"
                                      "  top = 1  \n"
                                      "a = b = c\n"
                                      "<s>\n"
                                      "\tx = 1\n"
                                      "\tx = 2\n"
                                      "\t<t> trailing text\n"
                                      "\t\tdeep =\n"
                                      "\t</t>\n"
                                      "</s>\n"
                                      "<s>\n"
                                      "y = 3\n"
                                      "</s>\n"
                                      "= no name\n"
                                      "<open>\n"
                                      "last = no line feed");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "OK");
    EXPECT_EQ(result.line, 17);
    EXPECT_EQ(Describe(store), "top=1\n"
                               "a=b = c\n"
                               "=no name\n"
                               "<s>\n"
                               "  x=1\n"
                               "  y=3\n"
                               "  <t>\n"
                               "    deep=\n"
                               "<open>\n"
                               "  last=no line feed\n");
}

TEST(YxConfigStoreTest, MalformedTextStopsAtItsLineAndKeepsWhatParsed) {
    struct Case {
        const char *text;
        int line;
        const char *message;
        const char *kept;
    } cases[] = {
        {"<a>\n</b>\n", 1, "closing bad section : b != a", "<a>\n"},
        {"k = v\nno separator\nnext = 1\n", 1, "can't find equal ('=') separator", "k=v\n"},
        {"k = v\n# c\n<a\n", 2, "can't find end of section tag", "k=v\n"},
        {"<a>\n  x = 1\n</a>\n</root>\n", 3, "closing bad section : root != root", "<a>\n  x=1\n"},
        {"</>\n", 0, "closing bad section :  != root", ""},
    };
    for (const Case &c : cases) {
        YxConfigStore store;
        store.AddEntry(nullptr, "stale", 1);
        ParseResult result = Parse(store, c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.message, c.message) << c.text;
        EXPECT_EQ(Describe(store), c.kept) << c.text;
    }
}

TEST(YxConfigStoreTest, OverlongLinesAreCutIntoPieces) {
    std::string name(1030, 'n');
    std::string text = name + " = abcdefg\nnext = 1\n";
    YxConfigStore store;
    ParseResult result = Parse(store, text.c_str());
    // The first 1023 characters hold no '=': the line fails.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "can't find equal ('=') separator");

    std::string fits = "k = " + std::string(1019, 'v') + "\nrest = 1\n";
    result = Parse(store, fits.c_str());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(std::string(store.FindEntry("k", FALSE)->GetValue()), std::string(1019, 'v'));
    EXPECT_EQ(result.line, 2) << "a line that fills the buffer exactly is one line";

    YxConfigStore empty;
    EXPECT_TRUE(Parse(empty, "").ok);
    EXPECT_TRUE(Parse(empty, nullptr).ok);
    EXPECT_EQ(empty.CountAllEntries(), 0);
}

class YxConfigStoreFileTest : public ::testing::Test {
protected:
    ScratchFolder m_Folder;
};

TEST_F(YxConfigStoreFileTest, WritesNestedSectionsAtTheirStep) {
    YxConfigStore store(4);
    store.AddEntry(nullptr, "v", 1);
    store.AddEntry("s", "e", 2);
    store.AddEntry("s.t", "f", 3);
    std::string path = m_Folder / "out.cfg";
    ASSERT_TRUE(store.SaveToFile(path.c_str()));
    EXPECT_EQ(ScratchFolder::Read(path), "v = 1\n"
                                         "<s>\n"
                                         "    e = 2\n"
                                         "    <t>\n"
                                         "        f = 3\n"
                                         "    </t>\n"
                                         "</s>\n");

    YxConfigStore back(4);
    int line = 0;
    XString message;
    ASSERT_TRUE(back.BuildFromFile(path.c_str(), &line, &message));
    EXPECT_STREQ(message.CStr(), "OK");
    EXPECT_EQ(line, 7);
    EXPECT_EQ(Describe(back), Describe(store));
}

TEST_F(YxConfigStoreFileTest, RoundTripKeepsValuesAndLosesOnlyEdgeBlanks) {
    YxConfigStore store(2);
    store.AddEntry("a.b.c", "deep", "x = y");
    store.AddEntry("a", "float", 3.25f);
    store.AddEntry("a", "  padded\t", "\t value with  inner  blanks \n");
    store.AddEntry("other", "empty", "");
    std::string path = m_Folder / "round.cfg";
    ASSERT_TRUE(store.SaveToFile(path.c_str()));

    YxConfigStore back;
    ASSERT_TRUE(back.BuildFromFile(path.c_str(), nullptr, nullptr));
    EXPECT_STREQ(back.FindEntry("a.b.c.deep", TRUE)->GetValue(), "x = y");
    float f = 0;
    EXPECT_TRUE(back.FindEntry("a.float", TRUE)->ReadFloat(&f));
    EXPECT_EQ(f, 3.25f);
    EXPECT_STREQ(back.FindEntry("a.padded", TRUE)->GetValue(), "value with  inner  blanks");
    EXPECT_STREQ(back.FindEntry("other.empty", TRUE)->GetValue(), "");
    EXPECT_EQ(back.CountAllEntries(), store.CountAllEntries());
}

TEST_F(YxConfigStoreFileTest, CarriageReturnsOfEditedFilesAreDropped) {
    std::string path = m_Folder.Write("crlf.cfg", "<card>\r\n  Renderer = Mesa\r\n</card>\r\n");
    YxConfigStore store;
    ASSERT_TRUE(store.BuildFromFile(path.c_str(), nullptr, nullptr));
    EXPECT_STREQ(store.FindEntry("card.Renderer", TRUE)->GetValue(), "Mesa");
}

TEST_F(YxConfigStoreFileTest, FileFailuresAreReported) {
    YxConfigStore store;
    store.AddEntry(nullptr, "stale", 1);
    store.AddDefaultEntry(nullptr, "kept", 1);
    int line = -1;
    XString message;
    std::string missing = m_Folder / "missing.cfg";
    EXPECT_FALSE(store.BuildFromFile(missing.c_str(), &line, &message));
    EXPECT_EQ(std::string(message.CStr()), "can't open file : " + missing);
    EXPECT_EQ(store.CountAllEntries(), 0) << "the main tree is cleared first";
    EXPECT_NE(store.FindEntry("kept", FALSE), nullptr) << "the defaults are not touched";

    EXPECT_FALSE(store.BuildFromFile(nullptr, &line, &message));
    EXPECT_STREQ(message.CStr(), "null filename");

    // A folder opens but cannot be read.
    EXPECT_FALSE(store.BuildFromFile(m_Folder.Path().c_str(), &line, &message));
    EXPECT_STREQ(message.CStr(), "Fails at the end.");

    std::string bad = m_Folder.Write("bad.cfg", "k = 1\n<a>\n</b>\n");
    EXPECT_FALSE(store.BuildFromFile(bad.c_str(), &line, &message));
    EXPECT_STREQ(message.CStr(), "closing bad section : b != a");
    EXPECT_EQ(line, 2);
    EXPECT_NE(store.FindEntry("k", FALSE), nullptr);

    EXPECT_FALSE(store.SaveToFile(nullptr));
    EXPECT_FALSE(store.SaveToFile((m_Folder / "no/such/folder.cfg").c_str()));
}
