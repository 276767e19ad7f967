#include "engine/behavior/parameters/ZMOperationRegistry.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"

#include <cstring>
#include <new>

namespace {

// Records are added this many at a time.
constexpr int kRecordGrowth = 40;
// Longest parent chain a listing follows.
constexpr int kLongestChain = 128;
// The levels of a tree, from its root.
constexpr int kFirstLevel = 1;
constexpr int kResultLevel = 3;

typedef ZMOperationTreeNode Node;

// The first node whose key is not below iKey, in a sorted array.
int LowerBound(const Node *iNodes, int iCount, ZMGUID iKey) {
    int low = 0;
    int high = iCount;
    while (low < high) {
        int middle = (low + high) / 2;
        if (iNodes[middle].m_Key < iKey)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

Node *FindNode(Node *iNodes, int iCount, ZMGUID iKey) {
    int at = LowerBound(iNodes, iCount, iKey);
    return at < iCount && iNodes[at].m_Key == iKey ? &iNodes[at] : nullptr;
}

// The node of the key, inserted in order when absent; null without memory.
Node *FindOrInsertNode(Node *&ioNodes, int &ioCount, ZMGUID iKey) {
    if (Node *node = FindNode(ioNodes, ioCount, iKey))
        return node;
    Node *grown = new (std::nothrow) Node[ioCount + 1];
    if (!grown)
        return nullptr;
    int at = LowerBound(ioNodes, ioCount, iKey);
    if (ioNodes) {
        memcpy(grown, ioNodes, at * sizeof(Node));
        memcpy(grown + at + 1, ioNodes + at, (ioCount - at) * sizeof(Node));
    }
    grown[at] = Node{iKey, 0, nullptr};
    delete[] ioNodes;
    ioNodes = grown;
    ++ioCount;
    return &ioNodes[at];
}

Node *Children(const Node &iNode) {
    return static_cast<Node *>(iNode.m_Pointer);
}

void FreeNodes(Node *iNodes, int iCount, int iLevel) {
    if (iLevel < kResultLevel)
        for (int i = 0; i < iCount; ++i)
            FreeNodes(Children(iNodes[i]), iNodes[i].m_Count, iLevel + 1);
    delete[] iNodes;
}

void RemoveKey(Node *&ioNodes, int &ioCount, ZMGUID iKey, int iLevel) {
    if (Node *node = FindNode(ioNodes, ioCount, iKey)) {
        int at = static_cast<int>(node - ioNodes);
        if (iLevel < kResultLevel)
            FreeNodes(Children(*node), node->m_Count, iLevel + 1);
        memmove(ioNodes + at, ioNodes + at + 1, (ioCount - at - 1) * sizeof(Node));
        if (--ioCount == 0) {
            delete[] ioNodes;
            ioNodes = nullptr;
        }
    }
    if (iLevel == kResultLevel)
        return;
    for (int i = 0; i < ioCount; ++i) {
        Node *children = Children(ioNodes[i]);
        RemoveKey(children, ioNodes[i].m_Count, iKey, iLevel + 1);
        ioNodes[i].m_Pointer = children;
    }
}

ZMParameterOperationFunction FunctionOf(const Node *iNode) {
    return iNode ? reinterpret_cast<ZMParameterOperationFunction>(iNode->m_Pointer) : nullptr;
}

// Names compare on at most their first 30 bytes, the terminator included.
BOOL SameName(const char *iStored, const char *iName) {
    size_t length = strlen(iName) + 1;
    return strncmp(iStored, iName, length < ZM_OPERATION_NAMELENGTH ? length : ZM_OPERATION_NAMELENGTH) == 0;
}

// The type's GUID, then its ancestors'.
void ChainOf(const ZMParameterManager &iTypes, ZMGUID iType, XArray<ZMGUID> &oChain) {
    oChain.Resize(0);
    for (ZMGUID type = iType; oChain.Size() < kLongestChain;) {
        if (oChain.IsHere(type))
            return;
        oChain.PushBack(type);
        if (!iTypes.GetParentGuid(type, &type))
            return;
    }
}

// What one level of a listing accepts: the chain of its parameter's type,
// or everything when it has none.
struct LevelFilter {
    BOOL any = TRUE;
    XArray<ZMGUID> keys;

    void Set(const ZMParameterManager &iTypes, ZMParameter *iParameter) {
        any = iParameter == nullptr;
        if (iParameter)
            ChainOf(iTypes, iParameter->GetGUID(), keys);
    }
    BOOL Accepts(ZMGUID iKey) const { return any || keys.IsHere(iKey); }
};

class Listing {
public:
    Listing(ZMParameterManager &iTypes, ZMOperationDesc *oList) : m_Types(iTypes), m_List(oList) {}

    LevelFilter levels[3];

    void Walk(const ZMOperationRecord &iRecord) {
        for (int a = 0; a < iRecord.m_Count; ++a) {
            const Node &first = iRecord.m_Tree[a];
            if (!levels[0].Accepts(first.m_Key))
                continue;
            for (int b = 0; b < first.m_Count; ++b) {
                const Node &second = Children(first)[b];
                if (!levels[1].Accepts(second.m_Key))
                    continue;
                for (int c = 0; c < second.m_Count; ++c) {
                    const Node &result = Children(second)[c];
                    if (levels[2].Accepts(result.m_Key))
                        Emit({iRecord.m_Guid, first.m_Key, second.m_Key, result.m_Key, FunctionOf(&result)});
                }
            }
        }
    }
    int GetCount() const { return m_Count; }

private:
    void Emit(const ZMOperationDesc &iDesc) {
        Add(iDesc);
        ZMGUID ZMOperationDesc::*keys[3] = {&ZMOperationDesc::P1Guid, &ZMOperationDesc::P2Guid,
                                            &ZMOperationDesc::ResGuid};
        for (int level = 0; level < 3; ++level) {
            if (!levels[level].any)
                continue;
            int key = m_Types.GuidToType(iDesc.*keys[level]);
            for (int t = 0; t < m_Types.GetParameterTypesCount(); ++t) {
                ZMParameterTypeDesc *type = m_Types.GetParameterTypeDescription(t);
                if (!type || t == key || !IsOffered(*type) || !m_Types.IsDerivedFrom(t, key))
                    continue;
                ZMOperationDesc derived = iDesc;
                derived.*keys[level] = type->m_Guid;
                Add(derived);
            }
        }
    }
    static BOOL IsOffered(const ZMParameterTypeDesc &iType) {
        return !(iType.m_TypeFlags &
                 (ZM_PARAMETERTYPE_HIDDEN | ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS));
    }
    void Add(const ZMOperationDesc &iDesc) {
        if (m_List)
            m_List[m_Count] = iDesc;
        ++m_Count;
    }

    ZMParameterManager &m_Types;
    ZMOperationDesc *m_List;
    int m_Count = 0;
};

} // namespace

ZMOperationRegistry::ZMOperationRegistry() : m_GuidTable(16) {}

ZMOperationRegistry::~ZMOperationRegistry() {
    for (int i = 0; i < m_Count; ++i)
        if (m_Records[i].m_Valid)
            UnregisterOperationType(m_Records[i].m_Guid);
}

ZMOperationRecord *ZMOperationRegistry::FindRecord(ZMGUID iGuid) const {
    int index = OperationGuidToIndex(iGuid);
    return index >= 0 ? const_cast<ZMOperationRecord *>(&m_Records[index]) : nullptr;
}

int ZMOperationRegistry::RegisterOperationType(ZMGUID iGuid, const char *iName) {
    const char *name = iName ? iName : "";
    int known = OperationNameToIndex(name);
    if (known >= 0)
        return known;
    known = OperationGuidToIndex(iGuid);
    if (known >= 0)
        return known;
    int index = m_Count;
    for (int i = m_Count - 1; i >= 0; --i) {
        if (!m_Records[i].m_Valid) {
            index = i;
            break;
        }
    }
    if (index >= m_Records.Size()) {
        int capacity = m_Records.Size();
        m_Records.Resize(capacity + kRecordGrowth);
        if (m_Records.Size() < capacity + kRecordGrowth)
            return ZMERR_OUTOFMEMORY;
        for (int i = capacity; i < m_Records.Size(); ++i)
            m_Records[i] = ZMOperationRecord{};
    }
    if (index >= m_Count)
        m_Count = index + 1;
    ZMOperationRecord &record = m_Records[index];
    record = ZMOperationRecord{};
    strncpy(record.m_Name, name, ZM_OPERATION_NAMELENGTH);
    record.m_Guid = iGuid;
    record.m_Valid = 1;
    m_GuidTable.Insert(iGuid, index);
    return index;
}

ZMERROR ZMOperationRegistry::UnregisterOperationType(ZMGUID iGuid) {
    ZMOperationRecord *record = FindRecord(iGuid);
    if (!record)
        return ZMERR_INVALIDOPERATION;
    m_GuidTable.Remove(iGuid);
    FreeNodes(record->m_Tree, record->m_Count, kFirstLevel);
    *record = ZMOperationRecord{};
    return ZMERR_OK;
}

ZMERROR ZMOperationRegistry::RegisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst,
                                                       ZMGUID iSecond,
                                                       ZMParameterOperationFunction iFunction) {
    ZMOperationRecord *record = FindRecord(iOperation);
    if (!record)
        return ZMERR_INVALIDOPERATION;
    Node *first = FindOrInsertNode(record->m_Tree, record->m_Count, iFirst);
    if (!first)
        return ZMERR_OUTOFMEMORY;
    Node *children = Children(*first);
    Node *second = FindOrInsertNode(children, first->m_Count, iSecond);
    first->m_Pointer = children;
    if (!second)
        return ZMERR_OUTOFMEMORY;
    Node *results = Children(*second);
    Node *result = FindOrInsertNode(results, second->m_Count, iResult);
    second->m_Pointer = results;
    if (!result)
        return ZMERR_OUTOFMEMORY;
    result->m_Pointer = reinterpret_cast<void *>(iFunction);
    return ZMERR_OK;
}

ZMERROR ZMOperationRegistry::UnregisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst,
                                                         ZMGUID iSecond) {
    ZMOperationRecord *record = FindRecord(iOperation);
    if (!record)
        return ZMERR_INVALIDOPERATION;
    Node *first = FindNode(record->m_Tree, record->m_Count, iFirst);
    Node *second = first ? FindNode(Children(*first), first->m_Count, iSecond) : nullptr;
    Node *result = second ? FindNode(Children(*second), second->m_Count, iResult) : nullptr;
    if (!result)
        return ZMERR_OPERATIONNOTIMPLEMENTED;
    result->m_Pointer = nullptr;
    return ZMERR_OK;
}

ZMParameterOperationFunction ZMOperationRegistry::GetOperationFunction(const ZMParameterManager &iTypes,
                                                                       ZMGUID iOperation, ZMGUID iResult,
                                                                       ZMGUID iFirst, ZMGUID iSecond) const {
    const ZMOperationRecord *record = FindRecord(iOperation);
    if (!record)
        return nullptr;
    XArray<ZMGUID> tried;
    return Lookup(iTypes, *record, iResult, iFirst, iSecond, tried);
}

// Each combination of types is tried once, so that types whose parents
// lead back to them end the search.
ZMParameterOperationFunction ZMOperationRegistry::Lookup(const ZMParameterManager &iTypes,
                                                         const ZMOperationRecord &iRecord, ZMGUID iResult,
                                                         ZMGUID iFirst, ZMGUID iSecond,
                                                         XArray<ZMGUID> &ioTried) const {
    for (int i = 0; i + 2 < ioTried.Size(); i += 3)
        if (ioTried[i] == iResult && ioTried[i + 1] == iFirst && ioTried[i + 2] == iSecond)
            return nullptr;
    ioTried.PushBack(iResult);
    ioTried.PushBack(iFirst);
    ioTried.PushBack(iSecond);

    const Node *first = FindNode(iRecord.m_Tree, iRecord.m_Count, iFirst);
    const Node *second = first ? FindNode(Children(*first), first->m_Count, iSecond) : nullptr;
    const Node *result = second ? FindNode(Children(*second), second->m_Count, iResult) : nullptr;
    if (ZMParameterOperationFunction function = FunctionOf(result))
        return function;

    ZMGUID parentResult, parentFirst, parentSecond;
    BOOL hasResult = iTypes.GetParentGuid(iResult, &parentResult);
    BOOL hasFirst = iTypes.GetParentGuid(iFirst, &parentFirst);
    BOOL hasSecond = iTypes.GetParentGuid(iSecond, &parentSecond);
    auto attempt = [&](BOOL iUse, ZMGUID iR, ZMGUID iA, ZMGUID iB) -> ZMParameterOperationFunction {
        return iUse ? Lookup(iTypes, iRecord, iR, iA, iB, ioTried) : nullptr;
    };
    ZMParameterOperationFunction found = nullptr;
    if (hasFirst && hasSecond) {
        if ((found = attempt(hasResult, parentResult, parentFirst, parentSecond)) ||
            (found = attempt(TRUE, iResult, parentFirst, parentSecond)))
            return found;
    }
    if (hasFirst) {
        if ((found = attempt(hasResult, parentResult, parentFirst, iSecond)) ||
            (found = attempt(TRUE, iResult, parentFirst, iSecond)))
            return found;
    }
    if (hasSecond) {
        if ((found = attempt(hasResult, parentResult, iFirst, parentSecond)) ||
            (found = attempt(TRUE, iResult, iFirst, parentSecond)))
            return found;
    }
    return attempt(hasResult, parentResult, iFirst, iSecond);
}

ZMGUID ZMOperationRegistry::OperationNameToGuid(const char *iName) const {
    int index = OperationNameToIndex(iName);
    return index >= 0 ? m_Records[index].m_Guid : ZMGUID();
}

int ZMOperationRegistry::OperationNameToIndex(const char *iName) const {
    if (!iName)
        return ZMERR_INVALIDPARAMETER;
    for (int i = 0; i < m_Count; ++i)
        if (m_Records[i].m_Valid && SameName(m_Records[i].m_Name, iName))
            return i;
    return ZMERR_INVALIDOPERATION;
}

int ZMOperationRegistry::OperationGuidToIndex(ZMGUID iGuid) const {
    const int *index = m_GuidTable.FindPtr(iGuid);
    return index ? *index : -1;
}

ZMGUID ZMOperationRegistry::OperationIndexToGuid(int iIndex) const {
    if (iIndex < 0 || iIndex >= m_Count || !m_Records[iIndex].m_Valid)
        return ZMGUID();
    return m_Records[iIndex].m_Guid;
}

const char *ZMOperationRegistry::OperationGuidToName(ZMGUID iGuid) const {
    const ZMOperationRecord *record = FindRecord(iGuid);
    return record ? record->m_Name : nullptr;
}

int ZMOperationRegistry::GetAvailableOperationsDesc(ZMParameterManager &iTypes, const ZMGUID *iOperation,
                                                    ZMParameter *iResult, ZMParameter *iFirst,
                                                    ZMParameter *iSecond, ZMOperationDesc *oList) const {
    iTypes.UpdateDerivationTable();
    Listing listing(iTypes, oList);
    listing.levels[0].Set(iTypes, iFirst);
    listing.levels[1].Set(iTypes, iSecond);
    listing.levels[2].Set(iTypes, iResult);
    if (const ZMOperationRecord *record = iOperation ? FindRecord(*iOperation) : nullptr) {
        listing.Walk(*record);
        return listing.GetCount();
    }
    for (int i = 0; i < m_Count; ++i)
        if (m_Records[i].m_Valid)
            listing.Walk(m_Records[i]);
    return listing.GetCount();
}

void ZMOperationRegistry::RemoveTypeNodes(ZMGUID iType) {
    for (int i = 0; i < m_Count; ++i)
        if (m_Records[i].m_Valid)
            RemoveKey(m_Records[i].m_Tree, m_Records[i].m_Count, iType, kFirstLevel);
}
