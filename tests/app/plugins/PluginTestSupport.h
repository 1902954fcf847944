// Helpers of the plug-in host's tests: a module loader that hands out the
// scripted library's functions by the subsets of defs/*.def (the same
// subsets the Windows build makes DLLs of), a registrar that keeps what the
// host registers the way the main window numbers it, and the scripted
// library's log as lines.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandProcess.h"
#include "app/plugins/PluginHost.h"
#include "core/io/TQMemoryFile.h"
#include "document/ImageAccess.h"
#include "tests/app/plugins/ScriptedPlugin.h"
#include "tests/support/TestSupport.h"

namespace plugintest {

// The export names a .def file of defs/ lists (empty when there is none).
inline std::set<std::string> ReadDefExports(const std::string& library)
{
    std::set<std::string> names;
    std::ifstream in(tqtest::SourcePath("tests/app/plugins/defs/" + library + ".def"));
    if (!in) return names;
    std::string line;
    bool exports = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "EXPORTS") {
            exports = true;
        } else if (exports) {
            names.insert(word);
        }
    }
    return names;
}

// The library name of a path: its last part without ".dll".
inline std::string LibraryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
    return name;
}

// Modules are the .def subsets of the scripted library's functions.
class ScriptedModuleLoader : public PluginModuleLoader {
public:
    struct Module {
        std::string library;
        std::set<std::string> exports;
    };

    ScriptedModuleLoader() { SetPluginModuleLoader(this); }
    ~ScriptedModuleLoader() override { SetPluginModuleLoader(nullptr); }

    void* LoadModule(const char* path, int32_t* error) override
    {
        paths.push_back(path ? path : "");
        Module module{LibraryOf(path ? path : ""), ReadDefExports(LibraryOf(path ? path : ""))};
        if (module.exports.empty()) {
            if (error) *error = 126;
            return nullptr;
        }
        modules.push_back(std::unique_ptr<Module>(new Module(module)));
        ++loaded;
        return modules.back().get();
    }
    void* FindExport(void* module, const char* name) override
    {
        const Module* m = static_cast<const Module*>(module);
        return m && m->exports.count(name) ? FindScriptedPluginExport(name) : nullptr;
    }
    void UnloadModule(void*) override { ++unloaded; }

    std::vector<std::string> paths;  // every path asked for
    std::vector<std::unique_ptr<Module>> modules;
    int32_t loaded = 0;
    int32_t unloaded = 0;
};

// Keeps what the host registers; formats numbered as the main window does
// (the saver's index is the format id, the loader takes it or -1).
class RecordingRegistrar : public PluginRegistrar {
public:
    ~RecordingRegistrar() override
    {
        for (FileImageLoader* l : loaders) delete l;
        for (FileImageSaver* s : savers) delete s;
        for (CommandProcess* c : commands) delete c;
    }
    void RegisterPluginFormat(FileImageLoader* loader, FileImageSaver* saver) override
    {
        int32_t id = -1;
        if (saver) {
            savers.push_back(saver);
            id = static_cast<int32_t>(savers.size()) - 1;
            saver->SetId(id);
        }
        if (loader) {
            loader->SetId(id);
            loaders.push_back(loader);
        }
        ++formatCalls;
    }
    bool AddPluginCommand(CommandProcess* process) override
    {
        if (refuseCommands) return false;
        commands.push_back(process);
        return true;
    }

    std::vector<FileImageLoader*> loaders;
    std::vector<FileImageSaver*> savers;
    std::vector<CommandProcess*> commands;
    int32_t formatCalls = 0;
    bool refuseCommands = false;
};

// A memory file over the text (which the caller keeps alive while the
// host reads it).
inline TQMemoryFile* TextFile(const std::string& text)
{
    TQMemoryFile* file = new TQMemoryFile;
    static const char kNothing = 0;
    file->Attach(text.empty() ? &kNothing : text.data(), 0, static_cast<int32_t>(text.size()));
    return file;
}

// The scripted library's log, one call per element; with prefix only the
// lines that start with it.
inline std::vector<std::string> LogLines(const char* log, const std::string& prefix = std::string())
{
    std::vector<std::string> lines;
    std::istringstream in(log ? log : "");
    std::string line;
    while (std::getline(in, line)) {
        if (prefix.empty() || line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
}

// The first word of each line: the exports called, in order.
inline std::vector<std::string> CallNames(const char* log)
{
    std::vector<std::string> names;
    for (const std::string& line : LogLines(log)) names.push_back(line.substr(0, line.find(' ')));
    return names;
}

} // namespace plugintest
