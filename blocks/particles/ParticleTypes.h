#pragma once
// The parameter types of the particle systems.

#include "engine/core/ZMTypes.h"

constexpr ZMGUID PARTICLE_RENDERING_GUID(0x089E77D4, 0x2EF077D2);
constexpr ZMGUID LOOP_MODE_GUID(0x63942D15, 0x05AC51A7);
constexpr ZMGUID EVOLUTIONS_GUID(0x270F7B39, 0x6E0B184C);
constexpr ZMGUID VARIANCES_GUID(0x083E73D4, 0x2E3073D2);
constexpr ZMGUID INTERACTORS_MANAGING_GUID(0x083231D4, 0x223173D2);
constexpr ZMGUID DEFLECTORS_MANAGING_GUID(0x083348D4, 0x234873D2);
constexpr ZMGUID MUTATION_ELEMENTS_GUID(0x468B2BEC, 0x739211CE);
constexpr ZMGUID TUNNEL_VALUES_GUID(0x479C2CEB, 0x729312ED);
// Two types of the same name: the value of the shape deflectors, and that
// of the object deflector with "Smoothed Normal".
constexpr ZMGUID DEFLECTORS_GUID(0x57DE0FD9, 0x758A71D6);
constexpr ZMGUID OBJECT_DEFLECTORS_GUID(0x778D5BD9, 0x5DA52335);
