#pragma once

#include "QORVDNCore/VDNCoreExport.h"
#include "QORVDNCore/VDNFileReadExecutor.h"

#include <set>
#include <string>
#include <vector>

namespace qor
{
class FileChangeManager;

// "readstate": loads a state file written by "savestate" back into the database.
//
//   > readstate filename=FILE, mode=overwrite|append, load=true|false   (names and modes in any
//                                                                         case)
//
// Defaults come from the settings object STATE, else from the STATE type's defaults in the
// RULES. "overwrite" first deletes every object of the category "deletable". Then the file's
// top-level blocks are judged one by one, in this order: a block without a name is kept; a block
// of a results-defined type is kept only when an object of that name and type exists; a block
// whose name no object has is kept; a block whose name belongs to an object of a results-defined
// type is dropped; one whose name and type match an object is kept; otherwise that other object
// is deleted and the block kept. Lines between blocks go with the block that follows them; lines
// after the last complete block are dropped. The kept blocks are processed as one nested text,
// and STATE (when it exists) is set to the file actually read, the mode and the load flag. The
// whole read, deletions included, is one undo step of the text that asked for it.
//
// Decisions:
// - Objects are deleted through the delete command with their paths as its words, never through
//   a command text built from names: a name read from a file that holds "," would otherwise name
//   further objects to delete.
// - The file is registered with the file-change manager as read only once its blocks were
//   applied: a read that failed, and was rolled back, registers nothing.
// - Before the first read the mode is empty and both flags are false.
//
// The file-change manager is not owned and may be null.
class VDNCORE_EXPORT ReadStateExecutor : public VDNFileReadExecutor
{
public:
    explicit ReadStateExecutor(FileChangeManager* p_fileChangeManager = nullptr,
                               bool p_keepCatchMode = true);
    ReadStateExecutor(const ReadStateExecutor&) = default;
    ReadStateExecutor& operator=(const ReadStateExecutor&) = default;
    ~ReadStateExecutor() override;

    // "Overwrite" or "Append" of the last read.
    const std::string& getReadStateMode() const { return m_readStateMode; }
    bool isLoadModeSet() const { return m_loadData; }

    void addValidParam(const std::string& p_name);
    const std::set<std::string>& resObjectTypeSet() const { return m_resObjectTypes; }
    bool isResDefinedObject(const TypeAndName& p_object) const;

protected:
    void validateAction(const std::vector<std::string>& p_words) override;
    std::string processParams(const std::vector<std::string>& p_words) override;
    void processContents(std::vector<std::string>& p_lines,
                         const std::vector<std::string>& p_words) override;
    virtual void loadStateData(const std::vector<std::string>& p_lines);
    // Hooks for hosts; empty here. componentProcessing may change the lines and append VDN text
    // to p_extraText, which is processed with the update of STATE.
    virtual void componentProcessing(std::vector<std::string>& p_lines, std::string& p_extraText,
                                     const std::vector<std::string>& p_words);
    virtual void endActions();
    void clearStateForOverwrite();

private:
    void readDefaults(std::string& p_fileName);
    bool keepBlock(const std::vector<std::string>& p_block) const;
    void updateStateObject(const std::string& p_extraText) const;

    std::set<std::string> m_validParams;
    std::set<std::string> m_validModes;
    std::set<std::string> m_resObjectTypes;
    FileChangeManager* m_fileChangeManager;
    std::string m_readStateMode;
    bool m_loadData = false;
    bool m_statePresent = false;
};
} // namespace qor
