/* The facts a library test program needs of the library build it runs against: qel_test defines
 * QEL_TEST_BUILD_<LEVEL> for each program it makes. */
#ifndef QEL_TEST_SUPPORT_BUILD_H
#define QEL_TEST_SUPPORT_BUILD_H

namespace qeltest {

#if QEL_TEST_BUILD_SSE2
constexpr char kBuildCode[] = "q1";
constexpr char kBuildName[] = "qelCP SSE2 (q1 threaded)";
constexpr char kBuildPrefix[] = "q1_"; /* of the build's internal names */
constexpr bool kBuildNeedsSsse3 = false;
#elif QEL_TEST_BUILD_SSSE3
constexpr char kBuildCode[] = "q2";
constexpr char kBuildName[] = "qelCP Nimbo (q2 threaded)";
constexpr char kBuildPrefix[] = "q2_";
constexpr bool kBuildNeedsSsse3 = true;
#else
#error "a library test program is made by qel_test, which names its build"
#endif

}  // namespace qeltest

#endif
