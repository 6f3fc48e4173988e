#pragma once

#include "QORDynamicLoader/CalcBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The file extension of shared libraries on this platform; the rules loader builds library file
// names as "lib" + name + SHLIBEXT.
#if defined(_WIN32)
#define SHLIBEXT ".dll"
#elif defined(__APPLE__)
#define SHLIBEXT ".dylib"
#else
#define SHLIBEXT ".so"
#endif

namespace qor
{
// The process-wide loader of calculate functions.
//
// getInstance(libraryFile, functionName) returns a new CalcBase owned by the caller, or null when
// the library or the function cannot be found (lastError() then says why). Lookup order:
//  1. factories registered in process with registerFactory (for hosts and tests that link their
//     calculate functions in);
//  2. the library file, opened once with dlopen and kept open until the process ends (instances
//     handed out earlier run code of the library, so it is never closed), then the exported
//     `extern "C" CalcBase* <functionName>()` factory found with dlsym.
//
// Where a library file is looked for: a file name without a directory is tried in each folder
// added with addSearchPath (in the order added), then in the folder that holds this loader
// library itself (all libraries of a build land in one folder), and last by the system's own
// search (dlopen of the bare name). An absolute file name is opened as given. A relative name
// with a directory part is refused: it would resolve against whatever the working directory
// happens to be, so the same RULES could load different code.
class SharedLibrary
{
public:
    using Factory = std::function<CalcBase*()>;

    static SharedLibrary* instance();
    // Forgets the registered factories and search folders; opened libraries stay loaded.
    static void destroyInstance();
    static bool hasInstance() { return m_instance != nullptr; }

    CalcBase* getInstance(const std::string& p_libraryFile, const std::string& p_functionName);

    void registerFactory(const std::string& p_libraryFile, const std::string& p_functionName,
                         Factory p_factory);
    void unregisterFactory(const std::string& p_libraryFile, const std::string& p_functionName);
    void addSearchPath(const std::string& p_directory);

    // Why the last getInstance returned null; empty after a success.
    const std::string& lastError() const { return m_lastError; }

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

private:
    SharedLibrary() = default;
    ~SharedLibrary() = default;

    void* openLibrary(const std::string& p_libraryFile);
    void* tryOpen(const std::string& p_file);
    std::vector<std::string> candidateFiles(const std::string& p_libraryFile) const;

    using Key = std::pair<std::string, std::string>;
    std::map<Key, Factory> m_factories;
    std::map<std::string, void*> m_handles; // library file as named -> open handle
    std::vector<std::string> m_searchPaths;
    std::string m_lastError;

    static SharedLibrary* m_instance;
};

} // namespace qor
