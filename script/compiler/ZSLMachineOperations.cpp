// The handlers of the word-code operations. Integers wrap around through
// unsigned arithmetic; every float operation is one IEEE single operation,
// so that machine code doing the same on the processor gives the same bits.

#include "script/compiler/ZSLMachine.h"

#include "script/compiler/ZSLDeclarationText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The operand stack holds raw words, so F and W change the type and keep the bits: F(0x3F800000)
// is 1.0f.
float F(ZMDWORD iWord) {
    return std::bit_cast<float>(iWord);
}
ZMDWORD W(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}
int I(ZMDWORD iWord) {
    return static_cast<int>(iWord);
}
ZMDWORD *At(ZMDWORD iAddress) {
    return reinterpret_cast<ZMDWORD *>(iAddress);
}
// A word at any address: texts hand out the addresses of their characters.
ZMDWORD LoadWord(ZMDWORD iAddress) {
    ZMDWORD word;
    std::memcpy(&word, reinterpret_cast<const void *>(iAddress), sizeof(word));
    return word;
}
ZMDWORD Address(const void *iPointer) {
    return reinterpret_cast<ZMDWORD>(iPointer);
}

// No process maps the lowest 64 KiB: an address there is a null reference
// or text, or such an address plus an offset, and reaching through it would
// end the host rather than the run.
bool InNullPage(ZMDWORD iAddress) {
    return iAddress < 0x10000u;
}

// Division and remainder whose result C++ leaves undefined.
bool DivisionFaults(ZMDWORD iDividend, ZMDWORD iDivisor) {
    return iDivisor == 0 || (iDividend == 0x80000000u && iDivisor == 0xFFFFFFFFu);
}

// x, y → f(x, y).
template <class Function> void Binary(ZMDWORD *&ioTop, Function iFunction) {
    // The top word is the right operand: 7 then 3 under subtraction leaves 4, one word where two
    // were.
    ZMDWORD y = *--ioTop;
    ioTop[-1] = iFunction(ioTop[-1], y);
}

// a, v → w: the word at a := f(word at a, v); w := that word.
template <class Function> void Assign(ZMDWORD *&ioTop, Function iFunction) {
    ZMDWORD v = *--ioTop;
    ZMDWORD *a = At(ioTop[-1]);
    *a = iFunction(*a, v);
    ioTop[-1] = *a;
}

// a → the old word at a (Post) or the new one: the word at a := f(word at a).
template <bool Post, class Function> void Step(ZMDWORD *&ioTop, Function iFunction) {
    ZMDWORD *a = At(ioTop[-1]);
    ZMDWORD old = *a;
    *a = iFunction(old);
    ioTop[-1] = Post ? old : *a;
}

// x → f(x).
template <class Function> void Unary(ZMDWORD *&ioTop, Function iFunction) {
    ioTop[-1] = iFunction(ioTop[-1]);
}

} // namespace

// One-line handlers: x and y are the operands (for the assignments the word
// at a and v, for the steps the word at a), the expression the new word.
#define ZSL_UNARY(result)                                                                                    \
    [](ZSLMachine &m, ZMDWORD) { Unary(m.m_StackTop, [](ZMDWORD x) -> ZMDWORD { return result; }); }
// The lambdas capture nothing, so they convert to ZSLHandler, and they may reach private members
// only because the macros expand inside a member function. Comparisons come out as the words 0 and
// 1.
#define ZSL_BINARY(result)                                                                                   \
    [](ZSLMachine &m, ZMDWORD) {                                                                             \
        Binary(m.m_StackTop, [](ZMDWORD x, ZMDWORD y) -> ZMDWORD { return result; });                        \
    }
#define ZSL_ASSIGN(result)                                                                                   \
    [](ZSLMachine &m, ZMDWORD) {                                                                             \
        Assign(m.m_StackTop, [](ZMDWORD x, ZMDWORD y) -> ZMDWORD { return result; });                        \
    }
#define ZSL_STEP(post, result)                                                                               \
    [](ZSLMachine &m, ZMDWORD) { Step<post>(m.m_StackTop, [](ZMDWORD x) -> ZMDWORD { return result; }); }
// Integer division and remainder of the dividend by the top word: the run
// ends instead of dividing by 0 or -2147483648 by -1.
#define ZSL_DIVIDE(handler, dividend, result)                                                                \
    [](ZSLMachine &m, ZMDWORD iOperation) {                                                                  \
        if (DivisionFaults(dividend, m.m_StackTop[-1]))                                                      \
            return m.Stop(ZSL_STATE_DIVIDE_FAULT);                                                           \
        handler(result)(m, iOperation);                                                                      \
    }

// The handler, unless the address at that depth of the operand stack (1 the
// top) lies in the null page: then the run ends there.
#define ZSL_THROUGH(depth, handler)                                                                          \
    [](ZSLMachine &m, ZMDWORD iOperation) {                                                                  \
        if (InNullPage(m.m_StackTop[-(depth)]))                                                              \
            return m.Stop(ZSL_STATE_NULL_ADDRESS);                                                           \
        handler(m, iOperation);                                                                              \
    }
// Depths count from the stack before the handler pops anything; a run stopped here leaves its
// operands in place.
#define ZSL_THROUGH_BOTH(first, second, handler)                                                             \
    [](ZSLMachine &m, ZMDWORD iOperation) {                                                                  \
        if (InNullPage(m.m_StackTop[-(first)]) || InNullPage(m.m_StackTop[-(second)]))                       \
            return m.Stop(ZSL_STATE_NULL_ADDRESS);                                                           \
        handler(m, iOperation);                                                                              \
    }
// The assignments and steps reach the word at their address operand.
#define ZSL_ASSIGN_AT(result) ZSL_THROUGH(2, ZSL_ASSIGN(result))
#define ZSL_STEP_AT(post, result) ZSL_THROUGH(1, ZSL_STEP(post, result))

// Fills the table that Run indexes by operation number. Handlers find their inline operands
// already pushed, the last one on top. A body passed to ZSL_THROUGH or ZSL_THROUGH_BOTH must keep
// its commas inside parentheses, as the preprocessor would otherwise split it into more arguments.
void ZSLMachine::InitHandlers() {
    ZSLHandler *h = m_Handlers;

    h[ZSLOP_STORE] = ZSL_THROUGH(
        2, [](ZSLMachine &m, ZMDWORD) { Assign(m.m_StackTop, [](ZMDWORD, ZMDWORD v) { return v; }); });
    // Only one byte is written, and what stays on the stack is that byte sign-extended: storing
    // 0x1FF writes 0xFF and leaves -1.
    h[ZSLOP_STORE_CHAR] = ZSL_THROUGH(2, [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD v = m.Pop();
        auto *a = reinterpret_cast<int8_t *>(m.Top());
        *a = static_cast<int8_t>(v);
        m.Top() = static_cast<ZMDWORD>(static_cast<int>(*a));
    });
    // Operand words attached to it stay on the stack, so it can also serve to push constants.
    h[ZSLOP_NOP] = [](ZSLMachine &, ZMDWORD) {};
    h[ZSLOP_LOAD_LOCAL] = [](ZSLMachine &m, ZMDWORD) { m.Top() = *m.Frame(m.Top()); };
    h[ZSLOP_LOAD_GLOBAL] = [](ZSLMachine &m, ZMDWORD) { m.Top() = *m.DataWord(m.Top()); };
    // The index lies on top of the value; unlike ZSLOP_STORE this leaves neither.
    h[ZSLOP_STORE_LOCAL] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD i = m.Pop();
        *m.Frame(i) = m.Pop();
    };
    h[ZSLOP_COPY_LOCAL] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD j = m.Pop();
        *m.Frame(j) = *m.Frame(m.Pop());
    };
    h[ZSLOP_COPY_GLOBAL_LOCAL] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD j = m.Pop();
        *m.Frame(j) = *m.DataWord(m.Pop());
    };
    h[ZSLOP_POP] = [](ZSLMachine &m, ZMDWORD) { m.Pop(); };
    h[ZSLOP_LOAD_INDIRECT] = ZSL_THROUGH(1, [](ZSLMachine &m, ZMDWORD) { m.Top() = LoadWord(m.Top()); });
    // The sum is what gets read, so the sum is tested, not the base: base 0 with offset 8 ends the
    // run. The addition wraps, which lets an offset be negative.
    h[ZSLOP_LOAD_AT] = [](ZSLMachine &m, ZMDWORD) {
        if (InNullPage(m.m_StackTop[-2] + m.m_StackTop[-1]))
            return m.Stop(ZSL_STATE_NULL_ADDRESS);
        Binary(m.m_StackTop, [](ZMDWORD a, ZMDWORD b) { return LoadWord(a + b); });
    };
    h[ZSLOP_SWAP] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD y = m.m_StackTop[-1];
        m.m_StackTop[-1] = m.m_StackTop[-2];
        m.m_StackTop[-2] = y;
    };
    // With n = 2 the stack 1 2 3 becomes 1 2 3 2 3; the two ranges touch but do not overlap.
    h[ZSLOP_DUP_BLOCK] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD n = m.Pop();
        memcpy(m.m_StackTop, m.m_StackTop - n, 4 * n);
        m.m_StackTop += n;
    };
    // The value itself stays, so n = 3 leaves four of it and n = 0 one.
    h[ZSLOP_REPEAT] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD n = m.Pop();
        ZMDWORD v = m.Top();
        for (; n > 0; --n)
            m.Push(v);
    };
    // There is one switch word: another SWITCH replaces it for the CASE operations that run after
    // it.
    h[ZSLOP_SWITCH] = [](ZSLMachine &m, ZMDWORD) { m.m_Switch = m.Pop(); };
    // Makes local word i a reference slot: with i = 4 and 1 beneath it, word 4 receives the
    // address of word 5, which also stays on the stack.
    h[ZSLOP_BIND_LOCAL] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD i = m.Pop();
        ZMDWORD p = Address(m.Frame(i + m.Top()));
        *m.Frame(i) = p;
        m.Top() = p;
    };
    h[ZSLOP_BIND_GLOBAL] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD i = m.Pop();
        ZMDWORD p = Address(m.DataWord(i + m.Top()));
        *m.DataWord(i) = p;
        m.Top() = p;
    };
    // A block starts at word 511 at the latest, so up to 514 words fit the ring's 1025. After
    // index 510 and a size of 4 the next block starts at 514 & 511 = 2, over older scratch words.
    h[ZSLOP_TEMP] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD k = m.m_RingIndex & 511;
        m.m_RingIndex = k + m.Top();
        m.Top() = Address(m.m_Ring + k);
    };
    // The count is in words. It takes memmove because the source may lie in the operand stack
    // itself and overlap the destination.
    h[ZSLOP_LOAD_BLOCK] = ZSL_THROUGH(2, [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD n = m.Pop();
        const ZMDWORD *a = At(m.Pop());
        memmove(m.m_StackTop, a, 4 * n);
        m.m_StackTop += n;
    });
    // Here the count is in bytes, with the source under it and the destination deepest; the
    // destination address stays as the result. A null-page address ends the run even when n is 0.
    h[ZSLOP_COPY_BYTES] = ZSL_THROUGH_BOTH(3, 2, [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD n = m.Pop();
        ZMDWORD s = m.Pop();
        memmove(At(m.Top()), At(s), n);
    });
    // Equality of bytes, not of values: the floats 0.0 and -0.0 differ here, though ZSLOP_EQ_F
    // calls them equal.
    h[ZSLOP_COMPARE_BYTES] = ZSL_THROUGH_BOTH(3, 2, [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD n = m.Pop();
        ZMDWORD b = m.Pop();
        m.Top() = memcmp(At(m.Top()), At(b), n) == 0;
    });
    h[ZSLOP_ADDR_LOCAL] = [](ZSLMachine &m, ZMDWORD) { m.Top() = Address(m.Frame(m.Top())); };
    h[ZSLOP_ADDR_GLOBAL] = [](ZSLMachine &m, ZMDWORD) { m.Top() = Address(m.DataWord(m.Top())); };

    h[ZSLOP_ADD_ASSIGN_I] = ZSL_ASSIGN_AT(x + y);
    h[ZSLOP_ADD_ASSIGN_F] = ZSL_ASSIGN_AT(W(F(x) + F(y)));
    h[ZSLOP_SUB_ASSIGN_I] = ZSL_ASSIGN_AT(x - y);
    h[ZSLOP_SUB_ASSIGN_F] = ZSL_ASSIGN_AT(W(F(x) - F(y)));
    h[ZSLOP_MUL_ASSIGN_I] = ZSL_ASSIGN_AT(x * y);
    h[ZSLOP_MUL_ASSIGN_F] = ZSL_ASSIGN_AT(W(F(x) * F(y)));
    // The null-page test has to be the outer one, because the fault test already reads the
    // dividend through the address.
    h[ZSLOP_DIV_ASSIGN_I] = ZSL_THROUGH(2, ZSL_DIVIDE(ZSL_ASSIGN, *At(m.m_StackTop[-2]), I(x) / I(y)));
    // Float division does not end the run: by 0 it gives an infinity or NaN.
    h[ZSLOP_DIV_ASSIGN_F] = ZSL_ASSIGN_AT(W(F(x) / F(y)));

    h[ZSLOP_ADD_I] = ZSL_BINARY(x + y);
    h[ZSLOP_ADD_F] = ZSL_BINARY(W(F(x) + F(y)));
    h[ZSLOP_SUB_I] = ZSL_BINARY(x - y);
    h[ZSLOP_SUB_F] = ZSL_BINARY(W(F(x) - F(y)));
    h[ZSLOP_MUL_I] = ZSL_BINARY(x * y);
    h[ZSLOP_MUL_F] = ZSL_BINARY(W(F(x) * F(y)));
    // The result takes the dividend's sign: -7 by 3 leaves -1.
    h[ZSLOP_MOD_I] = ZSL_DIVIDE(ZSL_BINARY, m.m_StackTop[-2], I(x) % I(y));
    h[ZSLOP_MOD_F] = ZSL_BINARY(W(fmodf(F(x), F(y))));
    h[ZSLOP_DIV_I] = ZSL_DIVIDE(ZSL_BINARY, m.m_StackTop[-2], I(x) / I(y));
    h[ZSLOP_DIV_F] = ZSL_BINARY(W(F(x) / F(y)));

    h[ZSLOP_POST_INC_I] = ZSL_STEP_AT(true, x + 1);
    h[ZSLOP_POST_INC_F] = ZSL_STEP_AT(true, W(F(x) + 1.0f));
    h[ZSLOP_PRE_INC_I] = ZSL_STEP_AT(false, x + 1);
    h[ZSLOP_PRE_INC_F] = ZSL_STEP_AT(false, W(F(x) + 1.0f));
    h[ZSLOP_POST_DEC_I] = ZSL_STEP_AT(true, x - 1);
    h[ZSLOP_POST_DEC_F] = ZSL_STEP_AT(true, W(F(x) - 1.0f));
    h[ZSLOP_PRE_DEC_I] = ZSL_STEP_AT(false, x - 1);
    h[ZSLOP_PRE_DEC_F] = ZSL_STEP_AT(false, W(F(x) - 1.0f));

    h[ZSLOP_EQ_I] = ZSL_BINARY(x == y);
    // NaN is unequal even to itself, and in the four ordered float tests below it gives 0, so
    // ZSLOP_GE_F is not the negation of ZSLOP_LT_F.
    h[ZSLOP_EQ_F] = ZSL_BINARY(F(x) == F(y));
    h[ZSLOP_NE_I] = ZSL_BINARY(x != y);
    // Words are unsigned, so without the casts -1 would rank above 1.
    h[ZSLOP_LT_I] = ZSL_BINARY(I(x) < I(y));
    h[ZSLOP_LT_F] = ZSL_BINARY(F(x) < F(y));
    h[ZSLOP_LE_I] = ZSL_BINARY(I(x) <= I(y));
    h[ZSLOP_LE_F] = ZSL_BINARY(F(x) <= F(y));
    h[ZSLOP_GT_I] = ZSL_BINARY(I(x) > I(y));
    h[ZSLOP_GT_F] = ZSL_BINARY(F(x) > F(y));
    h[ZSLOP_GE_I] = ZSL_BINARY(I(x) >= I(y));
    h[ZSLOP_GE_F] = ZSL_BINARY(F(x) >= F(y));
    h[ZSLOP_NOT_I] = ZSL_UNARY(x == 0);
    // Separate from ZSLOP_NOT_I because -0.0 is the word 0x80000000, zero only as a float.
    h[ZSLOP_NOT_F] = ZSL_UNARY(F(x) == 0.0f);
    h[ZSLOP_NEG_I] = ZSL_UNARY(0u - x);
    h[ZSLOP_NEG_F] = ZSL_UNARY(W(-F(x)));
    h[ZSLOP_OR] = ZSL_BINARY(x != 0 || y != 0);
    h[ZSLOP_AND] = ZSL_BINARY(x != 0 && y != 0);

    h[ZSLOP_JUMP] = [](ZSLMachine &m, ZMDWORD) { m.JumpTo(m.Pop()); };
    h[ZSLOP_JUMP_IF_TRUE] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD t = m.Pop();
        if (m.Pop() != 0)
            m.JumpTo(t);
    };
    h[ZSLOP_JUMP_IF_FALSE] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD t = m.Pop();
        if (m.Pop() == 0)
            m.JumpTo(t);
    };
    // A mismatch falls through to the next operation with m_Switch kept, so CASE operations can
    // follow one another.
    h[ZSLOP_CASE] = [](ZSLMachine &m, ZMDWORD) {
        ZMDWORD t = m.Pop();
        if (m.Pop() == m.m_Switch)
            m.JumpTo(t);
    };

    h[ZSLOP_FLOAT_TO_INT] = ZSL_UNARY(static_cast<ZMDWORD>(ZSLTruncate(F(x))));
    // Larger ints may be rounded: 16777217 becomes 16777216.
    h[ZSLOP_INT_TO_FLOAT] = ZSL_UNARY(W(static_cast<float>(I(x))));
    h[ZSLOP_SHORT_TO_INT] = ZSL_UNARY(static_cast<ZMDWORD>(static_cast<int16_t>(x)));
    h[ZSLOP_CHAR_TO_INT] = ZSL_UNARY(static_cast<ZMDWORD>(static_cast<int8_t>(x)));

    h[ZSLOP_CALL] = [](ZSLMachine &m, ZMDWORD) { m.Call(); };
    h[ZSLOP_CALL_FAR] = [](ZSLMachine &m, ZMDWORD) { m.CallFar(); };
    // After a return the frame still lies the call's extent beyond the caller's; popping that
    // extent here moves it back.
    h[ZSLOP_FREE_FRAME] = [](ZSLMachine &m, ZMDWORD) { m.m_Frame -= m.Pop(); };
    // One handler serves the whole run of numbers, which must stay contiguous and in order, since
    // CallBound derives the form from the distance to ZSLOP_NATIVE.
    for (int operation = ZSLOP_NATIVE; operation <= ZSLOP_NATIVE_STD_METHOD_FLOAT; ++operation)
        h[operation] = [](ZSLMachine &m, ZMDWORD iOperation) { m.CallBound(iOperation); };
    h[ZSLOP_HALT] = [](ZSLMachine &m, ZMDWORD) { m.Halt(); };
    h[ZSLOP_RETURN] = [](ZSLMachine &m, ZMDWORD) { m.Return(); };
}
