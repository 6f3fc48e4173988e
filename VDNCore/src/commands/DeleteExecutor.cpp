#include "QORVDNCore/DeleteExecutor.h"

#include "QORVDNCore/DeletionProcessorIF.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "ScopeExit.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/PathUtils.h"
#include "QORUtilities/SlotCount.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace qor
{

namespace
{
const char* const CLASS_NAME = "DeleteExecutor";

// The objects to delete and their paths, found once. A path is the word that named the object
// when that word is the object's path (the words outlive the deletion), else a copy kept here:
// the objects are gone before the parser's data lose the paths.
struct Targets
{
    // Moved, never copied: a copy's paths would point into the copies of the original.
    Targets() = default;
    Targets(Targets&&) = default;
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;
    Targets& operator=(Targets&&) = delete;

    std::vector<const std::string*> paths;
    std::vector<const VDNObject*> objects;
    // Whether the path is known to be a full path (a word that was one and named its object).
    std::vector<char> fullPaths;
    // Each object's parent, read while the lookup has just brought the object in: the filter of
    // the targets reads them after all lookups, when a large database has let them go again.
    std::vector<const VDNObject*> parents;
    std::vector<std::string> copies;

    void add(const VDNObject* p_object, const std::string* p_word, std::size_t p_words,
             bool p_fullPath = false)
    {
        if (p_word == nullptr) {
            // Room for one copy per word at the first: no later copy moves one already pointed to.
            if (copies.capacity() == 0)
                copies.reserve(p_words);
            p_word = &copies.emplace_back(p_object->getPath());
        }
        paths.push_back(p_word);
        objects.push_back(p_object);
        fullPaths.push_back(p_fullPath ? 1 : 0);
        parents.push_back(p_object->getParentObject());
    }
};

// The found objects, each filed once, in one block of slots probed in turn (no allocation per
// object, as a node-based set would make).
class ObjectTable
{
public:
    explicit ObjectTable(std::size_t p_count)
        : m_slots(slotCountFor(p_count), nullptr), m_mask(m_slots.size() - 1)
    {
    }

    // Files p_object unless it is filed already; true when it was not.
    bool file(const VDNObject* p_object)
    {
        const VDNObject*& slot = m_slots[slotOf(p_object)];
        if (slot != nullptr)
            return false;
        slot = p_object;
        return true;
    }
    bool contains(const VDNObject* p_object) const { return m_slots[slotOf(p_object)] != nullptr; }

private:
    std::size_t slotOf(const VDNObject* p_object) const
    {
        // Objects lie at least 16 bytes apart: the low bits say nothing; the multiplication
        // spreads the others over the whole word, whose top bits pick the start.
        const auto bits = reinterpret_cast<std::uintptr_t>(p_object) >> 4;
        std::size_t index = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & m_mask;
        while (m_slots[index] != nullptr && m_slots[index] != p_object)
            index = (index + 1) & m_mask;
        return index;
    }

    std::vector<const VDNObject*> m_slots;
    std::size_t m_mask = 0;
};

// Which of the found objects the deletion takes: the first finding of each, unless one of its
// ancestors was found too (its subtree goes with that one). This is the filter of their paths
// (PathUtils::keptByChildFilter) read off the objects: an object's path is its parent's with its
// own component added, so a listed ancestor by path is one by parent, and two findings of one
// object are two of one path. Asking the parents costs no hash of a text and no second check
// of each path's form. The root is no path's ancestor there and none here either. p_parents
// holds each object's parent.
std::vector<bool> keptTargets(const std::vector<const VDNObject*>& p_objects,
                              const std::vector<const VDNObject*>& p_parents,
                              const VDNObject* p_root)
{
    ObjectTable found(p_objects.size());
    std::vector<bool> keep(p_objects.size());
    for (std::size_t i = 0; i < p_objects.size(); ++i)
        keep[i] = found.file(p_objects[i]);
    for (std::size_t i = 0; i < p_objects.size(); ++i) {
        if (!keep[i])
            continue;
        for (const VDNObject* up = p_parents[i]; up != nullptr && up != p_root;) {
            if (found.contains(up)) {
                keep[i] = false;
                break;
            }
            const VDNObject* next = up->getParentObject();
            up = next != up ? next : nullptr; // a top object's parent is the root, or itself
        }
    }
    return keep;
}

// Readies the lookups of a run of items a few items ahead of each, in the stages of
// ObjectDB::prefetchLookup and VDNAPI::prefetchPath: in a large database every step of a
// lookup waits on memory the step before found, while the items are known in advance. Each
// item's hash is taken once (p_hash(item, hash) says whether it has one) and given to
// p_prefetch(hash, stage) at each stage.
template <typename Hash, typename Prefetch> class LookupReadier
{
public:
    LookupReadier(std::size_t p_count, Hash p_hash, Prefetch p_prefetch)
        : m_count(p_count), m_hash(p_hash), m_prefetch(p_prefetch)
    {
    }

    // The hash of the item, taken now unless a stage took it.
    std::size_t hashOf(std::size_t p_item)
    {
        const Slot& slot = m_slots[p_item % s_slots];
        std::size_t hash = 0;
        if (slot.item == p_item && slot.valid)
            return slot.hash;
        m_hash(p_item, hash);
        return hash;
    }

    // Called before the lookup of item p_at, for every item in turn.
    void ready(std::size_t p_at)
    {
        for (int stage = 0; stage < 3; ++stage) {
            const std::size_t item = p_at + s_ahead[stage];
            if (item >= m_count)
                continue;
            Slot& slot = m_slots[item % s_slots];
            if (slot.item != item) {
                slot.item = item;
                slot.valid = m_hash(item, slot.hash);
            }
            if (slot.valid)
                m_prefetch(slot.hash, stage);
        }
    }

private:
    // How many items ahead each stage is asked for: far enough for the memory to arrive while
    // the items between are handled, near enough for it to be there still.
    static constexpr std::size_t s_ahead[] = {12, 8, 4};
    static constexpr std::size_t s_slots = 16; // more than the farthest stage ahead

    struct Slot
    {
        std::size_t item = static_cast<std::size_t>(-1);
        std::size_t hash = 0;
        bool valid = false;
    };

    std::size_t m_count;
    Hash m_hash;
    Prefetch m_prefetch;
    std::array<Slot, s_slots> m_slots{};
};

template <typename Hash, typename Prefetch>
LookupReadier<Hash, Prefetch> lookupReadier(std::size_t p_count, Hash p_hash, Prefetch p_prefetch)
{
    return LookupReadier<Hash, Prefetch>(p_count, p_hash, p_prefetch);
}

// The objects the words name, in order, without those lying below another of them and without
// repeats; words that find nothing are dropped.
template <typename Word> Targets resolveTargets(Word p_begin, Word p_end)
{
    ObjectDB* db = ObjectDB::instance();
    const auto words = static_cast<std::size_t>(p_end - p_begin);
    Targets found;
    found.paths.reserve(words);
    found.objects.reserve(words);
    found.fullPaths.reserve(words);
    found.parents.reserve(words);
    auto readier = lookupReadier(
        words,
        [p_begin](std::size_t p_item, std::size_t& p_hash) {
            const std::string& word = *(p_begin + static_cast<std::ptrdiff_t>(p_item));
            if (word.empty() || word[0] != '/')
                return false;
            p_hash = ObjectDB::lookupHash(word);
            return true;
        },
        [db](std::size_t p_hash, int p_stage) { db->prefetchLookup(p_hash, p_stage); });
    for (Word word = p_begin; word != p_end; ++word) {
        readier.ready(static_cast<std::size_t>(word - p_begin));
        const std::string& name = *word;
        if (name.empty())
            continue;
        if (name[0] != '/') {
            if (const VDNObject* object = db->getObjectByName(name))
                found.add(object, nullptr, words);
            continue;
        }
        // Nearly every word is a path in normal form already: looked up as it is, no copy.
        if (PathUtils::isNormalisedPath(name)) {
            const std::size_t hash = readier.hashOf(static_cast<std::size_t>(word - p_begin));
            if (const VDNObject* object = db->getObjectByPath(name, hash)) {
                const bool own = name == object->getPath();
                found.add(object, own ? &name : nullptr, words, own && name.size() > 1);
            }
        } else if (const VDNObject* object =
                       db->getObjectByPath(PathUtils::normalisePathBwdComp(name))) {
            found.add(object, nullptr, words);
        }
    }
    const std::vector<bool> keep = keptTargets(found.objects, found.parents, db->getRoot());
    found.parents = std::vector<const VDNObject*>();
    // The kept ones moved to the front in their order; the copies stay where they are.
    std::size_t out = 0;
    for (std::size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) {
            found.paths[out] = found.paths[i];
            found.objects[out] = found.objects[i];
            found.fullPaths[out] = found.fullPaths[i];
            ++out;
        }
    found.paths.resize(out);
    found.objects.resize(out);
    found.fullPaths.resize(out);
    return found;
}

const ParamDefinition* firstParameter(const VDNObject& p_object)
{
    for (VDNObject::ParamFilter filter : {VDNObject::EXTERNAL_PARAMS, VDNObject::INTERNAL_PARAMS}) {
        const std::vector<std::string> names = p_object.getParamNames(filter);
        if (!names.empty())
            return p_object.getParam(names.front());
    }
    return nullptr;
}

// Storage kept from object to object of one deletion.
struct Scratch
{
    std::vector<std::string_view> parserNames;
    std::vector<VDNObject::NamedParam> own;
    std::vector<char> namedByParser;
    std::vector<const ParamDefinition*> params;
    const VDNObject* root = nullptr;

    // The record text of a parameter name, made once per deletion for each of the first few
    // names met, so that the records of all objects share it. The parameters of one type share
    // their rules and with them the name's own string, which is compared by address first.
    const VDNRecordText& nameText(const std::string& p_name)
    {
        // By address first: the texts are compared only for a name of other rules.
        for (const NameText& known : nameTexts)
            if (known.source == &p_name)
                return known.text;
        for (const NameText& known : nameTexts)
            if (known.text.str() == p_name)
                return known.text;
        if (nameTexts.size() < s_namesShared) {
            nameTexts.push_back(NameText{&p_name, VDNRecordText(p_name)});
            return nameTexts.back().text;
        }
        spareName.assign(p_name);
        return spareName;
    }

private:
    struct NameText
    {
        const std::string* source;
        VDNRecordText text;
    };
    static constexpr std::size_t s_namesShared = 32;
    std::vector<NameText> nameTexts;
    VDNRecordText spareName;
};

// Where p_name stands in p_params, searched from p_from on and then from the front; the size of
// p_params when it is not there.
std::size_t indexOfName(const std::vector<VDNObject::NamedParam>& p_params, std::size_t p_from,
                        std::string_view p_name)
{
    const std::size_t count = p_params.size();
    const auto equal = [&p_params, p_name](std::size_t p_at) {
        const std::string& name = *p_params[p_at].first;
        return name.size() == p_name.size() &&
               std::memcmp(name.data(), p_name.data(), p_name.size()) == 0;
    };
    for (std::size_t at = p_from; at < count; ++at)
        if (equal(at))
            return at;
    for (std::size_t at = 0; at < p_from && at < count; ++at)
        if (equal(at))
            return at;
    return count;
}

// The object's set parameters into p_scratch.params: first those the parser's data hold, in the
// parser's order, then the others in name order, so that a parser-held object comes back in the
// parser's data as it was. Each parameter is weighed once and read where the object keeps it,
// its name never copied; a name the parser gives that the object lacks is asked for by name, which
// fails as it would for any missing parameter. The root has its own lookup, taken for each name.
void collectSetParameters(const VDNObject& p_object, bool p_byLookup, bool p_fullPath,
                          const std::size_t* p_hash, const VDNAPI& p_parser, Scratch& p_scratch)
{
    std::vector<const ParamDefinition*>& params = p_scratch.params;
    params.clear();
    const auto addIfSet = [&params](const ParamDefinition* p_param) {
        if (p_param != nullptr && p_param->hasBeenSet() &&
            std::find(params.begin(), params.end(), p_param) == params.end())
            params.push_back(p_param);
    };
    std::vector<VDNObject::NamedParam>& own = p_scratch.own;
    p_object.getNamedParams(VDNObject::ALL_PARAMS, own);
    const auto paramOf = [&p_object, p_byLookup](const VDNObject::NamedParam& p_named) {
        return p_byLookup ? p_object.getParam(*p_named.first) : p_named.second;
    };
    std::vector<char>& named = p_scratch.namedByParser;
    named.assign(own.size(), 0);
    if (p_fullPath && p_hash != nullptr)
        p_parser.getParameterNamesOfFullPath(p_object.getPath(), *p_hash, p_scratch.parserNames);
    else
        p_parser.getParameterNames(p_object.getPath(), p_scratch.parserNames, p_fullPath);
    // The parser's order is mostly the name order: the search starts behind the last name found.
    std::size_t next = 0;
    for (std::string_view name : p_scratch.parserNames) {
        const std::size_t at = indexOfName(own, next, name);
        if (at == own.size()) {
            addIfSet(p_object.getParam(std::string(name)));
            continue;
        }
        named[at] = 1;
        next = at + 1;
        addIfSet(paramOf(own[at]));
    }
    for (std::size_t at = 0; at < own.size(); ++at)
        if (named[at] == 0)
            addIfSet(paramOf(own[at]));
}

// The deletion of the subtree as the parser records one, read from the database, so that the
// reversed replay rebuilds it in its order: children last first, then the set parameters last
// first, then the object. An object without a set parameter would not be rebuilt (a replay
// creates objects through their parameters): it is recorded as setting and unsetting a
// parameter at its present value, which its reversed replay turns into a creation that leaves
// the parameter unset again.
// p_hash: the parser's pathHash of the object's path when the caller has it, else null.
void recordSubtreeDeletion(const VDNObject& p_object, bool p_fullPath, const std::size_t* p_hash,
                           const VDNAPI& p_parser, Scratch& p_scratch, VDNChangeList& p_list)
{
    const std::vector<VDNObject*> children = p_object.getChildObjects();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        recordSubtreeDeletion(**child, false, nullptr, p_parser, p_scratch, p_list);
    // One text of the path for all the object's records.
    const VDNRecordText path(p_object.getPath());
    collectSetParameters(p_object, &p_object == p_scratch.root, p_fullPath, p_hash, p_parser,
                         p_scratch);
    const std::vector<const ParamDefinition*>& params = p_scratch.params;
    for (auto param = params.rbegin(); param != params.rend(); ++param)
        p_list.deleteParam(path, p_scratch.nameText((*param)->getName()),
                           (*param)->getExpression());
    const ParamDefinition* first = params.empty() ? firstParameter(p_object) : nullptr;
    if (first != nullptr) {
        const VDNRecordText& name = p_scratch.nameText(first->getName());
        p_list.createParam(path, name, first->getExpression());
        p_list.deleteParam(path, name, first->getExpression());
    }
    p_list.deleteObject(path);
}

// The most records per object of a deletion that room is made for in advance.
constexpr std::size_t s_recordsGuessed = 16;

// One change list for all the subtrees, applied through the executive into the current history
// entry as "> update" applies the parser's records; then the parser's data lose them too,
// without a record of their own, as the database already has its deletion.
void deleteObjects(const Targets& p_targets)
{
    VDNInterface* interpreter = VDNInterface::instance();
    VDNAPI* parser = interpreter->getVDNAPI();
    VDNChangeList deletion("delete");
    Scratch scratch;
    scratch.root = ObjectDB::instance()->getRoot();
    const std::size_t count = p_targets.objects.size();
    // The parser's data are read twice in the targets' order: their nodes readied each time,
    // each path hashed once, the first time.
    std::vector<std::size_t> parserHashes(count);
    const auto prefetchParser = [parser](std::size_t p_hash, int p_stage) {
        parser->prefetchPath(p_hash, p_stage);
    };
    auto recordReadier = lookupReadier(
        count,
        [&p_targets, &parserHashes](std::size_t p_item, std::size_t& p_hash) {
            p_hash = parserHashes[p_item] = VDNAPI::pathHash(*p_targets.paths[p_item]);
            return true;
        },
        prefetchParser);
    for (std::size_t i = 0; i < count; ++i) {
        recordReadier.ready(i);
        const std::size_t hash = recordReadier.hashOf(i);
        recordSubtreeDeletion(*p_targets.objects[i], p_targets.fullPaths[i] != 0, &hash, *parser,
                              scratch, deletion);
        // The first subtree's records tell about the others (a list names objects of a kind):
        // room for as many again per object left, unless that one was large.
        if (i == 0 && deletion.size() <= s_recordsGuessed)
            deletion.reserveMore(deletion.size() * (count - 1));
    }
    if (deletion.empty())
        return;
    Executive* executive = interpreter->getExecutive();
    if (executive == nullptr)
        throw internal::error(CLASS_NAME, "invoke", SystemMsg("Pointer to Executive not set."),
                              errtype::error);
    executive->update(&deletion, interpreter->getHistoryStack()->writeableTop(), parser);
    auto removalReadier = lookupReadier(
        count,
        [&parserHashes](std::size_t p_item, std::size_t& p_hash) {
            p_hash = parserHashes[p_item];
            return true;
        },
        prefetchParser);
    for (std::size_t i = 0; i < count; ++i) {
        removalReadier.ready(i);
        parser->applyDeleteObject(*p_targets.paths[i], removalReadier.hashOf(i), false);
    }
}

void processFollowUp(const char* p_text)
{
    VDNCoreAPI::instance()->processVDN(p_text, 1);
}

// The named objects deleted between the processor's two calls, then the follow-up commands.
// The processor alone is given the names as a list of their own.
template <typename Word>
void deleteNamed(DeletionProcessorIF* p_processor, Word p_begin, Word p_end)
{
    if (p_processor)
        p_processor->deleteBegin(std::vector<std::string>(p_begin, p_end));
    deleteObjects(resolveTargets(p_begin, p_end));
    processFollowUp(">update");
    if (p_processor)
        p_processor->deleteEnd();
    processFollowUp(">setViewportView cmd=update");
    processFollowUp(">autolegend");
}
} // namespace

DeletionProcessorIF::~DeletionProcessorIF() = default;

DeleteExecutor::DeleteExecutor(DeletionProcessorIF* p_processor) : m_processor(p_processor) {}

DeleteExecutor::~DeleteExecutor() = default;

void DeleteExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, CLASS_NAME, {"delete", "d"});
    if (p_words.size() == 1) {
        throw vdn::invalid(
            CLASS_NAME, "invoke",
            UserMsg("Action '%1' requires at least %2 argument(s). Received %3 argument(s).")
                .addArg("delete")
                .addArg(1)
                .addArg(0),
            errtype::error);
    }
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    facade->notify(VDN_DELETE_BEGIN);
    // Observers pair 6 with 7: the end is sent also when the command fails, and a failure of
    // that late notification must not replace the error being propagated.
    bool endSent = false;
    auto sendEnd = onScopeExit([&endSent, facade] {
        if (endSent)
            return;
        try {
            facade->notify(VDN_DELETE_END);
        } catch (...) {
        }
    });
    deleteNamed(m_processor.get(), p_words.begin() + 1, p_words.end());
    endSent = true;
    facade->notify(VDN_DELETE_END);
}

void DeleteExecutor::deleteNamedObjects(const std::vector<std::string>& p_names)
{
    deleteNamed(m_processor.get(), p_names.begin(), p_names.end());
}

} // namespace qor
