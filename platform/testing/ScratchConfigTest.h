#pragma once
// Test fixture for code that keeps values in the user's registry file: the
// configuration folder is a scratch folder of the test's own, and work can be
// run in a child process to show that values outlive the process that wrote them.

#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

class ScratchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
        sys::SelectBackend(sys::Backend::Posix);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        sys::SelectBackend(sys::Backend::Posix);
    }

    // Runs `work` in a child process; true when it exited with 0.
    template <class Work> static bool InChild(Work work) {
        pid_t child = fork();
        if (child == 0)
            _exit(work() ? 0 : 1);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    ScratchFolder m_Config;
};
