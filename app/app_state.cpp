// The process-global state.
#include "app/app_state.h"

AppState App;
