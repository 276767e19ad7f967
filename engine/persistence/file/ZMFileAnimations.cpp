// Loaded object animations find the entities they animate: the body parts
// of a character by name, else the 3D entity of their name.

#include "engine/persistence/file/ZMAnimationLink.h"
#include "engine/persistence/file/ZMFile.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "foundation/containers/XRange.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Attaches loaded object animations to the entities they animate, reaching the entity library only
// through the installed link record. LinkObjectAnimations collects the file's animations that
// still exist, tries the character's body parts when the load asked for it, then looks for a 3D
// entity of the same name for those left over. The name tests run from strict to loose, and an
// animation that has an entity is skipped by later steps. The link is a plain shared pointer, so
// it has to be set before a load links its animations.
const ZMAnimationLink *g_Link = nullptr;

constexpr const char *kCopySuffix = ".Copy";
// The render engine's object animations.
constexpr ZM_CLASSID kObjectAnimationClass = 15;

std::string WithoutCopies(const char *iName) {
    std::string name = iName;
    // The search restarts at the beginning after each removal, so "Arm.Copy.Copy" becomes
    // "Arm.Copy" and then "Arm".
    for (size_t at = name.find(kCopySuffix); at != std::string::npos; at = name.find(kCopySuffix))
        name.erase(at, strlen(kCopySuffix));
    return name;
}

BOOL IsExactMatch(const char *iPart, const char *iAnimation) {
    return strcmp(iPart, iAnimation) == 0;
}

// A body part named after the animation with two digits and one more
// character ("Arm01x" for "Arm").
BOOL IsNumberedMatch(const char *iPart, const char *iAnimation) {
    size_t length = strlen(iAnimation);
    size_t partLength = strlen(iPart);
    // For "Arm" and "Arm01x" the lengths are 3 and 6, and the digits tested are at 3 and 4. The
    // length test comes first: it keeps partLength - 3 from going below zero.
    return partLength == length + 3 && isdigit(static_cast<unsigned char>(iPart[partLength - 3])) &&
           isdigit(static_cast<unsigned char>(iPart[partLength - 2])) && strstr(iPart, iAnimation);
}

BOOL IsCopyMatch(const char *iPart, const char *iAnimation) {
    // Only the part's name is stripped; the animation's is compared as it stands.
    return WithoutCopies(iPart) == iAnimation;
}

BOOL IsUnattached(ZMObject *iAnimation) {
    // Calls through g_Link unchecked, so it may run only after IsComplete accepted the link.
    return iAnimation && iAnimation->GetName() && !g_Link->HasEntity(iAnimation);
}

// The first body part, in body-part order, that the test accepts.
template <class Test> ZMObject *FindBodyPart(ZMObject *iCharacter, const char *iName, Test iTest) {
    for (int i = 0; i < g_Link->GetBodyPartCount(iCharacter); ++i) {
        ZMObject *part = g_Link->GetBodyPart(iCharacter, i);
        if (part && part->GetName() && iTest(part->GetName(), iName))
            return part;
    }
    return nullptr;
}

BOOL IsComplete(const ZMAnimationLink *iLink) {
    // One null member counts as no link at all, which lets the code below call the members without
    // testing them.
    return iLink && iLink->HasEntity && iLink->Attach && iLink->GetBodyPartCount && iLink->GetBodyPart &&
           iLink->AddAnimation;
}

} // namespace

void ZMSetAnimationLink(const ZMAnimationLink *iLink) {
    g_Link = iLink;
}

const ZMAnimationLink *ZMGetAnimationLink() {
    return g_Link;
}

int ZMFile::LinkObjectAnimations(ZMObject *iCharacter) {
    const XArray<int> *indices = GetClassIndices(kObjectAnimationClass);
    if (!indices || !IsComplete(g_Link))
        return 0;
    XArray<ZMObject *> animations;
    for (int index : *indices)
        if (ZMObject *animation = m_Context->GetObject(m_FileObjects[index].m_NewID))
            animations.PushBack(animation);
    if ((m_Flags & ZM_FILE_LINKANIMATIONS) && iCharacter) {
        // Exact names are tried for all animations before any looser match, so the order of the
        // animations does not decide between the two kinds.
        for (int pass = 0; pass < 2; ++pass) {
            for (ZMObject *animation : animations) {
                if (!IsUnattached(animation))
                    continue;
                const char *name = animation->GetName();
                ZMObject *part = pass == 0 ? FindBodyPart(iCharacter, name, IsExactMatch) : nullptr;
                if (pass == 1 && !(part = FindBodyPart(iCharacter, name, IsNumberedMatch)))
                    part = FindBodyPart(iCharacter, name, IsCopyMatch);
                if (part)
                    g_Link->Attach(animation, part);
            }
        }
        // The character receives the whole list, including animations that found no body part.
        for (ZMObject *animation : animations)
            g_Link->AddAnimation(iCharacter, animation);
    }
    for (ZMObject *animation : animations) {
        if (!IsUnattached(animation))
            continue;
        if (ZMObject *entity = m_Context->GetObjectByNameAndParentClass(animation->GetName(), ZMCID_3DENTITY))
            g_Link->Attach(animation, entity);
    }
    // Counts the animations looked at, attached or not.
    return animations.Size();
}
