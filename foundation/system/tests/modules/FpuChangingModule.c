/* A module for the shared-library tests: loading it sets the x87 control word
   to single precision and rounding toward zero, as some drivers do. */

__attribute__((constructor)) static void ChangeControlWord(void) {
    unsigned short word = 0x0C7F;
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

int TundrelModuleAnswer(void) {
    return 42;
}
