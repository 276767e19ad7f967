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
 * (edi) back to the machine (offset 8). Keeps the word just below its
 * caller's frame pointer, which the code may use, and the registers the
 * code takes for its own (ebx, esi, edi, ebp). Returns 0.
 */
        .globl  ZSLEntryThunk
        .type   ZSLEntryThunk, @function
ZSLEntryThunk:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   -4(%ebp)
        pushl   %ebp
        call    *4124(%ecx)
        popl    %ebp
        popl    -4(%ebp)
        movl    %edi, 8(%ecx)
        popl    %edi
        popl    %esi
        popl    %ebx
        xorl    %eax, %eax
        ret
        .size   ZSLEntryThunk, .-ZSLEntryThunk

/*
 * int ZSLEnterNative(ZSLMachine *iMachine)
 *
 * cdecl. Calls the entry routine from a frame of its own, so that the word
 * below the frame pointer that the routine keeps is always there, whatever
 * the compiler made of the C++ caller's ebp.
 */
        .globl  ZSLEnterNative
        .type   ZSLEnterNative, @function
ZSLEnterNative:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $4, %esp
        movl    8(%ebp), %ecx
        call    ZSLEntryThunk
        leave
        ret
        .size   ZSLEnterNative, .-ZSLEnterNative

        .section .note.GNU-stack,"",@progbits
