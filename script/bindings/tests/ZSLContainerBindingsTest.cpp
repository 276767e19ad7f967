// "BitArray", the typed arrays and the platform queries in scripts: their
// registrations against the tables written apart from the code, random
// sequences of operations against std::vector<bool> and std::vector, and
// the edge cases of sizes, growth and indexing.

#include "foundation/system/YxLibrary.h"
#include "foundation/system/YxOperatingSystem.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <random>

namespace {

// Each turn of the random tests adds at most two queries and the loops go on only below 46. The
// worst case is 45 + 2 = 47, and the closing size query makes 48, which just fits.
constexpr int kQueries = 48;

class ZSLContainerBindingsTest : public ZSLRegistrationRowsFixture {
protected:
    // Query results q0..q47, all ints.
    static std::vector<std::pair<std::string, std::string>> QueryHosts() {
        std::vector<std::pair<std::string, std::string>> hosts;
        for (int i = 0; i < kQueries; ++i)
            hosts.push_back({"q" + std::to_string(i), "int"});
        hosts.push_back({"f", "float"});
        return hosts;
    }
    // Compiles and runs the body; the query results.
    std::vector<int> Run(const std::string &iBody, BOOL iRelease, ZMDWORD iState = ZSL_STATE_HALTED) {
        // A failed compile is only recorded, and the run and the reading of the results still
        // follow. The source goes into the message because the random bodies exist nowhere else.
        std::string messages;
        const std::string source = "void main() {\n" + iBody + "}\n";
        EXPECT_TRUE(CompileScript(source, iRelease, QueryHosts(), &messages)) << messages << source;
        EXPECT_EQ(RunScript(), iState) << source;
        std::vector<int> results;
        // All the results are read, including those the script did not write. The tests count on
        // such a result being 0.
        for (int i = 0; i < kQueries; ++i)
            results.push_back(int(*HostWord(("q" + std::to_string(i)).c_str())));
        return results;
    }
};

// The bit array as the foundation keeps it: a size in whole words that
// doubles until a wanted bit fits.
struct BitModel {
    std::vector<bool> bits;
    // Fewer than one word is raised to one: 0 and -5 both give 32 bits, 3 gives 96.
    explicit BitModel(int iWords) : bits(size_t(32 * (iWords < 1 ? 1 : iWords))) {}
    int Size() const { return int(bits.size()); }
    void Grow(int n) {
        size_t size = bits.size();
        // The present size is doubled, not rounded up to the wanted bit: 96 bits asked for bit 200
        // go to 192 and then to 384. The new bits are clear. n must not be negative, since the
        // cast would make it a huge size.
        while (size_t(n) >= size)
            size *= 2;
        bits.resize(size);
    }
    // A bit past the end reads as clear and does not make the array grow.
    bool Get(int n) const { return n >= 0 && n < Size() && bits[size_t(n)]; }
    void Set(int n) {
        Grow(n);
        bits[size_t(n)] = true;
    }
    void Unset(int n) {
        // Unlike Set, clearing a bit past the end leaves the size alone, which the size queries
        // would show.
        if (n < Size())
            bits[size_t(n)] = false;
    }
    int Count() const { return int(std::count(bits.begin(), bits.end(), true)); }
    int SetPosition(int k) const {
        // k counts down on set bits only, as the && skips the decrement for clear ones. With bits
        // 3 and 20 set, k = 0 gives 3, k = 1 gives 20 and k = 2 gives -1.
        for (int i = 0; i < Size(); ++i)
            if (bits[size_t(i)] && k-- == 0)
                return i;
        return -1;
    }
};

TEST_F(ZSLContainerBindingsTest, EveryRowIsRegisteredInItsOrder) {
    const auto bits = ZSLBindingRows("bit_array.txt");
    const auto arrays = ZSLBindingRows("typed_arrays.txt");
    auto counts = CountKinds(bits);
    // Constructor and destructor rows are added up, so the four covers both kinds together.
    EXPECT_EQ(counts["BitArray"]["new"] + counts["BitArray"]["dest"], 4);
    EXPECT_EQ(counts["BitArray"]["method"], 22);
    counts = CountKinds(arrays);
    std::vector<int> methods;
    // The counts are gathered in the order of the class table, so the expected list is tied to the
    // order of its rows.
    for (const auto &row : ZSLBindingRows("typed_array_classes.txt"))
        methods.push_back(counts[row[1]]["method"]);
    EXPECT_EQ(methods, (std::vector<int>{13, 13, 13, 13, 13, 9}));
    for (const auto *rows : {&bits, &arrays}) {
        ExpectRegisteredInOrder(*rows);
        ExpectMethodCounts(*rows);
    }
}

TEST_F(ZSLContainerBindingsTest, TypedArraysAreValueTypesOfThreePointers) {
    const auto rows = ZSLBindingRows("typed_array_classes.txt");
    ASSERT_EQ(rows.size(), 6u);
    for (const auto &row : rows) {
        const ZSLType *type = Registry().FindType(row[0].c_str());
        ASSERT_NE(type->GetId(), 0) << row[0];
        EXPECT_EQ(Registry().FindType(row[1].c_str()), type);
        EXPECT_EQ(type->GetSize(), int(ZSLNumber(row[2]))) << row[0];
        // The fourth column holds the bare flag bit or 0, so it can be compared with the masked
        // flags as it stands.
        EXPECT_EQ(type->GetFlags() & ZSL_CLASS_VALUE, ZSLNumber(row[3])) << row[0];
        EXPECT_NE(Registry().FindConstructor(type, TRUE), nullptr) << row[0];
        EXPECT_NE(Registry().FindConstructor(type, FALSE), nullptr) << row[0];
    }
}

TEST_F(ZSLContainerBindingsTest, ThePlatformIsWindowsXP) {
    EXPECT_EQ(CallInt("YxGetPlatform", {}), YXPLATFORM_WINDOWS);
    EXPECT_EQ(CallInt("YxGetOs", {}), YXOS_WINXP);
    const struct {
        const char *function, *type;
    } results[] = {{"YxGetPlatform", "YX_PLATFORMINFO"}, {"YxGetOs", "YX_OSINFO"}};
    // The functions are declared with the enumeration types and not with int, which the calls
    // above could not tell apart.
    for (const auto &r : results)
        EXPECT_EQ(Function(r.function, 0)->GetReturnType().type, Registry().FindType(r.type)) << r.function;
    const std::vector<int> q =
        Run(" q0 = YxGetPlatform();\n q1 = YxGetOs();\n q2 = YXPLATFORM_WINDOWS;\n", TRUE);
    EXPECT_EQ(q[0], YXPLATFORM_WINDOWS);
    EXPECT_EQ(q[1], YXOS_WINXP);
    EXPECT_EQ(q[2], 0);
}

TEST_F(ZSLContainerBindingsTest, BitArraysAgreeWithVectorsOfBoolOnRandomOperations) {
    // The seed is fixed and the raw generator output is used, which the C++ standard defines, so a
    // failing trial comes back the same on the next run.
    std::mt19937 random(9393);
    for (int trial = 0; trial < 24; ++trial) {
        // Sizes from 0 words up are drawn on purpose: 0 takes the path where both sides must raise
        // the size to one word.
        const int wordsA = int(random() % 4), wordsB = int(random() % 5);
        BitModel a(wordsA), b(wordsB);
        std::string body =
            " BitArray a(" + std::to_string(wordsA) + ");\n BitArray b(" + std::to_string(wordsB) + ");\n";
        std::vector<int> expected;
        // The query's number is the count of expected values so far, so the script's q variables
        // and the expected list stay in step. Text and value must be added together, in the order
        // of the script.
        auto query = [&](const std::string &iExpression, int iValue) {
            body += " q" + std::to_string(expected.size()) + " = " + iExpression + ";\n";
            expected.push_back(iValue);
        };
        // A truth as 1 or 0.
        auto test = [&](const std::string &iCondition, bool iValue) {
            // The script assigns only when the condition holds, so for a false one the q variable
            // keeps its 0, which is what the false pushed here compares as.
            body += " if (" + iCondition + ") q" + std::to_string(expected.size()) + " = 1;\n";
            expected.push_back(iValue);
        };
        // b gets its bits here, with indexes up to 159 that can make it grow, and then stays as it
        // is. The loop below changes only a.
        for (int i = 0; i < 6; ++i) {
            const int n = int(random() % 160);
            b.Set(n);
            body += " b.Set(" + std::to_string(n) + ");\n";
        }
        while (expected.size() + 2 < size_t(kQueries)) {
            // Indexes go up to 299, well past the starting size of a, so growth and reads beyond
            // the end both come up.
            const int n = int(random() % 300);
            const std::string index = std::to_string(n);
            switch (random() % 13) {
            case 0:
                a.Set(n);
                body += " a.Set(" + index + ");\n";
                break;
            case 1:
                a.Unset(n);
                body += " a.Unset(" + index + ");\n";
                break;
            case 2: {
                // The old value is taken before the model changes. TestSet answers whether the bit
                // was clear, TestUnset below whether it was set.
                const int was = a.Get(n);
                a.Set(n);
                query("a.TestSet(" + index + ")", !was);
                break;
            }
            case 3: {
                const int was = a.Get(n);
                a.Unset(n);
                query("a.TestUnset(" + index + ")", was);
                break;
            }
            case 4:
                test("a.IsSet(" + index + ")", a.Get(n));
                break;
            case 5:
                // This is the turn that adds two queries, and the reason the loop keeps two places
                // free.
                query("a.BitSet()", a.Count());
                query("a.Size()", a.Size());
                break;
            case 6:
                query("a.GetSetBitPosition(" + std::to_string(n % 8) + ")", a.SetPosition(n % 8));
                break;
            case 7: {
                const int v = int(random() % 256), count = int(random() % 9);
                // The lowest bit of v goes to index n, and bits of v from count on are ignored: v
                // = 5 with count = 3 sets n and n + 2 and clears n + 1. A count of 0 changes
                // nothing. Since Unset does not grow, only a 1 can extend the array.
                for (int i = 0; i < count; ++i)
                    if (v >> i & 1)
                        a.Set(n + i);
                    else
                        a.Unset(n + i);
                body += " a.AppendBits(" + index + ", " + std::to_string(v) + ", " + std::to_string(count) +
                        ");\n";
                break;
            }
            case 8:
                // a grows until b's last bit fits, by doubling: 32 bits against 128 become 128,
                // but 96 against 128 become 192. Bits of a past the end of b stay as they were.
                a.Grow(b.Size() - 1);
                for (int i = 0; i < b.Size(); ++i)
                    a.bits[size_t(i)] = a.bits[size_t(i)] != b.bits[size_t(i)];
                body += " a.XOr(b);\n";
                break;
            case 9:
                a.Grow(b.Size() - 1);
                for (int i = 0; i < b.Size(); ++i)
                    a.bits[size_t(i)] = a.bits[size_t(i)] || b.bits[size_t(i)];
                body += " a.Or(b);\n";
                break;
            case 10:
                // And does not grow a. Where b is the shorter, Get gives false, so the bits of a
                // past b's end are cleared.
                for (int i = 0; i < a.Size(); ++i)
                    a.bits[size_t(i)] = a.bits[size_t(i)] && b.Get(i);
                body += " a.And(b);\n";
                break;
            case 11: {
                int common = 0;
                for (int i = 0; i < std::min(a.Size(), b.Size()); ++i)
                    common |= a.bits[size_t(i)] && b.bits[size_t(i)];
                // The common bits are asked for before the subtraction, which removes exactly
                // those. Both work over the shorter length and leave the size of a alone.
                test("a.CheckCommon(b)", common);
                for (int i = 0; i < std::min(a.Size(), b.Size()); ++i)
                    a.bits[size_t(i)] = a.bits[size_t(i)] && !b.bits[size_t(i)];
                body += " a -= b;\n";
                break;
            }
            default:
                // Flipping covers the whole present size, so any difference in how the two sides
                // have grown shows in the next count.
                a.bits.flip();
                body += " a.Invert();\n";
                break;
            }
        }
        query("a.Size()", a.Size());
        // Even trials run as word code and odd ones as machine code, twelve of each.
        const BOOL release = trial % 2;
        SCOPED_TRACE(body);
        const std::vector<int> q = Run(body, release);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(q[i], expected[i]) << "query " << i;
    }
}

TEST_F(ZSLContainerBindingsTest, BitArraySizesAndWholeArrayOperations) {
    // The script is written out by hand so that sizes below one word, copies and operations
    // between arrays of different lengths come up for certain and not by chance.
    const std::vector<int> q =
        Run(" BitArray d;\n q0 = d.Size();\n d.Fill();\n q1 = d.BitSet();\n d.Invert();\n q2 = d.BitSet();\n"
            " BitArray z(0);\n q3 = z.Size();\n BitArray m(-5);\n q4 = m.Size();\n BitArray t(3);\n"
            " q5 = t.Size();\n t.Fill();\n q6 = t.BitSet();\n BitArray s;\n s.Set(3);\n s.Set(20);\n"
            " BitArray w(3);\n w.Fill();\n w.And(s);\n q7 = w.Size();\n q8 = w.BitSet();\n"
            " if (w.IsSet(3)) q9 = 1;\n BitArray x;\n BitArray y(4);\n y.Set(100);\n x.XOr(y);\n"
            " q10 = x.Size();\n if (x.IsSet(100)) q11 = 1;\n BitArray p;\n p.AppendBits(40, 5, 3);\n"
            " q12 = p.Size();\n q13 = p[40];\n q14 = p[41];\n q15 = p[42];\n q16 = p.BitSet();\n"
            " BitArray c(t);\n q17 = c.Size();\n q18 = c.BitSet();\n",
            TRUE);
    // The subscript gives the bit in its place within the word and not 1. AppendBits(40, 5, 3)
    // sets bits 40 and 42, which are bits 8 and 10 of the second word, so p[40] is 1 << 8, p[41]
    // is 0 and p[42] is 1 << 10. The array grew from 32 to 64 bits for them.
    const int expected[] = {32, 32, 0, 32, 32, 96, 96, 96, 2, 1, 128, 1, 64, 1 << 8, 0, 1 << 10, 2, 96, 96};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(q[i], expected[i]) << "query " << i;
}

// One element type: its array, the declaration of a variable v of it, and
// the statement that gives v the value standing for n.
struct ElementKind {
    const char *array, *declaration;
    std::string (*assign)(int n);
    // How an element is read back as an int.
    const char *read;
};

std::string IntValue(int n) {
    return " v = " + std::to_string(n) + ";\n";
}
// Read back truncated to n.
std::string FloatValue(int n) {
    // Three becomes 3.5. Halves are exact in a float, so searching for a value finds it by plain
    // equality.
    return " v = " + std::to_string(n) + ".5;\n";
}
std::string VectorValue(int n) {
    // Three becomes (3.0, 1.0, -3.0). Different n give different vectors, so a search in the
    // script agrees with a search for n in the model.
    return " v.Set(" + std::to_string(n) + ".0, 1.0, " + std::to_string(-n) + ".0);\n";
}

TEST_F(ZSLContainerBindingsTest, TypedArraysAgreeWithVectorsOnRandomOperations) {
    // Elements are read back as ints: a float array's v.5 truncates to v,
    // a vector's x is v.
    const ElementKind kinds[] = {{"IntArray", "int", IntValue, ""},
                                 {"FloatArray", "float", FloatValue, ""},
                                 {"VectorArray", "Vector", VectorValue, ".x"}};
    std::mt19937 random(939);
    for (const auto &k : kinds)
        for (int trial = 0; trial < 8; ++trial) {
            std::vector<int> model;
            std::vector<int> expected;
            std::string body = " " + std::string(k.array) + " a;\n " + k.declaration + " v;\n";
            auto query = [&](const std::string &iExpression, int iValue) {
                body += " q" + std::to_string(expected.size()) + " = " + iExpression + ";\n";
                expected.push_back(iValue);
            };
            auto test = [&](const std::string &iCondition, bool iValue) {
                body += " if (" + iCondition + ") q" + std::to_string(expected.size()) + " = 1;\n";
                expected.push_back(iValue);
            };
            auto element = [&](int i) { return "a[" + std::to_string(i) + "]" + k.read; };
            while (expected.size() + 2 < size_t(kQueries)) {
                // Only nine values are drawn, so duplicates are common and the searches hit as
                // well as miss.
                const int v = int(random() % 9);
                body += k.assign(v);
                const std::string value = "v";
                const int size = int(model.size());
                switch (random() % 10) {
                // PushBack has two of the ten cases, which helps the array to fill up against the
                // turns that remove elements.
                case 0:
                case 1:
                    model.push_back(v);
                    body += " a.PushBack(" + value + ");\n";
                    break;
                case 2:
                    model.insert(model.begin(), v);
                    body += " a.PushFront(" + value + ");\n";
                    break;
                case 3:
                    // Popping an empty array is left out here, because back() on an empty vector
                    // is undefined. The copying test below covers it.
                    if (size == 0)
                        break;
                    query("a.PopBack()" + std::string(k.read), model.back());
                    model.pop_back();
                    break;
                case 4: {
                    // The index runs from -1 to size: with three elements random() % 5 - 1 gives
                    // -1 to 3. Both indexes just outside are tried, and must be refused without a
                    // change.
                    const int at = int(random() % (size + 2)) - 1;
                    const bool inside = at >= 0 && at < size;
                    if (inside)
                        model.erase(model.begin() + at);
                    test("a.EraseAt(" + std::to_string(at) + ")", inside);
                    break;
                }
                case 5: {
                    auto found = std::find(model.begin(), model.end(), v);
                    // The answer is taken before the model erases, since erase makes the iterator
                    // found invalid. Only the first of several equal elements goes.
                    test("a.Erase(" + value + ")", found != model.end());
                    if (found != model.end())
                        model.erase(found);
                    break;
                }
                case 6:
                    test("a.IsHere(" + value + ")", std::find(model.begin(), model.end(), v) != model.end());
                    break;
                case 7:
                    // The check also keeps random() % size from dividing by zero.
                    if (size > 0) {
                        const int at = int(random() % size);
                        query(element(at), model[size_t(at)]);
                    }
                    query("a.Size()", size);
                    break;
                case 8: {
                    const int n = int(random() % 6);
                    // Reserve below the present size cuts the array: Reserve(2) on five elements
                    // leaves two, while Reserve(5) on three leaves three.
                    model.resize(std::min(size_t(n), model.size()));
                    body += " a.Reserve(" + std::to_string(n) + ");\n";
                    break;
                }
                default: {
                    const int n = size + int(random() % 3);
                    body += " a.Resize(" + std::to_string(n) + ");\n";
                    // The script writes the new elements itself, so the test does not depend on
                    // what Resize puts there. The size only stays or grows here, by at most two.
                    for (int i = size; i < n; ++i)
                        body += " a[" + std::to_string(i) + "] = " + value + ";\n";
                    model.resize(size_t(n), v);
                    break;
                }
                }
            }
            query("a.Size()", int(model.size()));
            SCOPED_TRACE(body);
            const std::vector<int> q = Run(body, trial % 2);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(q[i], expected[i]) << "query " << i;
        }
}

TEST_F(ZSLContainerBindingsTest, CopiesAppendsAndClears) {
    // a holds 1, 2, 3, so b has six elements after the append and b[3] is the first of the second
    // copy. Clearing a leaves b at six, so the copy is its own. Reserve(1) then cuts a to one
    // element, which is why EraseAt(1) fails at the end.
    const std::vector<int> q =
        Run(" IntArray a;\n int v = 1;\n a.PushBack(v);\n v = 2;\n a.PushBack(v);\n v = 3;\n a.PushBack(v);\n"
            " IntArray b;\n b = a;\n"
            " b += a;\n q0 = b.Size();\n q1 = b[3];\n a.Clear();\n q2 = a.Size();\n q3 = b.Size();\n"
            " IntArray e;\n q4 = e.PopBack();\n q5 = e.Size();\n a = b;\n a.Reserve(1);\n q6 = a.Size();\n"
            " q7 = a[0];\n FloatArray z;\n float zero = 0.0;\n z.PushBack(zero);\n zero = -zero;\n"
            " if (z.IsHere(zero)) q8 = 1;\n if (a.EraseAt(-1)) q9 = 1;\n if (a.EraseAt(1)) q10 = 1;\n",
            FALSE);
    // The 1 for q8 shows that floats are compared as numbers and not as bits, as 0.0 is found when
    // -0.0 is sought.
    const int expected[] = {6, 1, 0, 6, 0, 0, 1, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(q[i], expected[i]) << "query " << i;
}

TEST_F(ZSLContainerBindingsTest, StringArraysHoldTheirStrings) {
    // s is changed after it was pushed, yet a[1] still has length 2, so the array holds a copy of
    // its own. After PopBack and Resize(3) the slot that held "xy" is empty again. Four pops on
    // the three elements of b end at 0.
    const std::vector<int> q =
        Run(" ArrayString a;\n String s(\"xy\");\n a.PushBack(s);\n s = \"abc\";\n a.PushFront(s);\n"
            " q0 = a.Size();\n short w = a[0].Length();\n q1 = w;\n w = a[1].Length();\n q2 = w;\n"
            " a.PopBack();\n q3 = a.Size();\n a.Resize(3);\n w = a[1].Length();\n q4 = w;\n"
            " w = a[2].Length();\n q5 = w;\n ArrayString b;\n b = a;\n q6 = b[0] == \"abc\";\n b.PopBack();\n"
            " b.PopBack();\n b.PopBack();\n b.PopBack();\n q7 = b.Size();\n",
            TRUE);
    const int expected[] = {2, 3, 2, 1, 0, 0, 1, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(q[i], expected[i]) << "query " << i;
}

TEST_F(ZSLContainerBindingsTest, AnIndexOutsideTheElementsEndsTheRun) {
    // The bodies cover reading an empty array, reading one past the last element, writing at -1,
    // and reaching through a missing element to a member or a method.
    const char *const bodies[] = {
        " IntArray a;\n q0 = a[0];\n",
        " IntArray a;\n int v = 4;\n a.PushBack(v);\n q0 = a[1];\n",
        " FloatArray a;\n float v = 4.0;\n a.PushBack(v);\n a[-1] = 2.0;\n",
        " VectorArray a;\n q0 = a[0].x;\n",
        " ArrayString a;\n short w = a[0].Length();\n",
    };
    for (const char *body : bodies)
        for (BOOL release : {FALSE, TRUE}) {
            SCOPED_TRACE(body);
            ZSLFailingRunLeaks ended;
            // Run checks the state itself, so the bodies need only be started. The results it
            // returns mean nothing for a run cut short.
            Run(body, release, ZSL_STATE_CALL_FAILED);
        }
}

} // namespace
