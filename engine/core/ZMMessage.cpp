#include "engine/core/ZMMessage.h"

int ZMMessage::Release() {
    int count = --m_RefCount;
    if (count == 0)
        delete this;
    return count;
}
