// p_cpecc_key_precom compiled into the test program, its file statics in view.
#include "suites/p_cpecc_key_precom.cpp"

#include "key_suites.h"

static const bool s_view = addView<cpECCKeyStatics>("p_cpecc_key_precom.cpp", &s);
