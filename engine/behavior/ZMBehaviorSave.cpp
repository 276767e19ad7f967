// A behavior in its state chunk: what it adds to a file being saved, its
// file layout (and the two older ones read on load), the in-memory state of
// copies and restorations, and the pass that wires a loaded graph together.

#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"

#include <cstring>
#include <unordered_set>

namespace {

// Identifiers of the chunk.
constexpr DWORD kInterfaceIdentifier = 0x10;
constexpr DWORD kBehaviorIdentifier = 0x20;
constexpr DWORD kSceneIdentifier = 0x200000;
// The content mask of the current layout; the same values name the arrays'
// own identifiers in the older layouts and the in-memory state.
constexpr DWORD kSubBehaviors = 0x100;
constexpr DWORD kInputParameters = 0x200;
constexpr DWORD kOutputParameters = 0x400;
constexpr DWORD kInputs = 0x800;
constexpr DWORD kOutputs = 0x1000;
constexpr DWORD kOperations = 0x4000;
constexpr DWORD kLocals = 0x20000;
constexpr DWORD kLinks = 0x80000;
// The oldest layout's identifiers.
constexpr DWORD kOldFlags = 0x40;
constexpr DWORD kOldCompatibleClass = 0x80;
constexpr DWORD kOldType = 0x8000;
constexpr DWORD kOldOwner = 0x10000;
constexpr DWORD kOldPrototype = 0x40000;
constexpr DWORD kOldPriority = 0x800000;
constexpr DWORD kOldTarget = 0x1000000;
// Flag bits that announce a saved priority and compatible class.
constexpr ZMDWORD kHasPriority = 0x4;
constexpr ZMDWORD kHasCompatibleClass = 0x10;
// What a file load keeps of the saved flags: activity and the frame's states go.
constexpr ZMDWORD kLoadedFlags = 0xEF1FFFEA;
constexpr ZMDWORD kOldTransientFlags = 0x10000000 | 0x800000 | 0x400000 | 0x200000;
constexpr BYTE kCurrentLayout = 5;
constexpr ZMDWORD kClassDataFlags = 0x1FFFFF0;
constexpr ZMDWORD kLocalsOnlyFlags = 0x20100;
constexpr ZMDWORD kLocalValueFlags = 0x40;
constexpr ZMDWORD kOldDefaultVersion = 0x10000;
constexpr const char *kKeptNames[] = {"Particle Systems", "Eval", "Run ZSL"};
// Marks of a repair walk; a behavior without the first two was not met yet.
constexpr BYTE kGraphOnTheWay = 1;
constexpr BYTE kGraphDone = 2;
constexpr BYTE kGraphMet = kGraphOnTheWay | kGraphDone;
// Some loaded graph lists the behavior as a sub-behavior.
constexpr BYTE kGraphListed = 4;

template <class T> void SaveAll(ZMFile *iFile, const XSArray<T *> &iArray, ZMDWORD iFlags) {
    for (int i = 0; i < iArray.Size(); ++i)
        ZMFileSaveObject(iFile, iArray[i], iFlags);
}

template <class T> void WriteArray(ZMStateChunk *iChunk, const XSArray<T *> &iArray) {
    iChunk->StartObjectIDSequence(iArray.Size());
    for (int i = 0; i < iArray.Size(); ++i)
        iChunk->WriteObjectSequence(iArray[i]);
}

// The objects of the array that exist and are of the class: a file names
// whatever it names. The array is sized once for all of them, as a file
// that is not damaged holds nothing else (storage of that size already
// there is kept); each identifier is looked up where it lies, without a
// list of the objects first.
template <class T>
void ReadArray(ZMStateChunk *iChunk, ZMContext *iContext, ZM_CLASSID iClass, XSArray<T *> &oArray) {
    const XArray<ZM_ID> *ids = iChunk->ReadObjectIDArray();
    if (!ids || !iContext) {
        oArray.Clear();
        return;
    }
    oArray.Resize(ids->Size());
    int kept = 0;
    for (const ZM_ID *id = ids->Begin(); id != ids->End(); ++id) {
        ZMObject *object = *id ? iContext->GetObject(*id) : nullptr;
        if (ZMIsChildClassOf(object, iClass))
            oArray[kept++] = static_cast<T *>(object);
    }
    oArray.Resize(kept);
}

// The walks after a load ask every graph for its count at each step: read
// in place rather than through the out-of-line accessor.
int SubCount(const ZMBehavior *iBehavior) {
    const ZMBehaviorGraphData *graph = iBehavior->GetGraphData();
    return graph ? graph->m_SubBehaviors.Size() : 0;
}

BOOL KeepsItsName(const char *iPrototypeName) {
    for (const char *name : kKeptNames)
        if (!strcmp(iPrototypeName, name))
            return TRUE;
    return FALSE;
}

// A damaged file's type word may hold any number, which is no type at all:
// only the script's value changes what a load does.
ZMBEHAVIOR_TYPE StoredType(int iWord) {
    return iWord == ZMBEHAVIORTYPE_SCRIPT ? ZMBEHAVIORTYPE_SCRIPT : ZMBEHAVIORTYPE_BUILDINGBLOCK;
}

} // namespace

void ZMBehavior::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMSceneObject::PreSave(iFile, iFlags);
    if (m_GraphData) {
        SaveAll(iFile, m_GraphData->m_SubBehaviors, iFlags);
        SaveAll(iFile, m_GraphData->m_Links, iFlags);
        SaveAll(iFile, m_GraphData->m_Operations, iFlags);
    }
    SaveAll(iFile, m_Inputs, iFlags);
    SaveAll(iFile, m_Outputs, iFlags);
    SaveAll(iFile, m_InputParameters, iFlags);
    SaveAll(iFile, m_OutputParameters, iFlags);
    SaveAll(iFile, m_LocalParameters, iFlags);
    ZMFileSaveObject(iFile, GetTargetParameter(), iFlags);
}

ZMStateChunk *ZMBehavior::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMSceneObject::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kClassDataFlags))
        return base;
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_BEHAVIOR, base, iFile);
    if (iFile)
        SaveToFile(chunk, iFile);
    else
        SaveState(chunk, iFlags);
    if (GetClassID() == ZMCID_BEHAVIOR)
        chunk->CloseChunk();
    return chunk;
}

void ZMBehavior::SaveToFile(ZMStateChunk *ioChunk, ZMFile *iFile) {
    if (m_InterfaceChunk && m_Context && m_Context->IsInInterfaceMode()) {
        ioChunk->WriteIdentifier(kInterfaceIdentifier);
        ioChunk->WriteSubChunk(m_InterfaceChunk);
    }
    ZMDWORD flags = m_Flags;
    if (!(flags & ZMBEHAVIOR_BUILDINGBLOCK))
        flags &= ~ZMBEHAVIOR_EXCLUDEFROMCOPY;
    if (m_Priority != 0)
        flags |= kHasPriority;
    if (m_CompatibleClassID != ZMCID_BEOBJECT)
        flags |= kHasCompatibleClass;
    flags &= ~ZMBEHAVIOR_WASRESET;
    ioChunk->WriteIdentifier(kBehaviorIdentifier);
    ioChunk->WriteDword(flags);
    if (flags & ZMBEHAVIOR_BUILDINGBLOCK) {
        ioChunk->WriteGuid(GetPrototypeGuid());
        ioChunk->WriteDword(GetVersion());
    }
    if (flags & kHasPriority)
        ioChunk->WriteInt(m_Priority);
    if (flags & kHasCompatibleClass)
        ioChunk->WriteInt(m_CompatibleClassID);
    if (flags & ZMBEHAVIOR_TARGETABLE)
        ioChunk->WriteObject(GetTargetParameter());
    DWORD content = 0;
    if (m_GraphData) {
        content |= m_GraphData->m_SubBehaviors.Size() ? kSubBehaviors : 0;
        content |= m_GraphData->m_Links.Size() ? kLinks : 0;
        content |= m_GraphData->m_Operations.Size() ? kOperations : 0;
    }
    content |= m_InputParameters.Size() ? kInputParameters : 0;
    content |= m_OutputParameters.Size() ? kOutputParameters : 0;
    content |= m_LocalParameters.Size() ? kLocals : 0;
    content |= m_Inputs.Size() ? kInputs : 0;
    content |= m_Outputs.Size() ? kOutputs : 0;
    ioChunk->WriteDword(content);
    if (content & kSubBehaviors)
        WriteArray(ioChunk, m_GraphData->m_SubBehaviors);
    if (content & kLinks)
        WriteArray(ioChunk, m_GraphData->m_Links);
    if (content & kOperations)
        WriteArray(ioChunk, m_GraphData->m_Operations);
    if (content & kInputParameters)
        WriteArray(ioChunk, m_InputParameters);
    if (content & kOutputParameters)
        WriteArray(ioChunk, m_OutputParameters);
    if (content & kLocals)
        WriteArray(ioChunk, m_LocalParameters);
    if (content & kInputs)
        WriteArray(ioChunk, m_Inputs);
    if (content & kOutputs)
        WriteArray(ioChunk, m_Outputs);
    ZMScene *scene = m_Context ? m_Context->GetBehaviorContext().CurrentScene : nullptr;
    if (ZMFileSavesSceneRecords(iFile) && scene && scene->IsObjectHere(this)) {
        ZMDWORD record = scene->GetObjectFlags(this);
        if (scene->GetObjectInitialValue(this))
            record |= ZM_SCENEENTRY_TAKESTATE;
        ioChunk->WriteIdentifier(kSceneIdentifier);
        ioChunk->WriteDword(record);
    }
}

void ZMBehavior::SaveState(ZMStateChunk *ioChunk, ZMDWORD iFlags) {
    if ((iFlags & kSubBehaviors) && GetSubBehaviorCount() > 0) {
        ioChunk->WriteIdentifier(kSubBehaviors);
        ioChunk->WriteInt(GetSubBehaviorCount());
        for (int i = 0; i < GetSubBehaviorCount(); ++i) {
            ZMBehavior *sub = m_GraphData->m_SubBehaviors[i];
            ioChunk->WriteObject(sub);
            ZMStateChunk *state = sub->Save(nullptr, iFlags);
            ioChunk->WriteSubChunk(state);
            ZMDeleteStateChunk(state);
        }
    }
    if ((iFlags & kLocals) && !(m_Flags & ZMBEHAVIOR_BUILDINGBLOCK)) {
        ioChunk->WriteIdentifier(kLocals);
        ioChunk->WriteInt(m_LocalParameters.Size());
        const ZMDWORD localFlags = iFlags == kLocalsOnlyFlags ? kLocalValueFlags : 0xFFFFFFFF;
        for (int i = 0; i < m_LocalParameters.Size(); ++i) {
            ioChunk->WriteObject(m_LocalParameters[i]);
            ZMStateChunk *state = m_LocalParameters[i]->Save(nullptr, localFlags);
            ioChunk->WriteSubChunk(state);
            ZMDeleteStateChunk(state);
        }
    }
}

ZMERROR ZMBehavior::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMSceneObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (!iFile) {
        LoadState(iChunk);
    } else {
        m_Flags = 0;
        if (!iChunk->SeekIdentifier(kBehaviorIdentifier))
            LoadOldestLayout(iChunk);
        else if (iChunk->GetDataVersion() >= kCurrentLayout)
            LoadCurrentLayout(iChunk);
        else
            LoadOldLayout(iChunk);
        if (m_Context && m_Context->IsInInterfaceMode() && iChunk->SeekIdentifier(kInterfaceIdentifier))
            SetInterfaceChunk(iChunk->ReadSubChunk());
        if (iChunk->GetDataVersion() < kCurrentLayout)
            LoadOldArrays(iChunk);
        m_Flags &= ~ZMBEHAVIOR_WASRESET;
    }
    return ZMERR_OK;
}

void ZMBehavior::BecomeBlockOrGraph(BOOL iBlock, ZMGUID iPrototype) {
    if (iBlock) {
        UseFunction();
        SetPrototypeGuid(iPrototype);
        ReinitFunctionsFromPrototype();
    } else {
        UseGraph();
    }
}

void ZMBehavior::LoadCurrentLayout(ZMStateChunk *iChunk) {
    const ZMDWORD flags = iChunk->ReadDword();
    m_Flags = flags & kLoadedFlags;
    if (flags & ZMBEHAVIOR_BUILDINGBLOCK) {
        ZMGUID prototype = iChunk->ReadGuid();
        ZMDWORD version = iChunk->ReadDword();
        BecomeBlockOrGraph(TRUE, prototype);
        SetVersion(version);
    } else {
        BecomeBlockOrGraph(FALSE, ZMGUID());
        m_Flags |= ZMBEHAVIOR_INPUTSACTIVATED;
    }
    m_Priority = (flags & kHasPriority) ? iChunk->ReadInt() : 0;
    m_CompatibleClassID = (flags & kHasCompatibleClass) ? iChunk->ReadInt() : ZMCID_BEOBJECT;
    m_TargetParameter = (flags & ZMBEHAVIOR_TARGETABLE) ? iChunk->ReadObjectID() : 0;
    const DWORD content = iChunk->ReadDword();
    if (m_GraphData && (content & kSubBehaviors))
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIOR, m_GraphData->m_SubBehaviors);
    if (m_GraphData && (content & kLinks))
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIORLINK, m_GraphData->m_Links);
    if (m_GraphData && (content & kOperations))
        ReadArray(iChunk, m_Context, ZMCID_PARAMETEROPERATION, m_GraphData->m_Operations);
    if (content & kInputParameters)
        ReadArray(iChunk, m_Context, ZMCID_PARAMETERIN, m_InputParameters);
    if (content & kOutputParameters)
        ReadArray(iChunk, m_Context, ZMCID_PARAMETEROUT, m_OutputParameters);
    if (content & kLocals)
        ReadArray(iChunk, m_Context, ZMCID_PARAMETERLOCAL, m_LocalParameters);
    if (content & kInputs)
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIORIO, m_Inputs);
    if (content & kOutputs)
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIORIO, m_Outputs);
}

void ZMBehavior::LoadOldLayout(ZMStateChunk *iChunk) {
    const ZMGUID prototype = iChunk->ReadGuid();
    m_Flags = iChunk->ReadDword();
    const ZM_CLASSID compatible = iChunk->ReadInt();
    const ZMBEHAVIOR_TYPE type = StoredType(iChunk->ReadInt());
    const int priority = iChunk->ReadInt();
    const ZM_ID owner = iChunk->ReadObjectID();
    const ZMDWORD version = iChunk->ReadDword();
    m_TargetParameter = iChunk->ReadObjectID();
    const ZMDWORD flags = m_Flags;
    BecomeBlockOrGraph((flags & ZMBEHAVIOR_BUILDINGBLOCK) != 0, prototype);
    m_Flags = (flags & ~kOldTransientFlags) | (m_Flags & (ZMBEHAVIOR_USEFUNCTION | ZMBEHAVIOR_BUILDINGBLOCK));
    SetVersion(version ? version : kOldDefaultVersion);
    m_CompatibleClassID = compatible;
    SetType(type);
    m_Priority = priority;
    m_Owner = owner;
}

void ZMBehavior::LoadOldestLayout(ZMStateChunk *iChunk) {
    ZMGUID prototype;
    if (iChunk->SeekIdentifier(kOldPrototype))
        prototype = iChunk->ReadGuid();
    ZMDWORD flags = 0;
    if (iChunk->SeekIdentifier(kOldFlags))
        flags = iChunk->ReadDword();
    BecomeBlockOrGraph((flags & ZMBEHAVIOR_USEFUNCTION) != 0, prototype);
    m_Flags |= flags;
    if (iChunk->SeekIdentifier(kOldCompatibleClass))
        m_CompatibleClassID = iChunk->ReadInt();
    if (iChunk->SeekIdentifier(kOldType))
        SetType(StoredType(iChunk->ReadInt()));
    if (iChunk->SeekIdentifier(kOldOwner))
        m_Owner = iChunk->ReadObjectID();
    if (iChunk->SeekIdentifier(kOldPriority))
        m_Priority = iChunk->ReadInt();
    if (iChunk->SeekIdentifier(kOldTarget))
        m_TargetParameter = iChunk->ReadObjectID();
}

void ZMBehavior::LoadOldArrays(ZMStateChunk *iChunk) {
    if (m_GraphData) {
        if (iChunk->SeekIdentifier(kSubBehaviors))
            ReadArray(iChunk, m_Context, ZMCID_BEHAVIOR, m_GraphData->m_SubBehaviors);
        if (iChunk->SeekIdentifier(kLinks))
            ReadArray(iChunk, m_Context, ZMCID_BEHAVIORLINK, m_GraphData->m_Links);
        if (iChunk->SeekIdentifier(kOperations))
            ReadArray(iChunk, m_Context, ZMCID_PARAMETEROPERATION, m_GraphData->m_Operations);
    }
    if (iChunk->SeekIdentifier(kInputParameters))
        ReadArray(iChunk, m_Context, ZMCID_PARAMETERIN, m_InputParameters);
    if (iChunk->SeekIdentifier(kLocals))
        ReadArray(iChunk, m_Context, ZMCID_PARAMETERLOCAL, m_LocalParameters);
    if (iChunk->SeekIdentifier(kOutputParameters))
        ReadArray(iChunk, m_Context, ZMCID_PARAMETEROUT, m_OutputParameters);
    if (iChunk->SeekIdentifier(kInputs))
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIORIO, m_Inputs);
    if (iChunk->SeekIdentifier(kOutputs))
        ReadArray(iChunk, m_Context, ZMCID_BEHAVIORIO, m_Outputs);
}

// The states of sub-behaviors and locals that exist load without a file.
void ZMBehavior::LoadState(ZMStateChunk *iChunk) {
    for (DWORD identifier : {kSubBehaviors, kLocals}) {
        if (!iChunk->SeekIdentifier(identifier))
            continue;
        int count = iChunk->ReadInt();
        for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
            ZMObject *object = iChunk->ReadObject(m_Context);
            ZMStateChunk *state = iChunk->ReadSubChunk();
            if (object && state)
                object->Load(state, nullptr);
            ZMDeleteStateChunk(state);
        }
    }
    CallCallbackFunction(ZMBEHAVIOR_CALLBACK_READSTATE);
}

void ZMBehavior::PostLoad() {
    ZMSceneObject::PostLoad();
    if (m_Flags & (ZMBEHAVIOR_TOPMOST | ZMBEHAVIOR_SCRIPT))
        WireLoadedGraph();
}

namespace {

// The behaviors a walk met. Most graphs hold a few behaviors, searched in
// place; a walk that meets more goes on with a hash set.
class ZMMetBehaviors {
public:
    // FALSE when the behavior was met already.
    BOOL Insert(ZMBehavior *iBehavior) {
        if (m_Many.empty()) {
            for (int i = 0; i < m_FewCount; ++i)
                if (m_Few[i] == iBehavior)
                    return FALSE;
            if (m_FewCount < kFew) {
                m_Few[m_FewCount++] = iBehavior;
                return TRUE;
            }
            m_Many.insert(m_Few, m_Few + kFew);
        }
        return m_Many.insert(iBehavior).second;
    }

private:
    static constexpr int kFew = 16;
    ZMBehavior *m_Few[kFew];
    int m_FewCount = 0;
    std::unordered_set<ZMBehavior *> m_Many;
};

// The graphs a walk is inside of, with the next sub-behavior of each. Most
// graphs nest a few deep, kept in place; deeper ones go on in an array.
class ZMWalkLevels {
public:
    struct Level {
        ZMBehavior *graph;
        int next;
    };

    int Size() const { return m_Size; }
    Level &Top() { return m_Size <= kFew ? m_Few[m_Size - 1] : m_More[m_Size - kFew - 1]; }
    void Push(const Level &iLevel) {
        if (m_Size < kFew)
            m_Few[m_Size] = iLevel;
        else
            m_More.PushBack(iLevel);
        ++m_Size;
    }
    void Pop() {
        if (m_Size > kFew)
            m_More.PopBack();
        --m_Size;
    }

private:
    static constexpr int kFew = 16;
    Level m_Few[kFew];
    XArray<Level> m_More;
    int m_Size = 0;
};

} // namespace

// The graph was made a forest by RepairLoadedGraphs; the walk keeps its own
// list of graphs, however deep the file nests them, and passes over a
// behavior met again.
void ZMBehavior::WireLoadedGraph() {
    ZMMetBehaviors wired;
    wired.Insert(this);
    ZMWalkLevels levels;
    WireLoadedPins();
    levels.Push({this, 0});
    while (levels.Size() > 0) {
        ZMWalkLevels::Level &level = levels.Top();
        ZMBehavior *graph = level.graph;
        if (level.next >= SubCount(graph)) {
            graph->WireLoadedSubs();
            levels.Pop();
            continue;
        }
        ZMBehavior *sub = graph->m_GraphData->m_SubBehaviors[level.next++];
        if (!wired.Insert(sub))
            continue;
        sub->m_Parent = graph->m_ID;
        sub->m_Flags &= ~ZMBEHAVIOR_TOPMOST;
        sub->WireLoadedPins();
        levels.Push({sub, 0});
    }
}

// The marks of a repair, one byte per id of the context: every behavior a
// loaded graph may list is an object of it, so the table is sized once.
// The walks' stacks are kept here too, as every walk ends with them empty:
// a load of many small graphs allocates them once.
struct ZMLoadedGraphMarks {
    explicit ZMLoadedGraphMarks(int iHighestID) { Grow(iHighestID + 1); }
    BYTE &operator[](const ZMBehavior *iBehavior) { return At(iBehavior->GetID()); }
    BYTE &At(ZM_ID iID) {
        // An object made during the repair cannot be listed; this only keeps
        // the table in bounds whatever the graphs hold.
        if (iID >= static_cast<ZM_ID>(m_Marks.Size()))
            Grow(static_cast<int>(iID) + 1);
        return m_Marks[static_cast<int>(iID)];
    }

    XArray<ZMBehavior *> m_Tops;
    ZMWalkLevels m_Levels;

private:
    void Grow(int iSize) {
        const int from = m_Marks.Size();
        m_Marks.Resize(iSize);
        memset(m_Marks.Begin() + from, 0, m_Marks.Size() - from);
    }

    XArray<BYTE> m_Marks;
};

// A file may list a behavior under several graphs, or a graph under itself
// or under its own sub-behaviors: every walk down the graph would then
// repeat it or never end. Top-level graphs and scripts are walked first,
// then graphs no one lists, then what is left (graphs only listed in a loop).
// The passes read what they need of each behavior from one list made in the
// first walk over them, so that a large load walks the behaviors once more
// only where a repair starts. A walk makes top-level only the graphs it
// marks done, so whether a behavior is top-level is read once. Every pass
// leaves the behaviors it starts from met, and marks only ever add up: a
// pass looks only at those the pass before left unmet, in the same order.
void ZMBehavior::RepairLoadedGraphs(const XArray<ZMBehavior *> &iLoaded) {
    struct Start {
        ZM_ID id;
        BOOL top;
    };
    if (iLoaded.Size() == 0)
        return;
    ZMContext *context = iLoaded[0]->m_Context;
    ZMLoadedGraphMarks marks(context ? context->GetObjectsCount() : 0);
    XArray<Start> starts;
    starts.Reserve(iLoaded.Size());
    for (ZMBehavior *behavior : iLoaded) {
        starts.PushBack(
            {behavior->GetID(), (behavior->m_Flags & (ZMBEHAVIOR_TOPMOST | ZMBEHAVIOR_SCRIPT)) != 0});
        for (int i = 0; i < SubCount(behavior); ++i)
            marks[behavior->m_GraphData->m_SubBehaviors[i]] |= kGraphListed;
    }
    XArray<int> unmet;
    for (int b = 0; b < starts.Size(); ++b) {
        if (marks.At(starts[b].id) & kGraphMet)
            continue;
        if (starts[b].top)
            iLoaded[b]->RepairFrom(marks);
        else
            unmet.PushBack(b);
    }
    int left = 0;
    for (int b : unmet) {
        const BYTE mark = marks.At(starts[b].id);
        if (mark & kGraphMet)
            continue;
        if (mark & kGraphListed)
            unmet[left++] = b;
        else
            iLoaded[b]->RepairFrom(marks);
    }
    for (int i = 0; i < left; ++i)
        if (!(marks.At(starts[unmet[i]].id) & kGraphMet))
            iLoaded[unmet[i]]->RepairFrom(marks);
}

// An entry naming a behavior met already goes; a graph deeper than graphs
// may nest becomes a top-level graph, walked after this one.
void ZMBehavior::RepairFrom(ZMLoadedGraphMarks &ioMarks) {
    XArray<ZMBehavior *> &tops = ioMarks.m_Tops;
    ZMWalkLevels &levels = ioMarks.m_Levels;
    tops.PushBack(this);
    while (tops.Size() > 0) {
        ZMBehavior *top = tops.PopBack();
        ioMarks[top] |= kGraphOnTheWay;
        levels.Push({top, 0});
        while (levels.Size() > 0) {
            ZMWalkLevels::Level &level = levels.Top();
            ZMBehavior *graph = level.graph;
            if (level.next >= SubCount(graph)) {
                BYTE &mark = ioMarks[graph];
                mark = (mark & ~kGraphOnTheWay) | kGraphDone;
                levels.Pop();
                continue;
            }
            ZMBehavior *sub = graph->m_GraphData->m_SubBehaviors[level.next];
            BYTE &mark = ioMarks[sub];
            if (mark & kGraphMet) {
                graph->DropLoadedSub(level.next, (mark & kGraphOnTheWay) ? "listed under itself, dropped"
                                                                         : "listed twice, dropped");
                continue;
            }
            // As when a sub-behavior is added: a graph with more ancestors
            // than that takes none.
            if (levels.Size() - 1 > ZM_BEHAVIOR_DEEPESTGRAPH) {
                graph->DropLoadedSub(level.next, "nested too deep, made a top-level graph");
                sub->m_Parent = 0;
                sub->m_Flags |= ZMBEHAVIOR_TOPMOST;
                mark |= kGraphDone;
                tops.PushBack(sub);
                continue;
            }
            // Graphs that are neither top-level nor scripts are not wired
            // after the load, yet a sub-behavior deleted alone must leave
            // the graph that lists it.
            sub->m_Parent = graph->m_ID;
            ++level.next;
            mark |= kGraphOnTheWay;
            levels.Push({sub, 0});
        }
    }
}

void ZMBehavior::DropLoadedSub(int iPos, const char *iWhat) {
    ZMBehavior *sub = m_GraphData->m_SubBehaviors[iPos];
    m_GraphData->m_SubBehaviors.RemoveAt(m_GraphData->m_SubBehaviors.Begin() + iPos);
    if (m_Context)
        m_Context->OutputToConsoleExBeep("Damaged behavior graph %s: sub-behavior %s %s",
                                         GetName() ? GetName() : "?", sub->GetName() ? sub->GetName() : "?",
                                         iWhat);
}

void ZMBehavior::WireLoadedPins() {
    const char *prototypeName = GetPrototypeName();
    if (prototypeName && !KeepsItsName(prototypeName))
        SetName(prototypeName, TRUE);
    if (ZMParameterIn *target = GetTargetParameter())
        target->SetOwner(this);
    for (int i = 0; i < m_InputParameters.Size(); ++i)
        m_InputParameters[i]->SetOwner(this);
    for (int i = 0; i < m_OutputParameters.Size(); ++i)
        if (!(m_OutputParameters[i]->GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP))
            m_OutputParameters[i]->SetOwner(this);
    for (int i = 0; i < m_LocalParameters.Size(); ++i)
        m_LocalParameters[i]->SetOwner(this);
    for (int i = 0; i < m_Inputs.Size(); ++i)
        m_Inputs[i]->SetOwner(this);
    for (int i = 0; i < m_Outputs.Size(); ++i) {
        m_Outputs[i]->SetOwner(this);
        m_Outputs[i]->SortLinks();
    }
}

void ZMBehavior::WireLoadedSubs() {
    if (!m_GraphData)
        return;
    SortSubs();
    for (int i = 0; i < m_GraphData->m_Operations.Size(); ++i) {
        m_GraphData->m_Operations[i]->SetOwner(this);
        m_GraphData->m_Operations[i]->Reconstruct();
    }
}

int ZMBehavior::GetMemoryOccupation() {
    int size = ZMSceneObject::GetMemoryOccupation() + 80;
    const int pins[] = {m_Inputs.Size(), m_Outputs.Size(), m_InputParameters.Size(),
                        m_OutputParameters.Size(), m_LocalParameters.Size()};
    for (int count : pins)
        size += count ? 4 : 0;
    if (m_GraphData) {
        const int arrays[] = {m_GraphData->m_SubBehaviors.Size(), m_GraphData->m_Links.Size(),
                              m_GraphData->m_Operations.Size()};
        for (int count : arrays)
            size += count ? 4 : 0;
        size += 4 * (m_GraphData->m_ActiveLinks.Size() + m_GraphData->m_PriorityHeap.Size()) + 4;
    }
    return size + (m_BlockData ? 4 : 0);
}
