#pragma once
// Binding rows whose texts the compiler holds against the C++ signature the
// row's thunk binds: as many argument texts as the function has arguments,
// and each text naming the script type of its C++ type (an integer word, a
// float, a character, or the class or enumeration of that name), with the
// same pointers and a reference where the C++ type is one. A row copied
// wrong does not build:
//
//   ZSLMethodRow<&ZMGroup::Show>("Show", {"void", {"ZM_OBJECT_SHOWOPTION Show = ZMSHOW"}})
//   ZSLStaticRow<&ZMObject::GetDependenciesCount>("GetDependenciesCount", {"int", {"int mode"}})

#include "foundation/containers/XSArray.h"
#include "script/bindings/ZSLMathBindings.h"

#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace zslcheck {

using std::string_view;

// Reached only in a constant evaluation whose texts and signature differ:
// calling it there is what stops the build.
void TextDiffersFromSignature(const char *iWhat);

struct Shape {
    string_view base;
    int pointers = 0;
    bool reference = false;
};

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The script names of one word-sized integer, whatever their width or sign.
constexpr string_view kIntegers[] = {"int",  "short",   "bool",   "XBOOL",      "ZMBOOL",  "BOOL",
                                     "WORD", "XWORD",   "ZMWORD", "DWORD",      "ZMDWORD", "XDWORD",
                                     "long", "ZMERROR", "ZM_ID",  "ZM_CLASSID", "unsigned"};

// The word class of a text's type name.
constexpr Shape TextBase(string_view iName) {
    for (string_view integer : kIntegers)
        if (iName == integer)
            return {"integer"};
    if (iName == "ZMBYTE")
        return {"char"};
    // The engine's sound handle is an address.
    if (iName == "ZMSOUNDHANDLE")
        return {"void", 1};
    return {iName};
}

// "const T * & name = default": T, its pointers and whether it is a reference.
constexpr Shape TextShape(string_view iText) {
    iText = iText.substr(0, iText.find('='));
    while (!iText.empty() && IsSpace(iText.front()))
        iText.remove_prefix(1);
    if (iText.starts_with("const "))
        iText.remove_prefix(6);
    const size_t end = iText.find_first_of(" \t&*");
    Shape shape = TextBase(iText.substr(0, end));
    for (char c : iText.substr(end == string_view::npos ? iText.size() : end)) {
        shape.pointers += c == '*';
        shape.reference = shape.reference || c == '&';
    }
    return shape;
}

// The name of a class or enumeration as the compiler spells it.
template <typename T> constexpr string_view CompilerName() {
    string_view text = __PRETTY_FUNCTION__;
    const size_t start = text.find("T = ") + 4;
    text = text.substr(start);
    return text.substr(0, text.find_first_of("];"));
}

// The engine name of a class that the compiler knows by its template.
template <typename T> inline constexpr string_view kEngineName = CompilerName<T>();
template <> inline constexpr string_view kEngineName<XSArray<int>> = "ZMDataRow";
template <> inline constexpr string_view kEngineName<XArray<ZMObject *>> = "XObjectPointerArray";

template <typename T> constexpr string_view CppBase() {
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                  std::is_same_v<T, unsigned char>)
        return "char";
    else if constexpr (std::is_integral_v<T>)
        return "integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else if constexpr (std::is_void_v<T>)
        return "void";
    else
        return kEngineName<T>;
}

template <typename T> constexpr Shape CppShape() {
    using Value = std::remove_cvref_t<T>;
    if constexpr (std::is_pointer_v<Value>) {
        Shape shape = CppShape<std::remove_pointer_t<Value>>();
        ++shape.pointers;
        shape.reference = std::is_reference_v<T>;
        return shape;
    } else {
        return {CppBase<Value>(), 0, std::is_reference_v<T>};
    }
}

// A class passed by value crosses as its address: "X" and "const X&" both say it.
template <typename T> constexpr bool Matches(const char *iText) {
    const Shape text = TextShape(iText);
    const Shape cpp = CppShape<T>();
    const bool byAddress = std::is_class_v<std::remove_cvref_t<T>> && !std::is_reference_v<T>;
    return text.base == cpp.base && text.pointers == cpp.pointers &&
           (text.reference == cpp.reference || byAddress);
}

template <typename R, typename Arguments> struct Texts;
template <typename R, typename... A> struct Texts<R, zsl::TypeList<A...>> {
    consteval Texts(const char *iResult, std::initializer_list<const char *> iArguments) : result(iResult) {
        if (iArguments.size() != sizeof...(A) || sizeof...(A) > 6)
            TextDiffersFromSignature("the argument count");
        if (!Matches<R>(iResult))
            TextDiffersFromSignature("the result");
        int i = 0;
        (Take<A>(iArguments.begin()[i], i), ...);
    }
    template <typename T> consteval void Take(const char *iText, int &ioIndex) {
        if (!Matches<T>(iText))
            TextDiffersFromSignature("an argument");
        arguments[ioIndex++] = iText;
    }
    const char *result;
    const char *arguments[6] = {};
};

template <auto M>
using MethodTexts = Texts<typename zsl::MethodTraits<decltype(M)>::ResultType,
                          typename zsl::MethodTraits<decltype(M)>::Arguments>;
template <auto F>
using FunctionTexts = Texts<typename zsl::FunctionTraits<decltype(F)>::ResultType,
                            typename zsl::FunctionTraits<decltype(F)>::Arguments>;

template <typename T> ZSLBinding Row(const char *iName, ZSLFunctionPointer iFunction, const T &iTexts) {
    ZSLBinding row{iName, iFunction, iTexts.result, {}};
    for (int i = 0; i < 6; ++i)
        row.arguments[i] = iTexts.arguments[i];
    return row;
}

} // namespace zslcheck

// A method, through the object's virtual table when it is virtual. C: the
// class the method is bound to, when the method is one of a base.
template <auto M, typename C = typename zsl::MethodTraits<decltype(M)>::Class>
ZSLBinding ZSLMethodRow(const char *iName, zslcheck::MethodTexts<M> iTexts) {
    return zslcheck::Row(iName, ZSLMethodThunk<M, C>(), iTexts);
}

// A static method or global function, called without an object.
template <auto F> ZSLBinding ZSLStaticRow(const char *iName, zslcheck::FunctionTexts<F> iTexts) {
    return zslcheck::Row(iName, ZSLGlobalThunk<F>(), iTexts);
}
