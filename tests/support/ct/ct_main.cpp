/* The main of every constant-time check program (qel_ct_test adds it), and the control that
 * every one of them carries: a branch on a secret, which memcheck must report. */
#include "support/ct/ct_check.h"

QEL_CT_CONTROL(secret_branch)
{
    uint8_t v = 1;
    qelct::secret(&v, 1);
    if (v & 1) /* a conditional jump on an undefined value */
        fputs("[ct] branched on a secret byte\n", stderr);
}

int main(int argc, char** argv) { return qelct::runAll(argc, argv); }
