// Hash-table insertion and lookup, and string building, so that changes to
// the foundation's containers can be compared run to run.

#include "bench/ZMGoalRatios.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The keys are all distinct but share the 12 characters of "object name ", so telling two of them
// apart means reading past that prefix.
std::vector<XString> Names(int n) {
    std::vector<XString> names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.emplace_back(("object name " + std::to_string(i)).c_str());
    return names;
}

void BM_HashInsertDword(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new table each iteration, so the time includes growing from empty and destroying the
        // table as well as the n insertions.
        XHashTable<DWORD, DWORD> table;
        // The multiplier is odd, so multiplication modulo 2^32 maps different i to different keys:
        // no insertion meets a duplicate, and the keys are spread out instead of consecutive. For
        // example, 1 gives 2654435761 and 2 wraps to 1013904226.
        for (int i = 0; i < n; ++i)
            table.Insert(static_cast<DWORD>(i) * 2654435761u, i);
        benchmark::DoNotOptimize(table.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HashInsertDword)->Arg(1000)->Arg(100000);

void BM_HashFindDword(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // Filled once before the timed loop, so only lookups are measured. The keys must be made by
    // the same formula as in the loop for the lookups to hit.
    XHashTable<DWORD, DWORD> table;
    for (int i = 0; i < n; ++i)
        table.Insert(static_cast<DWORD>(i) * 2654435761u, i);
    DWORD i = 0;
    for (auto _ : state) {
        // The remainder cycles through the inserted keys, so every lookup is for a key that is
        // present: with n = 1000, iteration 1000 looks up the key of 0 again. Misses are not
        // measured.
        benchmark::DoNotOptimize(table.FindPtr((i % n) * 2654435761u));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashFindDword)->Arg(1000)->Arg(100000);

void BM_HashInsertXString(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // Built before timing starts, so making the texts does not count towards the insertions.
    std::vector<XString> names = Names(n);
    for (auto _ : state) {
        XHashTable<XString, int> table;
        for (int i = 0; i < n; ++i)
            table.Insert(names[i], i);
        benchmark::DoNotOptimize(table.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HashInsertXString)->Arg(1000)->Arg(20000);

void BM_HashFindCString(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<XString> names = Names(n);
    // The keys are pointers into the strings of names, so names must outlive the table and stay
    // unchanged while it is in use. Being declared first, it is destroyed last.
    XHashTable<const char *, int> table;
    for (int i = 0; i < n; ++i)
        table.Insert(names[i].CStr(), i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.FindPtr(names[i % n].CStr()));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashFindCString)->Arg(1000)->Arg(20000);

// Strings report exactly what they were asked for, but their blocks grow
// geometrically, so appends cost amortised constant time.
void BM_StringAppendChars(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Starting from an empty string each time makes every iteration pay for all the growth
        // steps up to n characters.
        XString s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('a' + i % 26);
        benchmark::DoNotOptimize(s.Length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringAppendChars)->Arg(64)->Arg(4096)->Arg(60000);

// The same loop on std::string, as the baseline for the goal below; the two bodies must stay alike
// for the ratio to mean anything.
void BM_StdStringAppendChars(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('a' + i % 26);
        benchmark::DoNotOptimize(s.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringAppendChars)->Arg(64)->Arg(4096)->Arg(60000);
// Both names must match the reported run names exactly, argument included, because the report
// silently skips a pair when either is not found. The goal is the largest accepted ratio of wall
// times: 90 against 50 gives 1.8 and is met, 110 against 50 gives 2.2 and is not.
ZM_GOAL_PAIR("BM_StringAppendChars/60000", "BM_StdStringAppendChars/60000", 2.0);

// Two equal texts of state.range(0) characters, compared whole; bytes per
// second beside memcmp over the same bytes.
std::string LongText(int n) {
    // The letters cycle through a to z and contain no null, so a string built from c_str() gets
    // all n characters.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

void BM_StringCompare(benchmark::State &state) {
    const std::string text = LongText(static_cast<int>(state.range(0)));
    // Equal texts are the longest case for a comparison: there is no difference at which it could
    // stop early.
    XString a(text.c_str()), b(text.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringCompare)->Arg(16)->Arg(4096)->Arg(60000);

void BM_Memcmp(benchmark::State &state) {
    const std::string a = LongText(static_cast<int>(state.range(0))), b = a;
    for (auto _ : state) {
        // Handing out both pointers keeps the compiler from using what it knows of the contents,
        // which would let it work out the result once instead of comparing on each iteration.
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        // The extra byte is the terminating null, which std::string guarantees after its
        // characters; an argument of 16 compares 17 bytes.
        benchmark::DoNotOptimize(memcmp(a.data(), b.data(), a.size() + 1));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Memcmp)->Arg(16)->Arg(4096)->Arg(60000);
ZM_GOAL_PAIR("BM_StringCompare/60000", "BM_Memcmp/60000", 2.0);

void BM_StringAppendTextAfterReserve(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        XString s;
        // "segment/" has 8 characters, so n * 8 is the exact final length, 32768 for the largest
        // argument. Reserving it up front leaves the appending itself to be measured, in contrast
        // to BM_StringAppendText.
        s.Reserve(static_cast<XWORD>(n * 8));
        for (int i = 0; i < n; ++i)
            s += "segment/";
        benchmark::DoNotOptimize(s.Length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringAppendTextAfterReserve)->Arg(64)->Arg(4096);

void BM_StdStringAppendTextAfterReserve(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        s.reserve(static_cast<size_t>(n * 8));
        for (int i = 0; i < n; ++i)
            s += "segment/";
        benchmark::DoNotOptimize(s.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringAppendTextAfterReserve)->Arg(64)->Arg(4096);
ZM_GOAL_PAIR("BM_StringAppendTextAfterReserve/4096", "BM_StdStringAppendTextAfterReserve/4096", 2.0);

// Eight-character texts appended to a string that starts empty.
void BM_StringAppendText(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        XString s;
        // Nothing is reserved here, so the growth of the block is part of the time.
        for (int i = 0; i < n; ++i)
            s += "segment/";
        benchmark::DoNotOptimize(s.Length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringAppendText)->Arg(64)->Arg(4096);

void BM_StdStringAppendText(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "segment/";
        benchmark::DoNotOptimize(s.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringAppendText)->Arg(64)->Arg(4096);
ZM_GOAL_PAIR("BM_StringAppendText/4096", "BM_StdStringAppendText/4096", 2.0);

void BM_StringFormat(benchmark::State &state) {
    // One string is reused by all iterations, so after the first each Format replaces an earlier
    // result. The counter changes the text from one call to the next.
    XString s;
    int i = 0;
    for (auto _ : state) {
        s.Format("%s %03d %f", "object", i++, 1.5);
        benchmark::DoNotOptimize(s.Length());
    }
}
BENCHMARK(BM_StringFormat);

} // namespace
