/*
 * Gives registry tests short lookups by name and conversions between a float and its bit pattern,
 * over a registry that is rebuilt for each test.
 */
#pragma once
// A fresh registry over its own string table.

#include "script/compiler/ZSLRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

class ZSLRegistryFixture : public ::testing::Test {
protected:
    ZSLType *Type(const char *iName) { return registry.GetType(iName); }
    int Id(const char *iName) { return registry.GetType(iName)->GetId(); }
    const char *Canonical(const char *iName) { return registry.GetType(iName)->GetCanonicalName()->CStr(); }
    XString &Name(const char *iText) { return *strings.Intern(iText); }

    // Copies the bits unchanged; a cast would convert the number.
    static float AsFloat(ZMDWORD iBits) {
        float f;
        memcpy(&f, &iBits, 4);
        return f;
    }
    static ZMDWORD Bits(float iValue) {
        ZMDWORD bits;
        memcpy(&bits, &iValue, 4);
        return bits;
    }

    // Must be declared before the registry, which is constructed with a reference to it.
    ZSLStringTable strings;
    ZSLRegistry registry{strings};
};
