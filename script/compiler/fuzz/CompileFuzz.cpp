// Fuzzes the compilation of script sources: the scanner and the parser with
// its error recovery, then, for a source that parses, the declaration passes
// and the generation of word code against a few bound classes. Every input must compile or be refused
// with at least one error, and every message must name a line of the source
// or none.
//
// Input: the source text (up to its first zero byte).

#include "foundation/testing/YxFuzzSeeds.h"

#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/tests/ZSLSampleScripts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void Fail(const char *iWhat) {
    std::fprintf(stderr, "%s\n", iWhat);
    std::abort();
}

// Bound functions are never run here: their code only needs an address.
void Unused() {}

// Classes and functions as the manager declares the engine's: a class with
// methods, a static method and operators, a value type with a constructor,
// a destructor and a member, and a function with a default argument.
void DeclareTestClasses(ZSLRegistry &ioRegistry) {
    static void (*const code)() = Unused;
    ioRegistry.RegisterType("Obj", 16, nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_BY_REFERENCE);
    ioRegistry.RegisterMethod("Obj", "Get", FALSE, &code, 1, 0, "int");
    ioRegistry.RegisterMethod("Obj", "Set", FALSE, &code, 1, 1, "void", "float v");
    ioRegistry.RegisterMethod("Obj", "Make", TRUE, &code, 0, 0, "Obj*");
    ioRegistry.RegisterMethod("Obj", "+", FALSE, &code, 1, 1, "int", "int a");
    ioRegistry.RegisterMethod("Obj", "[]", FALSE, &code, 1, 1, "int", "int i");
    ioRegistry.RegisterType("Val", 8, nullptr,
                            ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_NEEDS_CONSTRUCTION);
    ioRegistry.RegisterMember("Val", "x", "int x", 0);
    ioRegistry.RegisterConstructor("Val", "__newVal", &code, 0, 0, "void");
    ioRegistry.RegisterDestructor("Val", "__destVal", &code, 0, 0, "void");
    ioRegistry.RegisterFunction("Add", &code, 0, 2, "int", "int a", "int b = 2");
}

FuzzInput Bytes(const std::string &iText) {
    return FuzzInput(iText.begin(), iText.end());
}

std::string WindowsLineEnds(const std::string &iText) {
    std::string text;
    for (char c : iText)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

// The samples and damaged forms of them: cut short, with Windows line ends,
// an unclosed comment or string, a lost brace, a byte changed, nested deep.
std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    for (const char *sample : kZSLSampleScripts) {
        const std::string text = sample;
        seeds.push_back(Bytes(text));
        seeds.push_back(Bytes(text.substr(0, text.size() / 2)));
        seeds.push_back(Bytes(WindowsLineEnds(text)));
        seeds.push_back(Bytes(text + "/* not closed"));
        seeds.push_back(Bytes("\"not closed\n" + text));
        std::string damaged = text;
        damaged.erase(damaged.find('{'), 1);
        damaged[damaged.size() / 3] = '\x80';
        seeds.push_back(Bytes(damaged));
    }
    seeds.push_back(Bytes("void main() " + std::string(300, '{') + "x = ((((1))));" + std::string(300, '}')));
    // Scripts that the semantic passes take apart.
    seeds.push_back(Bytes(
        "enum E { A, B = 3 };\nstruct P { int a[2]; float f; };\nstruct Q { P p; };\n"
        "int f(int a, int b = 2) { if (a > b) return a; else return b; }\n"
        "void main() { int i = 1.5; float g = i / 2.0; char c = '\\n';\n"
        " for (i = 0; i < 3; i++) { switch (i) { case A: continue; case B: break; default: g += 1; } }\n"
        " while (i && !g || hostInt) { hostFloat *= -g; if (--i) break; }\n"
        " do hostInt = i % 2 + B; while (0); }\n"));
    seeds.push_back(
        Bytes("struct A { B b; };\nstruct B { A a; };\nvoid main() { x = 1 / 0; y = \"\\q\"; }\n"));
    seeds.push_back(
        Bytes("void main() { hostInt = ((hostInt && 1) || (0 && hostFloat)) + (hostInt > 2.5); }\n"));
    seeds.push_back(
        Bytes("struct H { Val v[2]; int n; };\nint g(int k) { Val y; if (k) return Add(k); return 0; }\n"
              "void main() { H h; Val w; hostObj.Set(hostObj.Get() + w.x); hostInt = Obj.Make()[2] +"
              " (hostObj + 1) + g(h.n) + h.v[1].x; }\n"));
    // Calls of engine objects' methods as scripts make them: defaults left
    // out, operators of value types, a call's result as the object of the next.
    for (const char *script : {
             "void main() { g.Show(); n0 = o.IsUpToDate() + o.IsInterfaceObj(); o.SetName(\"named\"); }\n",
             "void main() { b.SetCubeMap(TRUE); n0 = b.GetSlotCount(); b.SetVolumeMap(FALSE);"
             " n1 = b.IsVolumeMap() + b.ToRestore(); }\n",
             "void main() { int v = 7; r.PushFront(v); r += t; r += r; n0 = r.IsHere(v); r.PopBack(); n1 = "
             "r[0]; }\n",
             "void main() { n0 = l.Erase(o); n1 = l.EraseAt(-1) + l.EraseAt(l.Size()); n2 = l.PopBack() == "
             "NULL; }\n",
             "void main() { Vector2D t(1.0, 3.0); c.GetControlPoint(1).SetInTangent(t);"
             " c.DeleteControlPoint(d.GetControlPoint(1)); f0 = c.GetY(0.25); }\n",
         })
        seeds.push_back(Bytes(script));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    const std::string source(reinterpret_cast<const char *>(iData),
                             strnlen(reinterpret_cast<const char *>(iData), iSize));
    ZSLStringTable strings;
    ZSLRegistry registry(strings);
    ZSLCompiler compiler(strings, registry, nullptr);
    ZSLProgram program(nullptr, "fuzz");
    // As the manager compiles a script: its own declaration group, and host
    // variables of the plain types.
    DeclareTestClasses(registry);
    registry.BeginGroup(0);
    compiler.AddHostVariable("hostInt", "int", 0);
    compiler.AddHostVariable("hostFloat", "float", 0);
    compiler.AddHostVariable("hostObj", "Obj", 0);
    BOOL compiled = compiler.Compile(source.c_str(), program);
    if (compiled) {
        ZSLProgram *programs[] = {&program};
        compiler.DeclareEnums(program);
        compiler.DeclareStructs(programs, 1);
        compiler.DeclareFunctionSignatures(program, FALSE);
        compiled = compiler.Generate(program, FALSE, FALSE);
    }
    int errors, warnings;
    const XArray<ZSLMessage> &messages = compiler.GetMessages(errors, warnings);
    if (!compiled && (errors == 0 || messages.Size() == 0))
        Fail("a refused source has no error");
    // A line comment the source ends in counts one line more.
    const int lastLine = static_cast<int>(std::count(source.begin(), source.end(), '\n')) + 2;
    for (int i = 0; i < messages.Size(); ++i) {
        if ((messages[i].line < 1 && messages[i].line != ZSL_NO_LINE) || messages[i].line > lastLine)
            Fail("a message lies outside the source");
    }
    compiler.EndCompilation();
    return 0;
}
