#pragma once
// A character that obeys joystick messages as a player's character would:
// every "Joy_Up" it received walks it one step along its dir axis, every
// "Joy_Left" or "Joy_Right" turns it about the world's up axis, its dir
// towards its left (-right) or its right. It is made in the context's
// current level and scene, with a root body part, and keeps the messages
// the message manager delivers; React obeys those of the last delivery.

#include "foundation/math/YxVector.h"

class ZMBodyPart;
class ZMCharacter;
class ZMContext;

class ZMJoyCharacter {
public:
    ZMJoyCharacter(ZMContext &iContext, const char *iName, const YxVector &iPosition, float iStep = 0.1f,
                   float iTurn = 0.2f);

    ZMCharacter *Character() const { return m_Character; }
    ZMBodyPart *Root() const { return m_Root; }
    // The messages of the last delivery obeyed; how many there were.
    int React();
    int Steps() const { return m_Steps; }
    int Turns() const { return m_Turns; }

private:
    void Turn(float iAngle);

    ZMContext &m_Context;
    ZMCharacter *m_Character;
    ZMBodyPart *m_Root;
    float m_Step;
    float m_Turn;
    int m_Steps = 0;
    int m_Turns = 0;
};
