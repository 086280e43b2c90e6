// p_cpecc_dblpoint_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_dblpoint_zu.cpp"

#include "suites.h"

static const bool s_view = addSuite({"p_cpecc_dblpoint_zu.cpp", &pECC, &pP, nullptr, &pR, nullptr, nullptr});
