// Tests against the library's own exports while some of them are not built yet: the build lists
// the exports that still reach its placeholder (one name a line, in the file the program is
// given as QEL_PLACEHOLDERS); a case that needs one of them prints "SKIPPED: <export> still
// reaches the placeholder" (the line its ctest's SKIP_REGULAR_EXPRESSION looks for) and is
// skipped.
//
//     REQUIRE_BUILT(kSetUp, {"qelsGFpExp", "qelsGFpIsUnityElement"});
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace placeholders {

// The exports that still reach the placeholder.
inline const std::set<std::string>& unbuilt()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        std::ifstream list(QEL_PLACEHOLDERS);
        for (std::string line; std::getline(list, line);)
            s.insert(line);
        return s;
    }();
    return names;
}

// The first of the exports that is not built yet; empty when all are.
inline std::string missing(std::initializer_list<std::vector<std::string>> lists)
{
    for (const std::vector<std::string>& list : lists)
        for (const std::string& name : list)
            if (unbuilt().count(name))
                return name;
    return "";
}

}  // namespace placeholders

#define REQUIRE_BUILT(...)                                                                 \
    do {                                                                                   \
        const std::string missing_ = placeholders::missing({__VA_ARGS__});                 \
        if (!missing_.empty()) {                                                           \
            std::printf("SKIPPED: %s still reaches the placeholder\n", missing_.c_str()); \
            GTEST_SKIP();                                                                  \
        }                                                                                  \
    } while (0)
