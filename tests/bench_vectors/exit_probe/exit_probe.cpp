// A test-data vector built before anything else of the framework, as the benchmark sources
// build theirs, that still holds storage when the process exits: its release at exit must
// find the console stream alive (the sanitizer build checks).
#include <cstdlib>

#include "layer/lxvector.h"

static lxVector s_data(lx8u);

int main()
{
    if (!s_data.createVector(64, SET_RANDOM, 0, 255))
        return 1;
    std::exit(0);
}
