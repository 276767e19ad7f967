#pragma once
// The engine core reports its diagnostics to the log manager under the
// category "ZM2".

// The category's id, registering it when the engine start-up has not.
int ZMGetLogCategory();
