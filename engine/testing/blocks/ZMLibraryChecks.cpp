/*
 * Compares plug-in records, parameter types and block prototypes with tables of expected values,
 * reporting differences through GoogleTest. Most comparisons are EXPECT checks, so one run can
 * show several differences; ASSERT is used where going on would read a null pointer or run past a
 * list. Prototype lists share one helper, which is given the getter of the list to read.
 */
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"

#include <gtest/gtest.h>

void ZMExpectPluginRecord(const ZMPluginInfo &iInfo, const ZMExpectedRecord &iExpected) {
    SCOPED_TRACE(iExpected.description);
    EXPECT_EQ(iInfo.m_GUID, iExpected.guid);
    EXPECT_STREQ(iInfo.m_Extension.CStr(), "");
    EXPECT_STREQ(iInfo.m_Description.CStr(), iExpected.description);
    EXPECT_STREQ(iInfo.m_Author.CStr(), "Zormanel");
    EXPECT_STREQ(iInfo.m_Summary.CStr(), iExpected.summary);
    EXPECT_EQ(iInfo.m_Version, 1u);
    EXPECT_EQ(iInfo.m_Type, iExpected.type);
    // Both functions are compared with the same flag, so a record that has only one of them fails
    // whichever value is expected.
    EXPECT_EQ(iInfo.m_InitInstanceFct != nullptr, iExpected.callbacks);
    EXPECT_EQ(iInfo.m_ExitInstanceFct != nullptr, iExpected.callbacks);
}

void ZMExpectParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected) {
    // Only these three flags are compared; other flags on a registered type are ignored.
    constexpr ZMDWORD kChecked = ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;
    for (const ZMExpectedType &expected : iExpected) {
        SCOPED_TRACE(expected.name);
        const ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(expected.guid);
        // Ends the whole function, not just this turn of the loop: types after a missing one are
        // not checked.
        ASSERT_NE(desc, nullptr);
        EXPECT_STREQ(desc->m_TypeName.CStr(), expected.name);
        EXPECT_EQ(desc->m_TypeFlags & kChecked, expected.typeFlags);
        const int type = iTypes->GuidToType(expected.guid);
        // The flag bit decides which getter supplies the values. A type without it is read as an
        // enumeration, even if only the hidden bit is expected.
        const ZMEnumDesc *values = expected.typeFlags & ZM_PARAMETERTYPE_FLAGS
                                       ? iTypes->GetFlagsDescByType(type)
                                       : iTypes->GetEnumDescByType(type);
        ASSERT_NE(values, nullptr);
        EXPECT_STREQ(values->GetDeclaration().CStr(), expected.values);
    }
}

void ZMExpectNoParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected) {
    for (const ZMExpectedType &expected : iExpected)
        EXPECT_EQ(iTypes->GetParameterTypeDescriptionByGuid(expected.guid), nullptr) << expected.name;
}

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty string. This
// is also what makes a null and an empty parameter name compare equal.
std::string Text(const char *iText) {
    return iText ? iText : "";
}

} // namespace

void ZMExpectPrototypeParameters(const std::vector<ZMExpectedParameter> &iExpected, int iCount,
                                 const ZMParameterDeclaration *(ZMBehaviorPrototype::*iGet)(int) const,
                                 const ZMBehaviorPrototype *iPrototype, const char *iBlock) {
    // A wrong count stops the check here, which keeps the index into iExpected within range below.
    ASSERT_EQ(iCount, int(iExpected.size())) << iBlock;
    for (int i = 0; i < iCount; ++i) {
        const ZMParameterDeclaration *p = (iPrototype->*iGet)(i);
        const ZMExpectedParameter &expected = iExpected[size_t(i)];
        SCOPED_TRACE(std::string(iBlock) + " " + std::to_string(i) + " " + Text(expected.name));
        EXPECT_EQ(Text(p->m_Name), Text(expected.name));
        EXPECT_EQ(p->m_Type, expected.type);
        // Unlike the names, the default text is compared as it is: EXPECT_STREQ matches null only
        // with null, so no default and an empty default are different.
        EXPECT_STREQ(p->m_DefaultText, expected.defaultText);
        // The getter tells which list is being read. The setting flag is compared for locals only;
        // in the other lists it is ignored.
        if (iGet == &ZMBehaviorPrototype::GetLocalParamDeclaration) {
            EXPECT_EQ(p->m_Kind == ZM_DECLARED_SETTING, expected.setting);
        }
    }
}

// iCount must come from the same list that iName reads, as the index is not checked against
// anything else.
std::vector<std::string> ZMPrototypePins(int iCount, const char *(ZMBehaviorPrototype::*iName)(int) const,
                                         const ZMBehaviorPrototype *iPrototype) {
    std::vector<std::string> names;
    for (int i = 0; i < iCount; ++i)
        names.push_back((iPrototype->*iName)(i));
    return names;
}

void ZMExpectPrototypeLists(const ZMBehaviorPrototype *iPrototype, const std::vector<std::string> &iInputs,
                            const std::vector<std::string> &iOutputs,
                            const std::vector<ZMExpectedParameter> &iInParameters,
                            const std::vector<ZMExpectedParameter> &iOutParameters,
                            const std::vector<ZMExpectedParameter> &iLocals, const char *iBlock) {
    // Whole vectors are compared, so a missing, extra, renamed or reordered pin fails.
    EXPECT_EQ(ZMPrototypePins(iPrototype->GetInIOCount(), &ZMBehaviorPrototype::GetInIOName, iPrototype),
              iInputs)
        << iBlock;
    EXPECT_EQ(ZMPrototypePins(iPrototype->GetOutIOCount(), &ZMBehaviorPrototype::GetOutIOName, iPrototype),
              iOutputs)
        << iBlock;
    // A failed ASSERT in the helper leaves only the helper, so the remaining lists are still
    // checked.
    ZMExpectPrototypeParameters(iInParameters, iPrototype->GetInParamCount(),
                                &ZMBehaviorPrototype::GetInParamDeclaration, iPrototype, iBlock);
    ZMExpectPrototypeParameters(iOutParameters, iPrototype->GetOutParamCount(),
                                &ZMBehaviorPrototype::GetOutParamDeclaration, iPrototype, iBlock);
    ZMExpectPrototypeParameters(iLocals, iPrototype->GetLocalParamCount(),
                                &ZMBehaviorPrototype::GetLocalParamDeclaration, iPrototype, iBlock);
}

std::vector<std::string> ZMRegisteredBlockNames(ZMDECLARATIONFCT iRegister) {
    XObjectDeclarationArray declarations;
    iRegister(&declarations);
    std::vector<std::string> names;
    for (int i = 0; i < declarations.Size(); ++i) {
        // The name is copied into a std::string before the declaration is deleted on the next
        // line; the order matters if the declaration owns its text.
        names.push_back(declarations[i]->GetName());
        delete declarations[i];
    }
    return names;
}

const ZMBehaviorPrototype *ZMExpectDeclaredBlock(const ZMExpectedBlock &iExpected) {
    SCOPED_TRACE(iExpected.name);
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iExpected.guid);
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(iExpected.guid);
    // Reported by hand because the ASSERT macros need a function that returns void, and this one
    // returns a pointer.
    if (!declaration || !prototype) {
        ADD_FAILURE() << "not declared";
        return nullptr;
    }
    EXPECT_STREQ(declaration->GetName(), iExpected.name);
    if (iExpected.description) {
        EXPECT_STREQ(declaration->GetDescription(), iExpected.description);
    }
    EXPECT_STREQ(declaration->GetCategory(), iExpected.category);
    EXPECT_EQ(declaration->GetType(), 4);
    EXPECT_EQ(declaration->GetVersion(), iExpected.version);
    EXPECT_EQ(declaration->GetCompatibleClassId(), iExpected.compatibleClass);
    EXPECT_EQ(declaration->GetAuthorGuid(), iExpected.author);
    EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
    // A table entry can ask for one manager at most: a null GUID expects a count of 0, any other
    // GUID a count of 1.
    const int needed = iExpected.neededManager.IsNull() ? 0 : 1;
    EXPECT_EQ(declaration->GetManagerNeededCount(), needed);
    // The count is tested again because the expectation above does not stop the function, and
    // entry 0 is read only when it is there.
    if (needed && declaration->GetManagerNeededCount() == 1) {
        EXPECT_EQ(declaration->GetManagerNeeded(0), iExpected.neededManager);
    }

    EXPECT_STREQ(prototype->GetName(), iExpected.name);
    EXPECT_EQ(prototype->GetFlags(), iExpected.prototypeFlags);
    EXPECT_EQ(prototype->GetBehaviorFlags(), iExpected.behaviorFlags);
    EXPECT_EQ(prototype->GetFunction() != nullptr, iExpected.function);
    // The mask also says whether a callback is expected. With a mask of 0 there must be none, and
    // the mask and argument are not compared.
    EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, iExpected.callbackMask != 0);
    if (iExpected.callbackMask) {
        EXPECT_EQ(prototype->GetCallbackMask(), iExpected.callbackMask);
        EXPECT_EQ(prototype->GetCallbackArgument(), 0u);
    }
    // Returned even if some comparisons failed; null is kept for a block that is not declared.
    return prototype;
}
