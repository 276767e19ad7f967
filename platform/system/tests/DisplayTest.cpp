/*
 * Checks what a message box does without a display, once for each of two back ends: caption and
 * text go to standard error and the default button is the answer. The environment and the selected
 * back end are shared by the whole process, so set-up fixes both and tear-down selects Posix
 * again.
 */
#include "platform/system/system.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::TestWithParam<sys::Backend> {
protected:
    void SetUp() override {
        // Either variable alone counts as a display, and Posix would then try to show a real box
        // and wait for a click.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        sys::SelectBackend(GetParam());
    }
    void TearDown() override { sys::SelectBackend(sys::Backend::Posix); }
};

TEST_P(MessageBoxTest, WithoutADisplayTheTextGoesToStandardErrorAndTheDefaultAnswers) {
    // The last row asks for the third button of a box that has one: the index is out of range and
    // falls back to 0, so OK answers.
    struct Case {
        uint32_t type;
        int answer;
    } cases[] = {
        {sys::kMessageBoxOk | sys::kMessageBoxIconError, sys::kAnswerOk},
        {sys::kMessageBoxOkCancel | sys::kMessageBoxDefaultButton2, sys::kAnswerCancel},
        {sys::kMessageBoxYesNo | sys::kMessageBoxIconQuestion, sys::kAnswerYes},
        {sys::kMessageBoxYesNoCancel | sys::kMessageBoxDefaultButton3, sys::kAnswerCancel},
        {sys::kMessageBoxAbortRetryIgnore | sys::kMessageBoxDefaultButton2, sys::kAnswerRetry},
        {sys::kMessageBoxRetryCancel, sys::kAnswerRetry},
        {sys::kMessageBoxOk | sys::kMessageBoxDefaultButton3, sys::kAnswerOk},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        int answer = sys::MessageBox(nullptr, "Cannot find Level.\nPlayer will quit!", "Player", c.type);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player: Cannot find Level.\nPlayer will quit!\n");
        EXPECT_EQ(answer, c.answer) << std::hex << c.type;
    }
    // Null text is printed as nothing and a null caption as Error.
    testing::internal::CaptureStderr();
    sys::MessageBox(nullptr, nullptr, nullptr, sys::kMessageBoxOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: \n");
}

INSTANTIATE_TEST_SUITE_P(Backends, MessageBoxTest,
                         testing::Values(sys::Backend::Posix, sys::Backend::Headless),
                         [](const testing::TestParamInfo<sys::Backend> &info) {
                             return info.param == sys::Backend::Posix ? "Posix" : "Headless";
                         });

} // namespace
