#pragma once
// Test helper: launchers on PATH that note the argument vector they were
// started with, one argument a line after the count, and exit with 0
// ("stub-edit-ok") or 3 ("stub-edit-fail").

#include "platform/testing/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class StubLauncher {
public:
    StubLauncher() {
        for (const auto &[name, status] :
             {std::pair{"stub-edit-ok", "0"}, std::pair{"stub-edit-fail", "3"}}) {
            const std::string script =
                m_Folder.Write(name, std::string("#!/bin/sh\n"
                                                 "{ printf '%s\\n' \"$#\"\n"
                                                 "  for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                                                 "} > \"") +
                                         m_Folder.Path() + "/args\"\nexit " + status + "\n");
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        const char *path = std::getenv("PATH");
        m_SavedPath = path ? path : "";
        setenv("PATH", (m_Folder.Path() + ":" + m_SavedPath).c_str(), 1);
    }
    ~StubLauncher() { setenv("PATH", m_SavedPath.c_str(), 1); }
    StubLauncher(const StubLauncher &) = delete;
    StubLauncher &operator=(const StubLauncher &) = delete;

    // The count and the arguments of the last start; empty when none started.
    std::vector<std::string> Arguments() const {
        std::vector<std::string> lines;
        std::string text = ScratchFolder::Read(m_Folder / "args");
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    void Forget() const { std::filesystem::remove(m_Folder / "args"); }

private:
    ScratchFolder m_Folder;
    std::string m_SavedPath;
};
