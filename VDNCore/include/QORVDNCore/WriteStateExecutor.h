#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{
class CameraPositionUpdaterIF;
class FileChangeManager;
class StateChangeObserver;
class VDNObject;
namespace sys
{
class AtomicFileWriter;
}

// "savestate": writes the chosen objects (the arguments, else the settings object STATE, else
// every object) as a state file: a header of two comment lines and an empty line, then each
// object as a VDN block nested in the blocks of its ancestors. Purged object types (with their
// subtrees) and purged parameters of given types are never written.
//
//   > savestate filename=FILE, mode=none|overwrite, object=NAME or PATH (repeatable)
//
// A save either leaves the new complete file or the previous file byte for byte: the text goes
// into a temporary file beside the target, which replaces the target only once it is complete
// and on the storage device (sys::AtomicFileWriter). Only then is the file change registered and
// the dirty flag of the state change observer cleared; after any error neither happens, and the
// error (file::error naming the file) fails the command text, which is rolled back.
//
// Decisions:
// - Mode "none" refuses a file that exists when the save starts; a file that appears between
//   that check and the end of the save is replaced.
// - The file is opened under its name as written (UTF-8 bytes), the name the reader opens too;
//   a Latin-1 form would name another file on a UTF-8 file system and the saved state could not
//   be read back by the name the user gave.
// - "FILE PROCESSING" is purged as well: it says which files are being read now and is created
//   by the first read, so a state file holding it would set a stale reading status in the middle
//   of a later read, and a state read back and saved again would not give the same file.
// - The stream is closed and its temporary file removed when the save ends for any reason, so a
//   failed save never blocks the next one.
//
// Not owned: the file-change manager, the state change observer and the camera position
// updater; each may be null.
class VDNCORE_EXPORT WriteStateExecutor : public ActionExecutor
{
public:
    explicit WriteStateExecutor(FileChangeManager* p_fileChangeManager = nullptr,
                                StateChangeObserver* p_stateChangeObserver = nullptr,
                                const std::string& p_fileType = "kst");
    WriteStateExecutor(const WriteStateExecutor&) = delete;
    WriteStateExecutor& operator=(const WriteStateExecutor&) = delete;
    ~WriteStateExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;
    virtual bool isValidForWriting(const VDNObject* p_object) const;

    void registerCameraPositionUpdater(CameraPositionUpdaterIF* p_updater);
    void addObjectTypeToPurge(const std::string& p_type);
    void addParameterToPurge(const std::string& p_type, const std::string& p_parameter);

    // True when p_path starts with one of p_writtenPaths followed by "/".
    static bool parentAlreadyWritten(const std::string& p_path,
                                     const std::set<std::string>& p_writtenPaths);

protected:
    // Checks the arguments, opens the file and writes the header; returns the file name and
    // fills p_objectList with the comma-separated object names.
    std::string initializeAction(const std::vector<std::string>& p_words,
                                 std::string& p_objectList);
    // Writes the listed objects (every object when the list is empty) and what they hold. The
    // root, listed by its path "/", stands for every object: it is never written itself.
    void writeStateData(const std::vector<std::string>& p_objectNames);
    void writeOneObject(const VDNObject* p_object);
    std::string validatedParameters(const VDNObject* p_object, std::size_t p_depth) const;
    // Completes the file, then registers the change and clears the dirty flag.
    void finalizeAction(const std::string& p_fileName);

private:
    struct Arguments;
    Arguments readArguments(const std::vector<std::string>& p_words) const;
    void openFile(const std::string& p_fileName, const std::string& p_mode);
    void write(const std::string& p_text);
    std::string parameterLines(const VDNObject* p_object, std::size_t p_depth) const;
    bool isPurgedParameter(const std::string& p_type, const std::string& p_name) const;

    std::set<std::string> m_validParams;
    std::set<std::string> m_validModes;
    std::unique_ptr<sys::AtomicFileWriter> m_stateStream;
    std::set<std::string> m_purgedTypes;
    std::multimap<std::string, std::string> m_purgedParams;
    FileChangeManager* m_fileChangeManager;
    CameraPositionUpdaterIF* m_cameraUpdater = nullptr;
    StateChangeObserver* m_stateChangeObserver;
    std::string m_fileType;
    std::string m_fileName; // of the save in progress, for the messages
};
} // namespace qor
