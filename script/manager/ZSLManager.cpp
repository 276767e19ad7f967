// The manager's life: construction, settings, callbacks, destruction.

#include "script/manager/ZSLManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMVariableManager.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/compiler/ZSLSharedStore.h"
#include "script/compiler/ZSLStringTable.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstring>

namespace {

constexpr const char *kStackSize = "ZSL/Stack Size";
constexpr const char *kDataSize = "ZSL/Data Size";
constexpr const char *kDebugCheck = "ZSL/Debug Check";
constexpr const char *kShowWarnings = "ZSL/Show Warnings";
// BindSettings and UnbindSettings walk this list to add and remove the watcher and to unbind, so a
// setting bound without being listed here would go unwatched and stay bound to a member of a
// destroyed manager.
const char *const kSettings[] = {kStackSize, kDataSize, kDebugCheck, kShowWarnings};

// The callbacks the manager answers: sequence to be deleted, post clear-all,
// pause, reset, post load and post copy.
constexpr ZMDWORD kFunctionsMask = 0x20C221;

struct BuiltInParameterType {
    const char *type;
    ZMGUID guid;
};

// The script types whose values behavior parameters hold, in mapping order.
const BuiltInParameterType kBuiltInParameterTypes[] = {
    {"bool", ZMGUID(0x1AD52A8E, 0x5E741920)},        {"int", ZMGUID(0x5A5716FD, 0x44E276D7)},
    {"float", ZMGUID(0x47884C3F, 0x432C2C20)},       {"Vector2D", ZMGUID(0x4EFCB34A, 0x6079E42F)},
    {"Vector4", ZMGUID(0x6C439EE0, 0x2FE47960)},     {"Vector", ZMGUID(0x48824EAE, 0x2FE47960)},
    {"Bbox", ZMGUID(0x668649C8, 0x283E2EE1)},        {"Matrix", ZMGUID(0x643F046E, 0x65211B71)},
    {"Quaternion", ZMGUID(0x06C439EE, 0x45B50FC2)},  {"Color", ZMGUID(0x57D42FEE, 0x7CBB3B91)},
    {"Rect", ZMGUID(0x7AB20D20, 0x693044A9)},        {"String", ZMGUID(0x6BD010E2, 0x115617EA)},
    {"ObjectArray", ZMGUID(0x71DF7142, 0xC437133A)}, {"Curve2D", ZMGUID(0x20AD345D, 0x1AFB25B1)},
    {"Material", ZMGUID(0x55AB12CD, 0x22AE6A8B)},    {"BeObject", ZMGUID(0x71D80779, 0x402F42F3)},
    {"Object", ZMGUID(0x30EC20AB, 0x6DF6517D)},      {"Group", ZMGUID(0x5C0F151B, 0x6F0547FD)},
    {"Mesh", ZMGUID(0x24535345, 0x65D15229)},        {"PatchMesh", ZMGUID(0x75FD45B5, 0x59E70E4B)},
    {"Texture", ZMGUID(0x155B2870, 0x183679F8)},     {"Array", ZMGUID(0x024D52F1, 0x678223B2)},
    {"Entity3D", ZMGUID(0x5B8A05D5, 0x31EA28D4)},    {"Place", ZMGUID(0x249530ED, 0x4C0865F3)},
    {"Sprite3D", ZMGUID(0x23C8061B, 0x70033A27)},    {"Entity2D", ZMGUID(0x181671E3, 0x1BDC1503)},
    {"Character", ZMGUID(0x35985C64, 0x51AF1372)},   {"BodyPart", ZMGUID(0x4BA1010E, 0x7ABD6D02)},
    {"Sprite", ZMGUID(0x577E2EA8, 0x5B901969)},      {"Camera", ZMGUID(0x3CF24D6F, 0x216204F9)},
    {"Light", ZMGUID(0x4B6D412F, 0x5D1E1416)},       {"PointCloud", ZMGUID(0x4D111CEA, 0x1AB12E02)},
    {"Curve", ZMGUID(0x1072130B, 0x1F9572BA)},       {"CurvePoint", ZMGUID(0x5CC5194F, 0x72342879)},
    {"Animation", ZMGUID(0x5BFA474D, 0x19E60236)},   {"ObjectAnimation", ZMGUID(0x43476550, 0x11E52C0E)},
    {"Scene", ZMGUID(0x25AE6BD7, 0x7C8F73A2)},       {"WaveSound", ZMGUID(0x4BF74E5E, 0x45F409EF)},
};

} // namespace

// The members are built in the order the header declares them, not the order written here:
// strings, registry, machine, shared store, compiler. Each takes references to earlier ones, so
// moving a declaration in the class could hand out a reference to an unbuilt object. Destruction
// runs in reverse.
ZSLManager::ZSLManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZSL_MANAGER_GUID, "ZSL Manager"), m_Strings(new ZSLStringTable),
      m_Registry(new ZSLRegistry(*m_Strings)), m_Machine(new ZSLMachine),
      m_SharedStore(new ZSLSharedStore(*m_Strings, *m_Registry, *m_Machine)),
      m_Compiler(new ZSLCompiler(*m_Strings, *m_Registry, m_SharedStore.get())) {
    iContext->RegisterNewManager(this);
    RegisterGlobalFunctions();
    RegisterScriptContext();
    // The table names script types by text, so this follows the binders that declare them.
    MapBuiltInParameterTypes();
    BindSettings();
    // Null applies all four settings at once; later calls come from the watcher, with the name of
    // the setting written.
    ApplySettings(nullptr);
    CreateRootFolders();
}

ZSLManager::~ZSLManager() {
    // Runs in the body because the machinery held by the unique_ptr members still exists here; it
    // is released only after the body ends.
    DestroyScripts();
    // The variable manager holds the addresses of this object's settings and of m_Watcher, so they
    // must be withdrawn before the members go.
    UnbindSettings();
}

void ZSLManager::MapBuiltInParameterTypes() {
    for (const BuiltInParameterType &row : kBuiltInParameterTypes)
        MapTypeToParameterGuid(row.guid, row.type);
}

void ZSLManager::BindSettings() {
    ZMVariableManager *variables = m_Context->GetVariableManager();
    // Without a variable manager the settings keep the initial values given in the class, and
    // ApplySettings works from those.
    if (!variables)
        return;
    variables->Bind(kStackSize, &m_StackSize, 1024, 0, "Virtual Machine Stack Size");
    variables->Bind(kDataSize, &m_DataSize, 0x40000, 0, "Virtual Machine Data Stack Size");
    variables->Bind(kDebugCheck, &m_DebugCheck, 1, 0, "bool:", "Nullity Check And Boundary Violation");
    variables->Bind(kShowWarnings, &m_ShowWarnings, 1, 0, "bool:", "Show Warnings Messages");
    for (const char *name : kSettings)
        variables->RegisterWatcher(name, &m_Watcher);
}

void ZSLManager::UnbindSettings() {
    ZMVariableManager *variables = m_Context->GetVariableManager();
    if (!variables)
        return;
    for (const char *name : kSettings) {
        variables->UnBind(name);
        variables->RemoveWatcher(name);
    }
}

void ZSLManager::ApplySettings(const char *iName) {
    // Tested first in each condition below, so strcmp never receives the null name.
    const bool all = !iName;
    if (all || !strcmp(iName, kStackSize) || !strcmp(iName, kDataSize)) {
        // During play the resize is only noted, and OnPause or OnReset carries it out. Writing
        // "ZSL/Data Size" while playing thus sets bit 0x4 and leaves the machine as it is.
        if (m_Context->IsPlaying())
            m_Flags |= ZSL_FLAG_SIZE_CHANGE_WAITING;
        else
            ChangeSizes();
    }
    // Unlike the sizes, these options reach the compiler at once, even during play.
    if (all || !strcmp(iName, kDebugCheck) || !strcmp(iName, kShowWarnings))
        m_Compiler->SetOptions(m_DebugCheck, m_ShowWarnings);
}

void ZSLManager::ChangeSizes() {
    if (m_Machine->SetSizes(m_StackSize, m_DataSize)) {
        // The compiled code addresses the former areas.
        for (ZSLScriptRecord *record : m_Records)
            record->DiscardCode();
        m_SharedStore->Refresh();
    }
    // Cleared whatever SetSizes answers, so one request leads to one attempt.
    m_Flags &= ~ZSL_FLAG_SIZE_CHANGE_WAITING;
}

ZMERROR ZSLManager::PostClearAll() {
    EmptyTree();
    // Kept, they would refuse the texts of the next load and drop out of its save.
    DestroyGlobalScripts();
    m_SharedStore->Clear();
    // Other bits survive: 0x44 becomes 0x24, so a waiting size change is still pending after the
    // clear.
    m_Flags = (m_Flags | ZSL_FLAG_NO_SCRIPT) & ~ZSL_FLAG_SAVE_ALWAYS;
    return ZMERR_OK;
}

ZMERROR ZSLManager::OnReset() {
    // Leaves before the size check, so a waiting change stays flagged for OnPause or a later
    // reset.
    if (m_Flags & ZSL_FLAG_NO_SCRIPT)
        return ZMERR_OK;
    // Comes before the globals are reset, since a resize discards compiled code and refreshes the
    // shared store.
    if (m_Flags & ZSL_FLAG_SIZE_CHANGE_WAITING)
        ChangeSizes();
    ResetBlockGlobals();
    m_SharedStore->Reinitialise();
    return ZMERR_OK;
}

ZMERROR ZSLManager::OnPause() {
    if (m_Flags & ZSL_FLAG_SIZE_CHANGE_WAITING)
        ChangeSizes();
    return ZMERR_OK;
}

ZMDWORD ZSLManager::GetValidFunctionsMask() {
    return kFunctionsMask;
}

XString *ZSLManager::InternString(const char *iText) {
    return m_Strings->Intern(iText);
}

ZMDWORD *ZSLManager::GetFlags() {
    // Callers get the live word: a bit written through it takes effect at the next test, without
    // passing through ApplySettings.
    return &m_Flags;
}
