#include "platform/system/system.h"

#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>

namespace {

// The signals only ask: the process lives on to look at the request. One
// that a launcher left blocked and waiting comes once they are taken.
TEST(CloseRequest, InterruptAndTerminateAskForTheClose) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        sys::ClearCloseRequest();
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, nullptr), 0);
        raise(signal);
        EXPECT_FALSE(sys::CloseRequested());
        sys::CloseOnSignals(true);
        EXPECT_TRUE(sys::CloseRequested()) << "the waiting signal came";

        sys::ClearCloseRequest();
        raise(signal);
        EXPECT_TRUE(sys::CloseRequested());
        sys::ClearCloseRequest();
    }
    sys::CloseOnSignals(false);
    struct sigaction action = {};
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

} // namespace
