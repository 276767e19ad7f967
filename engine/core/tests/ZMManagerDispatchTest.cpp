/*
 * Checks how a context hands its events to registered managers: which manager is called, in what
 * order, with which arguments, and what is printed when a callback throws. A table pairs each
 * dispatcher with its mask bit, its callback name, its console label and its expected arguments,
 * so one loop can try them all. The fixture registers recording managers that write their calls to
 * a shared log, and the tests read that log after dispatching. Further tests cover duplicate
 * GUIDs, activation, destruction, lookups, time measurement and the cutting of console lines.
 */
#include "engine/core/ZMContext.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestContext.h"
#include "foundation/system/YxProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Distinct fake addresses: the dispatchers only pass them on.
ZMScene *const kOldScene = reinterpret_cast<ZMScene *>(0x1000);
ZMScene *const kNewScene = reinterpret_cast<ZMScene *>(0x2000);
ZMRenderContext *const kRenderContext = reinterpret_cast<ZMRenderContext *>(0x3000);
// Rows of the table pass this one array with counts of 3, 2 or 1, so a dispatcher that forwarded a
// fixed count would fail the comparison.
ZM_ID g_Ids[3] = {4, 5, 6};

// Pointers become integers so that pointer, count and event arguments can be compared in one
// vector.
uintptr_t Word(const void *p) {
    return reinterpret_cast<uintptr_t>(p);
}

// One row of the table. The label is kept apart from the callback name because the two often
// differ: the SequenceDeleted callback is reported as "Object Deleted". The args are listed in the
// order in which the callback receives them.
struct Dispatcher {
    ZMDWORD function;
    const char *callback;
    const char *label;
    std::function<void(ZMContext &)> dispatch;
    std::vector<uintptr_t> args;
};

// The copy rows capture deps by reference, so whatever it refers to has to stay valid for as long
// as the returned rows are dispatched.
std::vector<Dispatcher> AllDispatchers(ZMDependencyContext &deps) {
    uintptr_t ids = Word(g_Ids);
    uintptr_t rc = Word(kRenderContext);
    // The labels are compared letter by letter, uneven spacing and case included ("PostSprite
    // Render", "Post fullscreen"). The two launch rows pass their scenes in opposite orders, old
    // then new before the launch and new then old after it, so swapped arguments show. The
    // negative event -14 is sign-extended to the width of a pointer, and the log has to widen it
    // the same way to match.
    return {
        {ZM_MANAGER_SEQUENCETOBEDELETED,
         "SequenceToBeDeleted",
         "Object To Be Deleted",
         [](ZMContext &c) { c.ExecuteManagersSequenceToBeDeleted(g_Ids, 3); },
         {ids, 3}},
        {ZM_MANAGER_SEQUENCEDELETED,
         "SequenceDeleted",
         "Object Deleted",
         [](ZMContext &c) { c.ExecuteManagersSequenceDeleted(g_Ids, 2); },
         {ids, 2}},
        {ZM_MANAGER_PREPROCESS,
         "PreProcess",
         "PreProcess",
         [](ZMContext &c) { c.ExecuteManagersPreProcess(); },
         {}},
        {ZM_MANAGER_POSTPROCESS,
         "PostProcess",
         "PostProcess",
         [](ZMContext &c) { c.ExecuteManagersPostProcess(); },
         {}},
        {ZM_MANAGER_PRECLEARALL,
         "PreClearAll",
         "PreClearAll",
         [](ZMContext &c) { c.ExecuteManagersPreClearAll(); },
         {}},
        {ZM_MANAGER_POSTCLEARALL,
         "PostClearAll",
         "PostClearAll",
         [](ZMContext &c) { c.ExecuteManagersPostClearAll(); },
         {}},
        {ZM_MANAGER_ONZMINIT, "OnZMInit", "ZMInit", [](ZMContext &c) { c.ExecuteManagersOnZMInit(); }, {}},
        {ZM_MANAGER_ONZMEND, "OnZMEnd", "ZMEnd", [](ZMContext &c) { c.ExecuteManagersOnZMEnd(); }, {}},
        {ZM_MANAGER_ONPLAY, "OnPlay", "Play", [](ZMContext &c) { c.ExecuteManagersOnPlay(); }, {}},
        {ZM_MANAGER_ONPAUSE, "OnPause", "Pause", [](ZMContext &c) { c.ExecuteManagersOnPause(); }, {}},
        {ZM_MANAGER_PRELOAD, "PreLoad", "Pre Load", [](ZMContext &c) { c.ExecuteManagersPreLoad(); }, {}},
        {ZM_MANAGER_PRESAVE, "PreSave", "Pre Save", [](ZMContext &c) { c.ExecuteManagersPreSave(); }, {}},
        {ZM_MANAGER_PRELAUNCHSCENE,
         "PreLaunchScene",
         "Pre Launch Scene",
         [](ZMContext &c) { c.ExecuteManagersPreLaunchScene(kOldScene, kNewScene); },
         {Word(kOldScene), Word(kNewScene)}},
        {ZM_MANAGER_POSTLAUNCHSCENE,
         "PostLaunchScene",
         "Post Launch Scene",
         [](ZMContext &c) { c.ExecuteManagersPostLaunchScene(kNewScene, kOldScene); },
         {Word(kNewScene), Word(kOldScene)}},
        {ZM_MANAGER_ONRESET, "OnReset", "Reset", [](ZMContext &c) { c.ExecuteManagersOnReset(); }, {}},
        {ZM_MANAGER_POSTLOAD, "PostLoad", "Post Load", [](ZMContext &c) { c.ExecuteManagersPostLoad(); }, {}},
        {ZM_MANAGER_POSTSAVE, "PostSave", "Post Save", [](ZMContext &c) { c.ExecuteManagersPostSave(); }, {}},
        {ZM_MANAGER_ONPOSTRESET,
         "OnPostReset",
         "Post Reset",
         [](ZMContext &c) { c.ExecuteManagersOnPostReset(); },
         {}},
        {ZM_MANAGER_SEQUENCEADDEDTOSCENE,
         "SequenceAddedToScene",
         "Sequence Added To Scene",
         [](ZMContext &c) { c.ExecuteManagersSequenceAddedToScene(kNewScene, g_Ids, 3); },
         {Word(kNewScene), ids, 3}},
        {ZM_MANAGER_SEQUENCEREMOVEDFROMSCENE,
         "SequenceRemovedFromScene",
         "Sequence Removed From Scene",
         [](ZMContext &c) { c.ExecuteManagersSequenceRemovedFromScene(kOldScene, g_Ids, 1); },
         {Word(kOldScene), ids, 1}},
        {ZM_MANAGER_ONPRECOPY,
         "OnPreCopy",
         "Pre Copy",
         [&deps](ZMContext &c) { c.ExecuteManagersOnPreCopy(deps); },
         {Word(&deps)}},
        {ZM_MANAGER_ONPOSTCOPY,
         "OnPostCopy",
         "Post Copy",
         [&deps](ZMContext &c) { c.ExecuteManagersOnPostCopy(deps); },
         {Word(&deps)}},
        {ZM_MANAGER_ONPRERENDER,
         "OnPreRender",
         "Pre Render",
         [](ZMContext &c) { c.ExecuteManagersOnPreRender(kRenderContext); },
         {rc}},
        {ZM_MANAGER_ONPOSTRENDER,
         "OnPostRender",
         "Post Render",
         [](ZMContext &c) { c.ExecuteManagersOnPostRender(kRenderContext); },
         {rc}},
        {ZM_MANAGER_ONPOSTSPRITERENDER,
         "OnPostSpriteRender",
         "PostSprite Render",
         [](ZMContext &c) { c.ExecuteManagersOnPostSpriteRender(kRenderContext); },
         {rc}},
        {ZM_MANAGER_ONPREBACKTOFRONT,
         "OnPreBackToFront",
         "Pre Back To Front",
         [](ZMContext &c) { c.ExecuteManagersOnPreBackToFront(kRenderContext); },
         {rc}},
        {ZM_MANAGER_ONPOSTBACKTOFRONT,
         "OnPostBackToFront",
         "Post Back To Front",
         [](ZMContext &c) { c.ExecuteManagersOnPostBackToFront(kRenderContext); },
         {rc}},
        {ZM_MANAGER_ONPREFULLSCREEN,
         "OnPreFullScreen",
         "Pre Fullscreen",
         [](ZMContext &c) { c.ExecuteManagersOnPreFullScreen(1, kRenderContext); },
         {1, rc}},
        {ZM_MANAGER_ONPOSTFULLSCREEN,
         "OnPostFullScreen",
         "Post fullscreen",
         [](ZMContext &c) { c.ExecuteManagersOnPostFullScreen(-14, kRenderContext); },
         {static_cast<uintptr_t>(-14), rc}},
        {ZM_MANAGER_ONRASTERIZEREVENT,
         "OnRasterizerEvent",
         "OnRasterizerEvent",
         [](ZMContext &c) { c.ExecuteManagersOnRasterizerEvent(2, kRenderContext); },
         {2, rc}},
        {ZM_MANAGER_ONPRESPRITERENDER,
         "OnPreSpriteRender",
         "PreSprite Render",
         [](ZMContext &c) { c.ExecuteManagersOnPreSpriteRender(kRenderContext); },
         {rc}},
    };
}

// No object lives at this address. The tests compare the address alone, so a dispatcher that read
// a member through the reference would break here.
ZMDependencyContext &FakeDependencies() {
    return *reinterpret_cast<ZMDependencyContext *>(0x4000);
}

// Member order matters. The managers hold a pointer to m_Log and write to it even from their
// destructors, so the log is declared before the context and outlives it. m_Core is read from the
// finished context and therefore has to follow it.
class ManagerDispatch : public ::testing::Test {
protected:
    // Registers a heap-allocated manager and leaves it to the context unless a test deletes it
    // first. The result of the registration is dropped: with a GUID already in use the manager is
    // still returned, but it sits among the inactive ones.
    ZMRecordingManager *Add(const char *iName, ZMDWORD iMask, ZMGUID iGuid = ZMGUID()) {
        // Generated GUIDs run 0x100, 0x101 and so on, so managers added without a GUID do not push
        // each other into the inactive table.
        if (iGuid.IsNull())
            iGuid = ZMGUID(0x100 + m_Next++, 0);
        ZMRecordingManager *manager = new ZMRecordingManager(&m_Context, iGuid, iName, iMask, &m_Log);
        m_Context.RegisterNewManager(manager);
        return manager;
    }

    ZMManagerCallLog m_Log;
    ZMTestContext m_Context;
    // The context's own managers, there before any test adds one.
    const int m_Core = m_Context.GetManagerCount();
    int m_Next = 0;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ManagerDispatch, EachDispatcherCallsItsCallbackWithItsArgumentsAndNamesItsLabel) {
    std::vector<Dispatcher> dispatchers = AllDispatchers(FakeDependencies());
    // Pins the size of the table, so a row lost from it cannot silently shorten the loop.
    ASSERT_EQ(dispatchers.size(), 31u);
    for (const Dispatcher &d : dispatchers) {
        SCOPED_TRACE(d.callback);
        ZMRecordingManager *asking = Add("Asking", d.function);
        // The complement mask asks for all functions except the one under test. A dispatcher that
        // walked the wrong list would reach this manager and spoil the count or the receiver
        // below.
        ZMRecordingManager *others = Add("Others", ~d.function);
        // Drops whatever registration may have logged, so the single call expected below comes
        // from the dispatch.
        m_Log.Clear();
        d.dispatch(m_Context);
        ASSERT_EQ(m_Log.GetCalls().size(), 1u);
        EXPECT_EQ(m_Log.GetCalls()[0].manager, asking);
        EXPECT_EQ(m_Log.GetCalls()[0].callback, d.callback);
        EXPECT_EQ(m_Log.GetCalls()[0].args, d.args);
        EXPECT_TRUE(m_Context.GetConsoleTexts().empty());

        // The second dispatch goes through the error path: the exception must not leave the
        // dispatcher, and exactly one line is printed. For the PreLoad row that line is "[Asking]
        // Error : Pre Load".
        asking->ThrowOn(d.function);
        d.dispatch(m_Context);
        EXPECT_EQ(m_Context.GetConsoleTexts(), Names{std::string("[Asking] Error : ") + d.label});
        EXPECT_EQ(m_Context.GetConsoleLines()[0].beep, FALSE);
        // The current manager has to be reset after a throw too, not just after a normal return.
        EXPECT_EQ(m_Context.GetCurrentManager(), nullptr);
        m_Context.ClearConsole();
        // Without these deletions the "Others" manager of this round would answer the dispatcher
        // of the next one, since its mask holds that function.
        delete asking;
        delete others;
    }
}

TEST_F(ManagerDispatch, CallsByDescendingPriorityThenRegistrationOrder) {
    Add("First", ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS);
    ZMRecordingManager *time = Add("Time", ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS);
    // A priority belongs to one function, not to the manager: Time leads PreProcess with 30000 but
    // keeps the default in PostProcess, where it falls back to its place by registration.
    time->SetPriority(ZM_MANAGER_PREPROCESS, 30000);
    ZMRecordingManager *late = Add("Late", ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS);
    late->SetPriority(ZM_MANAGER_PREPROCESS, -5);
    late->SetPriority(ZM_MANAGER_POSTPROCESS, 10);
    Add("Second", ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS);
    // The priorities were set after registration, so the lists are rebuilt to be sorted by them
    // before the first dispatch.
    m_Context.BuildManagerFunctionLists();

    m_Context.ExecuteManagersPreProcess();
    m_Context.ExecuteManagersPostProcess();
    // PreProcess sorts as 30000, 0, 0, -5, and the tie between First and Second goes to the
    // earlier registration. In PostProcess Late has 10 and the other three tie, which leaves them
    // as registered: First, Time, Second.
    EXPECT_EQ(m_Log.Receivers("PreProcess"), (Names{"Time", "First", "Second", "Late"}));
    EXPECT_EQ(m_Log.Receivers("PostProcess"), (Names{"Late", "First", "Time", "Second"}));
}

// One failing manager is reported by name at each dispatch and the managers
// after it still run, in priority order; the post-save walk included.
TEST_F(ManagerDispatch, AThrowingManagerIsReportedAndTheOthersStillRun) {
    ZMDWORD functions = ZM_MANAGER_POSTPROCESS | ZM_MANAGER_POSTSAVE;
    ZMRecordingManager *high = Add("High", functions);
    high->SetPriority(ZM_MANAGER_POSTPROCESS, 5);
    high->SetPriority(ZM_MANAGER_POSTSAVE, 5);
    // Placed between High and Low, so there is a manager on each side of the failure. It shares
    // its name with the context's own message manager, but its generated GUID keeps it active.
    ZMRecordingManager *failing = Add("Message Manager", functions);
    failing->ThrowOn(functions);
    Add("Low", functions);

    // Two frames show that a manager which threw once stays in the list and is reported again.
    for (int frame = 0; frame < 2; ++frame)
        m_Context.ExecuteManagersPostProcess();
    m_Context.ExecuteManagersPostSave();

    // The failing manager appears among the receivers because its call is logged before it throws.
    EXPECT_EQ(m_Log.Receivers("PostProcess"),
              (Names{"High", "Message Manager", "Low", "High", "Message Manager", "Low"}));
    EXPECT_EQ(m_Log.Receivers("PostSave"), (Names{"High", "Message Manager", "Low"}));
    EXPECT_EQ(m_Context.GetConsoleTexts(),
              (Names{"[Message Manager] Error : PostProcess", "[Message Manager] Error : PostProcess",
                     "[Message Manager] Error : Post Save"}));
}

// A mask of 0 keeps a manager out of the function lists but not out of the table, so lookups and
// the manager count still include it.
TEST_F(ManagerDispatch, AManagerWithoutMaskIsFoundButNeverCalled) {
    ZMRecordingManager *quiet = Add("Quiet Manager", 0, ZMGUID(0x6BED328B, 0x141F5148));
    EXPECT_EQ(m_Context.GetManagerByGuid(ZMGUID(0x6BED328B, 0x141F5148)), quiet);
    // Lookup by name ignores case.
    EXPECT_EQ(m_Context.GetManagerByName("quiet MANAGER"), quiet);
    EXPECT_EQ(m_Context.GetManagerCount(), m_Core + 1);
    for (const Dispatcher &d : AllDispatchers(FakeDependencies()))
        d.dispatch(m_Context);
    EXPECT_TRUE(m_Log.GetCalls().empty());
}

TEST_F(ManagerDispatch, ADuplicateGuidWaitsAmongTheInactiveManagers) {
    ZMGUID guid(0x42, 0x43);
    ZMRecordingManager *first = Add("Sound Manager", ZM_MANAGER_ONPLAY, guid);
    // Built by hand rather than with Add, because the code returned by the registration is
    // checked.
    ZMRecordingManager *second =
        new ZMRecordingManager(&m_Context, guid, "Other Sound", ZM_MANAGER_ONPLAY, &m_Log);
    // The error code does not mean the manager was turned away: it is kept in the inactive table,
    // and the context knows it from now on.
    EXPECT_EQ(m_Context.RegisterNewManager(second), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(m_Context.RegisterNewManager(nullptr), ZMERR_INVALIDPARAMETER);

    // The GUID leads to the active manager alone, while the name search also covers the inactive
    // ones.
    EXPECT_EQ(m_Context.GetManagerByGuid(guid), first);
    EXPECT_EQ(m_Context.GetManagerByName("Other Sound"), second);
    EXPECT_EQ(m_Context.GetManagerCount(), m_Core + 1);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 1);
    EXPECT_EQ(m_Context.GetInactiveManager(0), second);
    // Asks about the GUID, not the pointer: first is active itself, but second shares its GUID and
    // is inactive.
    EXPECT_TRUE(m_Context.HasInactiveManagerWithGuid(first));
    EXPECT_TRUE(m_Context.IsManagerActive(first));
    EXPECT_FALSE(m_Context.IsManagerActive(second));

    m_Context.ExecuteManagersOnPlay();
    EXPECT_EQ(m_Log.Receivers("OnPlay"), Names{"Sound Manager"});
}

// Gives the same error code as a duplicate GUID, but here nothing goes to the inactive table.
// Otherwise one object would stand in both tables.
TEST_F(ManagerDispatch, RegisteringTheSameManagerTwiceKeepsOneEntry) {
    ZMRecordingManager *manager = Add("Twice", ZM_MANAGER_ONPLAY);
    EXPECT_EQ(m_Context.RegisterNewManager(manager), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(m_Context.GetManagerCount(), m_Core + 1);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 0);
}

TEST_F(ManagerDispatch, ActivationSwapsTheManagerOfAGuid) {
    ZMGUID guid(0x42, 0x43);
    ZMRecordingManager *first = Add("First", ZM_MANAGER_ONPLAY, guid);
    ZMRecordingManager *second = Add("Second", ZM_MANAGER_ONPLAY, guid);
    m_Log.Clear();

    // The old manager is ended before the new one is initialised. Both masks hold just
    // ZM_MANAGER_ONPLAY, so these two callbacks are made directly and not through the function
    // lists.
    m_Context.ActivateManager(second, TRUE);
    ASSERT_EQ(m_Log.GetCalls().size(), 2u);
    EXPECT_EQ(m_Log.GetCalls()[0].name + " " + m_Log.GetCalls()[0].callback, "First OnZMEnd");
    EXPECT_EQ(m_Log.GetCalls()[1].name + " " + m_Log.GetCalls()[1].callback, "Second OnZMInit");
    EXPECT_EQ(m_Context.GetManagerByGuid(guid), second);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 1);
    EXPECT_EQ(m_Context.GetInactiveManager(0), first);
    m_Log.Clear();
    m_Context.ExecuteManagersOnPlay();
    EXPECT_EQ(m_Log.Receivers("OnPlay"), Names{"Second"});

    m_Log.Clear();
    // Three requests that change nothing: activating the active manager, deactivating an inactive
    // one, and passing null. None may end or initialise a manager again.
    m_Context.ActivateManager(second, TRUE);
    m_Context.ActivateManager(first, FALSE);
    m_Context.ActivateManager(nullptr, TRUE);
    EXPECT_TRUE(m_Log.GetCalls().empty());

    // Deactivation does not bring the other manager of the GUID back. Both are now inactive, and
    // the GUID has no active manager.
    m_Context.ActivateManager(second, FALSE);
    EXPECT_EQ(m_Log.Receivers("OnZMEnd"), Names{"Second"});
    EXPECT_EQ(m_Context.GetManagerByGuid(guid), nullptr);
    EXPECT_EQ(m_Context.GetManagerCount(), m_Core);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 2);
    m_Context.ExecuteManagersOnPlay();
    EXPECT_EQ(m_Log.Receivers("OnPlay"), Names{});
}

TEST_F(ManagerDispatch, InitialisationReachesEarlyManagersOnceAndLateOnesAtOnce) {
    Add("Early", ZM_MANAGER_ONZMINIT);
    // Before FinishCreation a registration alone does not initialise the manager. Afterwards the
    // registration itself does, and managers already initialised are not called again.
    EXPECT_EQ(m_Log.Count("Early", "OnZMInit"), 0);
    m_Context.FinishCreation();
    EXPECT_EQ(m_Log.Count("Early", "OnZMInit"), 1);

    // A direct call: the mask does not matter.
    Add("Late", 0);
    EXPECT_EQ(m_Log.Count("Late", "OnZMInit"), 1);
    EXPECT_EQ(m_Log.Count("Early", "OnZMInit"), 1);
}

// The destructor takes a manager out of whichever table holds it. It has to go by pointer: if it
// went by GUID, deleting Inactive or Stranger would remove Keep, which shares theirs.
TEST_F(ManagerDispatch, ADestroyedManagerLeavesTheListsAtOnce) {
    ZMGUID guid(0x77, 0);
    ZMRecordingManager *keep = Add("Keep", ZM_MANAGER_ONPLAY, guid);
    ZMRecordingManager *inactive = Add("Inactive", ZM_MANAGER_ONPLAY, guid);
    ZMRecordingManager *gone = Add("Gone", ZM_MANAGER_ONPLAY);
    delete gone;
    delete inactive;
    // Never registered, but sharing an active manager's GUID.
    delete new ZMRecordingManager(&m_Context, guid, "Stranger", 0, &m_Log);

    EXPECT_EQ(m_Context.GetManagerCount(), m_Core + 1);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 0);
    EXPECT_EQ(m_Context.GetManagerByGuid(guid), keep);
    m_Context.ExecuteManagersOnPlay();
    EXPECT_EQ(m_Log.Receivers("OnPlay"), Names{"Keep"});
}

TEST_F(ManagerDispatch, ClearingTheTablesForgetsManagersWithoutTouchingThem) {
    ZMGUID guid(0x88, 0);
    // Full masks put the active manager in every function list, so a list that survived the
    // clearing would show up in the loop over the dispatchers.
    ZMRecordingManager *active = Add("Active", ~0u, guid);
    ZMRecordingManager *inactive = Add("Inactive", ~0u, guid);
    // Clearing drops the pointers without deleting the managers. The context's own ones are saved
    // here, or nothing could hand them back at the end.
    std::vector<ZMBaseManager *> core;
    for (int i = 0; i < m_Core; ++i)
        core.push_back(m_Context.GetManager(i));
    m_Log.Clear();
    m_Context.ClearConsole();
    m_Context.ClearManagerTables();
    EXPECT_EQ(m_Context.GetManagerCount(), 0);
    EXPECT_EQ(m_Context.GetInactiveManagerCount(), 0);
    // A clearing that succeeds reports nothing ("Manager Error : Clear" is its failure).
    EXPECT_TRUE(m_Context.GetConsoleTexts().empty());
    for (const Dispatcher &d : AllDispatchers(FakeDependencies()))
        d.dispatch(m_Context);
    EXPECT_TRUE(m_Log.GetCalls().empty());
    // The context no longer owns them.
    delete active;
    delete inactive;
    // Each destructor logs once, in the order of the deletions above. The clearing therefore
    // destroyed neither of them.
    EXPECT_EQ(m_Log.Receivers("Destroyed"), (Names{"Active", "Inactive"}));
    // Still alive: the context takes its own managers back for its destruction.
    for (ZMBaseManager *manager : core)
        EXPECT_EQ(m_Context.RegisterNewManager(manager), ZMERR_OK);
}

TEST_F(ManagerDispatch, LookupsFollowTheTableOrder) {
    ZMRecordingManager *a = Add("Alpha", 0);
    ZMRecordingManager *b = Add("Beta", 0);
    // The context's own managers fill the first m_Core places, so added ones start at index
    // m_Core. An index outside the table, negative or past the end, gives null.
    EXPECT_EQ(m_Context.GetManager(m_Core), a);
    EXPECT_EQ(m_Context.GetManager(m_Core + 1), b);
    EXPECT_EQ(m_Context.GetManager(m_Core + 2), nullptr);
    EXPECT_EQ(m_Context.GetManager(-1), nullptr);
    EXPECT_EQ(m_Context.GetManagerByName("BETA"), b);
    EXPECT_EQ(m_Context.GetManagerByName("Gamma"), nullptr);
    EXPECT_EQ(m_Context.GetManagerByName(nullptr), nullptr);
    EXPECT_EQ(m_Context.GetRenderManager(), nullptr);

    ZMRecordingManager *render = Add("Render Manager", 0, ZMGUID(0xA213C8D5, 0));
    EXPECT_EQ(m_Context.GetRenderManager(), render);
    m_Context.ActivateManager(render, FALSE);
    // Deactivation does not hide the render manager here, although a lookup by GUID finds active
    // managers alone. Deletion does clear it, so no stale pointer is returned.
    EXPECT_EQ(m_Context.GetRenderManager(), render);
    delete render;
    EXPECT_EQ(m_Context.GetRenderManager(), nullptr) << "a deleted render manager is forgotten";
}

namespace {

// Sees which manager the context reports as current, and burns time in two
// callbacks of which only one is timed.
class ObservingManager : public ZMBaseManager {
public:
    ObservingManager(ZMContext *iContext) : ZMBaseManager(iContext, ZMGUID(0x99, 0), "Observer") {}
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_ONPRERENDER | ZM_MANAGER_ONPLAY; }
    // Both callbacks do the same work, so a difference in processing time can come only from how
    // the dispatcher treats them.
    ZMERROR OnPreRender(ZMRenderContext *) override { return Busy(); }
    ZMERROR OnPlay() override { return Busy(); }

    ZMBaseManager *m_SeenCurrent = nullptr;

private:
    // Notes the current manager during the call, since it is null again once the dispatcher
    // returns. It then spins until the clock reads 2.0, well above the 1.0 that the test asks for.
    ZMERROR Busy() {
        m_SeenCurrent = m_Context->GetCurrentManager();
        YxTimeProfiler clock;
        while (clock.Current() < 2.0f) {
        }
        return ZMERR_OK;
    }
};

} // namespace

TEST_F(ManagerDispatch, TimedCallbacksAddToTheProcessingTimeUntilTheNextPreProcess) {
    YxDetectProcessor();
    ObservingManager *observer = new ObservingManager(&m_Context);
    m_Context.RegisterNewManager(observer);

    m_Context.ExecuteManagersOnPreRender(kRenderContext);
    EXPECT_EQ(observer->m_SeenCurrent, observer);
    EXPECT_EQ(m_Context.GetCurrentManager(), nullptr);
    float afterRender = observer->GetProcessingTime();
    EXPECT_GT(afterRender, 1.0f);

    m_Context.ExecuteManagersOnPlay();
    // Exact comparison is intended: OnPlay is not timed, so nothing at all may be added to the
    // stored value.
    EXPECT_EQ(observer->GetProcessingTime(), afterRender);

    // The time is reset even though the observer does not ask for PreProcess in its mask.
    m_Context.ExecuteManagersPreProcess();
    EXPECT_EQ(observer->GetProcessingTime(), 0.0f);
}

TEST(ContextConsole, LinesAreCutToTheirBufferAndDroppedWithoutCallback) {
    // With no callback set there is nobody to show the line to, so the output functions return 0.
    ZMContext bare;
    EXPECT_EQ(bare.OutputToConsoleEx("%s", "dropped"), 0);
    EXPECT_EQ(bare.OutputToConsole("dropped", TRUE), 0);

    ZMTestContext context;
    // The answer of the callback is what the output functions return, so 7 proves that the line
    // reached it.
    context.SetUIAnswer(7);
    std::string longName(400, 'n');
    EXPECT_EQ(context.OutputToConsoleExBeep("[%s] Error : %s", longName.c_str(), "PreProcess"), 7);
    ASSERT_EQ(context.GetConsoleLines().size(), 1u);
    // The text is cut to 255 characters, the bracket and 254 of the 400 letters, which with the
    // terminator makes 256. The closing bracket and the label are lost.
    EXPECT_EQ(context.GetConsoleLines()[0].text, "[" + std::string(254, 'n'));
    EXPECT_EQ(context.GetConsoleLines()[0].beep, TRUE);
}
