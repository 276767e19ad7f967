// The instruction patterns of the code generator's templates, formatted
// with sample registers and values: each assembles, and decodes as GNU as's
// assembly of the same text does.
#include "script/compiler/ZSLEmitter.h"
#include "script/compiler/tests/ZSLAsmText.h"
#include "script/compiler/tests/ZSLGnuAssembler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using Pattern = std::function<BOOL(ZSLEmitter &)>;
// Wraps one Emit call in a lambda, so that kCases can be built before any emitter exists and the
// test decides when each pattern runs. The lambda captures nothing, which means its arguments have
// to be constants. __VA_ARGS__ carries the format together with however many values it takes:
// P("mov %R,%I", 2, 1234) becomes e.Emit("mov %R,%I", 2, 1234).
#define P(...) [](ZSLEmitter &e) { return e.Emit(__VA_ARGS__); }

// Templates emit "rep" on a line of its own, before the string instruction.
const std::vector<std::vector<Pattern>> kCases = {
    // Driver, calls and entry.
    {P("mov edi,[ecx + %I]", 8)},
    {P("mov esi,[ecx + %I]", 4)},
    {P("mov ebp,[ecx + %I]", 0)},
    {P("add esi,%I", 16)},
    {P("call 0x12345678")},
    {P("mov eax,%I", 0x08049000)},
    {P("mov eax,0x12345678")},
    {P("call eax")},
    {P("sub esi,%I", 12)},
    {P("ret")},
    {P("push ecx")},
    {P("mov ecx,%I", 0x08048000)},
    {P("mov %R,%I", 2, 1234)},
    {P("mov ecx,[edi+%I]", -4)},
    {P("mov ecx,[esi+%I]", 8)},
    {P("mov ecx,[ebp+%I]", 12)},
    {P("mov ecx,%R", 3)},
    {P("mov %R,[ecx]", 0)},
    {P("push [edi+%I]", -8)},
    {P("push %I", 7)},
    {P("push %I", 100000)},
    {P("push [esi+%I]", 4)},
    {P("push [ebp+%I]", 8)},
    {P("push %R", 2)},
    {P("fstp [esp-4]")},
    {P("sub esp,4")},
    {P("call ecx")},
    {P("call [%R + %I]", 0, 48)},
    {P("call %R", 3)},
    {P("add esp,%I", 12)},
    {P("sub edi,%I", 8)},
    {P("pop ecx")},
    {P("movsx eax,ax")},
    {P("movsx eax,al")},
    // Operand stack.
    {P("mov %R,[ecx + %I]", 0, 20)},
    {P("mov [edi],%I", 5)},
    {P("mov [edi + %I],%I", 4, -1)},
    {P("mov %R,[esi+%I]", 2, 12)},
    {P("mov %R,[ebp+%I]", 3, 16)},
    {P("mov [edi],%R", 2)},
    {P("mov [edi + %I],%R", 8, 0)},
    {P("fxch %F", 3)},
    {P("fstp [edi]")},
    {P("fstp [edi + %I]", 12)},
    {P("add edi,%I", 16)},
    {P("mov\t%R,[edi+%I]", 0, -4)},
    {P("sub edi,4")},
    {P("mov\t%R,%I", 2, -100000)},
    {P("mov\t%R,[esi+%I]", 3, 4)},
    {P("mov\t%R,[ebp+%I]", 0, 400)},
    // Data movement, memory and control flow.
    {P("mov [esi + %I],%I", -8, 5)},
    {P("mov [esi + %I],%R", 4, 2)},
    {P("fstp [esi + %I]", -4)},
    {P("mov %R,[esi + %I]", 0, 8)},
    {P("mov %R,[ebp + %I]", 3, 200)},
    {P("mov [%R+%I],%I", 0, 0, 5)},
    {P("mov %R,[%R]", 3, 3)},
    {P("mov byte ptr [%R+%I],%I", 2, 0, -3)},
    {P("mov [%R+%I],%R", 0, 0, 2)},
    {P("mov [%R+%I],%r", 0, 0, 2)},
    {P("fst [%R+%I]", 3, 0)},
    {P("fstp [%R+%I]", 3, 0)},
    {P("sub edi,%I,", 8)},
    {P("mov\t %R,[%R + %I]", 0, 0, 12)},
    {P("sub edi,8")},
    {P("mov %R,%R", 2, 0)},
    {P("fld %F", 2)},
    {P("mov eax,%R", 3)},
    {P("rep"), P("stosd")},
    {P("mov [ecx+%I],%I", 16, 7)},
    {P("mov [ecx+%I],%R", 16, 2)},
    {P("lea %R,[esi + %I]", 0, 24)},
    {P("mov [esi + %I],%R", 8, 0)},
    {P("lea %R,[ebp + %I]", 2, 24)},
    {P("mov [ebp + %I],%R", 8, 2)},
    {P("lea\t%R,[esi + %I]", 0, 4)},
    {P("lea\t%R,[esi + %R*4]", 0, 2)},
    {P("lea\t %R,[esi + %R * 4]", 0, 3)},
    {P("lea\t %R,[%R + %I]", 2, 0, 8)},
    {P("lea\t %R,[%R + %R * 4]", 2, 0, 2)},
    {P("lea\t%R,[ebp + %I]", 0, 4)},
    {P("lea\t%R,[ebp + %R*4]", 0, 2)},
    {P("lea\t %R,[ebp + %R * 4]", 0, 3)},
    {P("mov [%R],%R", 0, 2)},
    {P("and %R,%I", 0, 511)},
    {P("add %R,%I", 0, 3)},
    {P("lea %R,[ecx + %R * 4 + %I]", 2, 2, 24)},
    {P("mov [ecx + %I],%R", 20, 0)},
    {P("mov %R,[%R+4]", 2, 0)},
    {P("mov [edi+4],%R", 3)},
    {P("add edi,8")},
    {P("mov %R,[%R+8]", 2, 0)},
    {P("mov [edi+8],%R", 2)},
    {P("add edi,12")},
    {P("mov %R,[%R+12]", 3, 0)},
    {P("mov [edi+12],%R", 3)},
    {P("add edi,16")},
    {P("add edi,4")},
    {P("push\t\tesi")},
    {P("mov esi,%R", 0)},
    {P("rep"), P("movsd")},
    {P("pop\tesi")},
    {P("mov cl,[%R]", 2)},
    {P("mov [%R],cl", 0)},
    {P("mov cx,[%R]", 2)},
    {P("mov [%R],cx", 0)},
    {P("mov ecx,[%R]", 2)},
    {P("shr ecx,16")},
    {P("mov [%R+2],cl", 0)},
    {P("mov [%R],ecx", 0)},
    {P("mov [%R+4],%R", 0, 3)},
    {P("mov ecx,[%R+8]", 2)},
    {P("mov [%R+8],ecx", 0)},
    {P("push\t\tecx")},
    {P("push\t\tedi")},
    {P("mov %R,[edi + %I]", 0, -8)},
    {P("mov %R,[esi + %I]", 3, 8)},
    {P("mov %R,[ebp + %I]", 3, 8)},
    {P("mov edi,[edi + %I]", -4)},
    {P("mov edi,[esi + %I]", 8)},
    {P("mov edi,[ebp+%I]", 12)},
    {P("mov edi,%R", 2)},
    {P("mov\t\tesi,%R", 0)},
    {P("mov\t\t%R,edi", 0)},
    {P("shr      ecx,2")},
    {P("pop\tecx")},
    {P("and  ecx,3")},
    {P("rep"), P("movsb")},
    {P("pop\tedi")},
    {P("sub\tedi,%I", 8)},
    {P("xor %R,%R", 0, 0)},
    {P("cmp %R,[%R]", 2, 0)},
    {P("setz %R", 0)},
    {P("setnz %R", 3)},
    {P("xor\t\t%R,%R", 3, 3)},
    {P("rep"), P("cmpsd")},
    {P("rep"), P("cmpsb")},
    {P("mov %R,esi", 0)},
    {P("jmp 0x12345678")},
    {P("and %R,%R", 2, 2)},
    {P("jnz 0x12345678")},
    {P("jz 0x12345678")},
    {P("ftst")},
    {P("fnstsw ax")},
    {P("fcomp")},
    {P("and eax,%I", 0x4000)},
    {P("mov eax,[edi]")},
    {P("and eax,eax")},
    {P("cmp [ecx+%I],%I", 16, 3)},
    {P("je 0x12345678")},
    // Arithmetic, comparisons and conversions.
    {P("add\t %R,[edi+%I]", 0, -4)},
    {P("add\t %R,%I", 0, 7)},
    {P("add\t %R,[esi+%I]", 2, 4)},
    {P("add\t %R,[ebp+%I]", 3, 4)},
    {P("add\t %R,%R", 0, 2)},
    {P("sub\t %R,[edi+%I]", 0, -4)},
    {P("sub\t %R,%I", 2, 1000)},
    {P("sub\t %R,[esi+%I]", 2, 4)},
    {P("sub\t %R,[ebp+%I]", 3, 4)},
    {P("sub\t %R,%R", 0, 3)},
    {P("imul\t %R,[edi+%I]", 0, -4)},
    {P("imul\t %R,%I", 0, 7)},
    {P("imul\t %R,%I", 3, 100000)},
    {P("imul\t %R,[esi+%I]", 2, 4)},
    {P("imul\t %R,[ebp+%I]", 3, 4)},
    {P("imul\t %R,%R", 0, 2)},
    {P("lea %R,[%R*%I]", 0, 0, 8)},
    {P("lea %R,[%R*%I]", 2, 2, 2)},
    {P("lea %R,[%R + %R*%I]", 0, 0, 0, 4)},
    {P("lea %R,[%R + %R*%I]", 3, 3, 3, 2)},
    {P("mov eax,[edi + %I]", -8)},
    {P("mov eax,%I", 7)},
    {P("mov eax,[esi + %I]", 4)},
    {P("mov eax,[ebp + %I]", 4)},
    {P("mov eax,%R", 3)},
    {P("cdq")},
    {P("idiv [edi + %I]", -4)},
    {P("idiv %R", 3)},
    {P("idiv [esi + %I]", 4)},
    {P("idiv [ebp + %I]", 4)},
    {P("mov [edi+4],%I", 9)},
    {P("mov [edi+4],%R", 2)},
    {P("mov [edi],%I", -9)},
    {P("fld [%S]", "edi+-8")},
    {P("fld [%S]", "esi+12")},
    {P("%S [%S]", "fadd", "edi+4")},
    {P("%S [%S]", "fsub", "edi")},
    {P("%S [%S]", "fsubr", "esi+8")},
    {P("%S [%S]", "fmul", "ebp+12")},
    {P("%S [%S]", "fdiv", "edi+-4")},
    {P("%S [%S]", "fdivr", "edi")},
    {P("%S %F,st0", "faddp", 2)},
    {P("%S %F,st0", "fsubp", 1)},
    {P("%S %F,st0", "fsubrp", 2)},
    {P("%S %F,st0", "fmulp", 3)},
    {P("%S %F,st0", "fdivp", 1)},
    {P("%S %F,st0", "fdivrp", 2)},
    {P("fld [edi-4]")},
    {P("fld [edi-8]")},
    {P("fprem")},
    {P("fxch st1")},
    {P("ffree st0")},
    {P("fincstp")},
    {P("add [%R],%I", 0, 1)},
    {P("add [%R],%R", 0, 2)},
    {P("sub [%R],%I", 3, 1000)},
    {P("sub [%R],%R", 0, 3)},
    {P("%S [%R],%I", "Add", 0, 5)},
    {P("%S [%R],%R", "Sub", 0, 2)},
    {P("imul %R,[%R],", 2, 0)},
    {P("imul %R,[%R],%I", 2, 0, 7)},
    {P("imul %R,[%R],%I", 3, 2, 1000)},
    {P("mov ebx,[edi+%I]", -8)},
    {P("mov eax,[ebx]")},
    {P("mov [ebx],eax")},
    {P("fld [%R]", 0)},
    {P("%S [edi-4]", "fsub")},
    {P("%S [edi]", "fmul")},
    {P("%S [esi+%I]", "fdiv", 8)},
    {P("%S [ebp+%I]", "fadd", 4)},
    {P("%S [%R]", "fsubr", 0)},
    {P("%S [%R]", "fdivr", 3)},
    {P("fst [%R]", 0)},
    {P("fstp [%R]", 2)},
    {P("inc [%R]", 0)},
    {P("dec [%R]", 2)},
    {P("fld1")},
    {P("fadd st1")},
    {P("faddp st1")},
    {P("fsubr st1")},
    {P("fsubp st1")},
    {P("fadd [%R]", 0)},
    {P("fsubr [%R]", 3)},
    {P("sete %R", 2)},
    {P("setne %R", 0)},
    {P("setl %R", 3)},
    {P("setle %R", 2)},
    {P("setg %R", 0)},
    {P("setge %R", 3)},
    {P("setb %R", 2)},
    {P("setbe %R", 0)},
    {P("seta %R", 3)},
    {P("setae %R", 2)},
    {P("setnp %R", 0)},
    {P("jne 0x12345678")},
    {P("jl 0x12345678")},
    {P("jge 0x12345678")},
    {P("jle 0x12345678")},
    {P("jg 0x12345678")},
    {P("jb 0x12345678")},
    {P("jae 0x12345678")},
    {P("jbe 0x12345678")},
    {P("ja 0x12345678")},
    {P("jnp 0x12345678")},
    {P("jp 0x12345678")},
    {P("xor\t %R,%R", 2, 2)},
    {P("cmp\t %R,[edi+%I]", 0, -4)},
    {P("cmp\t %R,%I", 2, 5)},
    {P("cmp\t %R,[esi+%I]", 3, 4)},
    {P("cmp\t %R,[ebp+%I]", 0, 4)},
    {P("cmp\t %R,%R", 0, 2)},
    {P("fstp\t[edi]")},
    {P("fstp\t [edi+%I]", 4)},
    {P("mov %R,0", 2)},
    {P("fld [edi+%I]", -4)},
    {P("fld [edi]")},
    {P("fld [esi+%I]", 4)},
    {P("fld [ebp+%I]", 4)},
    {P("fcomp [edi+%I]", -4)},
    {P("fcomp [edi]")},
    {P("fcomp [esi+%I]", 4)},
    {P("fcomp [ebp+%I]", 4)},
    {P("fcompp")},
    {P("fnstsw\tax")},
    {P("test\tah,5")},
    {P("test\tah,65")},
    {P("and\teax,16640")},
    {P("and\teax,256")},
    {P("mov [edi+4],%I", 3)},
    {P("fld [edi + 4]")},
    {P("fcomip st1")},
    {P("test\t%R,%R", 2, 2)},
    {P("test\t%R,0x7FFFFFFF", 2)},
    {P("test\t%R,0x7FFFFFFF", 0)},
    {P("test\t[edi],0x7FFFFFFF")},
    {P("neg\t %R", 3)},
    {P("fchs")},
    {P("or\t %R,[edi+%I]", 0, -4)},
    {P("or\t %R,%I", 2, 1)},
    {P("or\t %R,[esi+%I]", 0, 4)},
    {P("or\t %R,[ebp+%I]", 0, 4)},
    {P("or\t %R,%R", 0, 3)},
    {P("test %R,%R", 3, 3)},
    {P("fild [edi + %I]", -4)},
    {P("fild [esi + %I]", 4)},
    {P("fild [ebp + %I]", 4)},
    {P("fild [edi]")},
    {P("fistp [edi-4]")},
    {P("fld [esi + %I]", 4)},
    {P("fistp [edi]")},
    {P("movsx %R,%W", 0, 0)},
    {P("movsx %R,%r", 3, 3)},
    {P("movsx %R,%r", 2, 2)},
    // Entry, frame check, control words and the code generator's own forms.
    {P("fldcw [ecx + %I]", 4136)},
    {P("cmp esi,[ecx + %I]", 4132)},
    {P("mov [ecx+%I],%I", 4148, 10)},
    {P("mov esp,[ecx + %I]", 4128)},
    {P("fstp [esp]")},
    {P("fstp st0")},
    {P("fstp [ecx + %I]", 16)},
    {P("mov %R,ebp", 3)},
    {P("mov ecx,%I", 5)},
    {P("and %R,%I", 1, 3)},
    {P("and %R,%I", 2, 1)},
    {P("cmp\t %R,%I", 0, -1)},
    {P("mov [%R+%I],%R", 2, 8, 3)},
    {P("mov [edi+%I],%R", 12, 2)},
    {P("mov %R,[%R+%I]", 2, 0, 12)},
    {P("mov\t%R,%I", 3, 0)},
};

// Takes blanks and tabs off both ends but leaves those inside, so "[edi + 4]" keeps its spacing
// and stays one operand.
std::string Trim(const std::string &iText) {
    const size_t first = iText.find_first_not_of(" \t");
    const size_t last = iText.find_last_not_of(" \t");
    // Text of nothing but blanks makes both searches return npos, so testing first alone is
    // enough. Otherwise both ends count: " eax" has first 1 and last 3, a length of 3.
    return first == std::string::npos ? "" : iText.substr(first, last - first + 1);
}

// Compares the whole operand, so "eax" matches while "[eax]" and "st0" do not. The names are lower
// case, and the caller has to lower the line first. The 16-bit and 8-bit names matter as well: in
// "mov [eax],cl" it is cl that sizes the memory operand, and GnuLine would otherwise write a
// contradicting "dword ptr".
BOOL IsGeneralRegister(const std::string &iOperand) {
    static const char *const kNames[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
                                         "ax",  "cx",  "dx",  "bx",  "sp",  "bp",  "si",  "di",
                                         "al",  "cl",  "dl",  "bl",  "ah",  "ch",  "dh",  "bh"};
    for (const char *name : kNames)
        if (iOperand == name)
            return TRUE;
    return FALSE;
}

// Maps a 32-bit register to the one naming its low 8 bits, for the operand of SETcc.
std::string ByteRegister(const std::string &iRegister) {
    // The two arrays are parallel: a name and its byte register share an index, as "ebx" and "bl"
    // do at 3. An entry added to one needs its partner in the other, and the loop bound has to
    // follow.
    static const char *const kWide[] = {"eax", "ecx", "edx", "ebx"};
    static const char *const kByte[] = {"al", "cl", "dl", "bl"};
    for (int i = 0; i < 4; ++i)
        if (iRegister == kWide[i])
            return kByte[i];
    // Other operands come back unchanged: esi, edi, ebp and esp have no low byte register in
    // 32-bit code, and a name such as "al" is already right.
    return iRegister;
}

// The same line in GNU as's spelling: x87 registers as st(i), a size on
// memory that no register operand sizes, the byte register of SETcc.
std::string GnuLine(const std::string &iLine, int iLength) {
    // The emitter formats its lines in upper case, while the names compared below are in lower
    // case.
    const std::string line = ZSLLower(iLine);
    const size_t blank = line.find_first_of(" \t");
    const std::string name = line.substr(0, blank);
    // A line without operands, such as "cdq" or "rep", needs no respelling.
    if (blank == std::string::npos)
        return name;
    std::vector<std::string> operands;
    std::string rest = line.substr(blank + 1);
    // Cuts the operands off at each comma, so "mov [edi + 4],-1" gives "[edi + 4]" here and leaves
    // "-1" for the push after the loop. Trimming also drops the further blanks of patterns such as
    // "mov\t\tesi,%R", of which the split at the first blank removed only one.
    for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest = rest.substr(comma + 1))
        operands.push_back(Trim(rest.substr(0, comma)));
    operands.push_back(Trim(rest));
    // Some patterns end in a comma, as "imul %R,[%R]," does. The split turns that into an empty
    // last operand, which would leave a dangling comma in the GNU line.
    while (!operands.empty() && operands.back().empty())
        operands.pop_back();
    // The emitter puts 0x12345678 into the instruction as the distance itself, whereas GNU as
    // reads a plain number as the target address. Writing the target as the instruction's start
    // plus its length plus the number makes both fields equal: for a 5-byte jmp, (. + 5 +
    // 0x12345678) - (. + 5) is 0x12345678 again. Indirect calls and "mov eax,0x12345678" do not
    // take this path.
    if ((name[0] == 'j' || name == "call") && operands.size() == 1 && operands[0] == "0x12345678")
        return name + " .+" + std::to_string(iLength) + "+0x12345678";
    // The operand of lea is an address and not an access to memory, so it takes no size.
    BOOL sized = name == "lea";
    // One general register anywhere in the line sizes the memory operand too, and a pattern that
    // already says "byte ptr" keeps its own size. What remains are lines such as "push [edi-8]",
    // "mov [edi],5" or "fld [esi+12]", whose text leaves the width open.
    for (const std::string &operand : operands)
        sized = sized || IsGeneralRegister(operand) || operand.find("ptr") != std::string::npos;
    std::string out = name;
    for (size_t i = 0; i < operands.size(); ++i) {
        std::string operand = operands[i];
        // Respells "st3" as "st(3)". The length test keeps the match to "st" with a single digit.
        if (operand.size() == 3 && operand.compare(0, 2, "st") == 0)
            operand = "st(" + operand.substr(2) + ")";
        // The patterns without a size mean 32-bit operands, floats included. The exception is
        // fldcw, which loads the 16-bit x87 control word. As an example, "mov [edi + 4],-1" ends
        // up as "mov dword ptr [edi + 4], -1".
        if (operand[0] == '[' && !sized)
            operand = (name == "fldcw" ? "word ptr " : "dword ptr ") + operand;
        // The patterns name the operand of SETcc by its 32-bit register, but the instruction
        // writes a single byte and GNU as accepts only a byte operand: "setnz ebx" becomes "setnz
        // bl".
        if (name.compare(0, 3, "set") == 0)
            operand = ByteRegister(operand);
        out += (i == 0 ? " " : ", ") + operand;
    }
    return out;
}

// Runs in two passes. The first emits all cases into one emitter and queues, for each case, the
// GNU source under "g" plus its index and the emitter's bytes under "m" plus the same index. One
// run of the assembler then handles the whole batch, and the second pass compares the blocks pair
// by pair.
TEST(ZSLEmitterGnuTest, TemplatePatternsDecodeAsGnuAssemblesThem) {
    ZSLEmitter emitter;
    GnuAssembler gnu;
    std::vector<std::string> sources;
    for (size_t i = 0; i < kCases.size(); ++i) {
        // The emitter is not reset between cases, so the bytes of a case are those from start to
        // the current end.
        const int start = emitter.CodeSize();
        std::string source;
        // A case with "rep" has two patterns. Their lines form one source and their bytes one
        // block, since the prefix means nothing without the string instruction behind it.
        for (const Pattern &pattern : kCases[i]) {
            // The length of this one line, not of the case, is what GnuLine needs for a relative
            // target.
            const int before = emitter.CodeSize();
            // A failed pattern is reported and the loop goes on, so one run names every pattern
            // that does not assemble.
            EXPECT_TRUE(pattern(emitter)) << emitter.Line();
            source += " " + GnuLine(emitter.Line(), emitter.CodeSize() - before) + "\n";
        }
        // Kept by case index for the messages of the second pass, and for its check whether the
        // case holds a relative target.
        sources.push_back(source);
        gnu.AddSource("g" + std::to_string(i), source);
        gnu.AddBytes("m" + std::to_string(i), emitter.CodeStart() + start, emitter.CodeSize() - start);
    }
    std::map<std::string, GnuDecoded> blocks;
    std::string error;
    ASSERT_TRUE(gnu.Run(blocks, error)) << error;
    // Decoded text is compared, not bytes, because x86 often has several encodings for one
    // instruction: for "mov eax,edi" the emitter writes 8B C7 where GNU as writes 89 F8. Only
    // cases with a relative target compare bytes.
    for (size_t i = 0; i < kCases.size(); ++i) {
        const GnuDecoded &reference = blocks["g" + std::to_string(i)];
        // Looking up a missing label inserts an empty block. The reference taken just before stays
        // valid, as std::map does not move its elements on insertion.
        const GnuDecoded &ours = blocks["m" + std::to_string(i)];
        // Without this check, two missing blocks would both have empty text and compare as equal.
        ASSERT_FALSE(reference.text.empty()) << sources[i];
        // Relative fields decode to targets that depend on the address.
        if (sources[i].find(".+") != std::string::npos)
            EXPECT_EQ(ours.bytes, reference.bytes) << sources[i];
        else
            EXPECT_EQ(ours.text, reference.text)
                << sources[i] << " (" << ours.bytes << " / " << reference.bytes << ")";
    }
}

} // namespace
