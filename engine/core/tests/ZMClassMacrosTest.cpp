/*
 * Checks that classes declared through the macros register with an id, a name, creation and
 * release functions and a Register callback of their own. The static assertions sort declared from
 * undeclared classes at compile time. The test then registers parent before child, updates the
 * hierarchy and makes and releases an object through the child's descriptor.
 */
#include "engine/core/ZMClassMacros.h"
#include "engine/core/ZMObject.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

namespace {

int g_Registrations = 0;

class ZMMacroObject : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMMacroObject)
    using ZMObject::ZMObject;
};

class ZMMacroChild : public ZMMacroObject {
public:
    ZM_DECLARE_CLASS(ZMMacroChild)
    using ZMMacroObject::ZMMacroObject;
};

// Forgot the macro: it still answers its parent's id and name.
class ZMUndeclaredChild : public ZMMacroObject {
public:
    using ZMMacroObject::ZMMacroObject;
};

} // namespace

ZM_DEFINE_CLASS(ZMMacroObject, 0, "Macro Object");
ZM_DEFINE_CLASS(ZMMacroChild, 0, "Macro Child");

void ZMMacroObject::Register() {
    ++g_Registrations;
}

void ZMMacroChild::Register() {}

static_assert(ZMDeclaresClass<ZMObject>);
static_assert(ZMDeclaresClass<ZMMacroObject>);
static_assert(ZMDeclaresClass<ZMMacroChild>);
static_assert(!ZMDeclaresClass<ZMUndeclaredChild>, "ZMClassRegisterOf must refuse it");

TEST(ClassMacros, ClassesTakeAllocatedIdsTheirNamesAndTheirOwnRegistration) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    // An id of 0 makes the registration allocate one. The ids are static, so they are reset here
    // in case the test runs twice in one process.
    ZMMacroObject::m_ClassID = 0;
    ZMMacroChild::m_ClassID = 0;
    g_Registrations = 0;
    ZMClassRegisterOf<ZMMacroObject>(ZMCID_OBJECT);
    // The parent's id exists only once the parent is registered, so the order of these two calls
    // matters.
    ZMClassRegisterOf<ZMMacroChild>(ZMMacroObject::m_ClassID);
    ZMUpdateClassHierarchy();

    EXPECT_EQ(ZMMacroObject::m_ClassID, ZMCID_MAXCLASSID);
    EXPECT_EQ(ZMMacroChild::m_ClassID, ZMCID_MAXCLASSID + 1);
    EXPECT_STREQ(ZMClassIDToString(ZMMacroObject::m_ClassID), "Macro Object");
    EXPECT_STREQ(ZMClassIDToString(ZMMacroChild::m_ClassID), "Macro Child");
    // One and not two: the child runs its own empty Register, not the one it would inherit.
    EXPECT_EQ(g_Registrations, 1);
    EXPECT_TRUE(ZMClassIsChildOf(ZMMacroChild::m_ClassID, ZMMacroObject::m_ClassID));

    ZMTestContext context;
    ZMObject *child = ZMGetClassDesc(ZMMacroChild::m_ClassID)->m_CreationFct(&context);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetClassID(), ZMMacroChild::m_ClassID);
    EXPECT_TRUE(ZMIsChildClassOf(child, ZMMacroObject::m_ClassID));
    ZMGetClassDesc(ZMMacroChild::m_ClassID)->m_ReleaseFct(context.GetMemoryManager(), child);
}
