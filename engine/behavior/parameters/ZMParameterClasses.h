#pragma once

// Registers the parameter classes with the class registry (the hierarchy
// is to be updated afterwards).
void ZMRegisterParameterClasses();
