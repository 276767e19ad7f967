// The math types' registrations against the table written apart from the
// code: every constructor, member, method, operator and global function,
// with its parameter and result texts, in registration order.

#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <map>
#include <set>

namespace {

// Holds the registered math and geometric types to two text tables, math_bindings.txt and
// geometry_bindings.txt, whose rows start with the type, the kind of entry and, for methods, the
// name. The two tests that count kinds read only the tables and compare them with numbers written
// here, so a row lost from or added to a table shows up. The other tests take the same rows as the
// expectation for the registry and for the manager's list of refused registrations. A change to a
// binding therefore needs its table row changed, and the numbers here when a count changes.
class ZSLMathRegistrationTest : public ZSLRegistrationRowsFixture {};

TEST_F(ZSLMathRegistrationTest, EachTypeHasItsNumberOfEachKind) {
    std::map<std::string, std::map<std::string, int>> counts;
    // Rows of kind "function" and "global" are added together under "global"; every other kind is
    // counted under its own text.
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
        // Indexing creates an empty entry for a type the table lacks, so its counts read as 0 and
        // fail against the expected numbers instead of stopping the test.
        auto &c = counts[e.type];
        EXPECT_EQ(c["new"], e.constructors) << e.type;
        EXPECT_EQ(c["member"], e.members) << e.type;
        EXPECT_EQ(c["method"], e.methods) << e.type;
        EXPECT_EQ(c["global"], e.globals) << e.type;
        EXPECT_EQ(c["static"], e.statics) << e.type;
    }
    // The loop has already put every expected type into the map, so the sizes differ only when the
    // table names a type that is not listed above.
    EXPECT_EQ(counts.size(), std::size(expected));
}

TEST_F(ZSLMathRegistrationTest, EveryRowIsRegisteredInItsOrder) {
    ExpectRegisteredInOrder(ZSLBindingRows("math_bindings.txt"));
    // The other binders' refusals are the parameter-type mappings of classes
    // not bound yet, the render classes' second scene object and the
    // geometric types' duplicate accessors.
    const std::multiset<std::string> duplicates = RefusedRows("geometry_bindings.txt");
    // The rfind at position 0 is a starts-with test. A refusal outside the three permitted groups
    // fails, so a math registration that was turned away is noticed here as well. How often a
    // permitted line occurs is not checked.
    for (const std::string &refused : manager->GetRefusedRegistrations())
        EXPECT_TRUE(refused.rfind("MapTypeToParameterGuid ", 0) == 0 ||
                    refused == "RegisterClass ZMSceneObject" || duplicates.count(refused))
            << refused;
}

TEST_F(ZSLMathRegistrationTest, MethodsAreTheTablesAndNoMore) {
    ExpectMethodCounts(ZSLBindingRows("math_bindings.txt"));
}

TEST_F(ZSLMathRegistrationTest, MembersHaveTheirTypesAndOffsets) {
    ExpectMembers("math_bindings.txt");
    // Vector4 has a single member row of its own, so x, y and z are looked up separately to show
    // that the search from Vector4 also finds inherited members.
    for (const char *inherited : {"x", "y", "z"})
        EXPECT_NE(Registry().FindMember(Registry().GetType("Vector4"), XString(inherited)), nullptr)
            << inherited;
}

TEST_F(ZSLMathRegistrationTest, GeometricTypesHaveTheirNumberOfEachKind) {
    std::map<std::string, std::map<std::string, int>> counts;
    // Refused rows are a kind of their own and are not part of the method count: Ray has 7 methods
    // and, besides them, 2 refused ones.
    for (const auto &row : ZSLBindingRows("geometry_bindings.txt"))
        ++counts[row[0]][row[1]];
    const struct {
        const char *type;
        int constructors, members, methods, refused, globals, statics;
    } expected[] = {
        {"Bbox", 2, 2, 17, 0, 0, 0},    {"Sphere", 2, 0, 5, 0, 0, 0},     {"Ray", 3, 2, 7, 2, 0, 0},
        {"Cone", 3, 4, 6, 2, 0, 0},     {"OBB", 2, 0, 9, 5, 0, 0},        {"Plane", 5, 2, 11, 0, 1, 0},
        {"Frustum", 2, 0, 24, 8, 0, 0}, {"Intersect", 0, 0, 0, 0, 0, 36}, {"Distance", 0, 0, 0, 0, 0, 18},
    };
    for (const auto &e : expected) {
        auto &c = counts[e.type];
        EXPECT_EQ(c["new"], e.constructors) << e.type;
        EXPECT_EQ(c["member"], e.members) << e.type;
        EXPECT_EQ(c["method"], e.methods) << e.type;
        EXPECT_EQ(c["refused"], e.refused) << e.type;
        EXPECT_EQ(c["global"], e.globals) << e.type;
        EXPECT_EQ(c["static"], e.statics) << e.type;
    }
    EXPECT_EQ(counts.size(), std::size(expected));
}

TEST_F(ZSLMathRegistrationTest, GeometricRowsAreRegisteredInTheirOrder) {
    ExpectRegisteredInOrder(ZSLBindingRows("geometry_bindings.txt"));
    ExpectMethodCounts(ZSLBindingRows("geometry_bindings.txt"));
    ExpectMembers("geometry_bindings.txt");
    // These types have no member rows in the table, so that they have no members is asked of the
    // registry directly.
    for (const char *type : {"Sphere", "OBB", "Frustum"})
        EXPECT_EQ(Registry().GetType(type)->GetMembers().Size(), 0) << type;
}

// The duplicate accessors are refused, those and no other, in their order:
// one form of each stays.
TEST_F(ZSLMathRegistrationTest, TheDuplicateAccessorsAreRefused) {
    // The expected lines are put together in the form the manager records: a refused row of Ray
    // becomes "RegisterMethod YxRay::" and the method's name. The type has no Yx prefix in the
    // table, nor when it is looked up in the registry below.
    std::vector<std::string> expected, refused;
    for (const auto &row : ZSLBindingRows("geometry_bindings.txt"))
        if (row[1] == "refused")
            expected.push_back("RegisterMethod Yx" + row[0] + "::" + row[2]);
    // The geometric value types' refusals; the other binders' are theirs.
    for (const std::string &line : manager->GetRefusedRegistrations())
        if (line.rfind("RegisterMethod Yx", 0) == 0)
            refused.push_back(line);
    // Comparing whole vectors checks the order and the number of refusals as well as their text,
    // so a refusal that is missing, extra or repeated fails.
    EXPECT_EQ(refused, expected);
    for (const auto &row : ZSLBindingRows("geometry_bindings.txt"))
        if (row[1] == "refused") {
            // A refused name must still resolve, and to exactly one function: none would mean that
            // both forms were lost, two that the duplicate got in.
            const ZSLOverloadSet *set =
                Registry().FindMethods(Registry().GetType(row[0].c_str()), XString(row[2].c_str()));
            // Has to be an assertion that ends the test, since the next check dereferences the
            // set.
            ASSERT_NE(set, nullptr) << row[0] << " " << row[2];
            EXPECT_EQ(set->GetFunctions().Size(), 1) << row[0] << " " << row[2];
        }
}

} // namespace
