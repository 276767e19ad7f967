#pragma once
// The registry of parameter operations that the parameter manager keeps:
// named operation types identified by GUID, and for each one the functions
// registered per combination of operand and result types. A lookup that
// finds no function for the types falls back to their parent types.
//
// Each operation's functions sit in a tree of three levels of arrays sorted
// by type GUID: the first operand's type, then the second's, then the
// result's, whose node holds the function.

#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/core/ZMErrors.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"

class ZMParameter;
class ZMParameterManager;

// One function of an operation, as listings return it.
struct ZMOperationDesc {
    ZMGUID OpGuid;
    ZMGUID P1Guid;
    ZMGUID P2Guid;
    ZMGUID ResGuid;
    ZMParameterOperationFunction Fct;
};

// A node of an operation's tree: the children of a first or second
// operand's node, or the function of a result's node.
struct ZMOperationTreeNode {
    ZMGUID m_Key;
    int m_Count;
    void *m_Pointer;
};

// Names are stored and compared on their first 30 bytes.
constexpr int ZM_OPERATION_NAMELENGTH = 30;

struct ZMOperationRecord {
    char m_Name[32];
    ZMGUID m_Guid;
    int m_Count;
    ZMOperationTreeNode *m_Tree;
    int m_Valid;
};

class ZMOperationRegistry {
public:
    ZMOperationRegistry();
    // Unregisters every operation.
    ~ZMOperationRegistry();
    ZMOperationRegistry(const ZMOperationRegistry &) = delete;
    ZMOperationRegistry &operator=(const ZMOperationRegistry &) = delete;

    // A name or GUID registered already gives the existing index.
    int RegisterOperationType(ZMGUID iGuid, const char *iName);
    ZMERROR UnregisterOperationType(ZMGUID iGuid);
    ZMERROR RegisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond,
                                      ZMParameterOperationFunction iFunction);
    // The node stays, without function.
    ZMERROR UnregisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond);
    // Falls back to the types' parents through the manager.
    ZMParameterOperationFunction GetOperationFunction(const ZMParameterManager &iTypes, ZMGUID iOperation,
                                                      ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond) const;

    ZMGUID OperationNameToGuid(const char *iName) const;
    // -1 for a null name, ZMERR_INVALIDOPERATION when none has it.
    int OperationNameToIndex(const char *iName) const;
    int OperationGuidToIndex(ZMGUID iGuid) const;
    ZMGUID OperationIndexToGuid(int iIndex) const;
    const char *OperationGuidToName(ZMGUID iGuid) const;
    int GetOperationCount() const { return m_Count; }

    // Writes the descriptors into oList when given; returns their number.
    int GetAvailableOperationsDesc(ZMParameterManager &iTypes, const ZMGUID *iOperation, ZMParameter *iResult,
                                   ZMParameter *iFirst, ZMParameter *iSecond, ZMOperationDesc *oList) const;

    // A type going away takes its nodes along, at every level of every tree.
    void RemoveTypeNodes(ZMGUID iType);

private:
    ZMOperationRecord *FindRecord(ZMGUID iGuid) const;
    ZMParameterOperationFunction Lookup(const ZMParameterManager &iTypes, const ZMOperationRecord &iRecord,
                                        ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond,
                                        XArray<ZMGUID> &ioTried) const;

    int m_Count = 0;
    XArray<ZMOperationRecord> m_Records;
    XHashTable<ZMGUID, int> m_GuidTable;
};
