/*
 * Checks which entity each loaded object animation is linked to, with test objects standing in for
 * the render engine's classes. The fixture registers two classes and installs a link whose
 * functions record what the file library asks of them in static containers. Each test creates its
 * entities first, then calls LoadAnimations, which builds an image, loads it and links in one go,
 * and finally reads the records.
 */
#include "engine/persistence/file/tests/FileTestSupport.h"

#include "engine/persistence/file/ZMAnimationLink.h"
#include "engine/testing/ZMTestObject.h"

#include <map>
#include <string>

namespace {

// The render engine's object animations.
constexpr ZM_CLASSID kObjectAnimationClass = 15;

// Serves both registered classes, so any id other than the animation's gets the entity name.
const char *AnimationClassName(ZM_CLASSID iClass) {
    return iClass == kObjectAnimationClass ? "Object Animation" : "3D Entity";
}

// The creation function receives just a context, so the class id is fixed at compile time, one
// function per class.
template <ZM_CLASSID Class> ZMObject *CreateTestObject(ZMContext *iContext) {
    return ZMTestObject::Create(iContext, Class);
}

// Characters are test objects whose body parts the test lists.
struct Animations {
    // Static because the link's functions are plain pointers with no fixture to reach. They
    // outlive a test, so the fixture's constructor clears them; otherwise pointers to an earlier
    // test's objects would remain.
    static std::vector<ZMObject *> s_BodyParts;
    static std::map<ZMObject *, ZMObject *> s_Entities;
    static std::vector<ZMObject *> s_Added;

    static BOOL HasEntity(ZMObject *iAnimation) { return s_Entities.count(iAnimation) != 0; }
    static void Attach(ZMObject *iAnimation, ZMObject *iEntity) { s_Entities[iAnimation] = iEntity; }
    // The character is ignored: whichever one is asked about has the listed parts.
    static int GetBodyPartCount(ZMObject *) { return static_cast<int>(s_BodyParts.size()); }
    static ZMObject *GetBodyPart(ZMObject *, int iIndex) { return s_BodyParts[iIndex]; }
    static void AddAnimation(ZMObject *, ZMObject *iAnimation) { s_Added.push_back(iAnimation); }
};
std::vector<ZMObject *> Animations::s_BodyParts;
std::map<ZMObject *, ZMObject *> Animations::s_Entities;
std::vector<ZMObject *> Animations::s_Added;

} // namespace

class FileAnimationsTest : public FileFixture {
protected:
    FileAnimationsTest() {
        ZMClassRegister(kObjectAnimationClass, ZMCID_OBJECT, nullptr, CreateTestObject<kObjectAnimationClass>,
                        ZMReleaseObjectInstance, AnimationClassName, nullptr, nullptr);
        ZMClassRegister(ZMCID_3DENTITY, ZMCID_OBJECT, nullptr, CreateTestObject<ZMCID_3DENTITY>,
                        ZMReleaseObjectInstance, AnimationClassName, nullptr, nullptr);
        ZMUpdateClassHierarchy();
        m_Link.HasEntity = Animations::HasEntity;
        m_Link.Attach = Animations::Attach;
        m_Link.GetBodyPartCount = Animations::GetBodyPartCount;
        m_Link.GetBodyPart = Animations::GetBodyPart;
        m_Link.AddAnimation = Animations::AddAnimation;
        ZMSetAnimationLink(&m_Link);
        Animations::s_BodyParts.clear();
        Animations::s_Entities.clear();
        Animations::s_Added.clear();
    }
    // Takes the link back while m_Link still exists, since members are destroyed after this body
    // has run.
    ~FileAnimationsTest() override { ZMSetAnimationLink(nullptr); }

    ZMObject *Entity(const char *iName) { return Context()->CreateObject(ZMCID_3DENTITY, iName); }
    ZMObject *Animation(const char *iName) {
        return Context()->GetObjectByNameAndClass(iName, kObjectAnimationClass);
    }
    ZMObject *EntityOf(const char *iAnimation) {
        // A null result means either that no animation has this name or that it was never
        // attached.
        auto found = Animations::s_Entities.find(Animation(iAnimation));
        return found == Animations::s_Entities.end() ? nullptr : found->second;
    }

    // Loads the animations and links them to the character (or none).
    int LoadAnimations(std::vector<const char *> iNames, ZMDWORD iFlags, ZMObject *iCharacter) {
        CompositionImage image;
        DWORD id = 1;
        for (const char *name : iNames) {
            // Created without a name, just to obtain a chunk, and destroyed before the load. The
            // name comes from the image's object table, so a later search by name finds the loaded
            // animation.
            ZMObject *animation = Context()->CreateObject(kObjectAnimationClass);
            image.objects.push_back({id++, kObjectAnimationClass, name, Stored(animation->Save(nullptr, 0))});
            Context()->DestroyObject(animation);
        }
        // Kept in a member so that the bytes outlive the ZMFile that reads them.
        m_Image = image.Build();
        ZMFile file(Context());
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value; linking
        // is therefore still tried after a failed load.
        EXPECT_EQ(file.LoadMemory(m_Image.data(), static_cast<int>(m_Image.size()), nullptr, iFlags),
                  ZMERR_OK);
        return file.LinkObjectAnimations(iCharacter);
    }

    ZMAnimationLink m_Link;
    Bytes m_Image;
};

TEST_F(FileAnimationsTest, BodyPartsMatchByNameThenByNumberedOrCopiedNames) {
    ZMObject *character = Context()->CreateObject(ZMCID_3DENTITY, "character");
    ZMObject *numbered = Entity("Arm01x");
    ZMObject *arm = Entity("Arm");
    ZMObject *legCopy = Entity("Leg.Copy");
    ZMObject *numberedLeg = Entity("Leg12");
    ZMObject *head = Entity("Head");
    // "Arm01x" stands before "Arm", so taking the first acceptable part would fail the test.
    // "Head" is left out of the list to force the search among the 3D entities.
    Animations::s_BodyParts = {numbered, arm, legCopy, numberedLeg};
    EXPECT_EQ(LoadAnimations({"Arm", "Leg", "Head"}, ZM_FILE_LINKANIMATIONS, character), 3);
    EXPECT_EQ(EntityOf("Arm"), arm) << "an exact name comes first";
    EXPECT_EQ(EntityOf("Leg"), legCopy) << "\"Leg12\" is not three characters longer";
    EXPECT_EQ(EntityOf("Head"), head) << "no body part: the 3D entity of the name";
    EXPECT_EQ(Animations::s_Added.size(), 3u);
}

TEST_F(FileAnimationsTest, ANumberedBodyPartStandsForAMissingExactOne) {
    ZMObject *character = Context()->CreateObject(ZMCID_3DENTITY, "character");
    ZMObject *numbered = Entity("Arm01x");
    // The copy is listed first, yet "Arm01x", three characters longer than "Arm", must win: the
    // kind of match outranks the order of the parts.
    Animations::s_BodyParts = {Entity("Arm.Copy"), numbered};
    LoadAnimations({"Arm"}, ZM_FILE_LINKANIMATIONS, character);
    EXPECT_EQ(EntityOf("Arm"), numbered);
}

TEST_F(FileAnimationsTest, WithoutACharacterAnimationsFindTheEntityOfTheirName) {
    ZMObject *arm = Entity("Arm");
    Animations::s_BodyParts = {Entity("Leg")};
    // The flags are 0, so linking here rests on the explicit call in LoadAnimations. With no
    // character there is nothing to add animations to, hence the empty s_Added below.
    EXPECT_EQ(LoadAnimations({"Arm", "Leg"}, 0, nullptr), 2);
    EXPECT_EQ(EntityOf("Arm"), arm);
    EXPECT_NE(EntityOf("Leg"), nullptr);
    EXPECT_TRUE(Animations::s_Added.empty());
}
