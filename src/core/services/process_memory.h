#pragma once

// Tells the C library to keep the memory the program frees for its next use instead
// of handing it back to the system at once. Reading a list allocates and frees the
// same large blocks again and again; handed back each time, every read pays for
// fetching fresh pages from the system. Called once at start-up: the settings are the
// process's own and hold for every later allocation, whichever thread makes it.
void keepFreedMemory();
