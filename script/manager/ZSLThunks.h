#pragma once
// Call thunks: the functions that scripts call in place of the engine's own.
//
// Compiled scripts pass every argument as one 32-bit word: integers, enums
// and floats as themselves, pointers as addresses, and values of class type
// (vectors, strings, rectangles) as the address of the value. A function
// that returns a value of class type gets the address of the storage to
// build it in as its first argument and returns that address; a bool comes
// back widened to 32 bits, a float on the x87 stack. A thunk takes the words
// in that form and makes the engine's C++ call:
//
//   ZSLGlobalThunk<&Function>()        cdecl, for global functions and static
//                                      methods (call word 0);
//   ZSLMethodThunk<&Class::Method>()   thiscall: the object in ecx, then the
//                                      arguments; it calls self->Method(...),
//                                      so a virtual method runs the override
//                                      of the object's own class (call word 1);
//   ZSLMethodThunk<&Function>()        the same for a function R F(Class*, ...)
//                                      that a binding supplies as a method;
//   ZSLConstructorThunk<T, A...>()     cdecl (storage, arguments): builds a T
//                                      in the storage, nothing for a null one;
//   ZSLDestructorThunk<T>()            cdecl (storage): destroys the T there.
//
// Thunks are entered from generated code with a stack aligned to 4 bytes
// only, and never let an exception out. A call on a null object, on an engine
// object that is not of the bound class, or one whose C++ call throws ends the
// script run that made it with a console line; outside a run the thunk
// returns zero.

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMTypes.h"

#include <cstring>
#include <exception>
#include <new>
#include <type_traits>

class ZMObject;

// The address of a bound function or thunk, as the script system stores it.
typedef void (*ZSLFunctionPointer)();

#define ZSL_CDECL_THUNK __attribute__((cdecl, force_align_arg_pointer))
#define ZSL_THISCALL_THUNK __attribute__((thiscall, force_align_arg_pointer))

// Why a bound call did not happen or did not finish (an object of another
// class is ZSLCheckObjectClass's to report).
enum ZSLCallFailure {
    ZSL_CALL_NULL_OBJECT = 1,
    ZSL_CALL_EXCEPTION = 2,
};

// Lends a block of engine memory to the current script run (memcpy and
// memset may reach it) until the loan ends or the run does; nothing outside
// a run.
void ZSLLendToRun(const void *iBlock, int iSize);
void ZSLEndLoan(const void *iBlock);
// Throws, ending the run that made the bound call, unless iSize bytes at the
// address lie in script memory or a lent block (none to check for 0); iWhat
// names the value. For bindings whose argument is an untyped address.
void ZSLExpectScriptBytes(const void *iAddress, int iSize, const char *iWhat);
// Keeps the text of the exception being handled for ZSLBoundCallFailed.
void ZSLNoteException(const char *iText);
// Writes the failure of the thunk's call and ends the script run that made it;
// returns when no run is active (then the thunk returns zero).
void ZSLBoundCallFailed(ZSLFunctionPointer iThunk, ZSLCallFailure iFailure);
// FALSE, after reporting a failure, when the engine object is not of the
// class (or derived from it).
BOOL ZSLCheckObjectClass(ZSLFunctionPointer iThunk, const ZMObject *iObject, ZM_CLASSID iClass);

namespace zsl {

template <typename T> ZSLFunctionPointer Pointer(T iFunction) {
    return reinterpret_cast<ZSLFunctionPointer>(iFunction);
}

template <typename... A> struct TypeList {};

// A value type that crosses as an address.
template <typename T>
concept PassedByAddress = std::is_class_v<std::remove_cvref_t<T>> || std::is_union_v<std::remove_cvref_t<T>>;

// The word an argument arrives as, and the C++ argument made of it.
template <typename A> struct Argument {
    using Word = A;
    static A Get(Word iWord) { return iWord; }
};
template <typename A>
requires std::is_reference_v<A>
struct Argument<A> {
    using Word = std::remove_reference_t<A> *;
    static A Get(Word iWord) { return static_cast<A>(*iWord); }
};
template <typename A>
requires(!std::is_reference_v<A> && PassedByAddress<A>) struct Argument<A> {
    using Word = const std::remove_cv_t<A> *;
    static const std::remove_cv_t<A> &Get(Word iWord) { return *iWord; }
};
template <> struct Argument<bool> {
    using Word = ZMDWORD;
    static bool Get(Word iWord) { return iWord != 0; }
};
template <typename A>
requires(std::is_integral_v<A> && !std::is_same_v<A, bool> && sizeof(A) < 4) struct Argument<A> {
    using Word = std::conditional_t<std::is_signed_v<A>, int, ZMDWORD>;
    static A Get(Word iWord) { return static_cast<A>(iWord); }
};
template <typename A>
requires std::is_enum_v<A>
struct Argument<A> {
    using Word = int;
    static A Get(Word iWord) { return static_cast<A>(iWord); }
};
template <typename A>
requires(std::is_floating_point_v<A> && !std::is_same_v<A, float>) struct Argument<A> {
    using Word = float;
    static A Get(Word iWord) { return iWord; }
};

template <typename A> using Word = typename Argument<A>::Word;

// The register a result comes back in, and the conversion to it.
template <typename R> struct Result {
    using Type = R;
    static R Make(R iValue) { return iValue; }
};
template <> struct Result<void> { using Type = void; };
template <typename R>
requires std::is_reference_v<R>
struct Result<R> {
    using Type = std::remove_reference_t<R> *;
    static Type Make(R iValue) { return &iValue; }
};
template <typename R>
requires((std::is_integral_v<R> && sizeof(R) < 4) || std::is_enum_v<R>) struct Result<R> {
    using Type = std::conditional_t<std::is_signed_v<R> && !std::is_same_v<R, bool>, int, ZMDWORD>;
    static Type Make(R iValue) { return static_cast<Type>(iValue); }
};
template <typename R>
requires(std::is_floating_point_v<R> && !std::is_same_v<R, float>) struct Result<R> {
    using Type = float;
    static float Make(R iValue) { return static_cast<float>(iValue); }
};

template <typename R> constexpr bool kReturnsValue = !std::is_reference_v<R> && PassedByAddress<R>;

// What a failed call gives back.
template <typename T> T Zero() {
    if constexpr (!std::is_void_v<T>)
        return T();
}

// The pieces of a thunk are inlined into it: a bound call costs the thunk's
// own frame and the C++ call. Everything a failure needs stays out of line.
#define ZSL_THUNK_PART inline __attribute__((always_inline))

// Reports the failure of the thunk Thunk's call; out of line, so that the
// thunk itself needs neither its own address nor the report's set-up.
template <typename Thunk> __attribute__((cold, noinline)) void Fail(ZSLCallFailure iFailure) {
    ZSLBoundCallFailed(Thunk::Address(), iFailure);
}

// Runs the call; FALSE when it threw (the text noted for the report). The
// report itself comes after the handler has finished with the exception.
template <typename F> ZSL_THUNK_PART bool Guard(F &&iCall) noexcept {
    try {
        iCall();
        return true;
    } catch (const std::exception &e) {
        ZSLNoteException(e.what());
    } catch (const char *text) {
        ZSLNoteException(text);
    } catch (...) {
        ZSLNoteException("unknown exception");
    }
    return false;
}

// Calls iCall() and hands its result back in the thunk's form, or reports
// the thunk's failure and gives zero.
template <typename R, typename Thunk, typename F> ZSL_THUNK_PART typename Result<R>::Type Invoke(F &&iCall) {
    using Type = typename Result<R>::Type;
    if constexpr (std::is_void_v<R>) {
        if (!Guard(iCall))
            Fail<Thunk>(ZSL_CALL_EXCEPTION);
    } else {
        // A word-sized value: the frame holds nothing that a failure, which
        // leaves it without unwinding, would have to destroy.
        Type value{};
        if (Guard([&] { value = Result<R>::Make(iCall()); }))
            return value;
        Fail<Thunk>(ZSL_CALL_EXCEPTION);
        return Type();
    }
}

// Builds the result in the caller's storage; the storage on failure.
template <typename R, typename Thunk, typename F> ZSL_THUNK_PART R *InvokeInto(R *oResult, F &&iCall) {
    if (!Guard([&] { new (oResult) R(iCall()); }))
        Fail<Thunk>(ZSL_CALL_EXCEPTION);
    return oResult;
}

template <auto F, typename R, typename Arguments> struct GlobalThunk;
template <auto F, typename R, typename... A> struct GlobalThunk<F, R, TypeList<A...>> {
    static ZSL_CDECL_THUNK typename Result<R>::Type Call(Word<A>... iWords) noexcept {
        return Invoke<R, GlobalThunk>([&]() -> R { return F(Argument<A>::Get(iWords)...); });
    }
    static ZSL_CDECL_THUNK std::add_pointer_t<R> CallInto(std::add_pointer_t<R> oResult,
                                                          Word<A>... iWords) noexcept {
        return InvokeInto<R, GlobalThunk>(oResult, [&] { return F(Argument<A>::Get(iWords)...); });
    }
    static ZSLFunctionPointer Address() {
        if constexpr (kReturnsValue<R>)
            return Pointer(&CallInto);
        else
            return Pointer(&Call);
    }
};

template <typename F> struct FunctionTraits;
template <typename R, typename... A> struct FunctionTraits<R (*)(A...)> {
    using ResultType = R;
    using Arguments = TypeList<A...>;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <typename M> struct MethodTraits;
template <typename R, typename C, typename... A> struct MethodTraits<R (C::*)(A...)> {
    using ResultType = R;
    using Class = C;
    using Arguments = TypeList<A...>;
};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)> {};
// A method that the binding supplies as a function of the object, its first
// argument: the engine class itself is bound, so that its virtual operations
// called from the function run the object's own overrides.
template <typename R, typename C, typename... A> struct MethodTraits<R (*)(C *, A...)> {
    using ResultType = R;
    using Class = std::remove_const_t<C>;
    using Arguments = TypeList<A...>;
};

// Reports an engine object that is not of the bound class; FALSE.
template <typename Thunk>
__attribute__((cold, noinline)) bool ReportWrongClass(const ZMObject *iObject, ZM_CLASSID iClass) {
    return ZSLCheckObjectClass(Thunk::Address(), iObject, iClass) != FALSE;
}

// An engine object of the bound class itself passes on one compare of class
// ids, one of a derived class on its class's precomputed ancestry. Asked as
// an engine object: the script may hand over an object of any class.
template <typename Thunk, typename Object>
ZSL_THUNK_PART bool CheckClass(const Object *iObject, ZM_CLASSID iClass) {
    const ZM_CLASSID objectClass = iObject->GetClassID();
    if (objectClass != iClass && !ZMClassIsChildOf(objectClass, iClass))
        return ReportWrongClass<Thunk>(iObject, iClass);
    return true;
}

// FALSE, after reporting, when the object cannot take the call.
template <typename Thunk, typename C> ZSL_THUNK_PART bool CheckObject(C *iSelf) {
    if (!iSelf) {
        Fail<Thunk>(ZSL_CALL_NULL_OBJECT);
        return false;
    }
    if constexpr (std::is_base_of_v<ZMObject, C>)
        return CheckClass<Thunk, ZMObject>(iSelf, C::m_ClassID);
    return true;
}

template <auto M, typename C, typename R, typename Arguments> struct MethodThunk;
template <auto M, typename C, typename R, typename... A> struct MethodThunk<M, C, R, TypeList<A...>> {
    template <typename... T> ZSL_THUNK_PART static decltype(auto) Apply(C *iSelf, T &&...iArguments) {
        if constexpr (std::is_member_function_pointer_v<decltype(M)>)
            return (iSelf->*M)(static_cast<T &&>(iArguments)...);
        else
            return M(iSelf, static_cast<T &&>(iArguments)...);
    }
    static ZSL_THISCALL_THUNK typename Result<R>::Type Call(C *iSelf, Word<A>... iWords) noexcept {
        if (!CheckObject<MethodThunk>(iSelf))
            return Zero<typename Result<R>::Type>();
        return Invoke<R, MethodThunk>([&]() -> R { return Apply(iSelf, Argument<A>::Get(iWords)...); });
    }
    static ZSL_THISCALL_THUNK std::add_pointer_t<R> CallInto(C *iSelf, std::add_pointer_t<R> oResult,
                                                             Word<A>... iWords) noexcept {
        if (!CheckObject<MethodThunk>(iSelf))
            return oResult;
        return InvokeInto<R, MethodThunk>(oResult, [&] { return Apply(iSelf, Argument<A>::Get(iWords)...); });
    }
    static ZSLFunctionPointer Address() {
        if constexpr (kReturnsValue<R>)
            return Pointer(&CallInto);
        else
            return Pointer(&Call);
    }
};

template <typename T, typename... A> struct ConstructorThunk {
    static ZSL_CDECL_THUNK T *Call(T *oStorage, Word<A>... iWords) noexcept {
        if (!oStorage)
            return nullptr;
        if (!Guard([&] { new (oStorage) T(Argument<A>::Get(iWords)...); }))
            Fail<ConstructorThunk>(ZSL_CALL_EXCEPTION);
        return oStorage;
    }
    static ZSLFunctionPointer Address() { return Pointer(&Call); }
};

template <typename T> struct DestructorThunk {
    static ZSL_CDECL_THUNK void Call(T *ioStorage) noexcept {
        if (ioStorage)
            ioStorage->~T();
    }
};

} // namespace zsl

template <auto F> ZSLFunctionPointer ZSLGlobalThunk() {
    using Traits = zsl::FunctionTraits<decltype(F)>;
    return zsl::GlobalThunk<F, typename Traits::ResultType, typename Traits::Arguments>::Address();
}

// C: the class the method is bound to, when the method is one of a base.
template <auto M, typename C = typename zsl::MethodTraits<decltype(M)>::Class>
ZSLFunctionPointer ZSLMethodThunk() {
    using Traits = zsl::MethodTraits<decltype(M)>;
    static_assert(std::is_base_of_v<typename Traits::Class, C>, "the method must be one of the bound class");
    return zsl::MethodThunk<M, C, typename Traits::ResultType, typename Traits::Arguments>::Address();
}

template <typename T, typename... A> ZSLFunctionPointer ZSLConstructorThunk() {
    return zsl::ConstructorThunk<T, A...>::Address();
}

template <typename T> ZSLFunctionPointer ZSLDestructorThunk() {
    return zsl::Pointer(&zsl::DestructorThunk<T>::Call);
}
