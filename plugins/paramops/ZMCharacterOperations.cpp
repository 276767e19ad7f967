// Characters, body parts and animations. Names match when the object's name
// holds the operand's text.
#include "plugins/paramops/ZMCharacterOperations.h"

#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMRenderOperands_internal.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

namespace ZMParamOp {

namespace {

// Resolves an operand to a character, body part or animation and writes what is asked of it, as an
// object ID, a collection of IDs, a 0 or 1, or a length. The character operations go through the
// helper below, which hands back a character or null. The lookups then pass a count and an index
// lambda to one of two templates, so body parts and animations share the same search and the same
// copying. A missing object is treated in two ways: the single-object operations store null as 0,
// while the lookups, collections, test and reading leave the output untouched.
ZMCharacter *Character(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMCharacter>(iContext, iOperand, ZMCID_CHARACTER);
}

// The first of the count objects of the list whose name holds the text;
// nothing is stored without one.
template <class List>
void StoreFirstNamed(ZMParameterOut *iResult, int iCount, const char *iText, List iList) {
    // The lowest index wins when several names match: with "LeftArm" at 0 and "LeftHand" at 1, the
    // text "Left" stores the object at 0.
    for (int i = 0; i < iCount; ++i) {
        if (NameMatches(iList(i), iText)) {
            // The list is asked a second time for the same index, so iList has to return the same
            // object for equal indices.
            StoreID(iResult, iList(i));
            return;
        }
    }
}

// The output's collection takes the count objects of the list in place of
// what it held.
template <class List> void StoreCollection(ZMParameterOut *iResult, int iCount, List iList) {
    XObjectArray *out = OutputCollection(iResult);
    if (!out)
        return;
    // Sizing comes first because the loop assigns by index and does not append. A count of 0
    // leaves the collection empty.
    out->Resize(iCount);
    for (int i = 0; i < iCount; ++i) {
        // A null entry keeps its slot as ID 0, so position i in the output still corresponds to
        // index i in the character's list.
        ZMObject *object = iList(i);
        (*out)[i] = object ? object->GetID() : ZM_ID(0);
    }
}

} // namespace

// A body part gives its character, a character itself.
void EntityGetCharacter(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    ZMObject *object = ReadObject(iContext, iOperand1);
    ZMObject *character = nullptr;
    // The class test decides the cast, so the two branches must stay paired with their own class.
    // Any other object leaves character null.
    if (ZMIsChildClassOf(object, ZMCID_BODYPART))
        character = static_cast<ZMBodyPart *>(object)->GetOwnerCharacter();
    else if (ZMIsChildClassOf(object, ZMCID_CHARACTER))
        character = object;
    // Reached with null too, which clears the output to 0 and does not keep an earlier ID.
    StoreID(iResult, character);
}

void CharacterGetRoot(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    ZMCharacter *character = Character(iContext, iOperand1);
    StoreID(iResult, character ? character->GetRootBodyPart() : nullptr);
}

void CharacterGetBodyPartByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                ZMParameterIn *iOperand2) {
    ZMCharacter *character = Character(iContext, iOperand1);
    // The text is read before the character is tested, so this operand is evaluated even when
    // there is no character to search.
    const char *name = ReadText(iOperand2);
    if (character)
        StoreFirstNamed(iResult, character->GetBodyPartCount(), name,
                        [character](int i) { return character->GetBodyPart(i); });
}

void CharacterGetAnimationByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2) {
    ZMCharacter *character = Character(iContext, iOperand1);
    const char *name = ReadText(iOperand2);
    if (character)
        StoreFirstNamed(iResult, character->GetAnimationCount(), name,
                        [character](int i) { return character->GetAnimation(i); });
}

void CharacterGetAnimations(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *) {
    if (ZMCharacter *character = Character(iContext, iOperand1))
        StoreCollection(iResult, character->GetAnimationCount(),
                        [character](int i) { return character->GetAnimation(i); });
}

void CharacterGetBodyParts(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *) {
    if (ZMCharacter *character = Character(iContext, iOperand1))
        StoreCollection(iResult, character->GetBodyPartCount(),
                        [character](int i) { return character->GetBodyPart(i); });
}

// Exactly a body part of exactly that character.
void BodyPartIsPartOf(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    ZMObject *part = ReadObject(iContext, iOperand1);
    ZMObject *character = ReadObject(iContext, iOperand2);
    // Without both objects no answer is written, which differs from the 0 written for two objects
    // that do not belong together.
    if (!part || !character)
        return;
    // Class IDs are compared for equality, so an object of a derived class gives 0 here although
    // EntityGetCharacter accepts it. The comparison also has to stand before the cast, since &&
    // stops there for anything that is not a body part.
    bool belongs = part->GetClassID() == ZMCID_BODYPART && character->GetClassID() == ZMCID_CHARACTER &&
                   static_cast<ZMBodyPart *>(part)->GetOwnerCharacter() == character;
    WriteResult(iResult, belongs ? 1 : 0);
}

void AnimationGetLength(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    StoreReading(iResult, ReadObjectOf<ZMAnimation>(iContext, iOperand1, ZMCID_ANIMATION),
                 [](ZMAnimation *iAnimation) { return iAnimation->GetLength(); });
}

} // namespace ZMParamOp
