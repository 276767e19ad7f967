/*
 * Records what a building block declares and answers lookups on it by name or position. The public
 * Declare methods all end in DeclareIO or DeclareParameter, which append to one of five arrays and
 * return the new index. The typed getters go through the small templates at the top, which treat a
 * bad position or name as not found. Default values given as buffers are copied into memory that
 * the prototype's destructor frees, whereas names and default texts are kept as plain pointers and
 * must outlive the declarations.
 */
#include "engine/behavior/ZMBehaviorPrototype.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "foundation/math/YxRandom.h"

#include <cstring>

namespace {

// Entries declared without a name are skipped but still count, so the result stays a valid
// position in the array. With duplicate names the lowest index wins.
template <class T> int IndexOf(const XArray<T> &iArray, const char *iName) {
    if (!iName)
        return -1;
    for (int i = 0; i < iArray.Size(); ++i)
        if (iArray[i].m_Name && strcmp(iArray[i].m_Name, iName) == 0)
            return i;
    return -1;
}

// The pointer leads into the array's own storage, so don't keep it across further declarations,
// which may move the elements.
template <class T> const T *At(const XArray<T> &iArray, int iPos) {
    return iPos >= 0 && iPos < iArray.Size() ? &iArray[iPos] : nullptr;
}

// Null can mean a position out of range or a declaration that has no name.
template <class T> const char *NameAt(const XArray<T> &iArray, int iPos) {
    const T *declaration = At(iArray, iPos);
    return declaration ? declaration->m_Name : nullptr;
}

// The buffers were allocated as char arrays in DeclareParameter and must be released as such;
// deleting a null one does nothing. The pointers are not reset, so this suits only arrays that are
// about to go away.
void FreeBuffers(XArray<ZMParameterDeclaration> &ioArray) {
    for (int i = 0; i < ioArray.Size(); ++i)
        delete[] static_cast<char *>(ioArray[i].m_DefaultBuffer);
}

} // namespace

ZMObjectDeclaration::ZMObjectDeclaration(const char *iName) : m_Name(iName) {}

void ZMObjectDeclaration::UpdateFrom(const ZMObjectDeclaration &iNewer) {
    // The assignment below copies m_Prototype along with the rest, so the pointer is held here and
    // put back afterwards.
    ZMBehaviorPrototype *built = m_Prototype;
    *this = iNewer;
    m_Prototype = built;
}

void ZMObjectDeclaration::NeedManager(ZMGUID iManager) {
    if (!m_NeededManagers.IsHere(iManager))
        m_NeededManagers.PushBack(iManager);
}

// Default buffers move with their arrays, so the duty to free them passes to the other side as
// well.
void ZMPrototypeDeclarations::Swap(ZMPrototypeDeclarations &ioOther) {
    m_Inputs.Swap(ioOther.m_Inputs);
    m_Outputs.Swap(ioOther.m_Outputs);
    m_InParameters.Swap(ioOther.m_InParameters);
    m_OutParameters.Swap(ioOther.m_OutParameters);
    m_Locals.Swap(ioOther.m_Locals);
}

// Elements are copied with their m_DefaultBuffer pointers, not the buffers' contents. Both sides
// then share the buffers, and only one of them may free them.
void ZMPrototypeDeclarations::CopyFrom(const ZMPrototypeDeclarations &iSource) {
    m_Inputs = iSource.m_Inputs;
    m_Outputs = iSource.m_Outputs;
    m_InParameters = iSource.m_InParameters;
    m_OutParameters = iSource.m_OutParameters;
    m_Locals = iSource.m_Locals;
}

// Drops the entries without freeing their default buffers, so those must already belong to another
// set of arrays.
void ZMPrototypeDeclarations::Empty() {
    m_Inputs.Resize(0);
    m_Outputs.Resize(0);
    m_InParameters.Resize(0);
    m_OutParameters.Resize(0);
    m_Locals.Resize(0);
}

ZMBehaviorPrototype::ZMBehaviorPrototype(const char *iName) : m_Name(iName) {}

// Pins own no memory, so only the three parameter arrays are gone through.
ZMBehaviorPrototype::~ZMBehaviorPrototype() {
    FreeBuffers(m_Declarations.m_InParameters);
    FreeBuffers(m_Declarations.m_OutParameters);
    FreeBuffers(m_Declarations.m_Locals);
}

int ZMBehaviorPrototype::DeclareIO(XArray<ZMBehaviorIODeclaration> &ioArray, const char *iName,
                                   ZMDWORD iFlags) {
    ioArray.PushBack({iName, iFlags});
    return ioArray.Size() - 1;
}

int ZMBehaviorPrototype::DeclareParameter(XArray<ZMParameterDeclaration> &ioArray, const char *iName,
                                          ZMGUID iType, int iKind, const char *iText, const void *iBuffer,
                                          int iSize) {
    // Starts with no buffer, size 0 and an unresolved type index of -1. The text is stored as
    // given, and turning it into a value is not done here.
    ZMParameterDeclaration declaration = {iName, iType, iKind, iText, nullptr, 0, -1};
    // A null buffer or a size of 0 or less leaves the declaration without a default value, and it
    // is still added.
    if (iBuffer && iSize > 0) {
        declaration.m_DefaultBuffer = new char[iSize];
        memcpy(declaration.m_DefaultBuffer, iBuffer, iSize);
        declaration.m_BufferSize = iSize;
    }
    ioArray.PushBack(declaration);
    // The index is the position just filled: the third declaration in an array returns 2.
    return ioArray.Size() - 1;
}

int ZMBehaviorPrototype::DeclareInput(const char *iName) {
    return DeclareIO(m_Declarations.m_Inputs, iName, ZM_BEHAVIORIO_IN);
}

int ZMBehaviorPrototype::DeclareOutput(const char *iName) {
    return DeclareIO(m_Declarations.m_Outputs, iName, ZM_BEHAVIORIO_OUT);
}

int ZMBehaviorPrototype::DeclareInParameter(const char *iName, ZMGUID iType, const void *iBuffer, int iSize) {
    return DeclareParameter(m_Declarations.m_InParameters, iName, iType, ZM_DECLARED_INPUT, nullptr, iBuffer,
                            iSize);
}

// The text form passes no buffer and the buffer form no text, so a declaration carries at most one
// kind of default.
int ZMBehaviorPrototype::DeclareInParameter(const char *iName, ZMGUID iType, const char *iDefault) {
    return DeclareParameter(m_Declarations.m_InParameters, iName, iType, ZM_DECLARED_INPUT, iDefault, nullptr,
                            0);
}

int ZMBehaviorPrototype::DeclareOutParameter(const char *iName, ZMGUID iType, const void *iBuffer,
                                             int iSize) {
    return DeclareParameter(m_Declarations.m_OutParameters, iName, iType, ZM_DECLARED_OUTPUT, nullptr,
                            iBuffer, iSize);
}

int ZMBehaviorPrototype::DeclareOutParameter(const char *iName, ZMGUID iType, const char *iDefault) {
    return DeclareParameter(m_Declarations.m_OutParameters, iName, iType, ZM_DECLARED_OUTPUT, iDefault,
                            nullptr, 0);
}

int ZMBehaviorPrototype::DeclareLocalParameter(const char *iName, ZMGUID iType, const char *iDefault) {
    return DeclareParameter(m_Declarations.m_Locals, iName, iType, ZM_DECLARED_LOCAL, iDefault, nullptr, 0);
}

int ZMBehaviorPrototype::DeclareLocalParameter(const char *iName, ZMGUID iType, const void *iBuffer,
                                               int iSize) {
    return DeclareParameter(m_Declarations.m_Locals, iName, iType, ZM_DECLARED_LOCAL, nullptr, iBuffer,
                            iSize);
}

// Settings go into m_Locals and differ from locals only in their kind. Declaring a local, a
// setting and a local gives indices 0, 1 and 2.
int ZMBehaviorPrototype::DeclareSetting(const char *iName, ZMGUID iType, const char *iDefault) {
    return DeclareParameter(m_Declarations.m_Locals, iName, iType, ZM_DECLARED_SETTING, iDefault, nullptr, 0);
}

int ZMBehaviorPrototype::DeclareSetting(const char *iName, ZMGUID iType, const void *iBuffer, int iSize) {
    return DeclareParameter(m_Declarations.m_Locals, iName, iType, ZM_DECLARED_SETTING, nullptr, iBuffer,
                            iSize);
}

// The three values are replaced together: leaving out the mask and argument resets them to all
// bits set and 0, whatever an earlier call chose.
void ZMBehaviorPrototype::SetCallbackFunction(ZMBEHAVIORFCT iCallback, ZMDWORD iMask, ZMDWORD iArgument) {
    m_Callback = iCallback;
    m_CallbackMask = iMask;
    m_CallbackArgument = iArgument;
}

int ZMBehaviorPrototype::GetInIOIndex(const char *iName) const {
    return IndexOf(m_Declarations.m_Inputs, iName);
}

int ZMBehaviorPrototype::GetOutIOIndex(const char *iName) const {
    return IndexOf(m_Declarations.m_Outputs, iName);
}

int ZMBehaviorPrototype::GetInParamIndex(const char *iName) const {
    return IndexOf(m_Declarations.m_InParameters, iName);
}

int ZMBehaviorPrototype::GetOutParamIndex(const char *iName) const {
    return IndexOf(m_Declarations.m_OutParameters, iName);
}

// Finds settings as well as locals, since both are in this array; m_Kind tells them apart.
int ZMBehaviorPrototype::GetLocalParamIndex(const char *iName) const {
    return IndexOf(m_Declarations.m_Locals, iName);
}

const char *ZMBehaviorPrototype::GetInIOName(int iPos) const {
    return NameAt(m_Declarations.m_Inputs, iPos);
}

const char *ZMBehaviorPrototype::GetOutIOName(int iPos) const {
    return NameAt(m_Declarations.m_Outputs, iPos);
}

const char *ZMBehaviorPrototype::GetInParamName(int iPos) const {
    return NameAt(m_Declarations.m_InParameters, iPos);
}

const char *ZMBehaviorPrototype::GetOutParamName(int iPos) const {
    return NameAt(m_Declarations.m_OutParameters, iPos);
}

const char *ZMBehaviorPrototype::GetLocalParamName(int iPos) const {
    return NameAt(m_Declarations.m_Locals, iPos);
}

const ZMBehaviorIODeclaration *ZMBehaviorPrototype::GetInIODeclaration(int iPos) const {
    return At(m_Declarations.m_Inputs, iPos);
}

const ZMBehaviorIODeclaration *ZMBehaviorPrototype::GetOutIODeclaration(int iPos) const {
    return At(m_Declarations.m_Outputs, iPos);
}

const ZMParameterDeclaration *ZMBehaviorPrototype::GetInParamDeclaration(int iPos) const {
    return At(m_Declarations.m_InParameters, iPos);
}

const ZMParameterDeclaration *ZMBehaviorPrototype::GetOutParamDeclaration(int iPos) const {
    return At(m_Declarations.m_OutParameters, iPos);
}

const ZMParameterDeclaration *ZMBehaviorPrototype::GetLocalParamDeclaration(int iPos) const {
    return At(m_Declarations.m_Locals, iPos);
}

int ZMRuntimeBehaviorPrototype::IsRunTimePrototype() {
    int value = 0;
    // Zero would mean declared pins, so the draw is repeated until it is something else. The value
    // differs between calls and is only good for a test against 0.
    while (value == 0)
        value = YxRand();
    return value;
}
