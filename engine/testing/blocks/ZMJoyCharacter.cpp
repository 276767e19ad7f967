/*
 * Turns received messages into movement of a character. The constructor creates the character and
 * its root and makes the character wait for messages; React then handles the last frame's messages
 * in order. A turn therefore changes the direction of the steps that come after it in the same
 * call.
 */
#include "engine/testing/blocks/ZMJoyCharacter.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <cmath>
#include <cstring>

namespace {

// The context must have a current level and a current scene, as both are used without a test.
template <class T> T *MakeInScene(ZMContext &iContext, ZM_CLASSID iClass, const char *iName) {
    auto *object = static_cast<T *>(iContext.CreateObject(iClass, iName));
    iContext.GetCurrentLevel()->AddObject(object);
    iContext.GetCurrentScene()->Activate(object, FALSE);
    return object;
}

} // namespace

ZMJoyCharacter::ZMJoyCharacter(ZMContext &iContext, const char *iName, const YxVector &iPosition, float iStep,
                               float iTurn)
    : m_Context(iContext), m_Character(MakeInScene<ZMCharacter>(iContext, ZMCID_CHARACTER, iName)),
      m_Root(MakeInScene<ZMBodyPart>(iContext, ZMCID_BODYPART, "Root")), m_Step(iStep), m_Turn(iTurn) {
    m_Character->AddBodyPart(m_Root);
    m_Character->SetPosition(&iPosition);
    m_Character->SetAsWaitingForMessages(TRUE);
}

int ZMJoyCharacter::React() {
    ZMMessageManager *messages = m_Context.GetMessageManager();
    const int count = m_Character->GetLastFrameMessageCount();
    for (int at = 0; at < count; ++at) {
        const char *name = messages->GetMessageTypeName(m_Character->GetLastFrameMessage(at)->GetType());
        if (!name)
            continue;
        if (std::strcmp(name, "Joy_Up") == 0) {
            YxVector dir, up;
            m_Character->GetOrientation(&dir, &up);
            const YxVector step = dir * m_Step;
            m_Character->Translate(&step);
            ++m_Steps;
        } else if (std::strcmp(name, "Joy_Left") == 0) {
            Turn(-m_Turn);
        } else if (std::strcmp(name, "Joy_Right") == 0) {
            Turn(m_Turn);
        }
    }
    // Counts every message received, including those whose names caused no movement.
    return count;
}

// Rotates dir within the plane of dir and right. With dir (0, 0, 1), right (1, 0, 0) and an angle
// of 0.2, the new dir is about (0.199, 0, 0.980); a negative angle leans to the left. Normalizing
// removes rounding error that would otherwise build up over many turns.
void ZMJoyCharacter::Turn(float iAngle) {
    YxVector dir, up, right;
    m_Character->GetOrientation(&dir, &up, &right);
    YxVector turned = dir * std::cos(iAngle) + right * std::sin(iAngle);
    turned.Normalize();
    const YxVector worldUp(0.0f, 1.0f, 0.0f);
    m_Character->SetOrientation(&turned, &worldUp);
    ++m_Turns;
}
