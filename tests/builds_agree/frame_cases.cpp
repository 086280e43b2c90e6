/* Library-wide services: features, thread count, status texts, version record. */
#include "builds.h"

using namespace diff;

// The enabled features belong to the library as a whole, not to a context, so each request changes
// what later calls see. The closing Init lets the library choose again after the random masks.
DIFF_CASE(Features)
{
    QelCpuFeatureMask detected = 0;
    t.ok("GetCpuFeatures", QEL(b, qelcpGetCpuFeatures)(&detected));
    t.val("detected", (int64_t)detected);
    t.sts("GetCpuFeatures(null)", QEL(b, qelcpGetCpuFeatures)(nullptr));
    t.val("enabled", (int64_t)QEL(b, qelcpGetEnabledCpuFeatures)());
    t.ok("SetCpuFeatures(detected)", QEL(b, qelcpSetCpuFeatures)(detected));
    /* Requests of feature subsets, with and without the detected processor behind them. */
    for (int i = 0; i < 8; i++) {
        // The mask keeps the detected bits and the low 34 bits. Requests can therefore name low
        // features the processor lacks, while a bit above those appears only if it was detected.
        QelCpuFeatureMask m = rng.next() & (detected | 0x3FFFFFFFFull);
        if (rng.coin(25))
            m |= qelCPUID_NODETECT;
        t.where = fmt("mask %llx: ", (unsigned long long)m);
        t.sts("SetCpuFeatures", QEL(b, qelcpSetCpuFeatures)(m));
        t.val("enabled", (int64_t)QEL(b, qelcpGetEnabledCpuFeatures)());
        // Reset in each round, so a call that stores nothing shows 0 and not the answer of the
        // round before.
        QelCpuFeatureMask now = 0;
        t.sts("GetCpuFeatures", QEL(b, qelcpGetCpuFeatures)(&now));
        t.val("features", (int64_t)now);
    }
    t.where = "";
    t.sts("Init", QEL(b, qelcpInit)());
    t.val("enabled after Init", (int64_t)QEL(b, qelcpGetEnabledCpuFeatures)());
}

DIFF_CASE(Threads)
{
    int n = -1;
    // Zero and a negative count come first, then ordinary ones. The count is read back after each
    // request, so the effect of an odd request is compared as well as its status.
    for (int req : {0, -1, 1, 2, 4, 7, 64, rng.range(1, 16)}) {
        t.where = fmt("%d: ", req);
        t.sts("SetNumThreads", QEL(b, qelcpSetNumThreads)(req));
        t.sts("GetNumThreads", QEL(b, qelcpGetNumThreads)(&n));
        t.val("threads", n);
    }
    t.where = "";
    t.sts("GetNumThreads(null)", QEL(b, qelcpGetNumThreads)(nullptr));
}

DIFF_CASE(StatusTexts)
{
    std::vector<int> codes;
    // A dense run of 1081 codes, which covers gaps between known codes as well as the codes
    // themselves.
    for (int c = -1020; c <= 60; c++)
        codes.push_back(c);
    for (int c : {-9999, -9998, -9702, -9701, -9700, -221, -216, INT32_MIN, INT32_MAX})
        codes.push_back(c);
    for (int i = 0; i < 16; i++)
        codes.push_back((int)rng.next());
    for (int c : codes) {
        const char* s = QEL(b, qelcpGetStatusString)(c);
        t.expect(s != nullptr, fmt("text of %d", c));
        // A null text has already been reported by the check above; it is logged as empty so that
        // strlen never sees it.
        t.out(fmt("text of %d", c), s ? s : "", s ? strlen(s) : 0);
    }
}

/* The numbers and the version text agree; the processor code and the name are the build's. */
DIFF_CASE(Version)
{
    const QelLibraryVersion* v = QEL(b, qelcpGetLibVersion)();
    t.expect(v != nullptr, "version record");
    // Everything below reads through v, so the case stops here without a record.
    if (!v)
        return;
    // Copied into an array of their own, so just these four fields are compared and not the rest
    // of the record.
    const int32_t numbers[4] = {v->major, v->minor, v->update, v->revision};
    t.out("numbers", numbers, sizeof numbers);
    t.out("versionText", v->versionText, strlen(v->versionText));
    t.out("buildDateText", v->buildDateText, strlen(v->buildDateText), Same::InBuild);  // each build its own compile
    t.out("cpuCode", v->cpuCode, 4, Same::InBuild);
    t.out("nameText", v->nameText, strlen(v->nameText), Same::InBuild);
    // The code and the name may differ between builds, so this states what must hold in each of
    // them.
    t.expect(strlen(v->nameText) > 0 && v->cpuCode[0] == 'q', "a code and a name");
}
