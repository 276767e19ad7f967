/*
 * Checks the size-class pools of the memory manager, the text report it writes and the opening of
 * output files. The pools are judged mostly through the report: a helper has it written, reads the
 * text back and deletes the file, and the tests search it for a pool's line or compare it whole.
 * Several tests let threads take and release blocks at once and then expect one empty chunk or 0
 * percent occupation. The file tests work in scratch folders and redirect the state folder through
 * an environment variable that is restored at the end of the scope.
 */
#include "foundation/files/YxOutputFile.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/memory/YxPageAllocators.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Writes the report of the manager and returns its text; the file, named
// after the test (tests run side by side), is removed.
std::string ReportOf(YxMemoryManager &m) {
    std::string name =
        std::string("YxMemoryReport_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    // EXPECT and not ASSERT, since a fatal assertion can be used only in functions that return
    // void.
    EXPECT_TRUE(m.WriteReport(name.c_str()));
    // Has to match where WriteReport puts its file: the program folder, which ends in a slash,
    // then the name and ".txt".
    std::string path = std::string(YxGetProgramFolder().CStr()) + name + ".txt";
    std::string text = ScratchFolder::Read(path);
    remove(path.c_str());
    return text;
}

// The title brings its own trailing blanks and line end, because the report is compared character
// by character.
std::string Framed(const std::string &title) {
    const std::string bar = "|--------------------------------------------------------|\n";
    return bar + title + bar;
}

// Sets an environment variable for the length of a scope.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::string &value) : m_Name(name) {
        // The old value is copied into a string before setenv runs, as the pointer from getenv may
        // not stay valid after the variable changes.
        if (const char *old = getenv(name))
            m_Old = old, m_HadOld = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // A variable that did not exist is removed again and not set to empty, since the two can
        // mean different things to the code that reads it.
        if (m_HadOld)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_Name;
    std::string m_Old;
    // Tells a variable that was set to an empty string from one that was not set, which m_Old
    // alone cannot.
    bool m_HadOld = false;
};

} // namespace

TEST(YxMemoryPools, EachSizeClassHasItsOwnElements) {
    YxMemoryManager m;
    std::set<void *> seen;
    std::vector<std::pair<size_t, void *>> blocks;
    // The sizes lie on both sides of a multiple of 4 and go up to 1020, the largest that comes
    // from a pool. Zero bytes still give a distinct address.
    for (size_t size :
         {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(64), size_t(1019), size_t(1020)}) {
        void *p = m.AllocFromPool(size);
        ASSERT_NE(p, nullptr);
        memset(p, 0x3C, size);
        EXPECT_TRUE(seen.insert(p).second);
        blocks.push_back({size, p});
    }
    // A block is given back with the size it was requested with, as the size is what selects the
    // pool.
    for (auto &[size, p] : blocks)
        m.FreeToPool(size, p);
    // A released element is the next one of its class.
    void *again = m.AllocFromPool(64);
    // Entry 5 of the list is the block of 64 bytes.
    EXPECT_EQ(again, blocks[5].second);
    m.FreeToPool(64, again);
    m.FreeToPool(64, nullptr);
}

TEST(YxMemoryPools, SizesAboveTheLargestPoolUseThePlainAllocator) {
    YxMemoryManager m;
    void *large = m.AllocFromPool(1021);
    void *huge = m.AllocFromPool(100000);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(huge, nullptr);
    memset(huge, 0x77, 100000);
    m.FreeToPool(1021, large);
    m.FreeToPool(100000, huge);
    // The blank after "Pool" matters: without it the search would also match the totals line,
    // which begins with " Pools".
    EXPECT_EQ(ReportOf(m).find(" Pool "), std::string::npos) << "no pool was made for them";
}

TEST(YxMemoryPools, ThreadsShareThePools) {
    YxMemoryManager m;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&m, t] {
            std::vector<void *> held;
            for (int i = 0; i < 3000; ++i) {
                // Sizes cycle through 4, 8 and 12, shifted by the thread number, so that threads
                // ask for different classes at the same step.
                size_t size = 4 + 4 * ((i + t) % 3);
                held.push_back(m.AllocFromPool(size));
                memset(held.back(), t, size);
                if (held.size() > 50) {
                    // After the push at step i the list holds 51 blocks, so its front was made at
                    // step i - 50, and its size is worked out from that step.
                    size_t first = 4 + 4 * ((i - 50 + t) % 3);
                    m.FreeToPool(first, held.front());
                    held.erase(held.begin());
                }
            }
            // The list ends with 50 blocks, the oldest made at step 2950; counting up from there
            // gives each block its own size again.
            int i = 3000 - int(held.size());
            for (void *p : held)
                m.FreeToPool(4 + 4 * ((i++ + t) % 3), p);
        });
    for (std::thread &t : threads)
        t.join();
    std::string report = ReportOf(m);
    // At most 51 blocks a thread are held, 204 in all, which fits one chunk of the 4 byte class
    // with its 1024 places. The class of 12 has 341 places, or 4092 bytes, printed as 3Ko.
    for (const char *line : {" Pool          4 : Chunks Count : 1 (    4Ko), Occupation : 0% \n",
                             " Pool          8 : Chunks Count : 1 (    4Ko), Occupation : 0% \n",
                             " Pool         12 : Chunks Count : 1 (    3Ko), Occupation : 0% \n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

// Blocks given back many at a time are free again (null entries passed
// over), whether they were handed out on this thread or another, while
// other threads keep taking and giving back blocks of the same size.
TEST(YxMemoryPools, BlocksGivenBackTogetherAreFreeAgain) {
    // The process-wide manager must outlive the test, so only the one made here is deleted at the
    // end of the loop.
    for (YxMemoryManager *m : {YxMemoryManager::Instance(), new YxMemoryManager}) {
        SCOPED_TRACE(m == YxMemoryManager::Instance() ? "process-wide" : "own");
        // A size class nothing else of the tests uses.
        const size_t size = 1008;
        const std::string line = " Pool       1008 : Chunks Count : ";
        std::vector<void *> blocks(3000, nullptr);
        // Only even entries are filled, which leaves 1500 blocks and 1500 nulls. They are made on
        // a thread that has ended before this one gives them back.
        std::thread maker([&] {
            for (size_t i = 0; i < blocks.size(); i += 2)
                blocks[i] = m->AllocFromPool(size);
        });
        maker.join();
        std::set<void *> seen;
        for (size_t i = 0; i < blocks.size(); i += 2) {
            ASSERT_NE(blocks[i], nullptr);
            memset(blocks[i], 0x5A, size);
            EXPECT_TRUE(seen.insert(blocks[i]).second);
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> users;
        for (int t = 0; t < 3; ++t)
            users.emplace_back([&, t] {
                std::vector<void *> held;
                // Until stop is set a thread fills up to 40 blocks and then alternates between
                // releasing and taking. Afterwards it only releases, and it leaves once its list
                // is empty.
                while (!stop.load() || held.size() > 0) {
                    if (!stop.load() && held.size() < 40) {
                        held.push_back(m->AllocFromPool(size));
                        memset(held.back(), t, size);
                    } else {
                        // The block was filled with this thread's number, so another value means
                        // that a second thread was given the same block.
                        EXPECT_EQ(*static_cast<unsigned char *>(held.back()), t) << "a block lent twice";
                        m->FreeToPool(size, held.back());
                        held.pop_back();
                    }
                }
            });
        // Six calls of 500 entries, each with 250 blocks and 250 nulls, run while the other
        // threads are still using the pool.
        for (size_t at = 0; at < blocks.size(); at += 500)
            m->FreeToPool(size, blocks.data() + at,
                          static_cast<int>(std::min<size_t>(500, blocks.size() - at)));
        stop = true;
        for (std::thread &t : users)
            t.join();
        std::string report = ReportOf(*m);
        size_t at = report.find(line);
        ASSERT_NE(at, std::string::npos) << report;
        // "Occupation : " is 13 characters long, so atoi starts at the number and stops at the
        // percent sign.
        EXPECT_EQ(atoi(report.c_str() + report.find("Occupation : ", at) + 13), 0) << report;
        const std::string own = report.substr(at, report.find('\n', at) - at);
        // The bracket is part of the match so that a count such as 12 does not pass for 1; a
        // result of 0 means that the line begins with this text.
        EXPECT_EQ(own.find(line + "1 ("), 0u) << "one free chunk is kept: " << own;
        if (m != YxMemoryManager::Instance())
            delete m;
    }
}

// The process-wide manager keeps free elements per thread: they count as
// free in its report, and a thread that ends gives its own back.
TEST(YxMemoryPools, ThreadCachesOfTheProcessManagerCountAsFree) {
    YxMemoryManager &m = *YxMemoryManager::Instance();
    // A size class nothing else of the tests uses.
    const size_t size = 1012;
    const std::string line = " Pool       1012 : Chunks Count : ";
    // Writes a new report on each call, so the figure is that of the moment. It needs the pool to
    // exist, that is, at least one block of this size must have been taken before.
    auto occupation = [&] {
        std::string report = ReportOf(m);
        size_t at = report.find(line);
        EXPECT_NE(at, std::string::npos) << report;
        size_t percent = report.find("Occupation : ", at);
        return atoi(report.c_str() + percent + 13);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&m, t] {
            std::vector<void *> held;
            for (int i = 0; i < 2000; ++i) {
                held.push_back(m.AllocFromPool(size));
                memset(held.back(), t, size);
                if (held.size() > 40) {
                    m.FreeToPool(size, held.front());
                    held.erase(held.begin());
                }
            }
            for (void *p : held)
                m.FreeToPool(size, p);
        });
    for (std::thread &t : threads)
        t.join();
    // The threads have ended, and what they kept for themselves must be back in the pool or
    // counted as free.
    EXPECT_EQ(occupation(), 0);
    std::vector<void *> held;
    for (int i = 0; i < 12; ++i)
        held.push_back(m.AllocFromPool(size));
    // Only above zero is asked for, because the percentage depends on how many chunks the pool has
    // at that moment.
    EXPECT_GT(occupation(), 0);
    for (void *p : held)
        m.FreeToPool(size, p);
    // This thread is still running, so here the blocks need not have left its own store to count
    // as free.
    EXPECT_EQ(occupation(), 0) << "elements this thread keeps are free";
}

TEST(YxMemoryReport, CountsAgreeWithTheAllocationsMade) {
    YxMemoryManager m;
    std::vector<void *> eights;
    for (int i = 0; i < 600; ++i)
        eights.push_back(m.AllocFromPool(8));
    // These three are left in use on purpose: 3 of 40 places is 7.5 percent, printed as 7.
    for (int i = 0; i < 3; ++i)
        m.AllocFromPool(100);
    // The page allocators are called directly here, so the manager's lock is held around them by
    // hand.
    m.Lock();
    m.GetSmallBlockAllocator()->Allocate(200); // 51 units
    m.GetFreeBlockAllocator()->Allocate(100);  // 27 units of a 1 MB page
    m.Unlock();
    // Released at once, the buffer still appears in the report, which counts the manager's free
    // buffers too; 3000 bytes print as 2 Kb.
    m.ReleaseScratch(m.GetScratchData(3000));
    m.AddReportText("Level loaded: 12 objects");

    // Figures are rounded down. 600 of 1024 places give 58 percent, and 8192 + 4000 bytes give 11
    // Kb. The "3 pools" of the totals line are chunks, 2 of one class and 1 of the other. The
    // added text follows the string section with a line end of its own. The summary at the end
    // stays at 0 octets because blocks from the pools are not part of the tracked bytes.
    std::string expected = "Strings Statistics :\n" +
                           Framed("|                        S T R I N G S                   |  \n") +
                           "  Total Strings       :          0, size =          0 ko\n"
                           "  Peak Strings        :          0, size =          0 ko\n"
                           "  Accumulated Strings :          0, size =          0 ko\n\n"
                           "  Shared Strings\t     :          0\n"
                           "  UnShared Strings\t :          0\n"
                           "Level loaded: 12 objects\n"
                           "\n" +
                           Framed("|                        M E M O R Y                     |  \n") + "\n" +
                           Framed("|                          FIXED SIZE POOLS\t            |\n") +
                           " Pool          8 : Chunks Count : 2 (    8Ko), Occupation : 58% \n"
                           " Pool        100 : Chunks Count : 1 (    3Ko), Occupation : 7% \n"
                           " Pools : 11 Kb in 3 pools\n"
                           "\n" +
                           Framed("|                   SMALL SIZE POOLS                     |\n") +
                           "  Small Allocator\t :          1 Pages\n"
                           "    Occupation\t\t :        128 ko\n"
                           "    Unoccupied\t\t :        127 ko\n"
                           "\n" +
                           Framed("|                   FREE SIZE POOLS                     |\n") +
                           "  Free Allocator\t :          1 Pages\n"
                           "+-- Occupation\t :          0 ko\n"
                           "    Unoccupied\t :       1023 ko\n"
                           "\n" +
                           Framed("|                   SCRATCHS\t\t\t                    |\n") +
                           " Total Scratch memory  2 Kb in 1 pools \n"
                           "\n" +
                           Framed("|                       G E N E R A L                    |\n") +
                           "            S U M M A R Y\n\n"
                           "        Total          0 octets\n"
                           "         Peak          0 octets\n"
                           "  Accumulated          0 octets\n\n";
    EXPECT_EQ(ReportOf(m), expected);

    for (void *p : eights)
        m.FreeToPool(8, p);
    // With the 600 blocks back, both chunks of the class are empty and one of them is dropped.
    std::string after = ReportOf(m);
    EXPECT_NE(after.find(" Pool          8 : Chunks Count : 1 (    4Ko), Occupation : 0% \n"),
              std::string::npos)
        << after;
}

TEST(YxMemoryReport, NeedsAName) {
    YxMemoryManager m;
    EXPECT_FALSE(m.WriteReport(nullptr));
    EXPECT_FALSE(m.WriteReport(""));
}

TEST(YxOutputFile, MakesTheMissingFoldersOfTheFile) {
    ScratchFolder scratch;
    XString path;
    // Neither "logs" nor "day" exists yet. The folder is passed with its closing slash, and FALSE
    // rules out the fall-back, so the file can only be the one asked for.
    FILE *file = YxOpenOutputFile((scratch / "logs/day/").c_str(), "a.log", "w", FALSE, &path);
    ASSERT_NE(file, nullptr);
    fputs("line\n", file);
    fclose(file);
    EXPECT_EQ(std::string(path.CStr()), scratch / "logs/day/a.log");
    EXPECT_EQ(ScratchFolder::Read(scratch / "logs/day/a.log"), "line\n");
}

TEST(YxOutputFile, FallsBackToTheStateFolder) {
    ScratchFolder scratch;
    // Declared after the scratch folder and so destroyed before it: the variable is restored while
    // the folder it names still exists.
    ScopedVariable state("XDG_STATE_HOME", scratch.Path());
    // Folders cannot be created under /proc, not even by root, so this path fails whoever runs the
    // tests.
    const char *refused = "/proc/tundrel-no-such-folder/";
    EXPECT_EQ(YxOpenOutputFile(refused, "a.log", "w", FALSE), nullptr);
    XString path;
    FILE *file = YxOpenOutputFile(refused, "a.log", "w", TRUE, &path);
    ASSERT_NE(file, nullptr);
    fclose(file);
    // The path handed back names the file really opened, in a subfolder of the state folder, and
    // not the one requested.
    EXPECT_EQ(std::string(path.CStr()), scratch / "tundrel/a.log");
    EXPECT_TRUE(std::filesystem::exists(scratch / "tundrel/a.log"));
}

// A FIFO where the file should be is refused at once, whether a peer holds
// it open (a plain open would then write into the pipe) or nobody does (a
// plain open would wait for a reader); the fall-back then takes over.
TEST(YxOutputFile, AFifoIsRefusedWithoutWaiting) {
    ScratchFolder scratch;
    ScopedVariable state("XDG_STATE_HOME", scratch / "state");
    const std::string folder = scratch / "logs/";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_EQ(mkfifo((folder + "held.log").c_str(), 0600), 0);
    // Opened for both reading and writing, a FIFO on Linux has its reader and writer in one
    // descriptor, so this call does not wait and a later writer finds a peer.
    const int both = open((folder + "held.log").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    ASSERT_EQ(mkfifo((folder + "lone.log").c_str(), 0600), 0);
    // The held one first: before waiting on the lone one could hang the test.
    for (const char *name : {"held.log", "lone.log"})
        for (const char *mode : {"w", "a", "w+"}) {
            FILE *file = YxOpenOutputFile(folder.c_str(), name, mode, FALSE);
            ASSERT_EQ(file, nullptr) << name << " " << mode;
        }
    close(both);
    XString path;
    // The folder itself is usable and only the target is unsuitable, which must be enough for the
    // fall-back to apply.
    FILE *file = YxOpenOutputFile(folder.c_str(), "lone.log", "w", TRUE, &path);
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(std::string(path.CStr()), scratch / "state/tundrel/lone.log");
}

TEST(YxOutputFile, ProgramFolderHoldsTheTestProgram) {
    XString folder = YxGetProgramFolder();
    ASSERT_GT(folder.Length(), 0);
    // Callers append a file name directly, as the report helper above does, so the closing slash
    // is part of the contract.
    EXPECT_EQ(folder[folder.Length() - 1], '/');
    // Ties the test to the name of its executable: renaming the test program means changing this
    // string too.
    EXPECT_TRUE(std::filesystem::exists(std::string(folder.CStr()) + "foundation_tests"));
}
