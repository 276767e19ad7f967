// Every template against the interpreter: the same word code, run both
// ways on zeroed data areas, leaves the same data words and operand stack.
// Values reach the templates in every operand kind: inline constants, frame
// and data words, registers, run-time stack words and x87 places.

#include "foundation/system/YxProcessor.h"
#include "script/compiler/tests/ZSLNativeFixture.h"

#include <functional>
#include <iterator>
#include <limits>

namespace {

// Builders of word code that leave their results in data words and on the
// operand stack.
using Builder = std::function<void(ZSLNativeFixture &)>;

// Gives the tests their operand kinds. A test writes a program that brings the same values to an
// operation by different routes, and ExpectSameRun compares the two forms. Because kinds other
// than 0 write their value to a data word first, a slot must not be one that the test still needs.
class ZSLNativeTemplatesTest : public ZSLNativeFixture {
protected:
    // Data words 0 to 15 are the test's variables; 16 onwards are scratch.
    static constexpr ZMDWORD kScratch = 16;

    // Pushes a value of a given kind: 0 constant, 1 data word (set first),
    // 2 frame word (the frame is the data area in main), 3 register (a
    // loaded word through an address), 4 x87 (int made float and back).
    void PushValue(int iKind, ZMDWORD iValue, ZMDWORD iSlot) {
        switch (iKind) {
        case 0:
            Op(ZSLOP_NOP, {iValue});
            break;
        case 1:
            StoreGlobal(iSlot, iValue);
            Op(ZSLOP_LOAD_GLOBAL, {iSlot});
            break;
        case 2:
            StoreGlobal(iSlot, iValue);
            Op(ZSLOP_LOAD_LOCAL, {iSlot});
            break;
        // Kind 3 ends up here. Float kind 4 does not come this far, since PushFloat hands it to
        // PushFloatOnFpu.
        default:
            StoreGlobal(iSlot, iValue);
            Op(ZSLOP_ADDR_GLOBAL, {iSlot});
            Op(ZSLOP_LOAD_INDIRECT);
            break;
        }
    }
    // A float on the x87 stack: the value plus 0.0 computed.
    void PushFloatOnFpu(float iValue, ZMDWORD iSlot) {
        // Adding 0.0 keeps the value but makes it the result of a computation instead of a loaded
        // word. One value does change: -0.0 + 0.0 is 0.0, so kind 4 cannot deliver a negative
        // zero.
        PushValue(1, Bits(iValue), iSlot);
        Op(ZSLOP_NOP, {Bits(0.0f)});
        Op(ZSLOP_ADD_F);
    }
    // Pushes with every kind a float template may meet, kinds 0 to 4.
    void PushFloat(int iKind, float iValue, ZMDWORD iSlot) {
        if (iKind == 4)
            PushFloatOnFpu(iValue, iSlot);
        else
            PushValue(iKind, Bits(iValue), iSlot);
    }
    // Runs the builder with HALT appended, both ways.
    void ExpectSame(const Builder &iBuild) {
        // The builder only appends to the word code, so a caller can write its own preparation
        // first, such as filling data words.
        iBuild(*this);
        Op(ZSLOP_HALT);
        ExpectSameRun();
    }
};

// EQ_F is tested with the int operations, on the same plain words and operand kinds, and not in
// the float test.
const int kIntOperations[] = {ZSLOP_ADD_I, ZSLOP_SUB_I, ZSLOP_MUL_I, ZSLOP_DIV_I, ZSLOP_MOD_I,
                              ZSLOP_EQ_I,  ZSLOP_NE_I,  ZSLOP_LT_I,  ZSLOP_LE_I,  ZSLOP_GT_I,
                              ZSLOP_GE_I,  ZSLOP_OR,    ZSLOP_AND,   ZSLOP_EQ_F};
// The second number is also used as divisor and must not be 0. 7 / -2 and -7 / 2 have quotients
// between whole numbers and so tell rounding toward zero from rounding down. 0x7FFFFFFF with 8
// overflows: the sum wraps to 0x80000007 and the product to 0xFFFFFFF8.
const ZMDWORD kIntPairs[][2] = {{7, 0xFFFFFFFEu}, {0xFFFFFFF9u, 2}, {100000, 3},
                                {5, 5},           {0, 9},           {0x7FFFFFFF, 8}};

TEST_F(ZSLNativeTemplatesTest, IntegerBinaryOperationsOfEveryOperandKind) {
    // 14 operations, 6 pairs and 4 by 4 operand kinds make 1344 small programs, each translated
    // and run anew.
    for (int operation : kIntOperations)
        for (const auto &pair : kIntPairs)
            for (int xKind = 0; xKind < 4; ++xKind)
                for (int yKind = 0; yKind < 4; ++yKind) {
                    SCOPED_TRACE(testing::Message()
                                 << "operation " << operation << " x " << pair[0] << " kind " << xKind
                                 << ", y " << pair[1] << " kind " << yKind);
                    words.ClearCode();
                    // Each operand gets a slot of its own, 1 to 4, and the saved result goes to
                    // word 0, so no later store touches a value that is still compared at the end.
                    PushValue(xKind, pair[0], 1);
                    PushValue(yKind, pair[1], 2);
                    Op(static_cast<ZMDWORD>(operation));
                    SaveTop(0);
                    // The same once more with the result left on the stack.
                    PushValue(xKind, pair[0], 3);
                    PushValue(yKind, pair[1], 4);
                    Op(static_cast<ZMDWORD>(operation));
                    // The second result is still on the operand stack here, so the end of the run
                    // has to deliver it there wherever the template left it: in a register, in an
                    // x87 place or as a constant.
                    Op(ZSLOP_HALT);
                    ExpectSameRun();
                }
}

TEST_F(ZSLNativeTemplatesTest, FloatBinaryOperationsOfEveryOperandKind) {
    const int operations[] = {ZSLOP_ADD_F, ZSLOP_SUB_F, ZSLOP_MUL_F, ZSLOP_DIV_F, ZSLOP_MOD_F,
                              ZSLOP_LT_F,  ZSLOP_LE_F,  ZSLOP_GT_F,  ZSLOP_GE_F};
    // No second value is 0, as it also serves as divisor. The equal pair separates LT from LE and
    // GT from GE, and 0.1f and 1e10f / 3 have results that must be rounded to single precision.
    const float pairs[][2] = {{7.25f, -2.5f}, {-3.0f, 0.1f}, {1.5f, 1.5f}, {1e10f, 3.0f}};
    for (int operation : operations)
        for (const auto &pair : pairs)
            for (int xKind = 0; xKind < 5; ++xKind)
                for (int yKind = 0; yKind < 5; ++yKind) {
                    SCOPED_TRACE(testing::Message()
                                 << "operation " << operation << " x " << pair[0] << " kind " << xKind
                                 << ", y " << pair[1] << " kind " << yKind);
                    words.ClearCode();
                    // The kinds run to 4 here, one more than for ints, so that either operand or
                    // both may already lie on the x87 stack. With both there, the order of the two
                    // matters for subtraction, division and remainder.
                    PushFloat(xKind, pair[0], 1);
                    PushFloat(yKind, pair[1], 2);
                    Op(static_cast<ZMDWORD>(operation));
                    SaveTop(0);
                    PushFloat(xKind, pair[0], 3);
                    PushFloat(yKind, pair[1], 4);
                    Op(static_cast<ZMDWORD>(operation));
                    Op(ZSLOP_HALT);
                    ExpectSameRun();
                }
}

TEST_F(ZSLNativeTemplatesTest, UnaryOperationsAndConversionsOfEveryOperandKind) {
    const int intOperations[] = {ZSLOP_NOT_I, ZSLOP_NEG_I, ZSLOP_SHORT_TO_INT, ZSLOP_CHAR_TO_INT,
                                 ZSLOP_INT_TO_FLOAT};
    // 0xFFFFFF80 has the top bit set in its low byte and in its low half, 0x12348765 in the low
    // half but not in the low byte 0x65, so the two narrowing conversions are told apart.
    // 0x80000000 is its own negative, and 16777215, which is 2^24 - 1, still fits a float exactly.
    const ZMDWORD ints[] = {0, 1, 0xFFFFFF80u, 0x12348765u, 0x80000000u, 16777215};
    for (int operation : intOperations)
        for (ZMDWORD value : ints)
            for (int kind = 0; kind < 4; ++kind) {
                SCOPED_TRACE(testing::Message()
                             << "operation " << operation << " of " << value << " kind " << kind);
                words.ClearCode();
                PushValue(kind, value, 1);
                Op(static_cast<ZMDWORD>(operation));
                SaveTop(0);
                PushValue(kind, value, 2);
                Op(static_cast<ZMDWORD>(operation));
                Op(ZSLOP_HALT);
                ExpectSameRun();
            }
    const int floatOperations[] = {ZSLOP_NOT_F, ZSLOP_NEG_F, ZSLOP_FLOAT_TO_INT};
    // 2.7f and -2.7f distinguish cutting off the fraction (2) from rounding to nearest (3), for
    // both signs. 1e9f is large but still within the range of an int.
    const float floats[] = {0.0f, -0.0f, 2.7f, -2.7f, 1e9f, -0.5f, 123456.75f};
    for (int operation : floatOperations)
        for (float value : floats)
            for (int kind = 0; kind < 5; ++kind) {
                SCOPED_TRACE(testing::Message()
                             << "operation " << operation << " of " << value << " kind " << kind);
                words.ClearCode();
                PushFloat(kind, value, 1);
                Op(static_cast<ZMDWORD>(operation));
                SaveTop(0);
                PushFloat(kind, value, 2);
                Op(static_cast<ZMDWORD>(operation));
                Op(ZSLOP_HALT);
                ExpectSameRun();
            }
}

TEST_F(ZSLNativeTemplatesTest, AssignmentsAndStepsThroughEveryAddressKind) {
    const int intOperations[] = {ZSLOP_ADD_ASSIGN_I, ZSLOP_SUB_ASSIGN_I, ZSLOP_MUL_ASSIGN_I,
                                 ZSLOP_DIV_ASSIGN_I, ZSLOP_STORE,        ZSLOP_STORE_CHAR};
    const int steps[] = {ZSLOP_POST_INC_I, ZSLOP_PRE_INC_I, ZSLOP_POST_DEC_I, ZSLOP_PRE_DEC_I,
                         ZSLOP_POST_INC_F, ZSLOP_PRE_INC_F, ZSLOP_POST_DEC_F, ZSLOP_PRE_DEC_F};
    const int floatOperations[] = {ZSLOP_ADD_ASSIGN_F, ZSLOP_SUB_ASSIGN_F, ZSLOP_MUL_ASSIGN_F,
                                   ZSLOP_DIV_ASSIGN_F};
    // The address is data word 5 (word 0 for the first case: the data base
    // itself), by constant address, through ADDR_GLOBAL, ADDR_LOCAL, a
    // global holding it and the run-time stack.
    auto pushAddress = [this](int iKind, ZMDWORD iWord) {
        if (iKind == 0) {
            Op(ZSLOP_ADDR_GLOBAL, {iWord});
        } else if (iKind == 1) {
            Op(ZSLOP_ADDR_LOCAL, {iWord});
        } else {
            // For the last two kinds the address is first stored in word 9 and then loaded from
            // it. The operation thus gets its address from an ordinary variable and not directly
            // from an address operation. SWAP is needed because STORE expects the target address
            // below the value.
            Op(ZSLOP_ADDR_GLOBAL, {iWord});
            Op(ZSLOP_ADDR_GLOBAL, {9});
            Op(ZSLOP_SWAP);
            Op(ZSLOP_STORE);
            Op(ZSLOP_POP);
            Op(iKind == 2 ? ZSLOP_LOAD_GLOBAL : ZSLOP_LOAD_LOCAL, {9});
        }
    };
    for (ZMDWORD word : {0u, 5u})
        for (int addressKind = 0; addressKind < 4; ++addressKind)
            for (BOOL popped : {FALSE, TRUE}) {
                for (int operation : intOperations)
                    for (int valueKind = 0; valueKind < 4; ++valueKind) {
                        SCOPED_TRACE(testing::Message()
                                     << "operation " << operation << " word " << word << " address "
                                     << addressKind << " value " << valueKind << " popped " << popped);
                        words.ClearCode();
                        // The old value is 1000003, or 0xF4243, and the operand is -7. Division
                        // gives a quotient with a fraction, -142857 after cutting it off, and
                        // STORE_CHAR replaces just the low byte with 0xF9, which leaves 0xF42F9.
                        StoreGlobal(word, 1000003);
                        pushAddress(addressKind, word);
                        PushValue(valueKind, 0xFFFFFFF9u, 2);
                        Op(static_cast<ZMDWORD>(operation));
                        // With POP the result of the assignment is dropped and its effect on the
                        // word is what counts. Otherwise the result is saved in word 1 and
                        // compared as well.
                        if (popped)
                            Op(ZSLOP_POP);
                        else
                            SaveTop(1);
                        // Data word 0 is the data base: it must be back.
                        StoreGlobal(0, 0);
                        Op(ZSLOP_HALT);
                        ExpectSameRun();
                    }
                for (int operation : floatOperations)
                    for (int valueKind = 0; valueKind < 5; ++valueKind) {
                        SCOPED_TRACE(testing::Message()
                                     << "operation " << operation << " word " << word << " address "
                                     << addressKind << " value " << valueKind << " popped " << popped);
                        words.ClearCode();
                        // With 12.5 and -0.75 the sum 11.75, the difference 13.25 and the product
                        // -9.375 are exact in a float. The quotient -16.666... is not and has to
                        // be rounded the same way in both forms.
                        StoreGlobal(word, Bits(12.5f));
                        pushAddress(addressKind, word);
                        PushFloat(valueKind, -0.75f, 2);
                        Op(static_cast<ZMDWORD>(operation));
                        if (popped)
                            Op(ZSLOP_POP);
                        else
                            SaveTop(1);
                        Op(ZSLOP_HALT);
                        ExpectSameRun();
                    }
                for (int operation : steps) {
                    SCOPED_TRACE(testing::Message() << "step " << operation << " word " << word << " address "
                                                    << addressKind << " popped " << popped);
                    words.ClearCode();
                    const BOOL isFloat = operation == ZSLOP_POST_INC_F || operation == ZSLOP_PRE_INC_F ||
                                         operation == ZSLOP_POST_DEC_F || operation == ZSLOP_PRE_DEC_F;
                    // Float steps start from a float's bits, int steps from a plain number. The
                    // fraction in 2.25 shows that a float step adds or subtracts 1.0 and does not
                    // touch the bits as an int.
                    StoreGlobal(word, isFloat ? Bits(2.25f) : 41);
                    pushAddress(addressKind, word);
                    Op(static_cast<ZMDWORD>(operation));
                    if (popped)
                        Op(ZSLOP_POP);
                    else
                        SaveTop(1);
                    // Word 7 is written directly and then read back through its address. Both go
                    // through the data base, so a step that left a changed base behind would show
                    // here.
                    StoreGlobal(7, 0);
                    Op(ZSLOP_ADDR_GLOBAL, {7});
                    Op(ZSLOP_LOAD_INDIRECT);
                    Op(ZSLOP_HALT);
                    ExpectSameRun();
                }
            }
}

TEST_F(ZSLNativeTemplatesTest, IncrementOfDataWordZeroKeepsTheDataBase) {
    // ++g; on word 0, then a store to word 3 through the data base.
    Op(ZSLOP_ADDR_GLOBAL, {0});
    Op(ZSLOP_PRE_INC_I);
    Op(ZSLOP_POP);
    // If the increment of word 0 lost or altered the register that holds the data base, this store
    // would land somewhere else.
    StoreGlobal(3, 77);
    Op(ZSLOP_ADDR_GLOBAL, {0});
    Op(ZSLOP_LOAD_INDIRECT);
    Op(ZSLOP_HALT);
    ExpectSameRun();
    // Fixed numbers back up the comparison, which alone would also accept two runs that are wrong
    // in the same way. The data starts zeroed, so one increment gives 1.
    EXPECT_EQ(1u, native.data[0]);
    EXPECT_EQ(77u, native.data[3]);
}

TEST_F(ZSLNativeTemplatesTest, StackShufflesAndBlocks) {
    const Builder cases[] = {
        // Swap of every pairing of compile-time and run-time entries.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_NOP, {1});
            f.Op(ZSLOP_NOP, {2});
            f.Op(ZSLOP_SWAP);
        },
        [](ZSLNativeFixture &f) {
            // The barrier forces the values before it onto the run-time stack. The first SWAP then
            // meets one run-time and one compile-time entry, the second two run-time ones. Word 3
            // holds 16, so the stack goes from 1, 16 to 16, 1, then with the 5 to 16, 1, 5 and at
            // last to 16, 5, 1.
            f.Op(ZSLOP_NOP, {1});
            f.Barrier();
            f.Op(ZSLOP_LOAD_GLOBAL, {3});
            f.Op(ZSLOP_SWAP);
            f.Op(ZSLOP_NOP, {5});
            f.Barrier();
            f.Op(ZSLOP_SWAP);
        },
        // Duplicates of constants, words, registers and x87 values.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_NOP, {3});
            f.Op(ZSLOP_LOAD_GLOBAL, {0});
            f.Op(ZSLOP_ADDR_GLOBAL, {2});
            // The bits of 2.5f, 0x40200000, serve as a plain int here. Converted they give
            // 1075838976.0, which a float holds exactly, and the conversion leaves its result in
            // an x87 place.
            f.Op(ZSLOP_NOP, {Bits(2.5f)});
            f.Op(ZSLOP_INT_TO_FLOAT);
            // Copies the four waiting entries, one of each kind, in their order. The next line
            // copies the top two of the copies, which makes ten words in the end.
            f.Op(ZSLOP_DUP_BLOCK, {4});
            f.Op(ZSLOP_DUP_BLOCK, {2});
        },
        // Repeats of every kind, n = 0, 1 and more.
        [](ZSLNativeFixture &f) {
            for (ZMDWORD n : {0u, 1u, 3u}) {
                f.Op(ZSLOP_NOP, {9});
                f.Op(ZSLOP_REPEAT, {n});
                f.Op(ZSLOP_LOAD_LOCAL, {1});
                f.Op(ZSLOP_REPEAT, {n});
                f.Op(ZSLOP_ADDR_LOCAL, {1});
                f.Op(ZSLOP_REPEAT, {n});
                // The sum 2.5 is computed, not loaded, so the last REPEAT has to multiply a value
                // that lies on the x87 stack.
                f.Op(ZSLOP_NOP, {Bits(1.5f)});
                f.Op(ZSLOP_NOP, {Bits(1.0f)});
                f.Op(ZSLOP_ADD_F);
                f.Op(ZSLOP_REPEAT, {n});
            }
        },
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_NOP, {4});
            f.Barrier();
            f.Op(ZSLOP_REPEAT, {5});
        },
        // Load block of 0 to 6 words from every address kind.
        [](ZSLNativeFixture &f) {
            // Words 0 to 7 get 1, 4, 7 and so on up to 22, replacing what the loop around the
            // cases stored, so each word of a loaded block can be told from its neighbours.
            for (ZMDWORD w = 0; w < 8; ++w) {
                f.Op(ZSLOP_ADDR_GLOBAL, {w});
                f.Op(ZSLOP_NOP, {w * 3 + 1});
                f.Op(ZSLOP_STORE);
                f.Op(ZSLOP_POP);
            }
            for (ZMDWORD n = 0; n <= 6; ++n) {
                // The 77 lies under the address as a marker: it must still be there after the
                // block has been loaded, also with n = 0.
                f.Op(ZSLOP_NOP, {77});
                f.Op(ZSLOP_ADDR_GLOBAL, {1});
                f.Op(ZSLOP_LOAD_BLOCK, {n});
            }
        },
        // Pops of compile-time and run-time entries, merged.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_NOP, {1});
            f.Op(ZSLOP_NOP, {2});
            f.Barrier();
            // Above the barrier wait an x87 value and a data word. The three pops remove these two
            // and then the 2 on the run-time stack, so just the 1 remains. The x87 value must also
            // leave its register, not only the count of entries.
            f.Op(ZSLOP_NOP, {Bits(2.0f)});
            f.Op(ZSLOP_INT_TO_FLOAT);
            f.Op(ZSLOP_LOAD_GLOBAL, {1});
            f.Op(ZSLOP_POP);
            f.Op(ZSLOP_POP);
            f.Op(ZSLOP_POP);
        },
        // Switch and case of every kind.
        [](ZSLNativeFixture &f) {
            // Word 4 holds 4 * 5 + 1 = 21, so neither the case for 1 nor the one for 0 matches.
            // Control falls through to push 111 and then jumps over the 222.
            f.Op(ZSLOP_LOAD_GLOBAL, {4});
            f.Op(ZSLOP_SWITCH);
            int miss = f.Op(ZSLOP_CASE, {1, 0});
            int hit = f.Op(ZSLOP_CASE, {0, 0});
            f.Op(ZSLOP_NOP, {111});
            int done = f.Op(ZSLOP_JUMP, {0});
            f.Patch(miss, f.Here());
            f.Op(ZSLOP_NOP, {222});
            f.Patch(hit, f.Here());
            f.Patch(done, f.Here());
            f.Op(ZSLOP_NOP, {Bits(3.0f)});
            f.Op(ZSLOP_NOP, {Bits(0.0f)});
            f.Op(ZSLOP_ADD_F);
            // No CASE follows this SWITCH or the two after it. They check that a switch value is
            // taken from an x87 place, an address and a constant alike without disturbing what
            // lies below.
            f.Op(ZSLOP_SWITCH);
            f.Op(ZSLOP_ADDR_GLOBAL, {2});
            f.Op(ZSLOP_SWITCH);
            f.Op(ZSLOP_NOP, {5});
            f.Op(ZSLOP_SWITCH);
        },
        // Temporaries: the ring index is read once and kept.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_TEMP, {3});
            f.Op(ZSLOP_TEMP, {2});
            // Here TEMP has no operand of its own and finds its size on the stack, as the constant
            // pushed just before.
            f.Op(ZSLOP_NOP, {1});
            f.Op(ZSLOP_TEMP);
        },
        // Binds of constants and computed offsets.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_BIND_LOCAL, {2, 3});
            f.Op(ZSLOP_BIND_GLOBAL, {4, 6});
            // Word 0 is still zero, as the loop that fills the words starts at 1. The sum is 3,
            // but it is computed from a data word, so this bind does not get it as an inline
            // constant.
            f.Op(ZSLOP_LOAD_GLOBAL, {0});
            f.Op(ZSLOP_NOP, {3});
            f.Op(ZSLOP_ADD_I);
            f.Op(ZSLOP_BIND_GLOBAL, {8});
        },
        // Load at an offset.
        [](ZSLNativeFixture &f) {
            f.Op(ZSLOP_ADDR_GLOBAL, {2});
            f.Op(ZSLOP_LOAD_AT, {8});
            f.Barrier();
            f.Op(ZSLOP_ADDR_GLOBAL, {1});
            f.Op(ZSLOP_LOAD_AT, {4});
        },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The word code is shared by the whole loop and has to be emptied, or the next case would
        // be appended behind the HALT of the last one.
        words.ClearCode();
        // Data words 0 to 15 hold their index times 5 plus 1.
        for (ZMDWORD w = 1; w < 16; ++w)
            StoreGlobal(w, w * 5 + 1);
        ExpectSame(cases[i]);
    }
}

TEST_F(ZSLNativeTemplatesTest, CallsPassArgumentsOfEveryKindInTheCalleesFrame) {
    // main: arguments at frame words s + 2 + k, s = 20; the callee saves its
    // frame words 0 to 5 in globals 1 to 6 and returns word 0 plus 1.
    for (ZMDWORD w = 1; w < 16; ++w)
        StoreGlobal(w, w * 5 + 1);
    // The arguments come as a constant, an address, a data word, an x87 value and two direct
    // copies, in this order. Stored in words 22 to 27, they are the callee's frame words 0 to 5.
    Op(ZSLOP_NOP, {Bits(1.25f)});
    Op(ZSLOP_STORE_LOCAL, {22});
    Op(ZSLOP_ADDR_GLOBAL, {5});
    Op(ZSLOP_STORE_LOCAL, {23});
    Op(ZSLOP_LOAD_GLOBAL, {12});
    Op(ZSLOP_STORE_LOCAL, {24});
    PushFloatOnFpu(0.5f, 13);
    Op(ZSLOP_STORE_LOCAL, {25});
    // The two copy operations move a word into the frame without the operand stack: word 10, which
    // holds 51, becomes the callee's word 4, and word 11 with 56 becomes its word 5.
    Op(ZSLOP_COPY_LOCAL, {10, 26});
    Op(ZSLOP_COPY_GLOBAL_LOCAL, {11, 27});
    const int call = Op(ZSLOP_CALL, {20, 0});
    Op(ZSLOP_FREE_FRAME, {20});
    SaveTop(15);
    Op(ZSLOP_HALT);
    // The function is written after the main program's HALT, so it can be entered only through the
    // call, whose target is filled in next.
    FunctionStart();
    Patch(call, Here());
    for (ZMDWORD k = 0; k < 6; ++k) {
        // Saving the frame words in globals makes them comparable after the return, when the frame
        // itself is gone.
        Op(ZSLOP_LOAD_LOCAL, {k});
        SaveTop(1 + k);
    }
    Op(ZSLOP_LOAD_LOCAL, {0});
    Op(ZSLOP_NOP, {Bits(1.0f)});
    Op(ZSLOP_ADD_F);
    Op(ZSLOP_RETURN);
    ExpectSameRun(20);
    EXPECT_EQ(Bits(1.25f), native.data[1]);
    // The callee returned 1.25 + 1.0, and main saved that in word 15 after freeing the frame.
    EXPECT_EQ(Bits(2.25f), native.data[15]);
}

TEST_F(ZSLNativeTemplatesTest, ABlockLoadInACalledFunctionKeepsItsFrame) {
    for (ZMDWORD w = 1; w < 16; ++w)
        StoreGlobal(w, w * 5 + 1);
    const int call = Op(ZSLOP_CALL, {20, 0});
    Op(ZSLOP_FREE_FRAME, {20});
    Op(ZSLOP_HALT);
    FunctionStart();
    Patch(call, Here());
    Op(ZSLOP_ADDR_LOCAL, {0});
    // STORE pushes its operand 77 first and then writes it to the address waiting below, the
    // callee's frame word 0.
    Op(ZSLOP_STORE, {77});
    Op(ZSLOP_POP);
    Op(ZSLOP_ADDR_GLOBAL, {2});
    // Six words are enough for a block copy to be worth using. Such a copy on x86 takes esi as its
    // source pointer, the register that also holds the frame, so the frame has to be put back
    // afterwards.
    Op(ZSLOP_LOAD_BLOCK, {6});
    // The callee's frame word 0 read through esi afterwards.
    Op(ZSLOP_ADDR_LOCAL, {0});
    Op(ZSLOP_LOAD_INDIRECT);
    SaveTop(1);
    Op(ZSLOP_RETURN);
    ExpectSameRun(20);
    EXPECT_EQ(77u, native.data[1]);
}

TEST_F(ZSLNativeTemplatesTest, ARecursionThatExhaustsTheDataAreaEndsTheRun) {
    // f: global 1 += 1; f(); with frame extent 64.
    const int call = Op(ZSLOP_CALL, {2, 0});
    Op(ZSLOP_FREE_FRAME, {2});
    Op(ZSLOP_HALT);
    FunctionStart();
    const int function = Here();
    Patch(call, function);
    // The count goes up before the function calls itself, so global 1 ends as the number of levels
    // entered. Nothing ends the recursion but the size of the data area.
    Op(ZSLOP_ADDR_GLOBAL, {1});
    Op(ZSLOP_ADD_ASSIGN_I, {1});
    Op(ZSLOP_POP);
    Op(ZSLOP_CALL, {64, static_cast<ZMDWORD>(function)});
    Op(ZSLOP_FREE_FRAME, {64});
    Op(ZSLOP_RETURN);
    // The two runs are made by hand here, because ExpectSameRun asks for equal data words and the
    // levels reached may differ.
    ASSERT_TRUE(Translate());
    interpreted = Run(interpreter, words);
    native = Run(nativeMachine, translated);
    EXPECT_EQ(ZSL_STATE_DATA_EXHAUSTED, interpreted.state);
    EXPECT_EQ(ZSL_STATE_DATA_EXHAUSTED, native.state);
    // Native frames keep no saved words: 2 of every 66 words more fit.
    EXPECT_GE(native.data[1], interpreted.data[1]);
    // The interpreter needs 64 + 2 words a level and native code 64, so native code can go deeper
    // by a factor of 66 / 64, which is 1 + 1/32. For 3200 interpreted levels up to 3300 native
    // ones pass.
    EXPECT_LE(native.data[1], interpreted.data[1] + interpreted.data[1] / 32);
    // Guards the two checks above: runs that stopped at once with counts near 0 would satisfy them
    // as well.
    EXPECT_GT(interpreted.data[1], 100u);
}

TEST_F(ZSLNativeTemplatesTest, ByteCopiesAndComparisonsOfEverySize) {
    // The sizes cover nothing at all, less than a word, whole words and words with one to three
    // bytes left over: 23 bytes are five words and 3 bytes. The areas have eight words, or 32
    // bytes, so the largest size fits.
    for (ZMDWORD n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 12u, 13u, 16u, 20u, 23u}) {
        for (BOOL negated : {FALSE, TRUE})
            for (BOOL differ : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message()
                             << n << " bytes, negated " << negated << ", differ " << differ);
                words.ClearCode();
                for (ZMDWORD w = 0; w < 8; ++w) {
                    // The four bytes of a word differ from each other and change from word to
                    // word: the third word is 0x0306090C. A copy or comparison at a wrong offset
                    // is therefore noticed.
                    StoreGlobal(20 + w, 0x01020304u * (w + 1));
                    StoreGlobal(40 + w, 0x01020304u * (w + 1));
                }
                // With n = 0 there is no last byte to change, and the two areas count as equal in
                // both passes.
                if (differ && n > 0) {
                    // The last byte of the n.
                    Op(ZSLOP_ADDR_GLOBAL, {40});
                    Op(ZSLOP_NOP, {n - 1});
                    Op(ZSLOP_ADD_I);
                    // The bytes of the pattern are at most 4 * 8 = 32, so 0x55 is sure to differ
                    // from whatever byte it replaces.
                    Op(ZSLOP_NOP, {0x55});
                    Op(ZSLOP_STORE_CHAR);
                    Op(ZSLOP_POP);
                }
                Op(ZSLOP_ADDR_GLOBAL, {20});
                Op(ZSLOP_ADDR_GLOBAL, {40});
                Op(ZSLOP_COMPARE_BYTES, {n});
                // The negation directly after the comparison gives the translator the chance to
                // treat the two as one, and the saved result must be the same either way.
                if (negated)
                    Op(ZSLOP_NOT_I);
                SaveTop(1);
                // The same from the run-time stack and from data words.
                Op(ZSLOP_ADDR_GLOBAL, {40});
                Op(ZSLOP_ADDR_GLOBAL, {20});
                Barrier();
                Op(ZSLOP_COMPARE_BYTES, {n});
                SaveTop(2);
                Op(ZSLOP_ADDR_GLOBAL, {60});
                Op(ZSLOP_ADDR_GLOBAL, {40});
                Op(ZSLOP_COPY_BYTES, {n});
                // COPY_BYTES leaves an address on the stack, and reading through it checks that
                // this address is right and not only the copied bytes.
                Op(ZSLOP_LOAD_INDIRECT);
                SaveTop(3);
                // The two addresses are put into words 4 and 5 and loaded from there, so this copy
                // gets its operands from variables instead of address operations.
                Op(ZSLOP_ADDR_GLOBAL, {70});
                SaveTop(4);
                Op(ZSLOP_ADDR_GLOBAL, {20});
                SaveTop(5);
                Op(ZSLOP_LOAD_GLOBAL, {4});
                Op(ZSLOP_LOAD_GLOBAL, {5});
                Op(ZSLOP_COPY_BYTES, {n});
                Op(ZSLOP_POP);
                Op(ZSLOP_HALT);
                ExpectSameRun();
            }
    }
}

TEST_F(ZSLNativeTemplatesTest, JumpsOnEveryConditionKind) {
    const int jumps[] = {ZSLOP_JUMP_IF_TRUE, ZSLOP_JUMP_IF_FALSE};
    for (int jump : jumps)
        for (int kind = 0; kind < 5; ++kind)
            for (ZMDWORD value : {0u, 1u, 0x80u}) {
                SCOPED_TRACE(testing::Message() << "jump " << jump << " kind " << kind << " value " << value);
                words.ClearCode();
                // Values waiting below the condition: a register, a word and
                // an x87 value.
                Op(ZSLOP_ADDR_GLOBAL, {3});
                Op(ZSLOP_LOAD_GLOBAL, {2});
                PushFloatOnFpu(1.5f, 6);
                // As a float the condition is 2.0 or 0.0. The jump tests the word for being zero,
                // and the bits of 0.0 are all zero, so the same rule works for both.
                if (kind == 4)
                    PushFloatOnFpu(value ? 2.0f : 0.0f, 7);
                else
                    PushValue(kind, value, 8);
                const int at = Op(static_cast<ZMDWORD>(jump), {0});
                // Runs only when the jump is not taken, so word 1 records the path: 10 for falling
                // through and 0 for the jump.
                StoreGlobal(1, 10);
                Patch(at, Here());
                // After the join both paths must have the waiting values in the same places. The
                // 1.5 is added to word 2's value, still zero, and saved as 1.5, while the address
                // of word 3 stays on the stack.
                Op(ZSLOP_ADD_F);
                SaveTop(4);
                Op(ZSLOP_HALT);
                ExpectSameRun();
            }
}

TEST_F(ZSLNativeTemplatesTest, ComparisonsMergedWithJumps) {
    const int comparisons[] = {ZSLOP_EQ_I, ZSLOP_NE_I, ZSLOP_LT_I, ZSLOP_LE_I, ZSLOP_GT_I,
                               ZSLOP_GE_I, ZSLOP_LT_F, ZSLOP_LE_F, ZSLOP_GT_F, ZSLOP_GE_F};
    for (BOOL fcomip : {FALSE, TRUE}) {
        // The feature bit chooses how float comparisons are translated. The old state is kept so
        // that the bit can be put back after the inner loops, as the setting reaches beyond this
        // test.
        const ZMDWORD features = YxGetProcessorFeatures();
        YxModifyProcessorFeatures(fcomip ? 0x8000 : 0, fcomip ? 0 : 0x8000);
        for (int comparison : comparisons)
            for (int jump : {ZSLOP_JUMP_IF_TRUE, ZSLOP_JUMP_IF_FALSE})
                for (int xKind = 0; xKind < 5; ++xKind)
                    for (int yKind = 0; yKind < 5; ++yKind)
                        for (float delta : {-1.0f, 0.0f, 1.0f}) {
                            const BOOL isFloat = comparison == ZSLOP_LT_F || comparison == ZSLOP_LE_F ||
                                                 comparison == ZSLOP_GT_F || comparison == ZSLOP_GE_F;
                            // Kind 4 is a float on the x87 stack and has no counterpart for int
                            // comparisons.
                            if (!isFloat && (xKind == 4 || yKind == 4))
                                continue;
                            SCOPED_TRACE(testing::Message()
                                         << "fcomip " << fcomip << " comparison " << comparison << " jump "
                                         << jump << " kinds " << xKind << yKind << " delta " << delta);
                            words.ClearCode();
                            // Word 2 is read here while it is still 0, and the second operand may
                            // be written to the same word later. The waiting value must stay the 0
                            // read now. It is saved last, in word 5, where a value fetched too
                            // late would show.
                            Op(ZSLOP_LOAD_GLOBAL, {2});
                            PushFloatOnFpu(0.25f, 6);
                            if (isFloat) {
                                PushFloat(xKind, 5.0f, 1);
                                PushFloat(yKind, 5.0f + delta, 2);
                            } else {
                                PushValue(xKind, 5, 1);
                                PushValue(yKind, static_cast<ZMDWORD>(5 + static_cast<int>(delta)), 2);
                            }
                            Op(static_cast<ZMDWORD>(comparison));
                            const int branch = Op(static_cast<ZMDWORD>(jump), {0});
                            // Marks the path on which the jump is not taken. With 5 and 6, LT_I is
                            // true, so JUMP_IF_TRUE skips this store and word 3 stays 0.
                            StoreGlobal(3, 30);
                            Patch(branch, Here());
                            // The 0.25 that waited through comparison and jump is used only after
                            // the join. It must have survived on both paths, and 1.25 goes to word
                            // 4.
                            Op(ZSLOP_NOP, {Bits(1.0f)});
                            Op(ZSLOP_ADD_F);
                            SaveTop(4);
                            SaveTop(5);
                            Op(ZSLOP_HALT);
                            ExpectSameRun();
                        }
        // Puts back only the bit that was changed. If it was set before, the first argument is
        // 0x8000 and the second 0, otherwise the other way round.
        YxModifyProcessorFeatures(features & 0x8000, ~features & 0x8000);
    }
}

TEST_F(ZSLNativeTemplatesTest, FloatComparisonsWithNaNGiveZeroInBothSequences) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (BOOL fcomip : {FALSE, TRUE}) {
        const ZMDWORD features = YxGetProcessorFeatures();
        YxModifyProcessorFeatures(fcomip ? 0x8000 : 0, fcomip ? 0 : 0x8000);
        for (int comparison : {ZSLOP_LT_F, ZSLOP_LE_F, ZSLOP_GT_F, ZSLOP_GE_F})
            for (BOOL nanFirst : {FALSE, TRUE})
                for (BOOL merged : {FALSE, TRUE}) {
                    SCOPED_TRACE(testing::Message() << "fcomip " << fcomip << " comparison " << comparison);
                    words.ClearCode();
                    // One operand comes from a data word and the other from the x87 stack, and
                    // nanFirst decides which of them is the NaN. Adding 0.0 on the way to the x87
                    // stack leaves a NaN a NaN.
                    PushFloat(1, nanFirst ? nan : 1.0f, 1);
                    PushFloat(4, nanFirst ? 1.0f : nan, 2);
                    Op(static_cast<ZMDWORD>(comparison));
                    if (merged) {
                        const int branch = Op(ZSLOP_JUMP_IF_TRUE, {0});
                        StoreGlobal(3, 30);
                        Patch(branch, Here());
                    } else {
                        SaveTop(3);
                    }
                    Op(ZSLOP_HALT);
                    ExpectSameRun();
                    // An ordered comparison with a NaN is false. Merged with the jump, this means
                    // that the jump is not taken and the store of 30 runs. Otherwise the saved
                    // result is 0.
                    EXPECT_EQ(merged ? 30u : 0u, native.data[3]);
                }
        YxModifyProcessorFeatures(features & 0x8000, ~features & 0x8000);
    }
    words.ClearCode();
    // The counterpart to the NaN cases: an ordinary true comparison has to give 1, so code that
    // returned 0 for everything would not pass.
    PushFloat(0, 2.0f, 1);
    PushFloat(0, 1.0f, 2);
    Op(ZSLOP_GT_F);
    SaveTop(3);
    Op(ZSLOP_HALT);
    ExpectSameRun();
    EXPECT_EQ(1u, native.data[3]);
}

// Float updates of one word in a row work on a copy of it on the x87
// stack: at the float range's edges (infinity, denormals, NaN) and with
// every kind of write or path between them, the words stay the
// interpreter's.
TEST_F(ZSLNativeTemplatesTest, FloatUpdatesInARowMatchTheInterpreterAtTheRangesEdges) {
    const float infinity = std::numeric_limits<float>::infinity();
    // The updates take the first and the second operand by turns.
    struct Series {
        float start;
        int operation;
        float first;
        float second;
    };
    // 3e38 + 3e38 is beyond the largest float, about 3.4e38, and has to become infinity, although
    // an x87 register would hold 6e38 and return to 3e38 with the next update. In the same way
    // 1e-40 must lose precision as a denormal, and 1e-50 must become 0 and stay 0 when multiplied
    // by 1e20.
    const Series series[] = {
        {3e38f, ZSLOP_ADD_ASSIGN_F, 3e38f, -3e38f},  // infinite, then the x87's range would come back
        {-3e38f, ZSLOP_SUB_ASSIGN_F, 3e38f, -3e38f}, // minus infinity
        {1e-30f, ZSLOP_MUL_ASSIGN_F, 1e-10f, 1e10f}, // a denormal, then normal again
        {1e-30f, ZSLOP_DIV_ASSIGN_F, 1e10f, 1e-10f}, // the same by division
        {1e-30f, ZSLOP_MUL_ASSIGN_F, 1e-20f, 1e20f}, // zero
        {infinity, ZSLOP_SUB_ASSIGN_F, 1e38f, -1e38f}, {0.0f, ZSLOP_MUL_ASSIGN_F, infinity, 1.0f}, // NaN
        {-0.0f, ZSLOP_ADD_ASSIGN_F, -0.0f, -0.0f},     {1.5f, ZSLOP_ADD_ASSIGN_F, 0.1f, -0.3f},
    };
    constexpr ZMDWORD kWord = 5;
    // What comes between two updates of word 5: nothing, writes of the word
    // through an address of its own or through a frame address that is the
    // same (the frame is the data area in main), a read, an update of
    // another word, a step, a jump target.
    const std::function<void()> between[] = {
        [] {},
        [this] { StoreGlobal(kWord, Bits(-2.0f)); },
        [this] {
            Op(ZSLOP_ADDR_LOCAL, {kWord});
            Op(ZSLOP_NOP, {Bits(4.0f)});
            Op(ZSLOP_STORE);
            Op(ZSLOP_POP);
        },
        [this] {
            // A read between two updates must see the value rounded to a float, as the interpreter
            // stored it, and not the wider one in the register. Multiplying by 1.0 does not change
            // it.
            Op(ZSLOP_LOAD_GLOBAL, {kWord});
            Op(ZSLOP_NOP, {Bits(1.0f)});
            Op(ZSLOP_MUL_F);
            SaveTop(kScratch);
        },
        [this] {
            // Word 6 is another variable, so this update must leave the copy of word 5 intact
            // while it needs room on the x87 stack itself.
            Op(ZSLOP_ADDR_GLOBAL, {6});
            Op(ZSLOP_LOAD_GLOBAL, {kScratch + 2});
            Op(ZSLOP_NEG_F);
            Op(ZSLOP_ADD_ASSIGN_F);
            Op(ZSLOP_POP);
        },
        [this] {
            // The frame address names the same word 5 by another base. If the two addresses were
            // taken for different words, this update would work on a stale value or be overwritten
            // by the next one.
            Op(ZSLOP_ADDR_LOCAL, {kWord});
            Op(ZSLOP_LOAD_GLOBAL, {kScratch + 2});
            Op(ZSLOP_NEG_F);
            Op(ZSLOP_ADD_ASSIGN_F);
            Op(ZSLOP_POP);
        },
        [this] {
            Op(ZSLOP_ADDR_GLOBAL, {kWord});
            Op(ZSLOP_PRE_INC_F);
            Op(ZSLOP_POP);
        },
        [this] { Barrier(); },
    };
    for (const Series &s : series)
        for (size_t k = 0; k < std::size(between); ++k) {
            SCOPED_TRACE(testing::Message()
                         << "start " << s.start << " operation " << s.operation << " between " << k);
            words.ClearCode();
            StoreGlobal(kWord, Bits(s.start));
            StoreGlobal(kScratch + 2, Bits(s.first));
            StoreGlobal(kScratch + 3, Bits(s.second));
            // Four updates use the operands from words 18, 19, 18 and 19. What comes between runs
            // three times, so a copy kept in a register has to be given up and fetched again more
            // than once.
            for (ZMDWORD update = 0; update < 4; ++update) {
                if (update > 0)
                    between[k]();
                Op(ZSLOP_ADDR_GLOBAL, {kWord});
                // The operand is on the x87 stack.
                Op(ZSLOP_LOAD_GLOBAL, {kScratch + 2 + update % 2});
                Op(ZSLOP_NOP, {Bits(0.0f)});
                Op(ZSLOP_ADD_F);
                Op(static_cast<ZMDWORD>(s.operation));
                Op(ZSLOP_POP);
            }
            // Reading the word once more after the last update checks what a later load gets, in
            // addition to what the word itself holds at the end.
            Op(ZSLOP_LOAD_GLOBAL, {kWord});
            SaveTop(kScratch + 4);
            Op(ZSLOP_HALT);
            ExpectSameRun();
        }
}

} // namespace
