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

        .section .note.GNU-stack,"",@progbits
