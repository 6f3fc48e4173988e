#pragma once

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORUtilities/NonCopyable.h"
#include "QORUtilities/refcnt_ptr.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{

class VDNActionHandler;
class VDNReplaceModeHandler;
class VDNDataTree;

// The parser and data model of VDN text. It keeps its own tree of objects (typed, named nodes
// with "name = value" parameters), loads VDN text into it, records every change it makes in its
// change list, hands action lines to the registered action handler, and answers reads through a
// live tree model.
//
// Syntax of loaded lines (each line trimmed; a comment runs from the first "#" outside double
// quotes and not written "\#" to the end of the line; blank and comment-only lines are ignored):
// - ">word, a, b" or "> word a, b": an action; the words go to the action handler as a RawAction
//   (see MiniVDNParser::splitAction).
// - "[&replace ]TYPE:NAME" (a ":" before any "="): opens the block of an object; type and name
//   are trimmed and may hold blanks, the name may be empty; neither may hold "/", and the type
//   may not begin with ">" or a second "&replace" (it could not be written back). Blocks nest
//   at most 1000 deep.
// - "NAME = VALUE": a parameter of the innermost open block (of the root outside any block);
//   the value may be empty; "\#" in it reads as "#" (see VDNValueText).
// - "END": closes the innermost open block.
// Anything else, an "END" with no open block, and a block left open at the end of one
// loadVDNData call throw vdn::invalid.
//
// Paths agree with the object database's: a component is TYPE alone when the name is empty, or
// when the name equals the type and the data hold the singleton definition "/RULES/SINGLETON:TYPE";
// otherwise TYPE:NAME. The root has the empty path.
//
// Recording (from recordChanges() on): a header of an object not yet in the data records
// createObject; a parameter the object does not hold records createParam, one it holds
// changeParam(new, old), also when the value stays the same. "&replace" first tells the replace
// handler the object's full path, then records the deletion of an existing object as deleteObj
// does, then createObject.
//
// Decisions:
// - An action handler returning false stops the load: loadVDNData throws vdn::error naming the
//   action. Whenever loadVDNData leaves by an exception (bad text, a false handler result, an
//   exception of a handler), it first takes back what the call itself loaded since it began, or
//   since the last clearVDNChangeList()/undo() if that came later: the data and the change list
//   are as they were, so the parser's data never hold objects the database will not receive.
//   Records and data changes made before the failing line by nested calls that were committed
//   (cleared) stay.
// - An action line with no action handler registered throws vdn::error.
// - undo() reverts the data to their state at the last clearVDNChangeList() or undo() (a journal
//   of data changes is kept whether or not recording is on) and drops the records made since.
//   When an action handler's undo() takes back blocks that the running load still has open,
//   the load creates them again (recorded as createObject, outermost first) and goes on: the
//   lines after the action load as what was loaded afterwards. A block that a handler removed
//   with deleteObj fails the load with vdn::error instead.
// - Validation (enableValidation(true)): objects outside "/RULES" whose type has no definition
//   "/RULES/OBJECT:TYPE" or "/RULES/SINGLETON:TYPE" are refused with vdn::invalid when they are
//   created, and validateVDNData() checks the objects created before validation was switched on.
// - readLibraries() reads the files set with setLibraryFiles(), in order (none set: nothing);
//   readNamedLibraries(a, b) reads file a, then file b, skipping an empty name. Continuations
//   (a "\" at the end of a line) are joined and comments removed. An unreadable file throws
//   file::error, a file with bad text vdn::invalid; either way nothing of that file stays, while
//   files read before it do.
// - Read queries of the tree model on a path that names no object answer "nothing" (false, no
//   children, no parameters); reading the value of a missing parameter throws vdn::error.
//
// Re-entrance: handlers may load further text into the same VDNAPI, clear its change list,
// deleteObj, undo and apply records through a VDNAPIUpdateProcessor while a load is running;
// every load keeps its own copy of the lines (loadVDNLines: the caller's) and its own block stack
// and looks objects up by path after each callback.
class VDNAPI : private NonCopyable
{
public:
    VDNAPI();
    virtual ~VDNAPI();

    // Loading and recording.
    void loadVDNData(const std::vector<std::string>& p_lines);
    // The same load from lines it does not copy: they must stay valid and unchanged until it
    // returns (a host's text read in place).
    void loadVDNLines(const std::vector<std::string_view>& p_lines);
    // Lines classified ahead (a pre-parser's); the same conditions on the views.
    void loadVDNLines(const std::vector<MiniVDNParser::ReadLine>& p_lines);
    // Lines read as the parser asks for them, each valid until the next is asked for.
    void loadVDNLines(MiniVDNParser::LineSource& p_lines);
    void recordChanges(bool p_record = true);
    bool isRecordingChanges() const { return m_recording; }
    const VDNChangeList& getVDNChangeList() const { return m_changeList; }
    void clearVDNChangeList();
    // The change list as it is, moved out, followed by clearVDNChangeList().
    VDNChangeList takeVDNChangeList();
    // takeVDNChangeList for changes that are handed over to be applied elsewhere (the database):
    // the data's journal of them is kept apart until settleHandedOver says whether they were
    // applied. When they were not, the data take them back exactly, as the journal has them,
    // which needs no memory (a replay of their inverses would, just when memory may have run
    // out). false when that could not be done: the journal was reset since (a nested text's
    // clear, take or undo) or taking them back failed; the caller then reverts them itself.
    VDNChangeList handOverVDNChangeList();
    bool settleHandedOver(bool p_applied);
    // Hands back a list that takeVDNChangeList gave, once replayed: its storage serves the next
    // records (an update after every block would otherwise regrow the list each time).
    void recycleVDNChangeList(VDNChangeList&& p_spent);

    void registerDefaultActionHandler(VDNActionHandler* p_handler);
    void registerReplaceModeHandler(VDNReplaceModeHandler* p_handler);

    // Libraries (the RULES definition and other VDN read at start-up).
    void setLibraryFiles(const std::vector<std::string>& p_files);
    void readLibraries();
    void readNamedLibraries(const std::string& p_firstFile, const std::string& p_secondFile);

    // Validation against "/RULES".
    void enableValidation(bool p_enable);
    bool isValidationEnabled() const { return m_validation; }
    void validateVDNData();

    // Data.
    bool doesPathExist(const std::string& p_path) const;
    // The tree model's getParameterNames for the path text, as VDNPath reads it, without
    // building a VDNPath when the text is already a full path: replaces p_out with the names of
    // the object's parameters in the data's order (reusing p_out's strings); false and p_out
    // empty when the path names no object.
    bool getParameterNames(const std::string& p_path, std::vector<std::string>& p_out) const;
    // The same names as views into the data, valid until the data change next. p_fullPath: the
    // caller knows the text to be a full path already (VDNPath::splitFullPath would take it).
    bool getParameterNames(const std::string& p_path, std::vector<std::string_view>& p_out,
                           bool p_fullPath = false) const;
    // The same for a full path whose pathHash the caller has taken already.
    bool getParameterNamesOfFullPath(const std::string& p_path, std::size_t p_hash,
                                     std::vector<std::string_view>& p_out) const;
    // Records, children before parents, deleteParam for every parameter and deleteObject for
    // every object of the subtree, and removes it from the data. vdn::error when the path names
    // no object (or the root).
    void deleteObj(const std::string& p_path);
    // The data as indented blocks ("TYPE:NAME", "  name = value", "END"); parameters of the root
    // come first. Loaded again, the lines give the same data.
    std::vector<std::string> getExpandedVDN() const;
    // A live read view of the data; it stays valid (and keeps the data) after this API is gone.
    refcnt_ptr<TreeAndLeafReadModel> getTreeModel() const;
    void undo();

    // Direct changes, as VDNAPIUpdateProcessor applies them (forgiving: missing ancestors are
    // created, absent things are not an error). p_record: also append to the change list when
    // recording.
    void applyCreateObject(const std::string& p_path, bool p_record);
    void applyDeleteObject(const std::string& p_path, bool p_record);
    // The same for a path whose pathHash the caller has taken already.
    void applyDeleteObject(const std::string& p_path, std::size_t p_hash, bool p_record);
    // Readies a find of the object at a path in the data, for a caller that asks for many
    // paths in turn (getParameterNames, applyDeleteObject) and tells each a few calls ahead:
    // stage 0, then 1, then 2, as ObjectDB::prefetchLookup takes them; p_hash is pathHash of
    // the path. Changes nothing.
    void prefetchPath(std::size_t p_hash, int p_stage) const;
    static std::size_t pathHash(const std::string& p_path);
    void applySetParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_value, bool p_record);
    void applyDeleteParam(const std::string& p_path, const std::string& p_name, bool p_record);

    // Number of objects in the data, the root not counted.
    std::size_t objectCount() const;

private:
    class Loader;
    friend class Loader;

    // Where a load began, to take back what it did if it fails.
    struct Mark
    {
        std::size_t journalGeneration;
        std::size_t journalSize;
        std::size_t changeListSize;
    };
    Mark currentMark() const;
    void rollBackTo(const Mark& p_mark);
    template <class Lines> void loadLines(Lines& p_lines);
    void resetJournal();
    VDNChangeList* recordingList(bool p_record);
    void checkType(std::string_view p_type, std::string_view p_path) const;
    // p_hash: the hash of p_path in the data's index.
    void createMissing(std::string_view p_path, bool p_record, std::size_t p_hash);
    void readLibraryFile(const std::string& p_file);

    std::shared_ptr<VDNDataTree> m_data;
    VDNChangeList m_changeList;
    std::size_t m_changeListAtReset = 0; // change-list size at the last journal reset
    std::size_t m_undos = 0;             // undo() calls, so a running load sees one happened
    std::size_t m_handedOver = 0;        // the journal generation handOverVDNChangeList began
    bool m_recording = false;
    bool m_validation = false;
    bool m_dataValidated = true;
    VDNActionHandler* m_actionHandler = nullptr;
    VDNReplaceModeHandler* m_replaceHandler = nullptr;
    std::vector<std::string> m_libraryFiles;
};

} // namespace qor
