/* Runs every case on both builds and compares the transcripts; fails for an export that the
 * build implements (the export table less the build's placeholder list) and no case reached,
 * or that no call answered with success.
 *
 *   test_builds_agree [gtest options] [--first=LIB] [--second=LIB] [--exports=MAP]
 *                     [--placeholders=FILE] [--second-placeholders=FILE] [--seed=N]
 *
 * The defaults are the files of this build tree; QEL_DIFF_SEED in the environment also sets the
 * seed. A mismatch names the case, the thread count and the seed. */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include "builds.h"

namespace diff {

std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}

std::string fmt(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

void* Build::symbol(const char* name) const
{
    void* p = dlsym(handle, name);
    if (!p) {
        fprintf(stderr, "%s: no export %s\n", path.c_str(), name);
        abort();
    }
    return p;
}

}  // namespace diff

using namespace diff;

namespace {

struct Options {
    std::string first = QEL_DIFF_FIRST, second = QEL_DIFF_SECOND, exports = QEL_DIFF_EXPORTS_MAP;
    std::string placeholders = QEL_DIFF_PLACEHOLDERS, secondPlaceholders = QEL_DIFF_SECOND_PLACEHOLDERS;
    uint64_t seed = 0x5EED2026;
} g_opt;

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

/* The exported names of the linker map that the export-table script writes: the lines
 * "    name;" of its global part. */
std::vector<std::string> exportedNames()
{
    std::vector<std::string> names;
    bool global = false;
    for (const std::string& line : readLines(g_opt.exports)) {
        std::string s = line.substr(line.find_first_not_of(" \t"));
        if (s == "global:")
            global = true;
        else if (s.rfind("local:", 0) == 0)
            global = false;
        else if (global && s.back() == ';')
            names.push_back(s.substr(0, s.size() - 1));
    }
    return names;
}

Build load(const std::string& path)
{
    Build b;
    b.path = path;
    b.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, b.handle) << dlerror();
    return b;
}

std::string hex(const Bytes& b)
{
    std::string s;
    for (size_t i = 0; i < b.size() && i < 48; i++)
        s += fmt("%02x", b[i]);
    return b.size() > 48 ? s + fmt("... (%zu bytes)", b.size()) : s;
}

uint64_t caseSeed(const char* name, int threads)
{
    uint64_t h = g_opt.seed;
    for (const char* p = name; *p; p++)
        h = (h ^ (uint8_t)*p) * 0x100000001B3ull;
    return h ^ (uint64_t)threads;
}

class Builds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        a = new Build(load(g_opt.first));
        b = new Build(load(g_opt.second));
    }
    static void TearDownTestSuite()
    {
        delete a;
        delete b;
    }
    static bool sameBuild()
    {
        const char* ca = QEL(*a, qelcpGetLibVersion)()->cpuCode;
        const char* cb = QEL(*b, qelcpGetLibVersion)()->cpuCode;
        return memcmp(ca, cb, 4) == 0;
    }
    static Build* a;
    static Build* b;
};
Build* Builds::a;
Build* Builds::b;

/* Nothing binds across: each build has its own handle, code and state, and neither put its
 * names into the program's global scope. */
TEST_F(Builds, LoadedApart)
{
    ASSERT_NE(a->handle, b->handle);
    EXPECT_EQ(nullptr, dlsym(RTLD_DEFAULT, "qelsAESInit"));
    EXPECT_EQ(nullptr, dlsym(RTLD_DEFAULT, "qelcpInit"));
    for (const char* name : {"qelsAESInit", "qelcpSetNumThreads", "qelsSHA256MessageDigest"}) {
        void* pa = a->symbol(name);
        void* pb = b->symbol(name);
        ASSERT_NE(pa, pb) << name;
        Dl_info ia{}, ib{};
        ASSERT_TRUE(dladdr(pa, &ia) && dladdr(pb, &ib));
        EXPECT_STREQ(g_opt.first.c_str(), ia.dli_fname) << name;
        EXPECT_STREQ(g_opt.second.c_str(), ib.dli_fname) << name;
    }

    /* The thread count is library state: setting it in one build leaves the other's. */
    ASSERT_EQ(qelStsNoErr, QEL(*a, qelcpSetNumThreads)(3));
    ASSERT_EQ(qelStsNoErr, QEL(*b, qelcpSetNumThreads)(2));
    int na = 0, nb = 0;
    QEL(*a, qelcpGetNumThreads)(&na);
    QEL(*b, qelcpGetNumThreads)(&nb);
    EXPECT_EQ(3, na);
    EXPECT_EQ(2, nb);

    /* Internal calls stay inside: the encryption block function that a build's qelsAESInit
     * stores in the context (after id, key words, block words and rounds) lies in that build. */
    for (Build* x : {a, b}) {
        int size = 0;
        QEL(*x, qelsAESGetSize)(&size);
        Bytes ctx((size_t)size), image((size_t)size);
        ASSERT_EQ(qelStsNoErr, QEL(*x, qelsAESInit)(nullptr, 16, (QelsAESSpec*)ctx.data(), size));
        ASSERT_EQ(qelStsNoErr, QEL(*x, qelsAESPack)((QelsAESSpec*)ctx.data(), image.data(), size));
        void* fn = nullptr;
        memcpy(&fn, image.data() + 16, sizeof fn);
        Dl_info info{};
        ASSERT_TRUE(dladdr(fn, &info)) << x->path;
        EXPECT_STREQ(x->path.c_str(), info.dli_fname);
    }
}

/* Both builds export every name of the export table. */
TEST_F(Builds, ExportTheSameNames)
{
    const std::vector<std::string> exports = exportedNames();
    ASSERT_GT(exports.size(), 400u) << g_opt.exports;
    for (const std::string& n : exports) {
        EXPECT_NE(nullptr, dlsym(a->handle, n.c_str())) << g_opt.first << ": " << n;
        EXPECT_NE(nullptr, dlsym(b->handle, n.c_str())) << g_opt.second << ": " << n;
    }
}

TEST_F(Builds, AgreeOnEveryImplementedExport)
{
    printf("first  %s\nsecond %s\nseed   0x%llx\n", g_opt.first.c_str(), g_opt.second.c_str(),
           (unsigned long long)g_opt.seed);
    const bool compareBuildSpecific = sameBuild();
    std::set<std::string> called, succeeded;
    a->called = b->called = &called;
    a->succeeded = b->succeeded = &succeeded;

    for (const Case& c : cases()) {
        for (int threads : {1, 4}) {
            const uint64_t seed = caseSeed(c.name, threads);
            Transcript ta, tb;
            for (auto side : {std::make_pair(a, &ta), std::make_pair(b, &tb)}) {
                Build& x = *side.first;
                QEL(x, qelcpInit)();
                QEL(x, qelcpSetNumThreads)(threads);
                Rng rng(seed);
                c.run(x, rng, *side.second);
            }
            const std::string tag = fmt("%s, %d thread%s, seed 0x%llx", c.name, threads, threads > 1 ? "s" : "",
                                        (unsigned long long)seed);
            for (auto side : {std::make_pair(a, &ta), std::make_pair(b, &tb)})
                for (const std::string& f : side.second->failures)
                    ADD_FAILURE() << tag << ": " << side.first->path << ": " << f;
            if (ta.entries.size() != tb.entries.size())
                ADD_FAILURE() << tag << ": " << ta.entries.size() << " entries against " << tb.entries.size();
            int shown = 0;
            for (size_t i = 0; i < ta.entries.size() && i < tb.entries.size() && shown < 5; i++) {
                const Entry& ea = ta.entries[i];
                const Entry& eb = tb.entries[i];
                if (ea.label != eb.label) {
                    ADD_FAILURE() << tag << ": entry " << i << " is '" << ea.label << "' against '" << eb.label << "'";
                    break;
                }
                if (ea.same == Same::InBuild && !compareBuildSpecific)
                    continue;
                if (ea.bytes != eb.bytes) {
                    ADD_FAILURE() << tag << ": " << ea.label << "\n  first:  " << hex(ea.bytes)
                                  << "\n  second: " << hex(eb.bytes);
                    shown++;
                }
            }
        }
    }
    a->called = b->called = nullptr;
    a->succeeded = b->succeeded = nullptr;

    /* Every export with an implementation must have been reached by a case. */
    std::set<std::string> placeholders;
    for (const std::string& n : readLines(g_opt.placeholders))
        placeholders.insert(n);
    if (!g_opt.secondPlaceholders.empty()) {
        std::set<std::string> second;
        for (const std::string& n : readLines(g_opt.secondPlaceholders))
            second.insert(n);
        EXPECT_EQ(placeholders, second) << "the builds implement different exports";
    }
    const std::vector<std::string> exports = exportedNames();
    int implemented = 0;
    std::string missing, neverWorked;
    for (const std::string& n : exports) {
        if (placeholders.count(n))
            continue;
        implemented++;
        if (!called.count(n))
            missing += " " + n;
        else if (!succeeded.count(n))
            neverWorked += " " + n;
    }
    printf("%d exports implemented, %zu reached by the cases, %zu with success, %zu cases\n", implemented,
           called.size(), succeeded.size(), cases().size());
    EXPECT_EQ("", missing) << "implemented exports that no case calls: give each a row or a case in tests/builds_agree";
    /* Agreeing on an early refusal compares no computation: each export must have done its work
     * on some call, whatever the seed. */
    EXPECT_EQ("", neverWorked) << "exports that no call got a success from: give their cases arguments that "
                                  "pass the checks (seed 0x"
                               << std::hex << g_opt.seed << ")";
    for (const std::string& n : called)
        EXPECT_EQ(0u, placeholders.count(n)) << n << " is a placeholder: its case cannot compare anything";
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* s = getenv("QEL_DIFF_SEED"))
        g_opt.seed = strtoull(s, nullptr, 0);
    const std::map<std::string, std::string*> paths = {
        {"--first=", &g_opt.first},
        {"--second=", &g_opt.second},
        {"--exports=", &g_opt.exports},
        {"--placeholders=", &g_opt.placeholders},
        {"--second-placeholders=", &g_opt.secondPlaceholders},
    };
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool known = false;
        for (const auto& p : paths)
            if (arg.rfind(p.first, 0) == 0) {
                *p.second = arg.substr(p.first.size());
                known = true;
            }
        if (arg.rfind("--seed=", 0) == 0) {
            g_opt.seed = strtoull(arg.c_str() + 7, nullptr, 0);
            known = true;
        }
        if (!known) {
            fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
