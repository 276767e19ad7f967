// The math types' registrations against the table written apart from the
// code: every constructor, member, method, operator and global function,
// with its parameter and result texts, in registration order.

#include "script/bindings/tests/ZSLBindingsFixture.h"

#include <map>
#include <set>

namespace {

struct Text {
    std::string type;
    bool reference = false;
    bool hasDefault = false;
};

// A declaration text's type, whether it is a reference or address, and
// whether it carries a default.
Text Parse(std::string iText) {
    Text text;
    const size_t equals = iText.find('=');
    if (equals != std::string::npos) {
        text.hasDefault = iText.find("NODEFAULT", equals) == std::string::npos;
        iText.resize(equals);
    }
    // An array parameter is passed as the address of its first element.
    text.reference = iText.find_first_of("&*[") != std::string::npos;
    if (iText.rfind("const ", 0) == 0)
        iText.erase(0, 6);
    const size_t end = iText.find_first_of(" &*");
    text.type = iText.substr(0, end);
    return text;
}

class ZSLMathRegistrationTest : public ZSLManagerFixture {
protected:
    std::string Canonical(const std::string &iType) {
        const ZSLType *type = Registry().FindType(iType.c_str());
        EXPECT_NE(type->GetId(), 0) << iType;
        return type->GetCanonicalName()->CStr();
    }
    bool Matches(const ZSLQualifiedType &iRegistered, const std::string &iText, bool iResult) {
        const Text text = Parse(iText);
        if (iRegistered.type->GetCanonicalName()->CStr() != Canonical(text.type))
            return false;
        if (((iRegistered.flags & ZSL_QUAL_REFERENCE) != 0) != text.reference)
            return false;
        return iResult || ((iRegistered.flags & ZSL_QUAL_HAS_DEFAULT) != 0) == text.hasDefault;
    }
    // The index of the overload that the row describes, -1 for none.
    int Find(const ZSLOverloadSet *iSet, const std::vector<std::string> &iRow) {
        const std::vector<std::string> arguments(iRow.begin() + 4, iRow.end());
        for (int i = 0; iSet && i < iSet->GetFunctions().Size(); ++i) {
            const ZSLFunction *function = iSet->GetFunctions()[i];
            if (function->GetParameters().Size() != int(arguments.size()) ||
                !Matches(function->GetReturnType(), iRow[3], true))
                continue;
            bool same = true;
            for (size_t p = 0; same && p < arguments.size(); ++p)
                same = Matches(*function->GetParameters()[int(p)], arguments[p], false);
            if (same)
                return i;
        }
        return -1;
    }
    // Every row but the members and refusals has its overload, in the order
    // of the rows within each overload set.
    void ExpectRowsInOrder(const char *iFile) {
        std::map<const ZSLOverloadSet *, int> last;
        std::map<const ZSLOverloadSet *, std::set<int>> seen;
        for (const auto &row : ZSLBindingRows(iFile)) {
            if (row[1] == "member" || row[1] == "refused")
                continue;
            const std::string what =
                row[0] + " " + row[1] + " " + row[2] + " (" + std::to_string(row.size() - 4) + ")";
            const ZSLOverloadSet *set = SetOf(row);
            ASSERT_NE(set, nullptr) << what;
            const int index = Find(set, row);
            ASSERT_GE(index, 0) << what;
            EXPECT_NE(const_cast<ZSLFunction *>(set->GetFunctions()[index])->CodeWord1(), 0u) << what;
            auto found = last.find(set);
            if (found != last.end()) {
                EXPECT_GT(index, found->second) << what << " comes after the row before it";
            }
            last[set] = index;
            EXPECT_TRUE(seen[set].insert(index).second) << what;
        }
    }
    // The refusal log's lines of the rows the interface refuses (the log
    // names the engine types, "Yx" and the script name for the geometric
    // ones).
    static std::multiset<std::string> RefusedRows(const char *iFile) {
        std::multiset<std::string> lines;
        for (const auto &row : ZSLBindingRows(iFile))
            if (row[1] == "refused")
                lines.insert("RegisterMethod Yx" + row[0] + "::" + row[2]);
        return lines;
    }
    // As many overloads of each name as the rows give.
    void ExpectOnlyTheRowsMethods(const char *iFile) {
        std::map<std::pair<std::string, std::string>, int> rows;
        for (const auto &row : ZSLBindingRows(iFile))
            if (row[1] == "method" || row[1] == "static")
                ++rows[{row[0], row[2]}];
        for (const auto &[key, count] : rows) {
            const ZSLType *type = Registry().GetType(key.first.c_str());
            const ZSLOverloadSet *methods = Registry().FindMethods(type, XString(key.second.c_str()));
            // The lookup falls back on the static methods of the name.
            const int registered =
                Registry().HasMethod(type, XString(key.second.c_str())) ? methods->GetFunctions().Size() : 0;
            EXPECT_EQ(registered, count) << key.first << " " << key.second;
        }
    }
    void ExpectMembers(const char *iFile) {
        std::map<std::string, int> perType;
        for (const auto &row : ZSLBindingRows(iFile)) {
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
    }
    const ZSLOverloadSet *SetOf(const std::vector<std::string> &iRow) {
        const ZSLType *type = Registry().GetType(iRow[0].c_str());
        const XString name(iRow[2].c_str());
        if (iRow[1] == "method")
            return Registry().HasMethod(type, name) ? Registry().FindMethods(type, name) : nullptr;
        if (iRow[1] == "static")
            return Registry().FindStaticMethods(type, name);
        return Registry().FindFunctions(name);
    }
};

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
    ExpectRowsInOrder("math_bindings.txt");
    // The other binders' refusals are the parameter-type mappings of classes
    // not bound yet and the geometric types' duplicate accessors.
    const std::multiset<std::string> duplicates = RefusedRows("geometry_bindings.txt");
    for (const std::string &refused : manager->GetRefusedRegistrations())
        EXPECT_TRUE(refused.rfind("MapTypeToParameterGuid ", 0) == 0 || duplicates.count(refused)) << refused;
}

TEST_F(ZSLMathRegistrationTest, MethodsAreTheTablesAndNoMore) {
    ExpectOnlyTheRowsMethods("math_bindings.txt");
}

TEST_F(ZSLMathRegistrationTest, MembersHaveTheirTypesAndOffsets) {
    ExpectMembers("math_bindings.txt");
    for (const char *inherited : {"x", "y", "z"})
        EXPECT_NE(Registry().FindMember(Registry().GetType("Vector4"), XString(inherited)), nullptr)
            << inherited;
}

TEST_F(ZSLMathRegistrationTest, GeometricTypesHaveTheirNumberOfEachKind) {
    std::map<std::string, std::map<std::string, int>> counts;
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
    ExpectRowsInOrder("geometry_bindings.txt");
    ExpectOnlyTheRowsMethods("geometry_bindings.txt");
    ExpectMembers("geometry_bindings.txt");
    for (const char *type : {"Sphere", "OBB", "Frustum"})
        EXPECT_EQ(Registry().GetType(type)->GetMembers().Size(), 0) << type;
}

// The duplicate accessors are refused, those and no other, in their order:
// one form of each stays.
TEST_F(ZSLMathRegistrationTest, TheDuplicateAccessorsAreRefused) {
    std::vector<std::string> expected, refused;
    for (const auto &row : ZSLBindingRows("geometry_bindings.txt"))
        if (row[1] == "refused")
            expected.push_back("RegisterMethod Yx" + row[0] + "::" + row[2]);
    for (const std::string &line : manager->GetRefusedRegistrations())
        if (line.rfind("MapTypeToParameterGuid ", 0) != 0)
            refused.push_back(line);
    EXPECT_EQ(refused, expected);
    for (const auto &row : ZSLBindingRows("geometry_bindings.txt"))
        if (row[1] == "refused") {
            const ZSLOverloadSet *set =
                Registry().FindMethods(Registry().GetType(row[0].c_str()), XString(row[2].c_str()));
            ASSERT_NE(set, nullptr) << row[0] << " " << row[2];
            EXPECT_EQ(set->GetFunctions().Size(), 1) << row[0] << " " << row[2];
        }
}

} // namespace
