/*
 * Builds and tears down a composition context, looks objects up by id, makes names for copies and
 * unused GUIDs, and passes console lines to the host. Construction order matters: settings are
 * bound to the variable manager early, and the behavior context receives its manager pointers once
 * those managers exist. Destruction releases the objects before the managers and deletes the
 * variable manager last. The console functions end in CallUICallback, which gives 0 until
 * SetInterfaceMode has stored a callback.
 */
#include "engine/core/ZMContext.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMFileWriter.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "foundation/math/YxRandom.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Console lines are formatted into a buffer of this size.
constexpr int kConsoleLineSize = 256;

bool EndsInThreeDigits(const char *iName, size_t iLength) {
    // A name of three characters or fewer never counts, so "001" stays whole and the base name is
    // never empty; the test also keeps iLength - 3 from wrapping around.
    if (iLength <= 3)
        return false;
    for (size_t i = iLength - 3; i < iLength; ++i)
        if (iName[i] < '0' || iName[i] > '9')
            return false;
    return true;
}

} // namespace

ZMContext::ZMContext(YxWindowHandle iMainWindow, const char *iVariableFile)
    : m_Allocator(YxMemoryManager::Instance()), m_ManagerTable(16), m_MainWindow(iMainWindow),
      m_DefaultFileWriter(new ZMDefaultFileWriter), m_DebugStepState(new ZMBehaviorIterator),
      m_DestroyDependencies(this) {
    for (char *&buffer : m_PathBuffers)
        buffer = new char[ZM_CONTEXT_PATHBUFFERSIZE]();
    const ZMBitmapProperties defaultFormat("bmp");
    m_GlobalImagesSaveFormat = ZMCopyBitmapProperties(&defaultFormat);
    m_VariableManager = new ZMVariableManager(this);
    BindSettings();
    // These defaults are set before the variable file is named below, so that values read from the
    // file win over them.
    m_ProfilingEnabled = 0;
    m_GlobalImagesSaveOptions = 0;
    m_GlobalSoundsSaveOptions = 0;
    m_FileWriteMode = 8;
    m_CompressionLevel = 4;
    m_VariableManager->SetVariableFileName(iVariableFile);
    m_ObjectManager = new ZMObjectManager(this);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // Without the link m_ParameterManager stays null, and that null is what the behavior context
    // receives below.
    if (link && link->CreateParameterManager)
        m_ParameterManager = link->CreateParameterManager(this);
    m_AttributeManager = new ZMAttributeManager(this);
    m_TimeManager = new ZMTimeManager(this);
    m_MessageManager = new ZMMessageManager(this);
    if (link && link->CreateBehaviorManager)
        m_BehaviorManager = link->CreateBehaviorManager(this);
    m_PathManager = new ZMPathManager(this);
    m_BehaviorContext.Context = this;
    m_BehaviorContext.ParameterManager = m_ParameterManager;
    m_BehaviorContext.AttributeManager = m_AttributeManager;
    m_BehaviorContext.TimeManager = m_TimeManager;
    m_BehaviorContext.MessageManager = m_MessageManager;
}

ZMContext::~ZMContext() {
    delete m_DefaultFileWriter;
    m_Destroying = TRUE;
    for (char *buffer : m_PathBuffers)
        delete[] buffer;
    delete m_DebugStepState;
    m_DebugStepState = nullptr;
    // Runs while the managers still exist, since releasing objects may involve them.
    if (m_ObjectManager)
        m_ObjectManager->ReleaseAllObjects();
    for (XHashTable<ZMGUID, ZMBaseManager *>::Iterator it = m_ManagerTable.Begin();
         it != m_ManagerTable.End(); ++it) {
        // The settings stay bound to its variables until UnbindSettings below, so it has to
        // outlive this loop.
        if (it->value == m_VariableManager)
            continue;
        // Managers deleted after it may still destroy objects: that finds no table.
        if (it->value == m_ObjectManager)
            m_ObjectManager = nullptr;
        // Done before the delete, so that code running during the manager's destruction gets null
        // from the getter.
        ForgetCoreManager(it->value);
        delete it->value;
    }
    for (ZMBaseManager **it = m_InactiveManagers.Begin(); it != m_InactiveManagers.End(); ++it)
        delete *it;
    UnbindSettings();
    delete m_VariableManager;
    ZMDeletePointer(m_GlobalImagesSaveFormat);
}

void ZMContext::FinishCreation() {
    // Set before the dispatch: a manager registered from inside another's OnZMInit then receives
    // its own at once.
    m_Initialized = TRUE;
    ExecuteManagersOnZMInit();
}

// Each of these pointers is held twice, here and in the behavior context, and both must be cleared
// together. Only addresses are compared; any other manager changes nothing.
void ZMContext::ForgetCoreManager(ZMBaseManager *iManager) {
    if (iManager == m_AttributeManager)
        m_AttributeManager = m_BehaviorContext.AttributeManager = nullptr;
    if (iManager == m_TimeManager)
        m_TimeManager = m_BehaviorContext.TimeManager = nullptr;
    if (iManager == m_MessageManager)
        m_MessageManager = m_BehaviorContext.MessageManager = nullptr;
}

// Draws until neither check knows the value. Nothing reserves the result: it counts as used only
// once something is registered under it.
ZMGUID ZMContext::GenerateUnusedGuid() {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    for (;;) {
        DWORD r1 = YxRand(), r2 = YxRand(), r3 = YxRand(), r4 = YxRand();
        ZMGUID guid(r2 * 65536 + r1, r4 * 65536 + r3);
        if (GetManagerByGuid(guid))
            continue;
        if (link && link->UsesGuid && link->UsesGuid(this, guid))
            continue;
        return guid;
    }
}

ZMObject *ZMContext::GetObject(ZM_ID iID) const {
    return m_ObjectManager ? m_ObjectManager->GetObject(iID) : nullptr;
}

// Takes the highest number among objects of the class whose names start with the base, then adds
// one. Copying "Cube005" next to "Cube012" gives base "Cube", value 12 and "Cube013". When nothing
// matches and the name has no number, it comes back unchanged.
XString ZMContext::GetCopyName(const char *iName, ZM_CLASSID iClass) const {
    const char *name = iName ? iName : "";
    size_t length = strlen(name);
    // 64 bits: a stored name may end in any number of digits.
    long long value = -1;
    size_t baseLength = length;
    if (EndsInThreeDigits(name, length)) {
        baseLength = length - 3;
        value = strtoll(name + baseLength, nullptr, 10);
    }
    int count = m_ObjectManager ? m_ObjectManager->GetObjectsCount() : 0;
    for (int id = 1; id <= count; ++id) {
        ZMObject *object = GetObject(id);
        const char *other = object ? object->GetName() : nullptr;
        if (!other || object->GetClassID() != iClass || strncmp(other, name, baseLength) != 0)
            continue;
        // A bare base name counts as 0, and so does a tail without digits, such as "map" in
        // "Cubemap".
        long long otherValue = other[baseLength] ? strtoll(other + baseLength, nullptr, 10) : 0;
        // strtoll gives this maximum for numbers too large; leaving it out keeps value + 1 from
        // overflowing.
        if (otherValue > value && otherValue < 0x7FFFFFFFFFFFFFFFLL)
            value = otherValue;
    }
    XString copyName(name, static_cast<int>(baseLength));
    if (value != -1) {
        char digits[24];
        // Three digits are a minimum: 999 is followed by 1000.
        snprintf(digits, sizeof(digits), "%03lld", value + 1);
        copyName += digits;
    }
    return copyName;
}

void ZMContext::SetInterfaceMode(BOOL iMode, ZMUICALLBACKFCT iCallback, void *iArgument) {
    m_InterfaceMode = iMode;
    m_UICallback = iCallback;
    m_UICallbackArgument = iArgument;
}

int ZMContext::CallUICallback(ZMDWORD iReason, ZMDWORD iParam1, ZMDWORD iParam2, ZMDWORD iParam3) {
    if (!m_UICallback)
        return 0;
    // The request lives only for this call, and changes the callback makes to it are dropped; only
    // its result comes back.
    ZMUICallbackStruct request = {iReason, iParam1, iParam2, iParam3};
    return m_UICallback(request, m_UICallbackArgument);
}

int ZMContext::OutputToConsole(const char *iText, BOOL iBeep) {
    return CallUICallback(ZM_UICALLBACK_OUTTOCONSOLE, iBeep, reinterpret_cast<uintptr_t>(iText), 0);
}

int ZMContext::OutputToConsoleV(BOOL iBeep, const char *iFormat, va_list iArgs) {
    if (!m_UICallback)
        return 0;
    YxScratch line(kConsoleLineSize);
    char *text = static_cast<char *>(line.GetData());
    // Keeps at most 255 characters and the terminator. It uses up iArgs, so callers may only end
    // the list afterwards. The text lies in scratch memory, so a callback must copy what it wants
    // to keep.
    vsnprintf(text, kConsoleLineSize, iFormat, iArgs);
    return OutputToConsole(text, iBeep);
}

int ZMContext::OutputToConsoleEx(const char *iFormat, ...) {
    va_list args;
    va_start(args, iFormat);
    // The result is held in a variable so that va_end runs before returning.
    int result = OutputToConsoleV(FALSE, iFormat, args);
    va_end(args);
    return result;
}

int ZMContext::OutputToConsoleExBeep(const char *iFormat, ...) {
    va_list args;
    va_start(args, iFormat);
    int result = OutputToConsoleV(TRUE, iFormat, args);
    va_end(args);
    return result;
}
