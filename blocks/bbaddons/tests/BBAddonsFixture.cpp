/*
 * Finds an attribute type by name; the tests here take a negative result as unregistered.
 */
#include "BBAddonsFixture.h"

#include "engine/core/ZMAttributeManager.h"

int AttributeType(ZMBlockTestContext &ioKit, const char *iName) {
    return ioKit.Context().GetAttributeManager()->GetAttributeTypeByName(iName);
}
