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

// Host functions to hand out: only their addresses matter.
inline PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL HostImage(const char*) { return nullptr; }
inline void TQ_PLUGIN_UTILITY_CALL HostFree(PluginUtilityResult*) {}
inline PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL HostOpen(PluginWindow, int32_t) { return nullptr; }
inline PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL HostSave(PluginWindow) { return nullptr; }
inline PluginUtilityResult* TQ_PLUGIN_UTILITY_CALL HostList(void) { return nullptr; }
inline PluginBool TQ_PLUGIN_UTILITY_CALL HostFolder(char*, int32_t) { return 0; }

inline const PluginUtility& HostUtilities()
{
    static const PluginUtility host = {sizeof(PluginUtility), HostImage, HostFree, HostOpen, HostSave,
                                       HostList,              HostFree,  HostFolder};
    return host;
}

// Which libraries load: (library, key, family 'F' file, 'I' image, 'T'
// filter, loads). PluginGetName alone is no plug-in of any family; names
// of 1..40 bytes, extension lists of 1..8 bytes, 1..10 phases, the
// required sets; a library that is not there.
struct LoadCase {
    const char* library;
    const char* key;
    char family;
    bool loads;
};

const LoadCase kLoadCases[] = {
    {"tp_nameonly", "a", 'F', false},        {"tp_nameonly", "a", 'I', false},
    {"tp_nameonly", "a", 'T', false},        {"tp_full", "name40", 'F', true},
    {"tp_full", "name41", 'F', false},       {"tp_full", "noname", 'F', false},
    {"tp_full", "empty", 'F', false},        {"tp_full", "ext8", 'F', true},
    {"tp_full", "ext9", 'F', false},         {"tp_full", "noext", 'F', false},
    {"tp_full", "phase0", 'I', false},       {"tp_full", "phase10", 'I', true},
    {"tp_full", "phase11", 'I', false},      {"tp_image_min", "a", 'I', true},
    {"tp_image_nodialog", "a", 'I', false},  {"tp_filter_min", "a", 'T', true},
    {"tp_filter_nodispose", "a", 'T', false}, {"tp_loader1", "a", 'F', true},
    {"tp_saver1", "a", 'F', true},           {"missing", "a", 'F', false},
};

// Constructs the case's family over the path; whether it loaded (and, for
// the ten phases, that they were kept).
inline bool LoadsAs(const std::string& path, const LoadCase& c)
{
    if (c.family == 'F') return FilePlugin(path.c_str(), c.key).IsLoaded();
    if (c.family == 'T') return FilterPlugin(path.c_str(), c.key).IsLoaded();
    ImagePlugin p(path.c_str(), c.key);
    if (p.IsLoaded() && std::string(c.key) == "phase10") {
        EXPECT_EQ(10, p.GetPhaseCount());
    }
    return p.IsLoaded();
}

// The utility table by its declared size: how many of the seven fields
// carry the host's functions.
struct UtilityCase {
    const char* key;
    bool loads;
    int32_t filled;
};

const UtilityCase kUtilityCases[] = {
    {"util-small", true, 0}, {"util-basic", true, 2}, {"util-dialogs", true, 6},
    {"util-full", true, 7},  {"util-over", false, 0}, {"util-null", false, 0},
};

inline void ExpectFilled(const PluginUtility* t, const UtilityCase& c, const PluginUtility& host)
{
    if (std::string(c.key) == "util-null") return;
    ASSERT_NE(nullptr, t) << c.key;
    const void* fields[7] = {reinterpret_cast<const void*>(t->GetDocumentImage),
                             reinterpret_cast<const void*>(t->FreeResult),
                             reinterpret_cast<const void*>(t->ChooseOpenFiles),
                             reinterpret_cast<const void*>(t->ChooseSavePath),
                             reinterpret_cast<const void*>(t->ListOpenDocuments),
                             reinterpret_cast<const void*>(t->FreeResultAgain),
                             reinterpret_cast<const void*>(t->GetWorkFolder)};
    const void* expected[7] = {reinterpret_cast<const void*>(host.GetDocumentImage),
                               reinterpret_cast<const void*>(host.FreeResult),
                               reinterpret_cast<const void*>(host.ChooseOpenFiles),
                               reinterpret_cast<const void*>(host.ChooseSavePath),
                               reinterpret_cast<const void*>(host.ListOpenDocuments),
                               reinterpret_cast<const void*>(host.FreeResult),
                               reinterpret_cast<const void*>(host.GetWorkFolder)};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(i < c.filled ? expected[i] : nullptr, fields[i]) << c.key << " field " << i;
    }
}

} // namespace plugintest
