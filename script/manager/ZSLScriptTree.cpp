/*
 * Builds, searches and tears down a tree of script folders. A node owns its children and deletes
 * them with itself, but only points at records, so removing a leaf leaves its record alive.
 * FindFolder looks one level down, RemoveLeaf through the whole subtree.
 */
#include "script/manager/ZSLScriptTree.h"

ZSLScriptNode::~ZSLScriptNode() {
    Empty();
}

ZSLScriptNode *ZSLScriptNode::AddFolder(const char *iName) {
    children.push_back(new ZSLScriptNode(this, iName));
    return children.back();
}

ZSLScriptNode *ZSLScriptNode::AddLeaf(ZSLScriptRecord *iRecord) {
    children.push_back(new ZSLScriptNode(this, iRecord));
    return children.back();
}

ZSLScriptNode *ZSLScriptNode::FindFolder(const char *iName) const {
    for (ZSLScriptNode *child : children)
        if (child->IsFolder() && child->name == iName)
            return child;
    return nullptr;
}

bool ZSLScriptNode::RemoveLeaf(const ZSLScriptRecord *iRecord) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        ZSLScriptNode *child = *it;
        if (child->IsFolder()) {
            if (child->RemoveLeaf(iRecord))
                return true;
        } else if (child->record == iRecord) {
            // Erasing invalidates the iterator, so the method returns without continuing the loop.
            children.erase(it);
            delete child;
            return true;
        }
    }
    return false;
}

void ZSLScriptNode::Empty() {
    while (!children.empty()) {
        ZSLScriptNode *child = children.back();
        children.pop_back();
        delete child;
    }
}
