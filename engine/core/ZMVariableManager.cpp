/*
 * Keeps a table from names to variable objects that point into the binders' own memory, with a
 * second table of watchers and a third of texts that arrived before their name was bound. Bind
 * calls go through BindVariable, which settles the starting value. Later typed access passes
 * GetTyped, then ReadValue or WriteValue, which call the watcher before a read and after a write.
 * Integer variables may also carry a representation text, and GetVariableParameterType turns that
 * text into a parameter type, registered on first need and remembered under the exact text.
 */
#include "engine/core/ZMVariableManager.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLog.h"
#include "foundation/log/YxLogger.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

// GetVariableParameterType answers with these for variables that need no type of their own: plain
// integers, floats, strings and integers with a "bool" representation.
constexpr ZMGUID kGuidInt(0x5A5716FD, 0x44E276D7);
constexpr ZMGUID kGuidFloat(0x47884C3F, 0x432C2C20);
constexpr ZMGUID kGuidString(0x6BD010E2, 0x115617EA);
constexpr ZMGUID kGuidBool(0x1AD52A8E, 0x5E741920);

// iFormat must hold exactly one %s, which takes iName.
void LogWarning(int iLine, const char *iFormat, const char *iName) {
    YxLogger::Instance()
        ->SetSource(ZMGetLogCategory(), YXLOG_WARNING, iLine, "ZMVariableManager")
        ->Report(iFormat, iName);
}

// The parameter manager's value list: "name=value" items joined by ",".
XString ValueList(const ZMRepresentation &iRepresentation) {
    // Items named Off and On with the value texts 0 and 1 give "Off=0,On=1"; no items give an
    // empty list.
    XString list;
    for (int i = 0; i < iRepresentation.GetItemCount(); ++i) {
        const ZMRepresentation::Item &item = iRepresentation.GetItem(i);
        if (i > 0)
            list += ",";
        list += item.name;
        list += "=";
        list += item.valueText;
    }
    return list;
}

} // namespace

ZMVariableManager::ZMVariableManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_VARIABLEMANAGER_GUID, "Variable Manager"), m_Variables(16), m_Watchers(16),
      m_PendingValues(16), m_RepresentationTypes(16) {
    iContext->RegisterNewManager(this);
}

ZMVariableManager::~ZMVariableManager() {
    YxMemoryManager *memory = YxMemoryManager::Instance();
    // The table owns both the variable object and the copy of the name made in BindVariable, so
    // both go here. The name is logged before it is freed.
    for (VariableTable::Iterator it = m_Variables.Begin(); it != m_Variables.End(); ++it) {
        LogWarning(61, "Variable '%s' was not unbound", it->key);
        delete it->value;
        memory->Free(const_cast<char *>(it->key));
    }
    // Watchers belong to whoever registered them and are only reported. Their keys are the
    // callers' own pointers, so those texts must still exist at this point.
    for (auto it = m_Watchers.Begin(); it != m_Watchers.End(); ++it)
        LogWarning(72, "Watcher for the variable '%s' unremoved", it->key);
}

// The overloads differ only in the class of variable they create. BindVariable takes over the new
// object, also when it refuses the name.
void ZMVariableManager::Bind(const char *iName, int *iValue, int iDefault, ZMDWORD iFlags,
                             const char *iDescription) {
    BindVariable(iName, new ZMIntVariable(iValue, iDefault), iFlags, iDescription);
}

void ZMVariableManager::Bind(const char *iName, int *iValue, int iDefault, ZMDWORD iFlags,
                             const char *iRepresentation, const char *iDescription) {
    BindVariable(iName, new ZMRepresentedIntVariable(iValue, iDefault, iRepresentation), iFlags,
                 iDescription);
}

void ZMVariableManager::Bind(const char *iName, float *iValue, float iDefault, ZMDWORD iFlags,
                             const char *iDescription) {
    BindVariable(iName, new ZMFloatVariable(iValue, iDefault), iFlags, iDescription);
}

void ZMVariableManager::Bind(const char *iName, XString *iValue, const XString &iDefault, ZMDWORD iFlags,
                             const char *iDescription) {
    BindVariable(iName, new ZMStringVariable(iValue, iDefault), iFlags, iDescription);
}

void ZMVariableManager::BindVariable(const char *iName, ZMVariable *iVariable, ZMDWORD iFlags,
                                     const char *iDescription) {
    iVariable->SetDescription(iDescription);
    iVariable->ModifyFlags(iFlags, 0);
    // A null or already bound name drops the new variable before anything is written to the
    // caller's storage, and any waiting text stays for later.
    if (!iName || m_Variables.Find(iName) != m_Variables.End()) {
        delete iVariable;
        return;
    }
    // The table keeps the pointer as its key, so it needs a copy that lives as long as the
    // binding; UnBind and the destructor free it.
    char *name = YxMemoryManager::Instance()->DuplicateString(iName);
    m_Variables.Insert(name, iVariable);

    BOOL fromPending = FALSE;
    // A waiting text is used up by the first binding, even if the variable refuses it. With "12"
    // waiting for an integer whose default is 5, the storage becomes 12 and the default is
    // skipped; a refused text falls back to the default below.
    auto pending = m_PendingValues.Find(XString(iName));
    if (pending != m_PendingValues.End()) {
        fromPending = iVariable->SetFromString(pending->value.CStr());
        m_PendingValues.Remove(pending);
    }
    // A read-only variable without an accepted waiting text keeps what its storage already holds,
    // and its watcher hears nothing.
    if (!fromPending && (iFlags & ZM_VARIABLE_READONLY))
        return;
    if (!fromPending)
        iVariable->ResetToDefault();
    NotifyWatcherWrite(name);
}

void ZMVariableManager::UnBind(const char *iName) {
    VariableTable::Iterator it = m_Variables.Find(iName);
    if (!iName || it == m_Variables.End())
        return;
    // The key is fetched while the entry still exists and freed only after the removal, because
    // the table refers to it until then. A watcher of the name stays registered.
    char *name = const_cast<char *>(it->key);
    delete it->value;
    m_Variables.Remove(it);
    YxMemoryManager::Instance()->Free(name);
}

void ZMVariableManager::RegisterWatcher(const char *iName, ZMVariableWatcher *iWatcher) {
    if (iName)
        m_Watchers.Insert(iName, iWatcher);
}

ZMVariableWatcher *ZMVariableManager::RemoveWatcher(const char *iName) {
    auto it = m_Watchers.Find(iName);
    if (!iName || it == m_Watchers.End())
        return nullptr;
    // The pointer is saved first because the iterator no longer serves once its entry is removed.
    ZMVariableWatcher *watcher = it->value;
    m_Watchers.Remove(it);
    return watcher;
}

ZMVariable *ZMVariableManager::GetVariable(const char *iName) const {
    if (!iName)
        return nullptr;
    // FindPtr gives the address of the table's slot, or null when the name is missing, hence the
    // extra level of pointer.
    ZMVariable *const *variable = m_Variables.FindPtr(iName);
    return variable ? *variable : nullptr;
}

const char *ZMVariableManager::GetVariableTypeName(ZMVariable *iVariable) {
    // A null variable is treated as type 0 and ends at "N/A".
    switch (iVariable ? iVariable->GetType() : 0) {
    case ZM_VARIABLE_INT: {
        // Only the first four characters are compared, so a text starting with "enum" gives "enum"
        // whatever follows. An integer with no representation, or one of another kind, is reported
        // as "int".
        const char *representation = iVariable->GetRepresentation();
        if (representation)
            for (const char *kind : {"enum", "flag", "bool"})
                if (strncmp(representation, kind, 4) == 0)
                    return kind;
        return "int";
    }
    case ZM_VARIABLE_FLOAT:
        return "float";
    case ZM_VARIABLE_STRING:
        return "string";
    }
    return "N/A";
}

// This type test is what makes the static_cast in ReadValue and WriteValue valid, so iType there
// must match the Variable class.
ZMVariable *ZMVariableManager::GetTyped(const char *iName, int iType) const {
    ZMVariable *variable = GetVariable(iName);
    return variable && variable->GetType() == iType ? variable : nullptr;
}

void ZMVariableManager::NotifyWatcherRead(const char *iName) {
    ZMVariableWatcher **watcher = iName ? m_Watchers.FindPtr(iName) : nullptr;
    if (watcher && *watcher)
        (*watcher)->PreRead(iName);
}

void ZMVariableManager::NotifyWatcherWrite(const char *iName) {
    // The slot may hold a null watcher, since RegisterWatcher does not refuse one, so both the
    // slot and its content are tested.
    ZMVariableWatcher **watcher = iName ? m_Watchers.FindPtr(iName) : nullptr;
    if (watcher && *watcher)
        (*watcher)->PostWrite(iName);
}

template <class Variable, class T> int ZMVariableManager::ReadValue(const char *iName, int iType, T &oValue) {
    Variable *variable = static_cast<Variable *>(GetTyped(iName, iType));
    if (!variable)
        return 0;
    // The watcher is called before the copy is taken, which lets it bring the storage up to date
    // for this very read.
    NotifyWatcherRead(iName);
    oValue = *variable->GetValuePointer();
    return 1;
}

template <class Variable, class T>
int ZMVariableManager::WriteValue(const char *iName, int iType, const T &iValue) {
    Variable *variable = static_cast<Variable *>(GetTyped(iName, iType));
    // Read-only is enforced here for the typed setters; BindVariable and ResetVariable write
    // without this test.
    if (!variable || (variable->GetFlags() & ZM_VARIABLE_READONLY))
        return 0;
    *variable->GetValuePointer() = iValue;
    NotifyWatcherWrite(iName);
    return 1;
}

// No conversion takes place between types: asking for an int from a float variable returns 0 and
// leaves oValue alone.
int ZMVariableManager::GetValue(const char *iName, int &oValue) {
    return ReadValue<ZMIntVariable>(iName, ZM_VARIABLE_INT, oValue);
}

int ZMVariableManager::GetValue(const char *iName, float &oValue) {
    return ReadValue<ZMFloatVariable>(iName, ZM_VARIABLE_FLOAT, oValue);
}

int ZMVariableManager::GetValue(const char *iName, XString &oValue) {
    return ReadValue<ZMStringVariable>(iName, ZM_VARIABLE_STRING, oValue);
}

int ZMVariableManager::SetValue(const char *iName, int iValue) {
    return WriteValue<ZMIntVariable>(iName, ZM_VARIABLE_INT, iValue);
}

int ZMVariableManager::SetValue(const char *iName, float iValue) {
    return WriteValue<ZMFloatVariable>(iName, ZM_VARIABLE_FLOAT, iValue);
}

int ZMVariableManager::SetValue(const char *iName, const char *iValue) {
    // A null text is stored as an empty string.
    return WriteValue<ZMStringVariable>(iName, ZM_VARIABLE_STRING, XString(iValue ? iValue : ""));
}

int ZMVariableManager::GetValueAsString(const char *iName, XString &oValue) {
    ZMVariable *variable = GetVariable(iName);
    if (!variable)
        return 0;
    NotifyWatcherRead(iName);
    variable->GetAsString(oValue);
    return 1;
}

int ZMVariableManager::SetValueFromString(const char *iName, const char *iText) {
    if (!iName)
        return 0;
    ZMVariable *variable = GetVariable(iName);
    if (!variable) {
        // The text waits here for BindVariable to pick it up. The result is still 0, so a caller
        // cannot tell waiting from refusal by the return value.
        m_PendingValues.Insert(XString(iName), XString(iText ? iText : ""));
        return 0;
    }
    // The read-only test comes first, so SetFromString never runs on such a variable from here.
    // The watcher is told only after a text was accepted.
    if ((variable->GetFlags() & ZM_VARIABLE_READONLY) || !variable->SetFromString(iText))
        return 0;
    NotifyWatcherWrite(iName);
    return 1;
}

int ZMVariableManager::ResetVariable(const char *iName) {
    ZMVariable *variable = GetVariable(iName);
    if (!variable)
        return 0;
    variable->ResetToDefault();
    NotifyWatcherWrite(iName);
    return 1;
}

void ZMVariableManager::ResetVariables(int iMode) {
    ZMDWORD required;
    switch (iMode) {
    case 1:
        // Zero means no filter in the loop below, so every variable is taken.
        required = 0;
        break;
    case 2:
        required = ZM_VARIABLE_SAVED;
        break;
    case 3:
        required = ZM_VARIABLE_SAVEDIFMODIFIED;
        break;
    default:
        return;
    }
    // A watcher may bind or unbind names: walk a snapshot of the names.
    XArray<const char *> names;
    for (VariableTable::Iterator it = m_Variables.Begin(); it != m_Variables.End(); ++it)
        if (!required || (it->value->GetFlags() & required))
            names.PushBack(it->key);
    for (const char **name = names.Begin(); name != names.End(); ++name)
        ResetVariable(*name);
}

int ZMVariableManager::SetVariableSaved(const char *iName, BOOL iSaved) {
    ZMVariable *variable = GetVariable(iName);
    if (!variable || (variable->GetFlags() & ZM_VARIABLE_SAVEDIFMODIFIED))
        return 0;
    // ModifyFlags takes the bits to add first and the bits to remove second; exactly one of the
    // two is ZM_VARIABLE_SAVED here.
    ZMDWORD saved = ZM_VARIABLE_SAVED;
    variable->ModifyFlags(iSaved ? saved : 0, iSaved ? 0 : saved);
    return 1;
}

void ZMVariableManager::GetVariableParameterType(ZMGUID &oGuid, const char *iName) {
    // The zero GUID is set first and remains the answer on each early return.
    oGuid = ZMGUID();
    ZMVariable *variable = GetVariable(iName);
    if (!variable)
        return;
    const char *representation = variable->GetRepresentation();
    switch (variable->GetType()) {
    case ZM_VARIABLE_FLOAT:
        oGuid = kGuidFloat;
        return;
    case ZM_VARIABLE_STRING:
        oGuid = kGuidString;
        return;
    case ZM_VARIABLE_INT:
        break;
    default:
        return;
    }
    if (!representation) {
        oGuid = kGuidInt;
        return;
    }
    if (strncmp(representation, "bool", 4) == 0) {
        oGuid = kGuidBool;
        return;
    }
    // The whole text is the key, so two representations that differ by a single character get
    // separate types.
    XString key(representation);
    if (!m_RepresentationTypes.FindPtr(key))
        RegisterRepresentationType(representation, m_Context->GenerateUnusedGuid());
    // The lookup is repeated because registration may have recorded nothing, for a range for
    // instance. The answer then stays zero, and the next request tries again with a fresh GUID.
    ZMGUID *recorded = m_RepresentationTypes.FindPtr(key);
    if (recorded)
        oGuid = *recorded;
}

void ZMVariableManager::RegisterRepresentationType(const char *iRepresentation, ZMGUID iGuid) {
    ZMRepresentation representation(iRepresentation);
    ZMRepresentation::Kind kind = representation.GetKind();
    if (kind == ZMRepresentation::INVALID || kind == ZMRepresentation::RANGE)
        return;
    if (kind == ZMRepresentation::ENUM || kind == ZMRepresentation::FLAG) {
        const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
        // The library link supplies separate functions for enums and flags; either may be absent,
        // as may the link itself.
        auto registerType = !link                            ? nullptr
                            : kind == ZMRepresentation::ENUM ? link->RegisterEnumType
                                                             : link->RegisterFlagsType;
        // Without the type there is nothing to record.
        if (!registerType)
            return;
        // Every type made here is called "Enum" or "Flag", so only the GUID tells them apart.
        XString values = ValueList(representation);
        if (registerType(m_Context, iGuid, kind == ZMRepresentation::ENUM ? "Enum" : "Flag", values.CStr()) !=
            ZMERR_OK)
            return;
        if (link->HideParameterType)
            link->HideParameterType(m_Context, iGuid);
    }
    // Reached only once registration has succeeded or the kind needs none. A second call with the
    // same text replaces the recorded GUID.
    m_RepresentationTypes.InsertOrAssign(XString(iRepresentation), iGuid);
}
