/* The text of the library's public headers, for tests that hold a table to the declarations:
 * every header of a folder, one after the other, with the comments taken out. */
#ifndef QEL_TEST_SUPPORT_PUBLIC_HEADERS_H
#define QEL_TEST_SUPPORT_PUBLIC_HEADERS_H

#include <gtest/gtest.h>
#include <glob.h>
#include <fstream>
#include <sstream>
#include <string>

namespace qeltest {

inline std::string publicHeaders(const std::string& folder)
{
    std::string text;
    glob_t found;
    EXPECT_EQ(glob((folder + "/*.h").c_str(), 0, nullptr, &found), 0);
    for (size_t i = 0; i < found.gl_pathc; i++) {
        std::ifstream in(found.gl_pathv[i]);
        std::stringstream header;
        header << in.rdbuf();
        text += header.str();
    }
    globfree(&found);
    for (size_t at = text.find("/*"); at != std::string::npos; at = text.find("/*", at))
        text.erase(at, text.find("*/", at) + 2 - at);
    return text;
}

}  // namespace qeltest

#endif
