#pragma once
// Registrations compared with rows of a data file written apart from the
// code: type | kind | name | result | argument texts...

#include "script/bindings/tests/ZSLBindingsFixture.h"

#include <algorithm>
#include <map>
#include <set>

struct ZSLDeclaredText {
    std::string type;
    bool reference = false;
    bool hasDefault = false;
    // Classes held by reference take their first star as their own form.
    bool referenceOfPointerClass = false;
    // An address ("*") rather than a reference.
    bool pointer = false;
};

// A declaration text's type, whether it is a reference or address, and
// whether it carries a default.
inline ZSLDeclaredText ZSLParseText(std::string iText) {
    ZSLDeclaredText text;
    const size_t equals = iText.find('=');
    if (equals != std::string::npos) {
        text.hasDefault = iText.find("NODEFAULT", equals) == std::string::npos;
        iText.resize(equals);
    }
    // An array parameter is passed as the address of its first element.
    text.reference = iText.find_first_of("&*[") != std::string::npos;
    const size_t star = iText.find('*');
    text.referenceOfPointerClass =
        iText.find('&') != std::string::npos ||
        (star != std::string::npos && iText.find('*', star + 1) != std::string::npos);
    text.pointer = std::count(iText.begin(), iText.end(), '*') == 1 && iText.find('&') == std::string::npos;
    if (iText.rfind("const ", 0) == 0)
        iText.erase(0, 6);
    const size_t end = iText.find_first_of(" &*");
    text.type = iText.substr(0, end);
    // Scripts hold a character pointer as a text, any other address as "ptr".
    if ((text.type == "char" || text.type == "void") && text.pointer) {
        text.type = text.type == "char" ? "str" : "ptr";
        text.reference = false;
    }
    // And an untyped address as a pointer word.
    if (text.type == "void" && iText.find('*') != std::string::npos) {
        text.type = "ptr";
        text.reference = false;
    }
    return text;
}

class ZSLRegistrationRowsFixture : public ZSLManagerFixture {
protected:
    std::string Canonical(const std::string &iType) {
        const ZSLType *type = Registry().FindType(iType.c_str());
        EXPECT_NE(type->GetId(), 0) << iType;
        return type->GetCanonicalName()->CStr();
    }
    bool Matches(const ZSLQualifiedType &iRegistered, const std::string &iText, bool iResult) {
        const ZSLDeclaredText text = ZSLParseText(iText);
        // By id: "short" and "int" share a canonical name.
        if (Canonical(text.type) != iRegistered.type->GetCanonicalName()->CStr() ||
            Registry().FindType(text.type.c_str())->GetId() != iRegistered.type->GetId())
            return false;
        const bool reference = (iRegistered.type->GetFlags() & ZSL_TYPE_BY_REFERENCE)
                                   ? text.referenceOfPointerClass
                                   : text.reference;
        if (((iRegistered.flags & ZSL_QUAL_REFERENCE) != 0) != reference)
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
    const ZSLOverloadSet *SetOf(const std::vector<std::string> &iRow) {
        const ZSLType *type = Registry().GetType(iRow[0].c_str());
        const XString name(iRow[2].c_str());
        if (iRow[1] == "method")
            return Registry().HasMethod(type, name) ? Registry().FindMethods(type, name) : nullptr;
        if (iRow[1] == "static")
            return Registry().FindStaticMethods(type, name);
        return Registry().FindFunctions(name);
    }
    // Every row's overload exists, once, after the rows of its name before it.
    void ExpectRegisteredInOrder(const std::vector<std::vector<std::string>> &iRows) {
        std::map<const ZSLOverloadSet *, int> last;
        std::map<const ZSLOverloadSet *, std::set<int>> seen;
        for (const auto &row : iRows) {
            if (row[1] == "member" || row[1] == "refused")
                continue;
            if (row[1] == "dest") {
                EXPECT_NE(Registry().FindConstructor(Registry().GetType(row[0].c_str()), FALSE), nullptr)
                    << row[2];
                continue;
            }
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
    // Each type's registered overloads of every method name that the rows
    // name are the rows' and no more.
    void ExpectMethodCounts(const std::vector<std::vector<std::string>> &iRows) {
        std::map<std::pair<std::string, std::string>, int> rows;
        for (const auto &row : iRows)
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
    // The rows of each kind per type.
    static std::map<std::string, std::map<std::string, int>>
    CountKinds(const std::vector<std::vector<std::string>> &iRows) {
        std::map<std::string, std::map<std::string, int>> counts;
        for (const auto &row : iRows)
            ++counts[row[0]][row[1]];
        return counts;
    }
};
