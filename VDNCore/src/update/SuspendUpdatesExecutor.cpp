/*
 * Parses words of the form param=value into a Request and applies its update mode to the listed
 * objects one after another. Parsing ends before the first object is touched, so a syntax error
 * changes no mode, while an object that cannot be found only yields a notice and the loop goes on.
 * Resuming an object can also recalculate it, with the executive's passes held back meanwhile.
 */
#include "QORVDNCore/SuspendUpdatesExecutor.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "ReentrantUpdateScope.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <cstdint>

namespace qor
{

namespace
{
const char* const s_className = "SuspendUpdatesExecutor";
const char* const SUSPENDIBLE = "suspendible";

// Update modes of calculated objects, as GenericVDNObject reports them.
constexpr std::uint8_t UPDATE_NORMAL = 0;
// The numeric order matters, because applyMode compares modes with <: anything below 2 counts as
// not suspended by the object itself.
constexpr std::uint8_t UPDATE_SUSPEND_CHILDREN = 2;
constexpr std::uint8_t UPDATE_SUSPENDED = 4;

void reportNotice(const std::string& p_message)
{
    ErrorReporter::instance()->report(
        data::invalid(s_className, "invoke", p_message, errtype::notice));
}

// Null stands for three cases: the lookup throws an Error, it yields nothing, or it finds an
// object that is not a GenericVDNObject. The caller reports them alike; exceptions of other types
// pass through.
GenericVDNObject* findCalculatedObject(const std::string& p_path)
{
    try {
        return dynamic_cast<GenericVDNObject*>(ObjectDB::instance()->getObjectByPath(p_path));
    } catch (const Error&) {
        return nullptr;
    }
}
} // namespace

// Repeated object words add up, while for mode and update the last word wins. A missing mode stays
// empty and is rejected by applyMode.
struct SuspendUpdatesExecutor::Request
{
    std::vector<std::string> objects;
    std::string mode;
    bool update = true;
};

SuspendUpdatesExecutor::SuspendUpdatesExecutor(ActionRegistry* p_registry, Executive* p_executive)
    : m_actionNames{"updatemode", "um"}, m_executive(p_executive)
{
    if (p_registry == nullptr) {
        throw internal::nullPointer(s_className, "constructor", nullInputMessage("p_registry"),
                                    errtype::error);
    }
    // Comes last, when the members are already initialized. A null p_executive is accepted here
    // and matters only once recalculate needs it.
    p_registry->registerSelf(m_actionNames, *this);
}

SuspendUpdatesExecutor::~SuspendUpdatesExecutor() = default;

void SuspendUpdatesExecutor::invoke(const std::vector<std::string>& p_words)
{
    ActionWordCheck check;
    check.emptyMessage = ActionWordCheck::EmptyMessage::bare;
    checkActionWords(p_words, s_className, m_actionNames, check);
    const Request request = readArguments(p_words);
    for (const std::string& path : request.objects) {
        applyMode(request, path);
    }
}

SuspendUpdatesExecutor::Request
SuspendUpdatesExecutor::readArguments(const std::vector<std::string>& p_words) const
{
    const std::string& action = p_words.front();
    Request request;
    // Starts at the second word, since the first is the action itself; p_words must therefore not
    // be empty.
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        // Splits at the first equals sign, so "object=A=B" names the object "A=B".
        const std::string::size_type equals = word->find('=');
        if (equals == std::string::npos) {
            throw vdn::invalid(
                s_className, "invoke",
                UserMsg("Syntax error: %1 parameters should have the format: param=value")
                    .addArg(action),
                errtype::error);
        }
        const std::string name = StringUtilities::removeWhitespace(word->substr(0, equals));
        const std::string value = StringUtilities::removeWhitespace(word->substr(equals + 1));
        if (name == "object") {
            request.objects.push_back(value);
        } else if (name == "mode") {
            // Only the value ignores case: "mode=Normal" is accepted, whereas "Mode=normal" fails
            // as an invalid parameter.
            request.mode = StringUtilities::toLowerCase(value);
        } else if (name == "update") {
            request.update = StringUtilities::isTrue(value);
        } else {
            throw vdn::invalid(
                s_className, "invoke",
                UserMsg("Invalid parameter in %1: '%2'.").addArg(action).addArg(name),
                errtype::error);
        }
    }
    if (request.objects.empty()) {
        throw vdn::invalid(s_className, "invoke", UserMsg("An object must be specified."),
                           errtype::error);
    }
    return request;
}

void SuspendUpdatesExecutor::applyMode(const Request& p_request, const std::string& p_path) const
{
    GenericVDNObject* object = findCalculatedObject(p_path);
    if (object == nullptr) {
        reportNotice(UserMsg("Object %1 does not exist.").addArg(p_path));
        return;
    }
    // Read before any change, because the "update" mode puts this value back at the end.
    const std::uint8_t current = object->getUpdateMode();
    const std::string& mode = p_request.mode;
    if (mode == "suspend" || mode == "suspendchildren") {
        const bool children = mode == "suspendchildren";
        if (!object->isA(SUSPENDIBLE)) {
            reportNotice(UserMsg(children ? "The specified object '%1' cannot suspend updates for "
                                            "its children."
                                          : "The specified object '%1' cannot be suspended.")
                             .addArg(p_path));
        } else if (!children) {
            object->setUpdateMode(UPDATE_SUSPENDED);
        } else if (current < UPDATE_SUSPEND_CHILDREN) {
            // Reached only from below 2, so an object already suspended with 4 is not lowered to
            // 2.
            object->setUpdateMode(UPDATE_SUSPEND_CHILDREN);
        }
    } else if (mode == "normal" || mode == "update") {
        if (current < UPDATE_SUSPEND_CHILDREN) {
            return; // not suspended by itself: nothing to resume
        }
        // Must precede the recalculation, as a scheduler skips its calculation while it is
        // suspended.
        object->setUpdateMode(UPDATE_NORMAL);
        // "update" always recalculates, even with the update parameter switched off; "normal" does
        // so unless that parameter is false.
        if (mode == "update" || p_request.update) {
            recalculate(*object);
        }
        // A calculation may have deleted the object through a command text of its own.
        if (mode == "update" && findCalculatedObject(p_path) == object) {
            // With "update" a suspended object goes from 4 to 0, is recalculated and returns to 4.
            // Only the address is compared beforehand, so a deleted object is not dereferenced.
            object->setUpdateMode(current);
        }
    } else {
        throw data::invalid(
            s_className, "invoke",
            UserMsg("Invalid value for mode: %1.\nIt must be one of '%2', '%3', '%4', or '%5")
                .addArg(mode)
                .addArg("suspend")
                .addArg("suspendchildren")
                .addArg("normal")
                .addArg("update"),
            errtype::error);
    }
}

// Every scheduler of the object run forced, with passes held back until it is done; lowering
// the counter then runs one pass over what the recalculation queued.
void SuspendUpdatesExecutor::recalculate(GenericVDNObject& p_object) const
{
    if (m_executive == nullptr) {
        throw internal::error(s_className, "invoke", SystemMsg("Pointer to Executive not set."),
                              errtype::error);
    }
    ReentrantUpdateScope hold(*m_executive);
    p_object.updateTree();
    // Called explicitly so that a failing pass reaches the caller; left to the destructor, it
    // would only be reported.
    hold.release();
}

} // namespace qor
