// Compile speed of the script compiler, parse to word code, in source lines
// per second, on a generated script of a few thousand lines.
#include "script/compiler/ZSLCompiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Generates one long script and times its whole compilation, from parsing to word code, without
// running it. The string table, registry, compiler and program are made once and reused, so each
// iteration must first clear the declarations of the one before.
constexpr int kFunctions = 300;

// Functions of about ten lines each that call the ones before them, then main.
std::string Script(int &oLines) {
    std::string text = "struct Point { int x; float y; int v[4]; };\n";
    // Counts the struct line, then ten lines for each function: 1 + 300 * 10 = 3001.
    oLines = 1;
    for (int f = 0; f < kFunctions; ++f) {
        const std::string name = "f" + std::to_string(f);
        text += "int " + name +
                "(int a, int b = 2) {\n"
                "    int i, s = 0;\n"
                "    Point p;\n"
                "    for (i = 0; i < a; i++) {\n"
                "        if (i % 3 == 0 && b > 1) s += i * b; else s -= 1;\n"
                "        p.v[i % 4] = s;\n"
                "    }\n"
                "    while (s > 100) s = s / 2 - 1.5;\n";
        // The call passes one argument, so each function after f0 also exercises the default value
        // of b.
        text += f > 0 ? "    return s + f" + std::to_string(f - 1) + "(b);\n" : "    return s;\n";
        text += "}\n";
        oLines += 10;
    }
    text += "void main() { int r = f" + std::to_string(kFunctions - 1) + "(5); }\n";
    return text + "\n";
}

void BM_ZSLCompileLines(benchmark::State &state) {
    int lines = 0;
    const std::string source = Script(lines);
    ZSLStringTable strings;
    ZSLRegistry registry(strings);
    ZSLCompiler compiler(strings, registry, nullptr);
    ZSLProgram program(nullptr, "bench.zsl");
    for (auto _ : state) {
        // Without this, the second iteration would declare the same struct and functions on top of
        // the first's.
        registry.RemoveGroup(0, FALSE);
        registry.BeginGroup(0);
        BOOL compiled = compiler.Compile(source.c_str(), program);
        ZSLProgram *programs[] = {&program};
        // Types and signatures are declared before code is generated, as the bodies use Point and
        // call other functions; the first failure skips the remaining steps.
        compiled = compiled && compiler.DeclareEnums(program) && compiler.DeclareStructs(programs, 1) &&
                   compiler.DeclareFunctionSignatures(program, FALSE) &&
                   compiler.Generate(program, FALSE, FALSE);
        if (!compiled)
            state.SkipWithError("the script does not compile");
        compiler.EndCompilation();
        benchmark::DoNotOptimize(program.CodeSize());
    }
    // As a rate, the total of lines compiled is divided by the elapsed time.
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZSLCompileLines);

} // namespace
