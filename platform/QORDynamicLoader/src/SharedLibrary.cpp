/*
 * Turns a library file name and a function name into a new calculation object. A registered
 * factory answers first; otherwise the library is opened, or its cached handle reused, and the
 * exported factory is looked up and called. Failures on the way leave their reason in m_lastError,
 * which getInstance clears at the start of each call. The singleton, its maps and the error text
 * are used without locking, so callers on several threads must serialize their calls.
 */
#include "QORDynamicLoader/SharedLibrary.h"

#include <dlfcn.h>

namespace qor
{
SharedLibrary* SharedLibrary::m_instance = nullptr;

namespace
{
bool hasDirectoryPart(const std::string& p_file)
{
    // A backslash counts as a separator on every platform, so "sub\libx.so" is not taken for a
    // plain name.
    return p_file.find('/') != std::string::npos || p_file.find('\\') != std::string::npos;
}

// The folder of this loader library, found through the address of one of its functions.
std::string loaderDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&loaderDirectory), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string file(info.dli_fname);
    const auto slash = file.rfind('/');
    // Without a slash there is no folder to name; the empty result makes candidateFiles leave this
    // candidate out.
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string joinPath(const std::string& p_directory, const std::string& p_file)
{
    if (p_directory.empty() || p_directory.back() == '/')
        return p_directory + p_file;
    return p_directory + "/" + p_file;
}
} // namespace

SharedLibrary* SharedLibrary::instance()
{
    if (m_instance == nullptr)
        m_instance = new SharedLibrary();
    return m_instance;
}

void SharedLibrary::destroyInstance()
{
    // Dropping the handle map does not call dlclose, so code behind objects already handed out
    // stays mapped.
    delete m_instance;
    m_instance = nullptr;
}

void SharedLibrary::registerFactory(const std::string& p_libraryFile,
                                    const std::string& p_functionName, Factory p_factory)
{
    m_factories[Key(p_libraryFile, p_functionName)] = std::move(p_factory);
}

void SharedLibrary::unregisterFactory(const std::string& p_libraryFile,
                                      const std::string& p_functionName)
{
    m_factories.erase(Key(p_libraryFile, p_functionName));
}

void SharedLibrary::addSearchPath(const std::string& p_directory)
{
    m_searchPaths.push_back(p_directory);
}

CalcBase* SharedLibrary::getInstance(const std::string& p_libraryFile,
                                     const std::string& p_functionName)
{
    m_lastError.clear();
    const auto registered = m_factories.find(Key(p_libraryFile, p_functionName));
    // An entry registered with an empty function is passed over, and the library file is tried
    // instead.
    if (registered != m_factories.end() && registered->second)
        return registered->second();

    void* handle = openLibrary(p_libraryFile);
    if (handle == nullptr)
        return nullptr;
    // Clears any older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* symbol = dlsym(handle, p_functionName.c_str());
    if (symbol == nullptr) {
        const char* reason = dlerror();
        m_lastError = "function '" + p_functionName + "' not found in '" + p_libraryFile + "'" +
                      (reason != nullptr ? std::string(": ") + reason : std::string());
        return nullptr;
    }
    // The cast cannot be checked: the exported symbol must really have the CalcFactoryFunction
    // signature, or the call is undefined.
    const auto factory = reinterpret_cast<CalcFactoryFunction>(symbol);
    return factory();
}

void* SharedLibrary::openLibrary(const std::string& p_libraryFile)
{
    // Only successes are cached, under the name as requested, so a failed name is tried again
    // after addSearchPath; a name already opened ignores folders added later.
    const auto open = m_handles.find(p_libraryFile);
    if (open != m_handles.end())
        return open->second;
    // "sub/libx.so" is refused here, while "/opt/libx.so" and "libx.so" go on.
    if (p_libraryFile.empty() || (hasDirectoryPart(p_libraryFile) && p_libraryFile[0] != '/')) {
        m_lastError = "library file '" + p_libraryFile + "' is not a plain or absolute file name";
        return nullptr;
    }
    for (const std::string& candidate : candidateFiles(p_libraryFile)) {
        if (void* handle = tryOpen(candidate)) {
            // Drops the reasons collected from candidates that failed before this one opened.
            m_lastError.clear();
            m_handles[p_libraryFile] = handle;
            return handle;
        }
    }
    return nullptr;
}

std::vector<std::string> SharedLibrary::candidateFiles(const std::string& p_libraryFile) const
{
    if (hasDirectoryPart(p_libraryFile))
        return {p_libraryFile};
    std::vector<std::string> candidates;
    for (const std::string& directory : m_searchPaths)
        candidates.push_back(joinPath(directory, p_libraryFile));
    const std::string own = loaderDirectory();
    if (!own.empty())
        candidates.push_back(joinPath(own, p_libraryFile));
    candidates.push_back(p_libraryFile); // the system's own search
    return candidates;
}

void* SharedLibrary::tryOpen(const std::string& p_file)
{
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a calculation;
    // RTLD_LOCAL keeps the library's symbols out of the resolution of libraries loaded later.
    void* handle = dlopen(p_file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Every candidate's reason is kept: a library that exists but cannot be loaded must not
        // hide behind the "no such file" of the candidates tried after it.
        const char* reason = dlerror();
        if (!m_lastError.empty())
            m_lastError += "; ";
        m_lastError += reason != nullptr ? reason : ("cannot open '" + p_file + "'");
    }
    return handle;
}

} // namespace qor
