/*
 * Builds what the player's cases run on: saved compositions, headless windows, a private temporary
 * folder, recording managers and recording rasterizers, and the child process each case lives in.
 * SaveComposition starts an engine, registers just the plug-ins the plan needs, lets SaveLevel
 * build and write the level, and shuts the engine down again so that the player can start
 * afterwards. Plug-in and rasterizer callbacks receive no user data, so the tables they read sit
 * at file scope and template instances carry the index. Those tables hold up to four entries and
 * are refilled by each call that registers or builds records.
 */
#include "player/tests/PlayerTestSupport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "platform/system/system.h"
#include "platform/testing/MesaDrivers.h"
#include "platform/window/window.h"
#include "player/sample/SampleScene.h"
#include "render/engine/ZMRenderEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// A manager of a plug-in the player lacks: it saves data, so that saved
// compositions need its plug-in.
class DataManager : public ZMBaseManager {
public:
    // Every instance has the same name; the GUID is what tells one manager from another.
    DataManager(ZMContext *iContext, ZMGUID iGuid) : ZMBaseManager(iContext, iGuid, "Data Manager") {}
    ZMStateChunk *SaveData(ZMFile *iFile) override {
        ZMStateChunk *chunk = ZMCreateStateChunk(0, iFile);
        chunk->StartWrite();
        chunk->WriteIdentifier(1);
        chunk->WriteInt(7);
        chunk->CloseChunk();
        return chunk;
    }
};

// The controller library's quit and copy blocks, and the text type.
constexpr ZMGUID kQuitEventGuid(0xaba13105, 0xaba13105);
constexpr ZMGUID kCopyFileGuid(0x0000bbbb, 0xbbbb2222);
constexpr ZMGUID kStringGuid(0x6bd010e2, 0x115617ea);

// Read by the creators below when a context makes its managers, so it must be filled before the
// context is created.
std::vector<ZMGUID> g_DataManagers;
// The plug-in manager is handed the addresses of these records, so they are kept at file scope and
// not on the stack of the function that fills them.
ZMPluginInfo g_DataRecords[4];

// A creator is given only the context, so the index of its GUID is fixed at compile time:
// CreateDataManager<2> registers a manager under the third GUID of the plan.
template <int N> ZMERROR CreateDataManager(ZMContext *iContext) {
    iContext->RegisterNewManager(new DataManager(iContext, g_DataManagers[N]));
    return ZMERR_OK;
}
const ZMPLUGINFCT kDataCreators[] = {CreateDataManager<0>, CreateDataManager<1>, CreateDataManager<2>,
                                     CreateDataManager<3>};

void RegisterDataManagers(const std::vector<ZMGUID> &iGuids) {
    g_DataManagers = iGuids;
    ZMPluginManager *plugins = ZMGetPluginManager();
    // Bounded by the four records and four creators; raising the limit means extending both tables
    // along with this number.
    for (size_t i = 0; i < iGuids.size() && i < 4; ++i) {
        g_DataRecords[i] = ZMPluginInfo();
        g_DataRecords[i].m_GUID = iGuids[i];
        g_DataRecords[i].m_Type = ZM_PLUGIN_MANAGER_DLL;
        g_DataRecords[i].m_InitInstanceFct = kDataCreators[i];
        plugins->RegisterStaticPlugin(int(i), &g_DataRecords[i], nullptr, nullptr);
    }
    plugins->RegisterStaticLibrary("Test Data Managers", int(iGuids.size()));
}

// Returns null when the object cannot be made or no registered plug-in provides the GUID, and in
// that case nothing is added to the script.
ZMBehavior *AddBlock(ZMContext *iContext, ZMBehavior *iScript, const char *iName, ZMGUID iGuid) {
    auto *block = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, iName));
    if (!block || block->InitFromGuid(iGuid) != ZMERR_OK)
        return nullptr;
    iScript->AddSubBehavior(block);
    return block;
}

// A link of the script that waits the frames given.
BOOL Link(ZMContext *iContext, ZMBehavior *iScript, ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo, int iDelay) {
    auto *link = static_cast<ZMBehaviorLink *>(iContext->CreateObject(ZMCID_BEHAVIORLINK, nullptr));
    if (!link || !iFrom || !iTo)
        return FALSE;
    // The delay and the countdown get the same value, so the link starts with its whole wait ahead
    // of it. Both are stored as WORD, which limits the delay to 65535 frames.
    link->SetActivationDelay(WORD(iDelay));
    link->SetCountdown(WORD(iDelay));
    link->SetInBehaviorIO(iFrom);
    link->SetOutBehaviorIO(iTo);
    iScript->AddSubBehaviorLink(link);
    return TRUE;
}

// The block's text input takes a constant of the script.
BOOL SetText(ZMBehavior *iScript, ZMBehavior *iBlock, int iPosition, const std::string &iText) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    // The constant is named after the input it feeds. The input may be null here, hence the
    // fallback name; the check that follows then reports the failure.
    ZMParameterLocal *text = iScript->CreateLocalParameter(input ? input->GetName() : "", kStringGuid);
    if (!input || !text)
        return FALSE;
    // The size counts the terminating zero: "abc" is stored as 4 bytes.
    text->SetValue(iText.c_str(), int(iText.size()) + 1);
    return input->SetDirectSource(text) == ZMERR_OK;
}

// The level's script: its start reaches the quit block through a link that
// waits iFrame - 1 frames, so that the block runs in frame iFrame; with a
// copy planned, through the copy block first.
ZMERROR AddQuitScript(ZMContext *iContext, ZMLevel *iLevel, const CompositionPlan &iPlan) {
    auto *script = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, "Level Script"));
    if (!script)
        return ZMERR_INVALIDPARAMETER;
    script->UseGraph();
    script->AddInput("Start");
    ZMBehavior *quit = AddBlock(iContext, script, "Rilm Quit Event", kQuitEventGuid);
    if (!quit)
        return ZMERR_INVALIDPARAMETER;
    // The point the quit block hangs from. It begins as the script's own input and moves to the
    // copy block's output when a copy is planned, so the same final link serves both cases.
    ZMBehaviorIO *toQuit = script->GetInput(0);
    if (!iPlan.copyFrom.empty() && !iPlan.copyTo.empty()) {
        ZMBehavior *copy = AddBlock(iContext, script, "Rilm Copy Text File", kCopyFileGuid);
        if (!copy || !SetText(script, copy, 0, iPlan.copyFrom) || !SetText(script, copy, 1, iPlan.copyTo) ||
            !Link(iContext, script, toQuit, copy->GetInput(0), 0))
            return ZMERR_INVALIDPARAMETER;
        toQuit = copy->GetOutput(0);
    }
    // For quitFrame 5 the link waits 4 frames. A plan with only a copy has quitFrame 0, which is
    // raised to 1 and gives a wait of 0.
    if (!Link(iContext, script, toQuit, quit->GetInput(0), std::max(iPlan.quitFrame, 1) - 1))
        return ZMERR_INVALIDPARAMETER;
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    return iLevel->AddScript(script);
}

// The plan needs the controller library's blocks.
bool Scripted(const CompositionPlan &iPlan) {
    // Both SaveLevel and SaveComposition ask this, so the module with the blocks is registered
    // exactly when the script is going to be built.
    return iPlan.quitFrame > 0 || (!iPlan.copyFrom.empty() && !iPlan.copyTo.empty());
}

// A level that does not carry the attribute has no parameter for it, and the value is then dropped
// without an error.
void SetValue(ZMLevel *iLevel, int iType, const void *iValue, int iSize) {
    if (ZMObject *parameter = iLevel->GetAttributeParameter(iType))
        static_cast<ZMParameter *>(parameter)->SetValue(iValue, iSize);
}

std::string SaveLevel(ZMContext *iContext, const std::string &iPath, const CompositionPlan &iPlan) {
    // Has to come before the lookups below: otherwise the player's own names would be unknown and
    // get registered as plain attributes without values.
    iContext->RegisterPlayerAttributes();
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    auto *level = static_cast<ZMLevel *>(iContext->CreateObject(ZMCID_LEVEL, "Level"));
    if (!level)
        return "no level";
    for (const std::string &name : iPlan.levelAttributes) {
        int type = attributes->GetAttributeTypeByName(name.c_str());
        // The empty GUID gives the new type no parameter, so such an attribute is only present or
        // absent.
        if (type < 0)
            type = attributes->RegisterAttributeType(name.c_str(), ZMGUID(), ZMCID_BEOBJECT, 0x20);
        level->SetAttribute(type);
    }
    // The values go in after the attributes are set, because the parameters belong to attributes
    // the level already carries. The sizes are bytes: two floats make 8, one int makes 4.
    SetValue(level, attributes->GetAttributeTypeByName("Windowed Resolution"), iPlan.windowed, 8);
    SetValue(level, attributes->GetAttributeTypeByName("Fullscreen Resolution"), iPlan.fullscreen, 8);
    SetValue(level, attributes->GetAttributeTypeByName("Fullscreen Bpp"), &iPlan.bpp, 4);
    if (Scripted(iPlan) && AddQuitScript(iContext, level, iPlan) != ZMERR_OK)
        return "no quit script";
    if (iPlan.sampleScene) {
        if (ZMScene *scene = level->GetLevelScene())
            scene->SetBackgroundColor(kSampleBackground);
        if (BuildSampleScene(iContext, level) != ZMERR_OK)
            return "no sample scene";
    }
    ZMFile *file = iContext->CreateZMFile();
    std::string fault;
    // The first step that fails skips the rest, and the file object is deleted in either case.
    if (file->StartSave(iPath.c_str(), 0) != ZMERR_OK || file->SaveObject(level, 0xFFFFFFFF) != ZMERR_OK ||
        file->EndSave() != ZMERR_OK)
        fault = "the composition was not saved";
    iContext->DeleteZMFile(file);
    return fault;
}

// Answers 0 to everything, so no window message is passed on to the player and a case decides
// itself which handler runs.
intptr_t NoProcedure(wnd::Node *, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

constexpr ZMGUID kRecorderGuid(0x7EC0DE01, 0x7EC0DE02);
// Every callback of the 31.
constexpr ZMDWORD kEveryCallback = 0x7FFFFFFF;

ZMERROR CreateRecorder(ZMContext *iContext) {
    iContext->RegisterNewManager(
        new ZMRecordingManager(iContext, kRecorderGuid, "Recorder", kEveryCallback, &RecordedCalls()));
    return ZMERR_OK;
}

// The module holds a single plug-in, so the index is ignored. The record is static because the
// caller gets a pointer to it.
ZMPluginInfo *RecorderInfo(int) {
    static ZMPluginInfo info;
    info.m_GUID = kRecorderGuid;
    info.m_Type = ZM_PLUGIN_MANAGER_DLL;
    info.m_InitInstanceFct = CreateRecorder;
    return &info;
}

std::vector<ZMRasterizerInfo> g_RasterizerRecords;

// The engine passes only the record to fill, so the index is a template argument. The record is
// assigned to, so the pointer must lead to a constructed ZMRasterizerInfo.
template <int N> void FillRecord(void *oInfo) {
    *static_cast<ZMRasterizerInfo *>(oInfo) = g_RasterizerRecords[N];
}
const ZMRASTERIZERINFOFCT kFillRecords[] = {FillRecord<0>, FillRecord<1>, FillRecord<2>, FillRecord<3>};

} // namespace

void RunCase(const std::function<void(Faults &)> &iCase) {
    // Message boxes go to standard error.
    sys::SelectBackend(sys::Backend::Headless);
    // Makes Mesa render in software; it is set before the case runs because it has to be in the
    // environment when the GL library loads.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    Faults faults;
    // Objects local to the case are destroyed before this returns, so faults are read only after
    // the player has shut down.
    iCase(faults);
    KeepMesaDriversLoaded();
    if (!faults.Text().empty()) {
        fprintf(stderr, "FAULTS:\n%s", faults.Text().c_str());
        std::exit(1);
    }
    std::exit(0);
}

void ExpectCase(const std::function<void(Faults &)> &iCase, const std::string &iPattern) {
    // With the "threadsafe" style the child runs the test again from the start up to this
    // statement, and RunCase executes only there. An empty pattern matches whatever standard error
    // holds.
    EXPECT_EXIT(RunCase(iCase), ::testing::ExitedWithCode(0), iPattern);
}

std::string SaveComposition(const std::string &iPath, const CompositionPlan &iPlan) {
    ZMStartUp();
    ZMFileLibraryStartUp();
    // Registered ahead of the context, whose creation is when managers are made. An empty list
    // adds a library with no plug-ins.
    RegisterDataManagers(iPlan.missingManagers);
    // Only the quit block's module, unless the sample's content needs them
    // all: the render engine's would keep the rasterizers it found here for
    // the player's start.
    if (iPlan.sampleScene) {
        CPlayerAddRasterizers(ZMGetPluginManager(), CPlayerGetRasterizers());
        CPlayerRegisterModules(ZMGetPluginManager(), CPlayerGetModules());
    } else {
        for (const CPlayerModule &module : CPlayerGetModules())
            if (Scripted(iPlan) && std::strcmp(module.m_Name, "QuorpInputBB") == 0)
                CPlayerRegisterModules(ZMGetPluginManager(), std::span<const CPlayerModule>(&module, 1));
    }
    ZMContext *context = nullptr;
    ZMCreateContext(&context, nullptr, nullptr);
    // The result is a string of its own, so it outlives the context closed next. The shutdown
    // calls then undo the startup calls in reverse order.
    const std::string fault = SaveLevel(context, iPath, iPlan);
    ZMCloseContext(context);
    ZMFileLibraryShutdown();
    ZMShutdown();
    return fault;
}

PlayerWindows::PlayerWindows() {
    main = wnd::CreateNode("Brevane", "Tundrel", NoProcedure, nullptr, sys::Rect{0, 0, 800, 600},
                           wnd::WS_CAPTION | wnd::WS_SIZEBOX);
    render = wnd::CreateNode("BrevaneRender", "", NoProcedure, main, sys::Rect{0, 0, 800, 600}, 0);
    wnd::Show(main, true);
    wnd::Show(render, true);
}

// A full-screen render context takes the render window out of the main one.
PlayerWindows::~PlayerWindows() {
    // Destroyed by name and before its parent, since destroying the main window would not reach a
    // render window that is no longer its child.
    wnd::DestroyNode(render);
    wnd::DestroyNode(main);
}

CaseFolder::CaseFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tundrel-player-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets the string's own buffer; on
    // success the pattern is the folder's path. On failure the path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()))
        m_Path = pattern;
    // Anything in the process that asks for the temporary directory from here on gets this folder,
    // including a second CaseFolder, which would be created inside the first.
    setenv("TMPDIR", m_Path.c_str(), 1);
}

CaseFolder::~CaseFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ignored);
}

ZMManagerCallLog &RecordedCalls() {
    // Created on first use and kept until the process exits, so the recorder's pointer to it stays
    // valid however late a manager is shut down.
    static ZMManagerCallLog log;
    return log;
}

std::vector<CPlayerModule> ModulesWithRecorder() {
    // A copy, so the program's own module list is left unchanged and the recorder comes last.
    std::vector<CPlayerModule> modules(CPlayerGetModules().begin(), CPlayerGetModules().end());
    modules.push_back({"Recorder", 1, RecorderInfo, nullptr, nullptr, 0});
    return modules;
}

std::vector<ZMRASTERIZERINFOFCT>
RecordingRasterizers(ZMRasterizerCallLog *iLog, std::vector<std::vector<ZMRecordingDriverScript>> iScripts) {
    std::vector<ZMTestRasterizerScript> scripts;
    for (size_t i = 0; i < iScripts.size(); ++i) {
        ZMTestRasterizerScript script;
        // The position numbers the modules: two scripts give "Recording0" and "Recording1", used
        // as description too.
        script.module = "Recording" + std::to_string(i);
        script.description = script.module;
        script.drivers = iScripts[i];
        scripts.push_back(script);
    }
    // The returned functions read this table when they are called, not now. Another call to
    // RecordingRasterizers therefore changes what functions handed out earlier fill in.
    g_RasterizerRecords = ZMMakeTestRasterizerRecords(iLog, scripts);
    // Takes as many functions from the front of the table as there are records; one script gives
    // just FillRecord<0>. More than four would run past the table.
    return std::vector<ZMRASTERIZERINFOFCT>(kFillRecords, kFillRecords + g_RasterizerRecords.size());
}

ZMRecordingDriverScript RecordingDriver(const char *iName, DWORD iFamily, DWORD iCaps,
                                        std::vector<ZMDisplayMode> iModes) {
    ZMRecordingDriverScript script;
    script.name = iName;
    // Derived from the capabilities: a driver counts as hardware unless they include
    // ZMRST_SOFTWARE.
    script.hardware = (iCaps & ZMRST_SOFTWARE) == 0;
    script.caps2D.Family = iFamily;
    script.caps3D.RasterizerCaps = iCaps;
    script.modes = std::move(iModes);
    return script;
}
