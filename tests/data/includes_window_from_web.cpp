// Compiled with the web layer's view of the sources by the layer_includes_run_down test.
#include "common/continue_on_error.h"
#include "window/link_policy.h"
