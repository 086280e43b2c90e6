// p_cpecc_sign_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_sign_zu.cpp"

#include "key_suites.h"

static const bool s_view = addView<cpECCSignStatics>("p_cpecc_sign_zu.cpp", &s);
