#include "QORVDNAPI/VDNAPI.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/FileSystem.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"
#include "QORVDNAPI/VDNActionHandler.h"
#include "QORVDNAPI/VDNReplaceModeHandler.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"
#include "VDNAPITreeModel.h"
#include "VDNDataTree.h"

#include <algorithm>

namespace qor
{

namespace
{
const char* const s_className = "VDNAPI";

// Deeper nesting than any real VDN; it bounds the recursion of the tree walks.
const std::size_t s_maxDepth = 1000;

// A load makes at most one record per line (but for "&replace" and blocks made again after an
// undo), so room for as many records as it has lines, up to this many, is made when it begins:
// the records of a text of a few thousand objects are then never moved. A larger text grows
// its list as it goes.
const std::size_t s_mostRecordsReserved = 65536;

using Node = VDNDataTree::Node;

// Records the deletion of a subtree so that replaying the records in reverse rebuilds it:
// children before their parent, then the node's parameters, then the node. Children and
// parameters go last first, so that the reverse replay makes them again in their order.
void recordSubtreeDeletion(const Node& p_node, VDNChangeList& p_list)
{
    for (auto child = p_node.children.rbegin(); child != p_node.children.rend(); ++child)
        recordSubtreeDeletion(*child, p_list);
    for (auto param = p_node.params.rbegin(); param != p_node.params.rend(); ++param)
        p_list.deleteParam(p_node.path, param->first, param->second);
    p_list.deleteObject(p_node.path);
}

void expandNode(const Node& p_node, const std::string& p_indent, std::vector<std::string>& p_out)
{
    const std::string inner = p_indent + "  ";
    const std::string_view name = p_node.name();
    std::string header = p_indent + p_node.type.str() + ":";
    if (!name.empty())
        header.append(1, ' ').append(name);
    p_out.push_back(std::move(header));
    for (const auto& param : p_node.params)
        p_out.push_back(inner + MiniVDNParser::parameterLine(param.first, param.second.str()));
    for (const auto& child : p_node.children)
        expandNode(child, inner, p_out);
    p_out.push_back(p_indent + "END");
}

std::string_view trimmed(std::string_view p_text)
{
    while (!p_text.empty() && StringUtilities::isWhitespace(p_text.front()))
        p_text.remove_prefix(1);
    while (!p_text.empty() && StringUtilities::isWhitespace(p_text.back()))
        p_text.remove_suffix(1);
    return p_text;
}

// The parent path and last component of an absolute path ("/A:x/B" gives "/A:x" and "B"), the
// type and name trimmed; views of p_path.
struct LastComponent
{
    std::string_view parent;
    std::string_view type;
    std::string_view name;
};

bool splitLastComponent(std::string_view p_path, LastComponent& p_out)
{
    const std::size_t slash = p_path.rfind('/');
    if (p_path.empty() || p_path[0] != '/' || slash == std::string_view::npos)
        return false;
    p_out.parent = p_path.substr(0, slash);
    const std::string_view component = p_path.substr(slash + 1);
    const std::size_t colon = component.find(':');
    p_out.type = trimmed(component.substr(0, colon));
    p_out.name =
        colon == std::string_view::npos ? std::string_view() : trimmed(component.substr(colon + 1));
    return !p_out.type.empty();
}
} // namespace

// One call of loadVDNData: applies the callbacks of the line parser to the data. Its state (the
// lines, inherited from MiniVDNParser, and the block stack of paths) is its own, so nested loads
// from inside a handler do not disturb it; the current node is looked up again whenever nodes may
// have left the data.
class VDNAPI::Loader : public MiniVDNParser
{
public:
    Loader(VDNAPI& p_api, const std::vector<std::string>& p_lines)
        : MiniVDNParser(p_lines), m_api(p_api), m_data(*p_api.m_data), m_undos(p_api.m_undos)
    {
    }

    explicit Loader(VDNAPI& p_api) : m_api(p_api), m_data(*p_api.m_data), m_undos(p_api.m_undos) {}

protected:
    void newObject(const std::string& p_type, const std::string& p_name) override
    {
        openBlock(p_type, p_name, false);
    }

    void newReplaceObject(const std::string& p_type, const std::string& p_name) override
    {
        openBlock(p_type, p_name, true);
    }

    void newParameter(const std::string& p_name, const std::string& p_value) override
    {
        newParameterView(p_name, p_value);
    }

    // The records take the name and value from the data, which holds the only copy made of them.
    void newParameterView(std::string_view p_name, std::string_view p_value) override
    {
        Node& node = currentNode();
        std::string oldValue;
        std::size_t index = 0;
        const bool existed = m_data.setParam(node, p_name, p_value, &oldValue, &index);
        if (VDNChangeList* list = m_api.recordingList(true)) {
            const auto& param = node.params[index];
            if (existed)
                list->changeParam(node.path, param.first, param.second, std::move(oldValue));
            else
                list->createParam(node.path, param.first, param.second);
        }
    }

    void endObject() override
    {
        --m_depth;
        m_nodes.pop_back();
        m_current = nullptr;
        if (!m_nodes.empty())
            keepCurrent(m_nodes.back().node, m_nodes.back().removals);
    }

    void newAction(const std::string& p_line) override
    {
        // The update a command text puts after its blocks needs no splitting: its words are known.
        static const RawAction s_update("update", {});
        const bool update = std::string_view(p_line) == "> update";
        if (!update)
            splitAction(p_line, m_words);
        // The words are handed over, not copied, and taken back for the next action line.
        RawAction split = update ? RawAction() : RawAction::fromWords(std::move(m_words));
        const RawAction& action = update ? s_update : split;
        if (!m_api.m_actionHandler)
            throw vdn::error(s_className, "loadVDNData",
                             SystemMsg("No action handler is registered for the action '%1'.")
                                 .addArg(action.getName()),
                             errtype::error);
        m_current = nullptr;
        if (!m_api.m_actionHandler->handleAction(action))
            throw vdn::error(s_className, "loadVDNData",
                             UserMsg("Action '%1' failed; the VDN after it was not loaded.")
                                 .addArg(action.getName()),
                             errtype::error);
        if (!update)
            m_words = split.takeWords();
    }

private:
    const std::string& parentPath() const
    {
        static const std::string s_root;
        return m_depth == 0 ? s_root : m_paths[m_depth - 1];
    }

    Node& lookUp(const std::string& p_path)
    {
        Node* node = m_data.find(p_path);
        if (!node)
            throw vdn::error(
                s_className, "loadVDNData",
                SystemMsg("Object '%1' was removed while its block was loaded.").addArg(p_path),
                errtype::error);
        return *node;
    }

    // A node found while no node had left the data since p_removals is still in it; after an
    // undo the blocks must be checked first (currentNode).
    void keepCurrent(Node* p_node, std::size_t p_removals)
    {
        if (p_removals != m_data.removalCount() || m_undos != m_api.m_undos)
            return;
        m_current = p_node;
        m_removals = p_removals;
    }

    // The innermost open block's node, cached until a callback or a removal may have changed
    // the data.
    Node& currentNode()
    {
        if (!m_current || m_removals != m_data.removalCount()) {
            if (m_undos != m_api.m_undos)
                reopenBlocks();
            m_current = &lookUp(parentPath());
            m_removals = m_data.removalCount();
        }
        return *m_current;
    }

    // After a callback's undo(): the open blocks it took back are created again, outermost
    // first, so that the lines after the action load into them as loaded afterwards.
    void reopenBlocks()
    {
        m_undos = m_api.m_undos;
        const auto& blocks = openBlocks(); // aligned with m_paths (one more inside openBlock)
        for (std::size_t i = 0; i < m_depth; ++i)
            if (!m_data.find(m_paths[i]))
                createObject(lookUp(i == 0 ? std::string() : m_paths[i - 1]), blocks[i].first,
                             blocks[i].second, m_paths[i]);
    }

    Node* createObject(Node& p_parent, const std::string& p_type, const std::string& p_name,
                       const std::string& p_path)
    {
        return createObject(p_parent, p_type, p_name, p_path, VDNDataTree::hashOf(p_path));
    }

    Node* createObject(Node& p_parent, const std::string& p_type, const std::string& p_name,
                       const std::string& p_path, std::size_t p_hash)
    {
        m_api.checkType(p_type, p_path);
        Node* created = m_data.createNode(p_parent, p_type, p_name, p_path, p_hash);
        if (VDNChangeList* list = m_api.recordingList(true))
            list->createObject(created->path);
        return created;
    }

    void openBlock(const std::string& p_type, const std::string& p_name, bool p_replace)
    {
        if (m_depth >= s_maxDepth)
            throw vdn::invalid(s_className, "loadVDNData",
                               SystemMsg("VDN blocks are nested deeper than %1 levels.")
                                   .addArg(static_cast<std::uint64_t>(s_maxDepth)),
                               errtype::error);
        Node& parent = currentNode();
        if (m_depth == m_paths.size())
            m_paths.emplace_back();
        std::string& path = m_paths[m_depth];
        m_data.childPath(parent, p_type, p_name, path);
        if (p_replace)
            replaceExisting(path);
        std::size_t hash = 0;
        Node* node = m_data.find(path, hash);
        if (!node)
            node = createObject(currentNode(), p_type, p_name, path, hash);
        ++m_depth;
        m_current = nullptr;
        m_nodes.push_back({node, m_data.removalCount()});
        keepCurrent(node, m_nodes.back().removals);
    }

    void replaceExisting(const std::string& p_path)
    {
        m_current = nullptr;
        if (m_api.m_replaceHandler)
            m_api.m_replaceHandler->addReplacedObject(p_path);
        m_api.applyDeleteObject(p_path, true);
    }

    VDNAPI& m_api;
    VDNDataTree& m_data;
    // The words of the last action line, their storage kept from action to action.
    std::vector<std::string> m_words;
    // The paths of the open blocks, the first m_depth; the strings beyond are kept for the
    // next blocks, so that a path is built without allocating once a block of its depth ran.
    std::vector<std::string> m_paths;
    std::size_t m_depth = 0;
    // The node of each open block as found when it was opened, and the removal count then.
    struct OpenNode
    {
        Node* node;
        std::size_t removals;
    };
    std::vector<OpenNode> m_nodes;
    Node* m_current = nullptr;
    std::size_t m_removals = 0;
    std::size_t m_undos = 0;
};

VDNAPI::VDNAPI() : m_data(std::make_shared<VDNDataTree>()), m_changeList("VDNAPI") {}

VDNAPI::~VDNAPI() = default;

void VDNAPI::loadVDNData(const std::vector<std::string>& p_lines)
{
    const Mark mark = currentMark();
    try {
        Loader loader(*this, p_lines);
        loader.parse();
    } catch (...) {
        rollBackTo(mark);
        throw;
    }
}

template <class Lines> void VDNAPI::loadLines(Lines& p_lines)
{
    if (m_recording)
        m_changeList.reserveMore(std::min(p_lines.size(), s_mostRecordsReserved));
    const Mark mark = currentMark();
    try {
        Loader loader(*this);
        loader.parseLines(p_lines);
    } catch (...) {
        rollBackTo(mark);
        throw;
    }
}

void VDNAPI::loadVDNLines(const std::vector<std::string_view>& p_lines)
{
    loadLines(p_lines);
}

void VDNAPI::loadVDNLines(const std::vector<MiniVDNParser::ReadLine>& p_lines)
{
    loadLines(p_lines);
}

void VDNAPI::loadVDNLines(MiniVDNParser::LineSource& p_lines)
{
    loadLines(p_lines);
}

VDNAPI::Mark VDNAPI::currentMark() const
{
    return {m_data->journalGeneration(), m_data->markJournal(), m_changeList.size()};
}

void VDNAPI::rollBackTo(const Mark& p_mark)
{
    // When the journal was reset during the load (a clear or an undo from a handler), what
    // came before the reset was committed; only what followed it is taken back.
    const bool sameGeneration = p_mark.journalGeneration == m_data->journalGeneration();
    m_data->revertJournalTo(sameGeneration ? p_mark.journalSize : 0);
    m_changeList.truncate(sameGeneration ? p_mark.changeListSize : m_changeListAtReset);
}

void VDNAPI::resetJournal()
{
    m_data->resetJournal();
    m_changeListAtReset = m_changeList.size();
}

void VDNAPI::recordChanges(bool p_record)
{
    m_recording = p_record;
}

void VDNAPI::clearVDNChangeList()
{
    m_changeList.clear();
    resetJournal();
}

VDNChangeList VDNAPI::takeVDNChangeList()
{
    VDNChangeList taken = m_changeList.takeRecords();
    resetJournal();
    return taken;
}

VDNChangeList VDNAPI::handOverVDNChangeList()
{
    VDNChangeList taken = m_changeList.takeRecords();
    m_handedOver = m_data->setJournalAside();
    m_changeListAtReset = m_changeList.size();
    return taken;
}

bool VDNAPI::settleHandedOver(bool p_applied)
{
    if (p_applied) {
        m_data->dropJournalAside();
        return true;
    }
    try {
        if (!m_data->revertJournalAside(m_handedOver))
            return false;
    } catch (...) {
        return false;
    }
    // As clearVDNChangeList after a revert: the failing load must not take anything back again.
    m_changeList.clear();
    m_changeListAtReset = 0;
    return true;
}

void VDNAPI::recycleVDNChangeList(VDNChangeList&& p_spent)
{
    m_changeList.reuseStorage(std::move(p_spent));
}

VDNChangeList* VDNAPI::recordingList(bool p_record)
{
    return m_recording && p_record ? &m_changeList : nullptr;
}

void VDNAPI::registerDefaultActionHandler(VDNActionHandler* p_handler)
{
    m_actionHandler = p_handler;
}

void VDNAPI::registerReplaceModeHandler(VDNReplaceModeHandler* p_handler)
{
    m_replaceHandler = p_handler;
}

void VDNAPI::setLibraryFiles(const std::vector<std::string>& p_files)
{
    m_libraryFiles = p_files;
}

void VDNAPI::readLibraries()
{
    for (const std::string& file : m_libraryFiles)
        readLibraryFile(file);
}

void VDNAPI::readNamedLibraries(const std::string& p_firstFile, const std::string& p_secondFile)
{
    for (const std::string* file : {&p_firstFile, &p_secondFile})
        if (!file->empty())
            readLibraryFile(*file);
}

void VDNAPI::readLibraryFile(const std::string& p_file)
{
    std::vector<std::string> lines;
    try {
        lines = sys::FileSystem::instance().readLines(p_file);
    } catch (const file::error& error) {
        throw file::error(s_className, "readLibraries",
                          SystemMsg("Unable to read VDN library file '%1': %2")
                              .addArg(p_file)
                              .addArg(error.getMessage()),
                          errtype::error);
    }
    lines = StringUtilities::removeContinuation(lines);
    for (std::string& line : lines)
        line = MiniVDNParser::stripComment(line);
    loadVDNData(lines);
}

void VDNAPI::enableValidation(bool p_enable)
{
    if (p_enable && !m_validation)
        m_dataValidated = false;
    m_validation = p_enable;
}

void VDNAPI::checkType(std::string_view p_type, std::string_view p_path) const
{
    if (m_validation && !VDNDataTree::isInRules(p_path) && !m_data->isTypeDefined(p_type))
        throw vdn::invalid(s_className, "validateVDNData",
                           UserMsg("Object type '%1' of '%2' is not defined in the rules.")
                               .addArg(std::string(p_type))
                               .addArg(std::string(p_path)),
                           errtype::error);
}

void VDNAPI::validateVDNData()
{
    if (!m_validation || m_dataValidated)
        return;
    // Objects created while validation is on were checked when they were made; this catches
    // those that came before it was switched on.
    std::vector<const Node*> pending{m_data->root()};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children) {
            checkType(child.type.str(), child.path.str());
            pending.push_back(&child);
        }
    }
    m_dataValidated = true;
}

bool VDNAPI::doesPathExist(const std::string& p_path) const
{
    return m_data->find(p_path) != nullptr;
}

namespace
{
// The node of the path text as VDNPath reads it, without building a VDNPath when the text is a
// full path already.
const VDNDataTree::Node* nodeOfPath(const VDNDataTree& p_data, const std::string& p_path)
{
    std::string_view parent;
    std::string_view type;
    std::string_view name;
    return VDNPath::splitFullPath(p_path, parent, type, name)
               ? p_data.find(p_path)
               : p_data.find(VDNPath(p_path).getFullPath());
}

template <typename Name>
bool parameterNamesOf(const VDNDataTree::Node* p_node, std::vector<Name>& p_out)
{
    if (!p_node) {
        p_out.clear();
        return false;
    }
    p_out.resize(p_node->params.size());
    for (std::size_t i = 0; i < p_out.size(); ++i)
        p_out[i] = p_node->params[i].first.str();
    return true;
}
} // namespace

bool VDNAPI::getParameterNames(const std::string& p_path, std::vector<std::string>& p_out) const
{
    return parameterNamesOf(nodeOfPath(*m_data, p_path), p_out);
}

bool VDNAPI::getParameterNames(const std::string& p_path, std::vector<std::string_view>& p_out,
                               bool p_fullPath) const
{
    return parameterNamesOf(p_fullPath ? m_data->find(p_path) : nodeOfPath(*m_data, p_path), p_out);
}

bool VDNAPI::getParameterNamesOfFullPath(const std::string& p_path, std::size_t p_hash,
                                         std::vector<std::string_view>& p_out) const
{
    return parameterNamesOf(m_data->findHashed(p_path, p_hash), p_out);
}

void VDNAPI::deleteObj(const std::string& p_path)
{
    const Node* node = p_path.empty() ? nullptr : m_data->find(p_path);
    if (!node)
        throw vdn::error(s_className, "deleteObj",
                         SystemMsg("Object '%1' does not exist.").addArg(p_path), errtype::error);
    applyDeleteObject(p_path, true);
}

std::vector<std::string> VDNAPI::getExpandedVDN() const
{
    std::vector<std::string> lines;
    const Node& root = *m_data->root();
    for (const auto& param : root.params)
        lines.push_back(MiniVDNParser::parameterLine(param.first, param.second.str()));
    for (const auto& child : root.children)
        expandNode(child, "", lines);
    return lines;
}

refcnt_ptr<TreeAndLeafReadModel> VDNAPI::getTreeModel() const
{
    return refcnt_ptr<TreeAndLeafReadModel>(new VDNAPITreeModel(m_data));
}

void VDNAPI::undo()
{
    ++m_undos;
    m_data->revertJournalTo(0);
    m_changeList.truncate(m_changeListAtReset);
    resetJournal();
}

void VDNAPI::applyCreateObject(const std::string& p_path, bool p_record)
{
    std::size_t hash = 0;
    if (!m_data->findRecent(p_path, hash))
        createMissing(p_path, p_record, hash);
}

// Creates the object at p_path, which is not in the data, and its missing ancestors, outermost
// first.
void VDNAPI::createMissing(std::string_view p_path, bool p_record, std::size_t p_hash)
{
    LastComponent last;
    if (!splitLastComponent(p_path, last))
        throw vdn::error(s_className, "applyCreateObject",
                         SystemMsg("Invalid object path '%1'.").addArg(std::string(p_path)),
                         errtype::error);
    std::size_t parentHash = 0;
    Node* parent = m_data->findRecent(last.parent, parentHash);
    if (!parent) {
        createMissing(last.parent, p_record, parentHash);
        parent = m_data->findRecent(last.parent);
    }
    checkType(last.type, p_path);
    const Node* created = m_data->createNode(*parent, last.type, last.name, p_path, p_hash);
    if (VDNChangeList* list = recordingList(p_record))
        list->createObject(created->path);
}

void VDNAPI::prefetchPath(std::size_t p_hash, int p_stage) const
{
    m_data->prefetch(p_hash, p_stage);
}

std::size_t VDNAPI::pathHash(const std::string& p_path)
{
    return VDNDataTree::hashOf(p_path);
}

void VDNAPI::applyDeleteObject(const std::string& p_path, bool p_record)
{
    applyDeleteObject(p_path, VDNDataTree::hashOf(p_path), p_record);
}

void VDNAPI::applyDeleteObject(const std::string& p_path, std::size_t p_hash, bool p_record)
{
    Node* node = p_path.empty() ? nullptr : m_data->findHashed(p_path, p_hash);
    if (!node)
        return;
    if (VDNChangeList* list = recordingList(p_record))
        recordSubtreeDeletion(*node, *list);
    m_data->removeNode(*node);
}

void VDNAPI::applySetParam(const std::string& p_path, const std::string& p_name,
                           const std::string& p_value, bool p_record)
{
    std::size_t hash = 0;
    Node* node = m_data->findRecent(p_path, hash);
    if (!node) {
        createMissing(p_path, p_record, hash);
        node = m_data->findRecent(p_path); // the node just made
    }
    VDNChangeList* list = recordingList(p_record);
    std::string oldValue;
    std::size_t index = 0;
    const bool existed =
        m_data->setParam(*node, p_name, p_value, list ? &oldValue : nullptr, &index);
    if (list) {
        const auto& param = node->params[index];
        if (existed)
            list->changeParam(node->path, param.first, param.second, std::move(oldValue));
        else
            list->createParam(node->path, param.first, param.second);
    }
}

void VDNAPI::applyDeleteParam(const std::string& p_path, const std::string& p_name, bool p_record)
{
    Node* node = m_data->findRecent(p_path);
    if (!node)
        return;
    const std::size_t index = node->paramIndex(p_name);
    if (index >= node->params.size())
        return;
    if (VDNChangeList* list = recordingList(p_record))
        list->deleteParam(node->path, node->params[index].first, node->params[index].second);
    m_data->removeParamAt(*node, index);
}

std::size_t VDNAPI::objectCount() const
{
    return m_data->nodeCount();
}

} // namespace qor
