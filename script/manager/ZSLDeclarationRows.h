#pragma once
// Declarations as rows: methods (name, thunk, result text, argument texts,
// whose count the compiler checks against the bound C++ method) and
// enumeration values, with the loops that give a table of rows to the
// script manager: registered (the built-in binders) or declared (managers
// and plug-ins that declare themselves, through the operations they may
// override).

#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLThunks.h"

#include <span>

struct ZSLBinding {
    static constexpr int kMaxArguments = 9;

    const char *name;
    ZSLFunctionPointer function;
    const char *result;
    // Unused texts stay null.
    const char *arguments[kMaxArguments];

    int ArgumentCount() const {
        int count = 0;
        while (count < kMaxArguments && arguments[count])
            ++count;
        return count;
    }
};

// The member function type of class C with the function type S, to name one
// overload: ZSLMethodOf<void(const YxVector *), ZM3dEntity>.
template <typename S, typename C> using ZSLMethodOf = S C::*;

namespace zsl {
template <typename L> struct Count;
template <typename... A> struct Count<TypeList<A...>> { static constexpr int value = int(sizeof...(A)); };
} // namespace zsl

// The row of method M, called on objects of class C (M's own class unless
// the method is one of a base). A text too many or too few does not compile.
template <auto M, typename C = typename zsl::MethodTraits<decltype(M)>::Class, typename... T>
ZSLBinding ZSLMethod(const char *iName, const char *iResult, T... iArguments) {
    constexpr int kCount = zsl::Count<typename zsl::MethodTraits<decltype(M)>::Arguments>::value;
    static_assert(sizeof...(T) == kCount, "one argument text for each argument of the method");
    static_assert(kCount <= ZSLBinding::kMaxArguments);
    return {iName, ZSLMethodThunk<M, C>(), iResult, {static_cast<const char *>(iArguments)...}};
}

// Registers each row as a method of the class: the object passed to it, or
// none for static methods.
void ZSLRegisterMethods(ZSLManager &iManager, const char *iClass, std::span<const ZSLBinding> iRows,
                        BOOL iStatic = FALSE);
// Global functions, constructors among them.
void ZSLRegisterGlobals(ZSLManager &iManager, std::span<const ZSLBinding> iRows);
// Declares each row as a method of the class, the object passed to it.
void ZSLDeclareMethods(ZSLManager &iManager, const char *iClass, std::span<const ZSLBinding> iRows);

struct ZSLEnumRow {
    const char *name;
    int value;
};
// Declares the enumeration with its values, in order.
void ZSLDeclareEnumRows(ZSLManager &iManager, const char *iEnum, std::span<const ZSLEnumRow> iRows);

// The context's script manager; null when it has none (a binder then
// declares nothing).
ZSLManager *ZSLFindManager(ZMContext *iContext);
