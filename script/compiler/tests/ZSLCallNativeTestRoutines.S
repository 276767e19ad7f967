/*
 * Test routines for the bound-call routine (i386).
 *
 * Methods that take their object in ecx and leave their arguments for the
 * caller to remove have no g++ form. These take a ZSLTestMethodRecord as
 * their object and fill it in: the object itself, the stack pointer at
 * entry and the six words above the return address; the int form returns
 * the record's int result, the float form loads its float result onto the
 * x87 stack.
 */
        .text

#define RECORD_CALL \
        movl    %ecx, 0(%ecx); \
        movl    %esp, 4(%ecx); \
        movl    4(%esp), %eax; movl %eax, 8(%ecx); \
        movl    8(%esp), %eax; movl %eax, 12(%ecx); \
        movl    12(%esp), %eax; movl %eax, 16(%ecx); \
        movl    16(%esp), %eax; movl %eax, 20(%ecx); \
        movl    20(%esp), %eax; movl %eax, 24(%ecx); \
        movl    24(%esp), %eax; movl %eax, 28(%ecx)

        .globl  ZSLTestMethod
        .type   ZSLTestMethod, @function
ZSLTestMethod:
        RECORD_CALL
        ret
        .size   ZSLTestMethod, .-ZSLTestMethod

        .globl  ZSLTestMethodInt
        .type   ZSLTestMethodInt, @function
ZSLTestMethodInt:
        RECORD_CALL
        movl    32(%ecx), %eax
        ret
        .size   ZSLTestMethodInt, .-ZSLTestMethodInt

        .globl  ZSLTestMethodFloat
        .type   ZSLTestMethodFloat, @function
ZSLTestMethodFloat:
        RECORD_CALL
        flds    36(%ecx)
        ret
        .size   ZSLTestMethodFloat, .-ZSLTestMethodFloat

/*
 * ZMDWORD ZSLTestCallMeasured(ZSLTestCallEffects *oEffects, then the five
 *                             arguments of ZSLCallNative)
 *
 * Calls ZSLCallNative with esi, edi and ebp holding known words and writes
 * how far esp moved across the call (0 when the routine restored it) and
 * which of those registers came back changed (bit 0 esi, 1 edi, 2 ebp).
 * ebx keeps the stack pointer to come back to.
 */
        .globl  ZSLTestCallMeasured
        .type   ZSLTestCallMeasured, @function
ZSLTestCallMeasured:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %esp, %ebx
        pushl   40(%esp)
        pushl   40(%esp)
        pushl   40(%esp)
        pushl   40(%esp)
        pushl   40(%esp)
        movl    $0x22222222, %esi
        movl    $0x33333333, %edi
        movl    $0x44444444, %ebp
        call    ZSLCallNative
        addl    $20, %esp
        movl    %esp, %edx
        subl    %ebx, %edx
        xorl    %ecx, %ecx
        cmpl    $0x22222222, %esi
        je      1f
        orl     $1, %ecx
1:      cmpl    $0x33333333, %edi
        je      2f
        orl     $2, %ecx
2:      cmpl    $0x44444444, %ebp
        je      3f
        orl     $4, %ecx
3:      movl    %ebx, %esp
        movl    20(%esp), %edi
        movl    %edx, 0(%edi)
        movl    %ecx, 4(%edi)
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
        .size   ZSLTestCallMeasured, .-ZSLTestCallMeasured

        .section .note.GNU-stack,"",@progbits
