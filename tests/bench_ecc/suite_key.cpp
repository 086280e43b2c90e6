// p_cpecc_key_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_key_zu.cpp"

#include "key_suites.h"

static const bool s_view = addView<cpECCKeyStatics>("p_cpecc_key_zu.cpp", &s);
