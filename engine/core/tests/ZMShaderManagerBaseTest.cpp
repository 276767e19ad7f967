/*
 * Checks when a shader manager runs the callbacks queued on it, and in what order. Each test
 * queues Record with a Mark, lets the context make one of its manager passes and compares the
 * shared log with the expected names. Queueing itself logs nothing, so the log shows just what the
 * passes ran.
 */
#include "engine/core/ZMShaderManagerBase.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestShaderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The log is borrowed: it has to outlive any run that can still reach this mark.
struct Mark {
    std::vector<std::string> *log;
    std::string name;
};

void Record(void *iData) {
    Mark *mark = static_cast<Mark *>(iData);
    mark->log->push_back(mark->name);
}

class ShaderManagerCallbacks : public ::testing::Test {
protected:
    // The manager is built from the address of m_Context, so m_Context must stay declared before
    // it.
    ShaderManagerCallbacks() : m_Manager(new ZMTestShaderManager(&m_Context)) {}

    ZMTestContext m_Context;
    // The context's, deleted with it.
    ZMTestShaderManager *m_Manager;
    std::vector<std::string> m_Log;
    Mark m_A{&m_Log, "a"}, m_B{&m_Log, "b"}, m_C{&m_Log, "c"};
};

} // namespace

TEST_F(ShaderManagerCallbacks, TheContextFindsItUnderTheShaderManagerGuid) {
    EXPECT_EQ(m_Context.GetManagerByGuid(ZM_SHADERMANAGER_GUID), m_Manager);
    EXPECT_EQ(m_Manager->GetValidFunctionsMask(), 0x1Cu);
}

TEST_F(ShaderManagerCallbacks, PreFrameCallbacksRunAtPreProcessLastAddedFirstAndOnce) {
    for (Mark *mark : {&m_A, &m_B, &m_C})
        m_Manager->AddPreFrameCallback(Record, mark);
    // The other pass goes first: it must neither run the pre-frame list nor drop it.
    m_Context.ExecuteManagersPostProcess();
    EXPECT_TRUE(m_Log.empty());
    m_Context.ExecuteManagersPreProcess();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"c", "b", "a"}));
    // A run empties the list; were it kept, the log would now hold 6 names.
    m_Context.ExecuteManagersPreProcess();
    EXPECT_EQ(m_Log.size(), 3u);
}

TEST_F(ShaderManagerCallbacks, PostFrameCallbacksRunAtPostProcessInOrderAndOnce) {
    for (Mark *mark : {&m_A, &m_B, &m_C})
        m_Manager->AddPostFrameCallback(Record, mark);
    m_Context.ExecuteManagersPreProcess();
    EXPECT_TRUE(m_Log.empty());
    m_Context.ExecuteManagersPostProcess();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a", "b", "c"}));
    m_Context.ExecuteManagersPostProcess();
    EXPECT_EQ(m_Log.size(), 3u);
}

TEST_F(ShaderManagerCallbacks, AClearingRunsThePreFrameCallbacks) {
    m_Manager->AddPreFrameCallback(Record, &m_A);
    m_Manager->AddPostFrameCallback(Record, &m_B);
    // Each list holds one entry, but only "a" is logged: a clearing leaves the post-frame list
    // alone.
    m_Context.ExecuteManagersPreClearAll();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a"}));
}

namespace {

// Adds a callback for the next frame while it runs.
struct Chain {
    ZMShaderManagerBase *manager;
    std::vector<std::string> *log;
    Mark next;
};

// Queues into the very list that is being run, so the manager must cope with an addition in the
// middle of its run.
void AddNext(void *iData) {
    Chain *chain = static_cast<Chain *>(iData);
    chain->log->push_back("chain");
    chain->manager->AddPostFrameCallback(Record, &chain->next);
}

} // namespace

TEST_F(ShaderManagerCallbacks, ACallbackAddedWhileTheListRunsWaitsForTheNextRun) {
    // Lives on the stack, which is enough because both passes that use it happen before the test
    // returns.
    Chain chain{m_Manager, &m_Log, {&m_Log, "next"}};
    m_Manager->AddPostFrameCallback(AddNext, &chain);
    m_Context.ExecuteManagersPostProcess();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"chain"}));
    m_Context.ExecuteManagersPostProcess();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"chain", "next"}));
}
