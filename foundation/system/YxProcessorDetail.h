#pragma once
// The pieces of the processor detection, apart from the hardware they read,
// so that each rule can be checked against chosen inputs.

#include "foundation/YxTypes.h"

// Executes one CPUID function: regs receives EAX, EBX, ECX, EDX.
typedef void (*YxCpuidFunction)(DWORD function, DWORD regs[4]);

struct YxProcessorIdentity {
    char name[49] = {};
    DWORD rawFeatures = 0;
    int type = -1;
    int family = 0;
    int model = 0;
    int stepping = 0;
    int processorType = 0;
};

// Reads vendor, brand, features and family through cpuid and derives the type
// code and name. A fault inside cpuid leaves the unknown identity.
void YxIdentifyProcessor(YxCpuidFunction cpuid, YxProcessorIdentity *identity);
int YxClassifyProcessor(BOOL threeDNow, int family, int model, DWORD rawFeatures);
// Name of a type code; empty for codes without one.
const char *YxProcessorTypeName(int type);
DWORD YxRoundProcessorSpeed(DWORD measured);
// Writes the one-line description, at most 63 characters, into out.
void YxFormatProcessorDescription(char out[64], const char *name, DWORD rounded, DWORD measured);

// Runs fn(arg) and reports FALSE when it raised a processor fault (illegal
// instruction, protection or arithmetic fault) instead of ending the process.
BOOL YxRunGuarded(void (*fn)(void *), void *arg);
