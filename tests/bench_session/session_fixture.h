// What the session tests share: a fixed clock, host, system and processor count behind the
// wrapped system calls; a session run in this process with its globals put back afterwards;
// and golden files compared byte for byte (QEL_UPDATE_GOLDEN=1 rewrites them).
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "session/tb_session.h"

namespace fixed {
// The system clock as the wrapped time() answers it; Tue Nov 14 22:13:20 2023 UTC.
extern time_t now;
}  // namespace fixed

bool fileExists(const std::string& path);
// A fresh, empty folder under the temporary directory.
std::string freshDir(const std::string& name);
// Compares `text` with golden/<name>, or rewrites that file when QEL_UPDATE_GOLDEN is set.
void expectGolden(const std::string& name, const std::string& text);
// Replaces every `from` in `text` by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to);

// Puts the session's globals back to their start-up state after each test.
class SessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a fresh session with these arguments (the program path first), as main would,
    // and returns its exit code; the console text is in console().
    int runSession(const std::vector<std::string>& args);
    // Builds the option table of a fresh session and parses the arguments; returns the
    // result of parseCommandLine and leaves the session in m_session.
    bool parse(const std::vector<std::string>& args, bool libraryBound = false);
    std::string console() { return m_console->text(); }
    // Deletes the session with its conditions (the program keeps both to its end).
    void dropSession();

    tbSession* m_session = nullptr;
    ConsoleCapture* m_console = nullptr;
};
