#pragma once
// Installs the link record of a higher layer for the
// length of a scope and puts the previous one back when the scope ends, so
// that a test leaves the process-wide link as it found it.

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMEntityLibraryLink.h"

template <class Pointer, void (*Set)(Pointer), Pointer (*Get)()> class ZMScopedLink {
public:
    explicit ZMScopedLink(Pointer iLink) : m_Previous(Get()) { Set(iLink); }
    ~ZMScopedLink() { Set(m_Previous); }
    ZMScopedLink(const ZMScopedLink &) = delete;
    ZMScopedLink &operator=(const ZMScopedLink &) = delete;

    Pointer GetPrevious() const { return m_Previous; }

private:
    Pointer m_Previous;
};

using ZMScopedBehaviorLibraryLink =
    ZMScopedLink<const ZMBehaviorLibraryLink *, ZMSetBehaviorLibraryLink, ZMGetBehaviorLibraryLink>;
using ZMScopedEntityLibraryLink =
    ZMScopedLink<const ZMEntityLibraryLink *, ZMSetEntityLibraryLink, ZMGetEntityLibraryLink>;
