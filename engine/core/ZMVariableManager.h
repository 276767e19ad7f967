#pragma once
// The variable manager gives names to settings that live in ordinary program
// memory: a component binds one of its integers, floats or texts to a name
// such as "File Options/Compression", and from then on anybody reads and
// writes it by name, as a typed value or as text. A value that arrives for a
// name not bound yet waits until the name is bound. One watcher per name may
// ask to hear about reads and writes. Names are compared exactly.
//
// Binders unbind their names and remove their watchers before the manager
// goes (the context deletes it last).

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMVariable.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

constexpr ZMGUID ZM_VARIABLEMANAGER_GUID(0x98CC3CC9, 0);

class ZMVariableManager : public ZMBaseManager {
public:
    typedef XHashTable<const char *, ZMVariable *> VariableTable;
    // Entries of (name, variable) in storage order.
    struct VariableRange {
        VariableTable::Iterator first;
        VariableTable::Iterator last;
        VariableTable::Iterator begin() const { return first; }
        VariableTable::Iterator end() const { return last; }
    };

    // Registers itself with the context.
    explicit ZMVariableManager(ZMContext *iContext);
    // Names still bound and watchers still registered are reported to the log.
    ~ZMVariableManager() override;

    // Binding makes a variable of the memory given. Unless the flags hold
    // ZM_VARIABLE_READONLY, the value is set to the default (or to a value
    // that waited for the name) and the watcher is told. A name already bound
    // keeps its first binding. The description and representation texts are
    // kept, not copied.
    void Bind(const char *iName, int *iValue, int iDefault, ZMDWORD iFlags, const char *iDescription);
    void Bind(const char *iName, int *iValue, int iDefault, ZMDWORD iFlags, const char *iRepresentation,
              const char *iDescription);
    void Bind(const char *iName, float *iValue, float iDefault, ZMDWORD iFlags, const char *iDescription);
    void Bind(const char *iName, XString *iValue, const XString &iDefault, ZMDWORD iFlags,
              const char *iDescription);
    void UnBind(const char *iName);

    // An existing watcher of the name stays. The name need not be bound; the
    // manager keeps the name pointer, not a copy.
    void RegisterWatcher(const char *iName, ZMVariableWatcher *iWatcher);
    // The watcher removed, or null.
    ZMVariableWatcher *RemoveWatcher(const char *iName);
    // Tell the name's watcher, when it has one, of a read about to happen or
    // of a write that happened: for code that reads or writes a variable's
    // storage itself.
    void NotifyWatcherRead(const char *iName);
    void NotifyWatcherWrite(const char *iName);

    ZMVariable *GetVariable(const char *iName) const;
    int GetVariableCount() const { return m_Variables.Size(); }
    VariableRange GetVariableIterator() const { return {m_Variables.Begin(), m_Variables.End()}; }
    // "int", "float", "string", or "enum", "flag", "bool" by the
    // representation; "N/A" for anything else.
    static const char *GetVariableTypeName(ZMVariable *iVariable);

    // Typed access: 1 on success, 0 when the name is not bound or its
    // variable is of another type (nothing changes then). Reads tell the
    // watcher PreRead first; writes refuse read-only variables and tell the
    // watcher PostWrite afterwards.
    int GetValue(const char *iName, int &oValue);
    int GetValue(const char *iName, float &oValue);
    int GetValue(const char *iName, XString &oValue);
    int SetValue(const char *iName, int iValue);
    int SetValue(const char *iName, float iValue);
    int SetValue(const char *iName, const char *iValue);
    int GetValueAsString(const char *iName, XString &oValue);
    // 1 when set. 0 for a read-only variable or a text the variable refuses
    // (the value stays as it was); for a name not bound yet, 0 and the text
    // waits for the binding (an earlier waiting text is kept instead).
    int SetValueFromString(const char *iName, const char *iText);
    // Also resets a read-only variable; tells the watcher. 0 when not bound.
    int ResetVariable(const char *iName);
    // Mode 1 every variable, 2 those saved with compositions, 3 those saved
    // only while modified; other modes do nothing.
    void ResetVariables(int iMode);
    // Sets or clears ZM_VARIABLE_SAVED: 0 when not bound or when the
    // variable is ZM_VARIABLE_SAVEDIFMODIFIED, else 1.
    int SetVariableSaved(const char *iName, BOOL iSaved);

    // The parameter type that holds the variable's values: the zero GUID when
    // the name is not bound or no type can be had; Float, String, Integer,
    // Boolean by type; for an enum or flag representation the type made for
    // that exact text, made on the first request.
    void GetVariableParameterType(ZMGUID &oGuid, const char *iName);
    // Makes the parameter type of an enum or flag representation under the
    // GUID (hidden from the type lists) and records it for the text; records
    // other kinds as they are, range kinds and texts without ':' not at all.
    void RegisterRepresentationType(const char *iRepresentation, ZMGUID iGuid);

    // Variable files: the configuration text format, one section per
    // category (the name before its last "/", "No Category" without one),
    // one entry per variable holding its text form.
    //
    // With a list, the listed names that are bound, read-only ones too;
    // without, every variable that is not read-only. TRUE when written.
    BOOL Export(const char *iFileName, const XArray<const char *> *iNames);
    // Sets the variables the file names (only the listed ones with a list);
    // names not bound yet wait for their binding. FALSE when the file cannot
    // be read or holds no section; TRUE at once for an empty list.
    BOOL Import(const char *iFileName, const XArray<const char *> *iNames);
    // Exports to the variable file with a non-zero flag, else imports it. 0.
    int ImportExport(BOOL iExport, const XArray<const char *> *iNames);
    const char *GetVariableFileName() const { return m_VariableFileName.CStr(); }
    // A name other than null or "" is kept and imported at once. 0.
    int SetVariableFileName(const char *iFileName);

    // Compositions carry the saved variables (when they hold a level) and the
    // parameter types made for representations.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // ZMERR_INVALIDPARAMETER without a chunk.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // After a clearing of a live context: the variables saved only by the
    // composition lose that flag, the variable file is read again and the
    // representation types go.
    ZMERROR PostClearAll() override;

    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_POSTCLEARALL; }

private:
    void BindVariable(const char *iName, ZMVariable *iVariable, ZMDWORD iFlags, const char *iDescription);
    // The variable of the name when it has that type, else null.
    ZMVariable *GetTyped(const char *iName, int iType) const;
    template <class Variable, class T> int ReadValue(const char *iName, int iType, T &oValue);
    template <class Variable, class T> int WriteValue(const char *iName, int iType, const T &iValue);

    VariableTable m_Variables;
    XHashTable<const char *, ZMVariableWatcher *> m_Watchers;
    XHashTable<XString, XString> m_PendingValues;
    XHashTable<XString, ZMGUID> m_RepresentationTypes;
    XString m_VariableFileName;
};
