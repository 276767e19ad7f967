#pragma once
// A local whose value is an engine variable (ZMVariableManager): reads and
// writes go to the variable's own storage and tell its watcher. The variable
// is looked up by name at each access, so a variable unbound meanwhile reads
// as no value instead of dangling.

#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "foundation/containers/XString.h"

class ZMVariable;

class ZMParameterVariable : public ZMParameterLocal {
public:
    explicit ZMParameterVariable(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterVariable)

    // Only the object part: the value belongs to the variable.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Binds to the variable of the parameter's name.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Binds to the source's variable.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    ZMERROR GetValue(void *oBuffer, BOOL iUpdate = TRUE) override;
    // A read-only variable refuses writes (ZMERR_INVALIDPARAMETER).
    ZMERROR SetValue(const void *iBuffer, int iSize = 0) override;
    ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate = TRUE) override;
    void *GetReadDataPtr(BOOL iUpdate = TRUE) override;
    // Null for a read-only variable.
    void *GetWriteDataPtr() override;
    ZMERROR SetStringValue(const char *iText) override;
    // The value never lives in the parameter.
    void SelectValueAccess(ZMParameterTypeDesc *) override {}

    // Takes the variable's parameter type and name: ZMERR_NOTFOUND when no
    // variable has that name, ZMERR_INVALIDPARAMETER when no parameter type
    // holds its values.
    ZMERROR SetVariable(const char *iName);
    const char *GetVariableName() const { return m_VariableName.CStr(); }

private:
    // The bound variable, null when unbound or gone.
    ZMVariable *Variable() const;
    BOOL IsReadOnly() const;
    // Tells the watcher of a read and returns the variable's storage.
    void *ReadStorage();

    XString m_VariableName;
};
