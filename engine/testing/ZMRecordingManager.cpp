/*
 * Turns manager callbacks into log entries that a test can query. The callback overrides hand
 * Record their function bit, their name and their arguments flattened to integers; Record writes
 * the optional text line, then the shared log entry, and throws last if the bit is set in
 * m_Throwing. SaveData, LoadData and the destructor pass 0 as the bit, so ThrowOn has no effect on
 * them. The log and the line vector are borrowed pointers, used until the manager's destructor has
 * run.
 */
#include "engine/testing/ZMRecordingManager.h"

#include <stdexcept>

namespace {

// The log keeps addresses as plain integers, good for comparing identity; the object behind one
// may be gone by the time a test reads the entry.
uintptr_t Word(const void *iPointer) {
    return reinterpret_cast<uintptr_t>(iPointer);
}

// Maps a flag with exactly one bit set to its index, 0 to 31: 8 gives 3. Zero or a combination
// such as 6 matches no shift and gives -1, which callers must test before indexing m_Priorities.
int BitIndex(ZMDWORD iFunction) {
    for (int bit = 0; bit < 32; ++bit)
        if (iFunction == (1u << bit))
            return bit;
    return -1;
}

} // namespace

// A manager called twice appears twice; an unknown callback gives an empty vector.
std::vector<std::string> ZMManagerCallLog::Receivers(const std::string &iCallback) const {
    std::vector<std::string> names;
    for (const ZMManagerCall &call : m_Calls)
        if (call.callback == iCallback)
            names.push_back(call.name);
    return names;
}

// Matches by name, not by address, so managers sharing a name are counted together.
int ZMManagerCallLog::Count(const std::string &iManager, const std::string &iCallback) const {
    int count = 0;
    for (const ZMManagerCall &call : m_Calls)
        if (call.name == iManager && call.callback == iCallback)
            ++count;
    return count;
}

// iLog may be null, in which case calls go only to the text lines, if those are set.
ZMRecordingManager::ZMRecordingManager(ZMContext *iContext, ZMGUID iGuid, const char *iName, ZMDWORD iMask,
                                       ZMManagerCallLog *iLog)
    : ZMBaseManager(iContext, iGuid, iName), m_Log(iLog), m_Mask(iMask) {}

ZMRecordingManager::~ZMRecordingManager() {
    // The 0 matters: an exception leaving a destructor would end the program, and 0 & m_Throwing
    // can never be nonzero.
    Record(0, "Destroyed");
}

// Takes one flag at a time; a combined mask is ignored without an error.
void ZMRecordingManager::SetPriority(ZMDWORD iFunction, int iPriority) {
    int bit = BitIndex(iFunction);
    if (bit >= 0)
        m_Priorities[bit] = iPriority;
}

int ZMRecordingManager::GetFunctionPriority(ZMDWORD iFunction) {
    int bit = BitIndex(iFunction);
    // A flag that was never given a priority also reads 0, since the array starts zeroed.
    return bit >= 0 ? m_Priorities[bit] : 0;
}

ZMERROR ZMRecordingManager::Record(ZMDWORD iFunction, const char *iCallback, std::vector<uintptr_t> iArgs,
                                   const ZM_ID *iIds, int iCount) {
    // The ids are copied into the text now, because the log entry holds just the array's address.
    // With the default count of 0 the loop never touches the null iIds.
    if (m_Lines) {
        std::string line = iCallback;
        for (int i = 0; i < iCount; ++i)
            line += " " + std::to_string(iIds[i]);
        m_Lines->push_back(line);
    }
    // A null name becomes "", as a std::string can't be built from null. iArgs is moved from here
    // and must not be used below.
    if (m_Log)
        m_Log->Add({this, GetName() ? GetName() : "", iCallback, std::move(iArgs)});
    // Comes after both writes so that the failing call is still on record; the exception's message
    // is the callback's name.
    if (iFunction & m_Throwing)
        throw std::runtime_error(iCallback);
    return ZMERR_OK;
}

ZMStateChunk *ZMRecordingManager::SaveData(ZMFile *iFile) {
    Record(0, "SaveData", {Word(iFile)});
    return m_SaveData;
}

ZMERROR ZMRecordingManager::LoadData(ZMStateChunk *iChunk, ZMFile *iFile) {
    return Record(0, "LoadData", {Word(iChunk), Word(iFile)});
}

ZMERROR ZMRecordingManager::PreClearAll() {
    return Record(ZM_MANAGER_PRECLEARALL, "PreClearAll");
}

ZMERROR ZMRecordingManager::PostClearAll() {
    return Record(ZM_MANAGER_POSTCLEARALL, "PostClearAll");
}

ZMERROR ZMRecordingManager::PreProcess() {
    return Record(ZM_MANAGER_PREPROCESS, "PreProcess");
}

ZMERROR ZMRecordingManager::PostProcess() {
    return Record(ZM_MANAGER_POSTPROCESS, "PostProcess");
}

// Three ids are logged as the scene, the array's address and 3; the id values themselves appear
// only in the text line.
ZMERROR ZMRecordingManager::SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    return Record(ZM_MANAGER_SEQUENCEADDEDTOSCENE, "SequenceAddedToScene",
                  {Word(iScene), Word(iObjectIds), static_cast<uintptr_t>(iCount)}, iObjectIds, iCount);
}

ZMERROR ZMRecordingManager::SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    return Record(ZM_MANAGER_SEQUENCEREMOVEDFROMSCENE, "SequenceRemovedFromScene",
                  {Word(iScene), Word(iObjectIds), static_cast<uintptr_t>(iCount)}, iObjectIds, iCount);
}

ZMERROR ZMRecordingManager::PreLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) {
    return Record(ZM_MANAGER_PRELAUNCHSCENE, "PreLaunchScene", {Word(iOldScene), Word(iNewScene)});
}

ZMERROR ZMRecordingManager::PostLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) {
    return Record(ZM_MANAGER_POSTLAUNCHSCENE, "PostLaunchScene", {Word(iOldScene), Word(iNewScene)});
}

ZMERROR ZMRecordingManager::OnZMInit() {
    return Record(ZM_MANAGER_ONZMINIT, "OnZMInit");
}

ZMERROR ZMRecordingManager::OnZMEnd() {
    return Record(ZM_MANAGER_ONZMEND, "OnZMEnd");
}

ZMERROR ZMRecordingManager::OnReset() {
    return Record(ZM_MANAGER_ONRESET, "OnReset");
}

ZMERROR ZMRecordingManager::OnPostReset() {
    return Record(ZM_MANAGER_ONPOSTRESET, "OnPostReset");
}

ZMERROR ZMRecordingManager::OnPause() {
    return Record(ZM_MANAGER_ONPAUSE, "OnPause");
}

ZMERROR ZMRecordingManager::OnPlay() {
    return Record(ZM_MANAGER_ONPLAY, "OnPlay");
}

// There is no scene here, so the count sits at args[1] rather than args[2].
ZMERROR ZMRecordingManager::SequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) {
    return Record(ZM_MANAGER_SEQUENCETOBEDELETED, "SequenceToBeDeleted",
                  {Word(iObjectIds), static_cast<uintptr_t>(iCount)}, iObjectIds, iCount);
}

ZMERROR ZMRecordingManager::SequenceDeleted(ZM_ID *iObjectIds, int iCount) {
    return Record(ZM_MANAGER_SEQUENCEDELETED, "SequenceDeleted",
                  {Word(iObjectIds), static_cast<uintptr_t>(iCount)}, iObjectIds, iCount);
}

ZMERROR ZMRecordingManager::PreLoad() {
    return Record(ZM_MANAGER_PRELOAD, "PreLoad");
}

ZMERROR ZMRecordingManager::PostLoad() {
    return Record(ZM_MANAGER_POSTLOAD, "PostLoad");
}

ZMERROR ZMRecordingManager::PreSave() {
    return Record(ZM_MANAGER_PRESAVE, "PreSave");
}

ZMERROR ZMRecordingManager::PostSave() {
    return Record(ZM_MANAGER_POSTSAVE, "PostSave");
}

// The address of the referenced context is logged, so a test compares it with the address of its
// own object.
ZMERROR ZMRecordingManager::OnPreCopy(ZMDependencyContext &iDependencies) {
    return Record(ZM_MANAGER_ONPRECOPY, "OnPreCopy", {Word(&iDependencies)});
}

ZMERROR ZMRecordingManager::OnPostCopy(ZMDependencyContext &iDependencies) {
    return Record(ZM_MANAGER_ONPOSTCOPY, "OnPostCopy", {Word(&iDependencies)});
}

ZMERROR ZMRecordingManager::OnPreRender(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPRERENDER, "OnPreRender", {Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPostRender(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPOSTRENDER, "OnPostRender", {Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPreSpriteRender(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPRESPRITERENDER, "OnPreSpriteRender", {Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPostSpriteRender(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPOSTSPRITERENDER, "OnPostSpriteRender", {Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPreBackToFront(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPREBACKTOFRONT, "OnPreBackToFront", {Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPostBackToFront(ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPOSTBACKTOFRONT, "OnPostBackToFront", {Word(iRenderContext)});
}

// The cast is needed because a braced list rejects the narrowing from int to uintptr_t. A negative
// value wraps, so a test must cast its expected value the same way.
ZMERROR ZMRecordingManager::OnPreFullScreen(int iSwitch, ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPREFULLSCREEN, "OnPreFullScreen",
                  {static_cast<uintptr_t>(iSwitch), Word(iRenderContext)});
}

ZMERROR ZMRecordingManager::OnPostFullScreen(int iResult, ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONPOSTFULLSCREEN, "OnPostFullScreen",
                  {static_cast<uintptr_t>(iResult), Word(iRenderContext)});
}

// ThrowOn is matched against the callback's own flag, not against iEvent, which is merely logged
// as args[0].
ZMERROR ZMRecordingManager::OnRasterizerEvent(ZMDWORD iEvent, ZMRenderContext *iRenderContext) {
    return Record(ZM_MANAGER_ONRASTERIZEREVENT, "OnRasterizerEvent", {iEvent, Word(iRenderContext)});
}
