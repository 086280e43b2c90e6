/* Two builds of the library side by side: each is dlopen'ed on its own (RTLD_NOW | RTLD_LOCAL,
 * linked by nobody), and a case runs the same seeded calls on each, writing every status and
 * output into a transcript; the two transcripts must agree entry by entry.
 *
 * A case calls the library only through QEL(build, name), which resolves the export in that
 * build and notes the name, so the runner knows which exports the cases reached and which of
 * them answered a call with success. */
#ifndef QEL_BUILDS_AGREE_H
#define QEL_BUILDS_AGREE_H

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "qelcp.h"

namespace diff {

using Bytes = std::vector<uint8_t>;

/* Exports that these builds answer with a refusal once the arguments pass their checks: there
 * is no hardware random source (qelStsNotSupportedModeErr) and no SHA-NI method record (null). */
inline bool refusesByDesign(const char* name)
{
    static const std::set<std::string> names = {
        "qelsTRNGenRDSEED",       "qelsTRNGenRDSEED_BN",      "qelsPRNGenRDRAND",        "qelsPRNGenRDRAND_BN",
        "qelsHashMethod_SHA1_NI", "qelsHashMethod_SHA224_NI", "qelsHashMethod_SHA256_NI"};
    return names.count(name) != 0;
}

/* Whether a call did its work: a status of qelStsNoErr, a record or text that is not null
 * (the placeholder's answer to a getter is null), any value of another type; for an export
 * that refuses by design, its refusal. */
inline bool worked(QelStatusCode st, bool refusal) { return st == (refusal ? qelStsNotSupportedModeErr : qelStsNoErr); }
template <class T>
bool worked(T* p, bool refusal)
{
    return (p != nullptr) != refusal;
}
template <class T>
bool worked(T, bool)
{
    return true;
}

template <class F>
struct Export;

/* One export of one build, called like the function; a call that worked notes the export's
 * name in `succeeded`. Converted to a plain function pointer (a callback handed to the library),
 * its calls are not seen. */
template <class R, class... A>
struct Export<R (*)(A...)> {
    using Fn = R (*)(A...);
    Fn f;
    const char* name;
    std::set<std::string>* succeeded;

    R operator()(A... a) const
    {
        R r = f(a...);
        if (succeeded && worked(r, refusesByDesign(name)))
            succeeded->insert(name);
        return r;
    }
    operator Fn() const { return f; }
};

/* One loaded build. */
struct Build {
    std::string path;
    void* handle = nullptr;
    std::set<std::string>* called = nullptr;     // where the runner collects the exports reached
    std::set<std::string>* succeeded = nullptr;  // and those of which a call worked

    void* symbol(const char* name) const;  // aborts the case when the export is missing
    template <class F>
    Export<F> fn(const char* name) const
    {
        if (called)
            called->insert(name);
        return Export<F>{reinterpret_cast<F>(symbol(name)), name, succeeded};
    }
};

/* The prototype comes from the public header; the address from the build. */
#define QEL(build, name) ((build).fn<decltype(&name)>(#name))

/* Deterministic generator: the same seed gives both builds the same inputs. */
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + (int)(next() % (uint64_t)(hi - lo + 1)); }  // lo..hi
    bool coin(int percent = 50) { return range(0, 99) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[(size_t)range(0, (int)v.size() - 1)]; }
    Bytes bytes(size_t n)
    {
        Bytes b(n);
        for (auto& x : b)
            x = (uint8_t)next();
        return b;
    }
    std::vector<uint32_t> words(size_t n)
    {
        std::vector<uint32_t> w(n);
        for (auto& x : w)
            x = (uint32_t)next();
        return w;
    }
};

/* How an entry of the transcript is compared between the builds. */
enum class Same {
    Always,   // statuses, outputs: the builds must agree
    InBuild,  // a build-specific value (RC4 size and image, version code and name): must agree
              // only when both are the same build, i.e. report the same processor code
};

struct Entry {
    std::string label;
    Same same;
    Bytes bytes;
};

struct Transcript {
    std::vector<Entry> entries;
    std::vector<std::string> failures;  // expectations a build did not meet on its own
    std::string where;                  // prefix of the labels that follow

    void out(const std::string& what, const void* p, size_t n, Same s = Same::Always)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        entries.push_back({where + what, s, Bytes(b, b + n)});
    }
    void out(const std::string& what, const Bytes& b, Same s = Same::Always) { out(what, b.data(), b.size(), s); }
    void val(const std::string& what, int64_t v, Same s = Same::Always) { out(what, &v, sizeof v, s); }
    /* A status that may be anything, as long as both builds give it. */
    QelStatusCode sts(const std::string& what, QelStatusCode st)
    {
        val(what, st);
        return st;
    }
    /* A status that must be qelStsNoErr: the case's main road, so that agreeing on an error
     * does not pass for agreeing on a result. */
    QelStatusCode ok(const std::string& what, QelStatusCode st)
    {
        val(what, st);
        if (st != qelStsNoErr)
            failures.push_back(where + what + ": status " + std::to_string(st));
        return st;
    }
    void expect(bool cond, const std::string& what)
    {
        if (!cond)
            failures.push_back(where + what);
    }
};

/* A case: the same calls on one build, driven by the generator. */
using CaseFn = void (*)(const Build&, Rng&, Transcript&);
struct Case {
    const char* name;
    CaseFn run;
};
std::vector<Case>& cases();
struct Register {
    Register(const char* name, CaseFn fn) { cases().push_back({name, fn}); }
};
#define DIFF_CASE(name)                                                  \
    static void name(const diff::Build&, diff::Rng&, diff::Transcript&); \
    static diff::Register reg_##name(#name, name);                       \
    static void name(const diff::Build& b, [[maybe_unused]] diff::Rng& rng, diff::Transcript& t)

/* A caller buffer of the size a GetSize answered, its object `misalign` bytes in. */
/* Caller memory for a record: `size` bytes at `misalign` past a 64-byte boundary, so that both
 * builds see their records at the same address modulo 64 (records round parts up to 64, and
 * their images carry the offsets that gives). */
struct Area {
    Bytes mem;
    size_t at;
    size_t size;
    Area(int bytes, size_t misalign)
        : mem((size_t)(bytes > 0 ? bytes : 0) + misalign + 64, 0xA5),
          at((64 - (uintptr_t)mem.data() % 64) % 64 + misalign),
          size((size_t)(bytes > 0 ? bytes : 0))
    {
    }
    Area(Area&&) = default;
    Area& operator=(Area&&) = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    template <class T>
    T* as() { return reinterpret_cast<T*>(mem.data() + at); }
};

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));

}  // namespace diff

#endif
