// The foundation's bit array and typed arrays as script value types, and the
// platform queries. Array indexing is checked: a position outside the
// elements ends the run.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxLibrary.h"
#include "foundation/system/YxOperatingSystem.h"
#include "script/bindings/ZSLMathBindings.h"

#include <string>
#include <type_traits>
#include <vector>

namespace {

// Values of an array's elements are equal by value: floats exactly, vectors
// component by component, strings by their characters.
template <class T> bool SameValue(const T &a, const T &b) {
    // Only the branch chosen for T is compiled, so an element type needs just the comparison its
    // own branch uses. With floats, 0.0 equals -0.0 and a NaN equals nothing, not even itself, so
    // a search does not find it.
    if constexpr (std::is_arithmetic_v<T>)
        return a == b;
    else if constexpr (std::is_same_v<T, XString>)
        return a.Compare(b) == 0;
    else
        return zslmath::Equal(a, b);
}

// A layer of methods over A. The script's object is constructed as an A with the size of an A, so
// this type must not gain fields or virtual methods. Its methods hide those of the same name in A,
// hence the A:: prefix on calls meant for the container.
template <class A, class T> struct ScriptArray : A {
    // Selects the string variants in Resize, ArrayThunks and ArrayMethods, which keeps the three
    // in agreement. Being static, it adds nothing to the object's size.
    static constexpr bool kStrings = std::is_same_v<T, XString>;

    int Size() const { return A::Size(); }
    // An empty array gives a zero value and stays as it is.
    T PopBack() {
        if (Size() == 0)
            return T();
        return A::PopBack();
    }
    // A string array drops its last string.
    void PopString() {
        if (Size() == 0)
            return;
        // The slot is emptied before the count drops, so the removed text does not stay behind in
        // the storage. With 3 strings, slot 2 becomes empty and then the size becomes 2.
        A::operator[](Size() - 1) = XString();
        A::PopBack();
    }
    // Returns a reference, so a script can assign through "[]" as well as read. The reference
    // belongs to the current storage, which a later call that grows the array may move.
    T &At(int i) {
        // With 3 elements, 0 to 2 pass while -1 and 3 throw. An empty array refuses every
        // position.
        if (i < 0 || i >= Size())
            throw std::out_of_range("index outside the array's elements");
        return A::operator[](i);
    }
    void Reserve(int n) { A::Reserve(n); }
    // New strings are empty; other new elements keep what the storage holds.
    void Resize(int n) {
        // Read before the resize, as it marks where new elements begin. Growing from 2 to 5
        // empties slots 2, 3 and 4; shrinking from 5 to 2 starts the loop at 5, so it does
        // nothing.
        const int old = Size();
        A::Resize(n);
        if constexpr (kStrings)
            for (int i = old; i < Size(); ++i)
                A::operator[](i) = XString();
    }
    void Clear() { A::Clear(); }
    // The prefix is needed because the implicit assignment of ScriptArray hides the one of A.
    A &Assign(const A &a) { return A::operator=(a); }
    A &Append(const A &a) { return A::operator+=(a); }
    // Searches from the front and gives the first match, or -1 when there is none: in 4, 7, 7 the
    // value 7 is found at 1.
    int IndexOf(const T &v) const {
        for (int i = 0; i < Size(); ++i)
            if (SameValue(A::operator[](i), v))
                return i;
        return -1;
    }
    BOOL IsHere(const T &v) const { return IndexOf(v) >= 0; }
    BOOL EraseAt(int i) {
        // Unlike At, a bad position is answered with FALSE and does not throw. Erase depends on
        // this for values that are not found.
        if (i < 0 || i >= Size())
            return FALSE;
        A::RemoveAt(A::Begin() + i);
        return TRUE;
    }
    // Removes only the first equal element. A missing value gives -1, which EraseAt turns into
    // FALSE. The value is not read after the search, so it may refer to an element of this same
    // array.
    BOOL Erase(const T &v) { return EraseAt(IndexOf(v)); }
    void PushFront(const T &v) { A::PushFront(v); }
    void PushBack(const T &v) { A::PushBack(v); }
};

// The entries pair by index with the list from ArrayMethods: 9 for strings, 13 for other elements.
// A method added or moved in one must be added or moved in the other, or a script name would call
// the wrong function.
template <class S> const ZSLFunctionPointer *ArrayThunks() {
    if constexpr (S::kStrings) {
        static const ZSLFunctionPointer kThunks[] = {
            ZSLMethodThunk<&S::Size>(),    ZSLMethodThunk<&S::PopString>(), ZSLMethodThunk<&S::At>(),
            ZSLMethodThunk<&S::Reserve>(), ZSLMethodThunk<&S::Resize>(),    ZSLMethodThunk<&S::Clear>(),
            ZSLMethodThunk<&S::Assign>(),  ZSLMethodThunk<&S::PushFront>(), ZSLMethodThunk<&S::PushBack>(),
        };
        return kThunks;
    } else {
        // From index 7 on, the two tables differ: 7 is Append here but PushFront for strings. The
        // table is static, so the addresses given to the registry stay valid.
        static const ZSLFunctionPointer kThunks[] = {
            ZSLMethodThunk<&S::Size>(),    ZSLMethodThunk<&S::PopBack>(),   ZSLMethodThunk<&S::At>(),
            ZSLMethodThunk<&S::Reserve>(), ZSLMethodThunk<&S::Resize>(),    ZSLMethodThunk<&S::Clear>(),
            ZSLMethodThunk<&S::Assign>(),  ZSLMethodThunk<&S::Append>(),    ZSLMethodThunk<&S::IsHere>(),
            ZSLMethodThunk<&S::EraseAt>(), ZSLMethodThunk<&S::PushFront>(), ZSLMethodThunk<&S::PushBack>(),
            ZSLMethodThunk<&S::Erase>(),
        };
        return kThunks;
    }
}

// One method of an array: its name, result text and argument texts in the
// array's own type names.
struct ArrayMethod {
    const char *name;
    std::string result;
    // No method has more than one argument, and RegisterTypedArrayMethods relies on that by
    // passing only the first.
    std::vector<std::string> arguments;
};

// The methods in declaration order; the string array lacks "+=", "IsHere",
// "EraseAt" and "Erase" and its "PopBack" gives nothing.
std::vector<ArrayMethod> ArrayMethods(const std::string &iArray, const std::string &iElement, bool iStrings) {
    const std::string value = iElement + " const& iValue";
    // For "XArrayInt" and "int", "[]" results in "int&" and "=" takes "const XArrayInt& iArray".
    // The array appears under its engine name and not its script name.
    std::vector<ArrayMethod> methods = {
        {"Size", "int", {}},
        {"PopBack", iStrings ? "void" : iElement, {}},
        {"[]", iElement + "&", {"int iPos"}},
        {"Reserve", "void", {"int iSize"}},
        {"Resize", "void", {"int iSize"}},
        {"Clear", "void", {}},
        {"=", iArray + "&", {"const " + iArray + "& iArray"}},
    };
    // These take indexes 7 to 9 and so push "PushFront" and "PushBack" to 10 and 11, with "Erase"
    // last at 12.
    if (!iStrings) {
        methods.push_back({"+=", iArray + "&", {"const " + iArray + "& iArray"}});
        methods.push_back({"IsHere", "BOOL", {"const " + iElement + " & iValue"}});
        methods.push_back({"EraseAt", "BOOL", {"int iPos"}});
    }
    methods.push_back({"PushFront", "void", {value}});
    methods.push_back({"PushBack", "void", {value}});
    if (!iStrings)
        methods.push_back({"Erase", "BOOL", {value}});
    return methods;
}

} // namespace

void ZSLManager::RegisterPlatformQueries() {
    static const ZSLBinding kQueries[] = {
        {"YxGetPlatform", ZSLGlobalThunk<&YxGetPlatform>(), "YX_PLATFORMINFO", {}},
        {"YxGetOs", ZSLGlobalThunk<&YxGetOs>(), "YX_OSINFO", {}},
    };
    ZSLRegisterGlobals(*this, kQueries);
}

void ZSLManager::RegisterBitArrayMethods() {
    // Construction and destruction are global functions, named by "__new" or "__dest" and the
    // class name. The three constructors share one name and differ by their arguments.
    static const ZSLBinding kConstructors[] = {
        {"__newXBitArray", ZSLConstructorThunk<XBitArray>(), "void", {}},
        {"__newXBitArray", ZSLConstructorThunk<XBitArray, int>(), "void", {"int initialsize"}},
        {"__newXBitArray",
         ZSLConstructorThunk<XBitArray, const XBitArray &>(),
         "void",
         {"const XBitArray& a"}},
        {"__destXBitArray", ZSLDestructorThunk<XBitArray>(), "void", {}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // "[]" is bound to IsSet and returns a value instead of a reference, so scripts can read a bit
    // through it but must use "Set" and "Unset" to change one.
    static const ZSLBinding kMethods[] = {
        {"CheckSize", ZSLMethodThunk<&XBitArray::CheckSize>(), "void", {"int n"}},
        {"IsSet", ZSLMethodThunk<&XBitArray::IsSet>(), "DWORD", {"int n"}},
        {"AppendBits", ZSLMethodThunk<&XBitArray::AppendBits>(), "void", {"int n", "int v", "int bitcount"}},
        {"Set", ZSLMethodThunk<&XBitArray::Set>(), "void", {"int n"}},
        {"TestSet", ZSLMethodThunk<&XBitArray::TestSet>(), "int", {"int n"}},
        {"Unset", ZSLMethodThunk<&XBitArray::Unset>(), "void", {"int n"}},
        {"TestUnset", ZSLMethodThunk<&XBitArray::TestUnset>(), "int", {"int n"}},
        {"Size", ZSLMethodThunk<&XBitArray::Size>(), "int", {}},
        {"Clear", ZSLMethodThunk<&XBitArray::Clear>(), "void", {}},
        {"Fill", ZSLMethodThunk<&XBitArray::Fill>(), "void", {}},
        {"And", ZSLMethodThunk<&XBitArray::And>(), "void", {"XBitArray& a"}},
        {"CheckCommon", ZSLMethodThunk<&XBitArray::CheckCommon>(), "BOOL", {"XBitArray& a"}},
        {"Or", ZSLMethodThunk<&XBitArray::Or>(), "void", {"const XBitArray& a"}},
        {"XOr", ZSLMethodThunk<&XBitArray::XOr>(), "void", {"XBitArray& a"}},
        {"Invert", ZSLMethodThunk<&XBitArray::Invert>(), "void", {}},
        {"BitSet", ZSLMethodThunk<&XBitArray::BitSet>(), "int", {}},
        {"GetSetBitPosition", ZSLMethodThunk<&XBitArray::GetSetBitPosition>(), "int", {"int n"}},
        {"GetUnsetBitPosition", ZSLMethodThunk<&XBitArray::GetUnsetBitPosition>(), "int", {"int n"}},
        {"GetMemoryOccupation",
         ZSLMethodThunk<&XBitArray::GetMemoryOccupation>(),
         "int",
         {"BOOL addstatic = FALSE"}},
        {"=", ZSLMethodThunk < &XBitArray::operator=>(), "XBitArray&", {"const XBitArray& a"}},
        {"[]", ZSLMethodThunk<&XBitArray::IsSet>(), "int", {"int n"}},
        {"-=", ZSLMethodThunk < &XBitArray::operator-=>(), "XBitArray&", {"XBitArray& a"}},
    };
    ZSLRegisterMethods(*this, "XBitArray", kMethods);
}

// The element type is taken from what A's own "[]" returns, stripped of its reference, so it
// follows the container. iElement is the script text for that same type and has to match it.
template <class A>
void ZSLManager::RegisterTypedArrayMethods(const char *iClass, const char *iScriptName,
                                           const char *iElement) {
    using T = std::remove_cvref_t<decltype(std::declval<A &>()[0])>;
    using S = ScriptArray<A, T>;
    RegisterClass(iClass, int(sizeof(A)), iScriptName, ZSL_CLASS_VALUE);
    // Each array type gets its own static pair, because the template is instantiated once per
    // type. Their addresses therefore remain valid after the call.
    static const ZSLFunctionPointer kConstructor = ZSLConstructorThunk<A>();
    static const ZSLFunctionPointer kDestructor = ZSLDestructorThunk<A>();
    RegisterGlobalFunction((std::string("__new") + iClass).c_str(), &kConstructor, FALSE, 0, "void");
    RegisterGlobalFunction((std::string("__dest") + iClass).c_str(), &kDestructor, FALSE, 0, "void");
    const ZSLFunctionPointer *thunks = ArrayThunks<S>();
    const std::vector<ArrayMethod> methods = ArrayMethods(iClass, iElement, S::kStrings);
    // The method list sets the loop's end, as the thunks come as a bare pointer without a length.
    // The list and its texts are local and vanish on return, while the thunks stay.
    for (size_t i = 0; i < methods.size(); ++i) {
        const ArrayMethod &m = methods[i];
        const char *argument = m.arguments.empty() ? nullptr : m.arguments[0].c_str();
        RegisterMethod(iClass, m.name, FALSE, &thunks[i], TRUE, int(m.arguments.size()), m.result.c_str(),
                       argument);
    }
}

void ZSLManager::RegisterTypedArrayBinders() {
    RegisterTypedArrayMethods<XArrayInt>("XArrayInt", "IntArray", "int");
    RegisterTypedArrayMethods<XArrayFloat>("XArrayFloat", "FloatArray", "float");
    RegisterTypedArrayMethods<XArrayVector>("XArrayVector", "VectorArray", "YxVector");
    RegisterTypedArrayMethods<XArrayVector2D>("XArrayVector2D", "Vector2DArray", "Yx2DVector");
    RegisterTypedArrayMethods<XArrayVector4>("XArrayVector4", "Vector4Array", "YxVector4");
    RegisterTypedArrayMethods<XArrayString>("XArrayString", "ArrayString", "XString");
}
