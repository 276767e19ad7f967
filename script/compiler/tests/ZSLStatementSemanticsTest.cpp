// Functions and statements compiled to word code and run in debug mode:
// control statements against the same program in C++, the checks only
// statements make, and the word code of statements whose outcome is known.

#include "ZSLScriptFixture.h"

namespace {

class ZSLStatementSemanticsTest : public ZSLScriptFixture {};

TEST_F(ZSLStatementSemanticsTest, Smoke) {
    Host("x");
    ASSERT_TRUE(CompileAll("void main() { x = 3 + 4; }")) << MessagesText();
    EXPECT_EQ(ZSL_STATE_HALTED, Run());
    EXPECT_EQ(7, Int("x"));
}

} // namespace
