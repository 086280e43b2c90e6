/*
 * Keeps one constant version record and returns its address; the same four macros feed its numbers
 * and its string, so the two agree.
 */
#include "frame/internal.h"

#define QEL_VERSION_MAJOR 1
#define QEL_VERSION_MINOR 0
#define QEL_VERSION_UPDATE 0
#define QEL_VERSION_REVISION 1

// The # operator does not expand its operand, so QEL_STR expands the macro first; directly,
// QEL_STR_(QEL_VERSION_MAJOR) would give the name, not "1".
#define QEL_STR_(x) #x
#define QEL_STR(x) QEL_STR_(x)

namespace {
/* The compiler's __DATE__ pads a one-digit day with a blank ("Dec  6 2026"); the record
 * shows "Dec 6 2026". */
struct BuildDate {
    // Eleven characters of __DATE__ and the terminator.
    char text[12];
    constexpr BuildDate() : text{}
    {
        const char* d = __DATE__;
        int o = 0;
        // Index 4 is the day's tens place; the separating blank at index 3 stays.
        for (int i = 0; d[i]; i++)
            if (!(i == 4 && d[i] == ' '))
                text[o++] = d[i];
        text[o] = 0;
    }
};
constexpr BuildDate s_buildDate;

const QelLibraryVersion s_libVer = {
    QEL_VERSION_MAJOR, QEL_VERSION_MINOR, QEL_VERSION_UPDATE, QEL_VERSION_REVISION,
    {QEL_CPU_CODE[0], QEL_CPU_CODE[1], 0, 0},
    QEL_LIB_NAME,
    QEL_STR(QEL_VERSION_MAJOR) "." QEL_STR(QEL_VERSION_MINOR) "." QEL_STR(QEL_VERSION_UPDATE)
        " (r" QEL_STR(QEL_VERSION_REVISION) ")",
    s_buildDate.text,
};
}  // namespace

const QelLibraryVersion* qelcpGetLibVersion(void)
{
    return &s_libVer;
}
