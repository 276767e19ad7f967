#pragma once
// The folder tree of a manager's scripts: three root folders ("Global ZSL",
// "Run ZSL", "Actions"), folders below them and leaves that hold one
// script record each.

#include "foundation/containers/XString.h"

#include <vector>

class ZSLScriptRecord;

struct ZSLScriptNode {
    // A folder.
    ZSLScriptNode(ZSLScriptNode *iParent, const char *iName) : parent(iParent), name(iName) {}
    // A leaf.
    ZSLScriptNode(ZSLScriptNode *iParent, ZSLScriptRecord *iRecord) : parent(iParent), record(iRecord) {}
    // Deletes the subtree; the records stay.
    ~ZSLScriptNode();
    ZSLScriptNode(const ZSLScriptNode &) = delete;
    ZSLScriptNode &operator=(const ZSLScriptNode &) = delete;

    bool IsFolder() const { return record == nullptr; }
    ZSLScriptNode *AddFolder(const char *iName);
    ZSLScriptNode *AddLeaf(ZSLScriptRecord *iRecord);
    // The first child folder of that name, case-sensitive.
    ZSLScriptNode *FindFolder(const char *iName) const;
    // Removes and deletes the first leaf of the record, depth first.
    bool RemoveLeaf(const ZSLScriptRecord *iRecord);
    // Deletes every child, the last first.
    void Empty();

    ZSLScriptNode *parent;
    ZSLScriptRecord *record = nullptr;
    XString name;
    std::vector<ZSLScriptNode *> children;
};
