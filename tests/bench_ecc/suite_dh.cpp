// p_cpecc_dh_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_dh_zu.cpp"

#include "key_suites.h"

static DHStatics s_dh = {&idx, &pECC, &pShare, pPublicB, pPrivateA};
static const bool s_view = addView<DHStatics>("p_cpecc_dh_zu.cpp", &s_dh);
