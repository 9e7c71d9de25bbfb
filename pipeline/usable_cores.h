// How many cores the program may run on.
#pragma once

// The cores this process may run on (its affinity where the system has one, else all online);
// at least 1.
int UsableCores();
