// p_cpecc_pointrnd_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_pointrnd_zu.cpp"

#include "suites.h"

static const bool s_view = addSuite({"p_cpecc_pointrnd_zu.cpp", &pECC, &pP, &pQ, &pR, &pK, nullptr});
