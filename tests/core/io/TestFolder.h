// A fresh, empty folder for one test's files below the build tree, as a
// platform path (a Windows path on drive Z: under Wine). Built on its own
// so that these tests do not depend on how TempFolder forms nested Windows
// paths.
#pragma once

#include "tests/support/TestSupport.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tqtest {

#ifdef _WIN32
inline void RemoveFolderTree(const std::string& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            const std::string child = path + "\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(child);
            } else {
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}
#endif

inline std::string FreshFolder(const std::string& name)
{
#ifdef _WIN32
    std::string base = std::string(TQ_BINARY_DIR) + "/test-tmp";
    for (char& c : base) {
        if (c == '/') c = '\\';
    }
    if (!base.empty() && base[0] == '\\') base = "Z:" + base;
    CreateDirectoryA(base.c_str(), nullptr);
    const std::string path = base + "\\" + name;
    RemoveFolderTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
#else
    return TempFolder(name);
#endif
}

} // namespace tqtest
