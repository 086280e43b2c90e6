// p_cpecc_signsm2_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_signsm2_zu.cpp"

#include "key_suites.h"

static const bool s_view = addView<cpECCSM2Statics>("p_cpecc_signsm2_zu.cpp", &s);
