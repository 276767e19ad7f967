#include "player/controller/MertolUSBKEY.h"

namespace ctl {

namespace {

MertolUSBKEY *CreateDefault() {
    return new MertolUSBKEY;
}

MertolUSBKEYFactory g_Factory = CreateDefault;

} // namespace

bool MertolUSBKEY::Init() {
    return true;
}

int32_t MertolUSBKEY::CheckPresence() {
    return kNoController;
}

bool MertolUSBKEY::ReadSample(uint8_t *) {
    return false;
}

MertolUSBKEYFactory SetMertolUSBKEYFactory(MertolUSBKEYFactory iFactory) {
    MertolUSBKEYFactory previous = g_Factory;
    g_Factory = iFactory ? iFactory : CreateDefault;
    return previous;
}

MertolUSBKEY *CreateMertolUSBKEY() {
    return g_Factory();
}

} // namespace ctl
