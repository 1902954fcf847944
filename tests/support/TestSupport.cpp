/*
 * Turns names relative to two roots fixed at build time, TQ_SOURCE_DIR and TQ_BINARY_DIR, into
 * paths the running test can open. Both roots go through one conversion, so a Windows build
 * started on a Unix tree gets drive paths. Reading a fixture builds on the path lookup. A scratch
 * folder is removed with its contents and made again on each request, so a test must ask for it
 * before it writes there.
 */
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tqtest {

namespace {

std::string ToPlatformPath(std::string path)
{
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // /src/a has become \src\a here and ends as Z:\src\a; a path that starts with a drive letter
    // stays.
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
#endif
    return path;
}

void RemoveTree(const std::string& path)
{
#ifdef _WIN32
    std::string pattern = path + "\\*";
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            std::string child = path + "\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute goes first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Works only on an empty directory, so the children and the search handle must be gone by now.
    RemoveDirectoryA(path.c_str());
#else
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
#endif
}

} // namespace

std::string SourcePath(const std::string& relative)
{
    return ToPlatformPath(std::string(TQ_SOURCE_DIR) + "/" + relative);
}

std::vector<uint8_t> ReadSourceFile(const std::string& relative)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(SourcePath(relative).c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

std::string TempFolder(const std::string& name)
{
    std::string base = ToPlatformPath(std::string(TQ_BINARY_DIR) + "/test-tmp");
    std::string path = base;
#ifdef _WIN32
    path += '\\';
    for (char c : name) path += c == '/' ? '\\' : c;
#else
    path += "/" + name;
#endif
#ifdef _WIN32
    CreateDirectoryA(base.c_str(), nullptr);
    RemoveTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
#else
    mkdir(base.c_str(), 0755);
    RemoveTree(path);
    mkdir(path.c_str(), 0755);
#endif
    return path;
}

bool RunningOnWine()
{
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace tqtest
