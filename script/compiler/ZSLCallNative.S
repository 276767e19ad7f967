/*
 * ZMDWORD ZSLCallNative(const void *iFunction, const ZMDWORD *iArguments,
 *                       int iCount, void *iObject, BOOL iFloatResult)
 *
 * cdecl, i386. ebp keeps the caller's esp across the call, so stdcall and
 * thiscall callees that pop their own arguments and cdecl callees that
 * leave them come back to the same place.
 */
        .text
        .globl  ZSLCallNative
        .type   ZSLCallNative, @function
ZSLCallNative:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %esi
        pushl   %edi
        subl    $4, %esp                /* the float result's slot, -12(%ebp) */

        movl    16(%ebp), %ecx          /* iCount */
        leal    0(,%ecx,4), %eax
        subl    %eax, %esp
        andl    $-16, %esp              /* the first argument word on a 16-byte boundary */
        movl    12(%ebp), %esi          /* iArguments */
        movl    %esp, %edi
        cld
        rep movsl

        movl    20(%ebp), %ecx          /* iObject */
        call    *8(%ebp)

        cmpl    $0, 24(%ebp)            /* iFloatResult */
        je      1f
        fstps   -12(%ebp)
        movl    -12(%ebp), %eax
1:
        leal    -8(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebp
        ret
        .size   ZSLCallNative, .-ZSLCallNative

/*
 * int ZSLEntryThunk(ZSLMachine *iMachine in ecx)
 *
 * Runs the machine code at the machine's native entry (offset 4124) with
 * ecx still the machine, and afterwards writes the code's operand stack top
 * (edi) back to the machine (offset 8). Keeps the registers the code takes
 * for its own (ebx, esi, edi, ebp) and nothing of its caller's frame, whose
 * frame pointer need not address one. The code runs under the script x87
 * control word (offset 4140); the caller's is kept at offset 4136, for
 * bound calls, and loaded again on the way out. The stack pointer at which
 * the call keeps its return goes to offset 4128: code that loads it and
 * returns ends the run from any depth. Returns 0.
 */
        .globl  ZSLEntryThunk
        .type   ZSLEntryThunk, @function
ZSLEntryThunk:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        fnstcw  4136(%ecx)
        fldcw   4140(%ecx)
        leal    -4(%esp), %eax
        movl    %eax, 4128(%ecx)
        call    *4124(%ecx)
        fldcw   4136(%ecx)
        movl    %edi, 8(%ecx)
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        xorl    %eax, %eax
        ret
        .size   ZSLEntryThunk, .-ZSLEntryThunk

        .section .note.GNU-stack,"",@progbits
