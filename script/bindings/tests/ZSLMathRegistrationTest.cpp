// The math types' registrations against the table written apart from the
// code: every constructor, member, method, operator and global function,
// with its parameter and result texts, in registration order.

#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <map>
#include <set>

namespace {

class ZSLMathRegistrationTest : public ZSLRegistrationRowsFixture {};

TEST_F(ZSLMathRegistrationTest, EachTypeHasItsNumberOfEachKind) {
    std::map<std::string, std::map<std::string, int>> counts;
    for (const auto &row : ZSLBindingRows("math_bindings.txt"))
        ++counts[row[0]][row[1] == "function" ? "global" : row[1]];
    const struct {
        const char *type;
        int constructors, members, methods, globals, statics;
    } expected[] = {
        {"Vector", 3, 3, 16, 29, 0}, {"Vector4", 3, 1, 16, 11, 0},   {"Vector2D", 4, 2, 26, 2, 0},
        {"Matrix", 1, 0, 13, 24, 0}, {"Quaternion", 3, 5, 16, 6, 0}, {"Rect", 2, 4, 50, 2, 0},
        {"Color", 7, 4, 17, 7, 2},
    };
    for (const auto &e : expected) {
        auto &c = counts[e.type];
        EXPECT_EQ(c["new"], e.constructors) << e.type;
        EXPECT_EQ(c["member"], e.members) << e.type;
        EXPECT_EQ(c["method"], e.methods) << e.type;
        EXPECT_EQ(c["global"], e.globals) << e.type;
        EXPECT_EQ(c["static"], e.statics) << e.type;
    }
    EXPECT_EQ(counts.size(), std::size(expected));
}

TEST_F(ZSLMathRegistrationTest, EveryRowIsRegisteredInItsOrder) {
    ExpectRegisteredInOrder(ZSLBindingRows("math_bindings.txt"));
    // The other binders' refusals (parameter-type mappings of classes not
    // bound yet, the render classes' second scene object) are theirs.
    for (const std::string &refused : manager->GetRefusedRegistrations())
        if (refused != "RegisterClass ZMSceneObject") {
            EXPECT_EQ(refused.rfind("MapTypeToParameterGuid ", 0), 0u) << refused;
        }
}

TEST_F(ZSLMathRegistrationTest, MethodsAreTheTablesAndNoMore) {
    ExpectMethodCounts(ZSLBindingRows("math_bindings.txt"));
}

TEST_F(ZSLMathRegistrationTest, MembersHaveTheirTypesAndOffsets) {
    std::map<std::string, int> perType;
    for (const auto &row : ZSLBindingRows("math_bindings.txt")) {
        if (row[1] != "member")
            continue;
        ++perType[row[0]];
        const ZSLType *type = Registry().GetType(row[0].c_str());
        const ZSLMember *member = Registry().FindMember(type, XString(row[2].c_str()));
        ASSERT_NE(member, nullptr) << row[0] << "." << row[2];
        EXPECT_EQ(std::string(member->GetType().type->GetCanonicalName()->CStr()), Canonical(row[3]));
        EXPECT_EQ(member->GetOffset(), int(ZSLNumber(row[4]))) << row[0] << "." << row[2];
    }
    for (const auto &[type, count] : perType)
        EXPECT_EQ(Registry().GetType(type.c_str())->GetMembers().Size(), count) << type;
    for (const char *inherited : {"x", "y", "z"})
        EXPECT_NE(Registry().FindMember(Registry().GetType("Vector4"), XString(inherited)), nullptr)
            << inherited;
}

} // namespace
