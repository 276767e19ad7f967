// Expressions compiled to word code and run in debug mode: random programs
// against their evaluation in C++, the word code of folded and converted
// expressions, and the messages of expressions.

#include "ZSLProgramGenerator.h"
#include "ZSLScriptFixture.h"

namespace {

class ZSLExpressionSemanticsTest : public ZSLScriptFixture {};

TEST_F(ZSLExpressionSemanticsTest, RandomProgramsGiveWhatCppGives) {
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        const ZSLGeneratedProgram generated = ZSLProgramGenerator(seed).Generate();
        for (const ZSLGeneratedVariable &host : generated.hosts)
            Host(host.name.c_str(), host.type.c_str());
        ASSERT_TRUE(CompileAll(generated.source.c_str())) << generated.source << MessagesText();
        ASSERT_EQ(ZSL_STATE_HALTED, Run()) << generated.source;
        for (const ZSLGeneratedVariable &host : generated.hosts)
            ASSERT_EQ(host.expected, Word(host.name.c_str())) << "seed " << seed << ", " << host.name << "\n"
                                                              << generated.source;
        compiler.EndCompilation();
    }
}

} // namespace
