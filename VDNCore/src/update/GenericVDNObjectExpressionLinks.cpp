// Links of parameters whose Remote Type is "expression": the schedulers of what the value's
// expressions use (named expressions, variables, fixed locators, user functions) become parents
// of the parameter's local scheduler, without the cycle check (expressions may use each other in
// a cycle). They are scheduler links only; no dependents are recorded.

#include "QORVDNCore/GenericVDNObject.h"

#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/SchedulerObject.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORExpressions/ExpressionEvaluator.h"

#include <functional>
#include <string>
#include <vector>

namespace qor
{
namespace
{
// Turns the names used in an expression value into scheduler links and takes them away again.
// ExpressionEvaluator analyses the value's items, each name found is resolved to an object or
// scheduler, and the parameter's local scheduler is added to or deleted from that parent's
// children. The two GenericVDNObject methods at the end are the entry points: they pass over
// numeric values and run a short-lived ExpressionLinks through its steps. Nothing remembers which
// links were made, so removal repeats the analysis on the previous value, and the make and remove
// halves of a step have to resolve names alike.
const char* const s_className = "GenericVDNObject";
const char* const s_top = "top";

// Every item a number with optional units (an empty value too): such a value uses nothing.
bool isPureNumeric(const std::string& p_value)
{
    // Receives the parsed number and is never read; what counts is whether parseLiteral accepts
    // the item. A single item that is no literal makes the whole value an expression to analyse.
    Quantity literal;
    for (const std::string& item : ParamDefinition::splitValue(p_value))
        if (!Quantity::parseLiteral(item, literal))
            return false;
    return true;
}

// Removing links looks objects up without failing: an ambiguous name was not linked either.
VDNObject* objectNamed(const std::string& p_name)
{
    // The caught error becomes a null pointer, which unlinkTop accepts, so the loop in
    // removeVariableLinks goes on to the next name.
    try {
        return ObjectDB::instance()->getObjectByName(p_name);
    } catch (const Error&) {
        return nullptr;
    }
}

// Switches the evaluator's dependency-check errors off for as long as it lives.
class IgnoreDependencyCheckErrors
{
public:
    // The setter hands back the setting it replaces. Keeping it lets guards nest: an inner one
    // restores true, and the outermost restores what was there before.
    IgnoreDependencyCheckErrors()
        : m_previous(ExpressionEvaluator::setIgnoreDependencyCheckErrors(true))
    {
    }
    ~IgnoreDependencyCheckErrors()
    {
        ExpressionEvaluator::setIgnoreDependencyCheckErrors(m_previous);
    }
    // A copy would restore the same setting a second time, possibly after other code had changed
    // it.
    IgnoreDependencyCheckErrors(const IgnoreDependencyCheckErrors&) = delete;
    IgnoreDependencyCheckErrors& operator=(const IgnoreDependencyCheckErrors&) = delete;

private:
    bool m_previous;
};
} // namespace

// The links of one parameter's value, made or removed step by step.
class ExpressionLinks
{
public:
    // The value is split once here, and all steps analyse the same items. The link finder is
    // fetched once too, so make() and remove() test and use one and the same finder throughout.
    ExpressionLinks(GenericVDNObject& p_owner, ParamDefinition* p_param, const std::string& p_value,
                    SchedulerObject* p_local)
        : m_owner(p_owner), m_param(p_param), m_value(p_value),
          m_items(ParamDefinition::splitValue(p_value)), m_local(p_local),
          m_finder(GenericVDNObject::getExpressionLinkFinder())
    {
    }

    void make()
    {
        // Each step has its own guard, so a value whose expressions cannot be analysed may still
        // get its function, variable or locator links.
        makeStep([this] { makeExpressionLinks(); });
        makeStep([this] { makeFunctionLinks(); });
        // An active finder takes over from the variable and locator steps; running both would
        // resolve the same variables in two ways. Function links are made before this test because
        // they need a finder but not an active one.
        if (m_finder != nullptr && m_finder->isActive() != 0) {
            makeStep([this] { makeLinkFinderLinks(); });
            return;
        }
        makeStep([this] { makeVariableLinks(); });
        makeStep([this] { makeLocatorLinks(); });
    }

    void remove()
    {
        // Same steps and same branch as make(). A step added to one must be added to the other, or
        // links would stay behind after the value changes.
        removeStep([this] { removeExpressionLinks(); });
        removeStep([this] { removeFunctionLinks(); });
        if (m_finder != nullptr && m_finder->isActive() != 0) {
            removeStep([this] { removeLinkFinderLinks(); });
            return;
        }
        removeStep([this] { removeVariableLinks(); });
        removeStep([this] { removeLocatorLinks(); });
    }

private:
    // An analysis the evaluator cannot make ends the step with a notice; the next step runs.
    static void makeStep(const std::function<void()>& p_step)
    {
        // Links made before the evaluator's error are kept, since nothing is undone here. Other
        // kinds of error pass through to the caller of make().
        try {
            p_step();
        } catch (const expressions::eval& error) {
            ErrorReporter::instance()->report(error, errtype::notice);
        }
    }

    static void removeStep(const std::function<void()>& p_step)
    {
        // No notice is given here, unlike in makeStep: what could not be analysed while linking
        // was already reported then, and storing a new value must not fail because of the old one.
        try {
            p_step();
        } catch (const expressions::eval&) {
        } catch (const data::notFound&) {
        }
    }

    // Each name on its own: an expression error of one name is a notice, the next name follows.
    template <class Link> static void eachName(const std::vector<std::string>& p_names, Link p_link)
    {
        // The list is computed by the caller before this loop starts, so an evaluation error in
        // the analysis itself ends the whole step in makeStep, while an error raised for one name
        // costs just that name.
        for (const std::string& name : p_names) {
            try {
                p_link(name);
            } catch (const expressions::error& error) {
                ErrorReporter::instance()->report(error, errtype::notice);
            }
        }
    }

    static GenericVDNObject* expressionsObject()
    {
        // The cast gives null when the path yields nothing or an object of another class; both
        // expression steps then do nothing.
        return dynamic_cast<GenericVDNObject*>(
            ObjectDB::instance()->getObjectByPath(ExpressionsVDNObject::PATH));
    }

    [[noreturn]] void notice(const char* p_method, const char* p_message,
                             const std::string& p_name) const
    {
        // Reports by throwing, so the lambda that calls it stops before linkTop and needs no
        // return after a failed check. In the message %1 is the whole parameter value and %2 the
        // name that caused the trouble.
        throw expressions::fundvars(s_className, p_method,
                                    UserMsg(p_message).addArg(m_value).addArg(p_name), 4);
    }

    // An object without a "top" scheduler cannot be linked, like an object without the Remote
    // Type scheduler of a reference: a notice, and the other names are still linked.
    void linkTop(VDNObject* p_object)
    {
        SchedulerObject* top = nullptr;
        try {
            top = p_object->getSchedulerObject(s_top);
        } catch (const data::notFound& error) {
            ErrorReporter::instance()->report(error, errtype::notice);
            return;
        }
        // Goes through the owner rather than calling addChild directly, so that the link enters
        // the owner's journal and can be taken back if a later parameter of the same pass turns
        // out to be cyclic. The false switches the cycle check off.
        if (top != nullptr)
            m_owner.linkScheduler(top, m_local, false);
    }

    void unlinkTop(VDNObject* p_object) const
    {
        // The lookups used for removal can yield null for a name that no longer resolves, so
        // callers pass their result on unchecked.
        if (p_object == nullptr)
            return;
        // Deletes directly on the parent: the journal records added links, and there is no
        // counterpart to linkScheduler for removal.
        if (SchedulerObject* top = p_object->getSchedulerObject(s_top))
            top->deleteChild(m_local);
    }

    const std::string& name() const { return m_param->getName(); }

    void makeExpressionLinks()
    {
        GenericVDNObject* expressions = expressionsObject();
        if (expressions == nullptr)
            return;
        // Named expressions are no objects of their own here: each is reached as a scheduler of
        // the one expressions object, looked up by the expression's name. A name that yields null
        // is passed over without a notice.
        for (const std::string& used : ExpressionEvaluator::getExpressionsUsed(m_items, name()))
            if (SchedulerObject* scheduler = expressions->getSchedulerObject(used))
                m_owner.linkScheduler(scheduler, m_local, false);
    }

    void removeExpressionLinks()
    {
        GenericVDNObject* expressions = expressionsObject();
        if (expressions == nullptr)
            return;
        // Walks the names of the value being replaced, because m_items was split from the previous
        // value when the object was built for removal.
        for (const std::string& used : ExpressionEvaluator::getExpressionsUsed(m_items, name()))
            if (SchedulerObject* scheduler = expressions->getSchedulerObject(used))
                scheduler->deleteChild(m_local);
    }

    void makeFunctionLinks()
    {
        // Functions can be resolved through the finder alone; without one they are neither linked
        // nor reported.
        if (m_finder == nullptr)
            return;
        eachName(ExpressionEvaluator::getUserFunctionsUsed(m_items, name()),
                 [this](const std::string& p_function) {
                     VDNObject* object = m_finder->findFunction(p_function);
                     if (object == nullptr)
                         notice("makeLocatorLinks",
                                "Expression '%1' depends on a function '%2' which does not exist.",
                                p_function);
                     linkTop(object);
                 });
    }

    void removeFunctionLinks()
    {
        // The same test as when linking: without a finder no function was linked, so the analysis
        // can be skipped.
        if (m_finder == nullptr)
            return;
        for (const std::string& function :
             ExpressionEvaluator::getUserFunctionsUsed(m_items, name()))
            unlinkTop(m_finder->findFunction(function));
    }

    void makeLinkFinderLinks()
    {
        // Must live through the getVariablesUsed call below, which is where the errors would
        // arise. The old setting returns when the method ends, also when it ends by an exception.
        IgnoreDependencyCheckErrors ignore;
        for (const std::string& variable :
             ExpressionEvaluator::getVariablesUsed(m_items, true, name()))
            if (VDNObject* object = m_finder->findVariable(variable))
                linkTop(object);
    }

    void removeLinkFinderLinks()
    {
        // Removal needs the same setting as linking; otherwise an analysis that succeeded then
        // could fail now and leave its links in place.
        IgnoreDependencyCheckErrors ignore;
        for (const std::string& variable :
             ExpressionEvaluator::getVariablesUsed(m_items, true, name()))
            unlinkTop(m_finder->findVariable(variable));
    }

    void makeVariableLinks()
    {
        eachName(ExpressionEvaluator::getVariablesUsed(m_items, true, name()),
                 [this](const std::string& p_variable) {
                     // An ambiguous name raises an error here instead of returning null, so null
                     // means that no object has the name.
                     VDNObject* object = ObjectDB::instance()->getObjectByName(p_variable);
                     if (object == nullptr)
                         notice("makeVariableLinks",
                                "Expression '%1' depends on a variable '%2' which does not exist.",
                                p_variable);
                     // Expressions and objects are matched by name alone, so a name may well hit
                     // an object of another type; it gets a notice and no link.
                     if (!object->isA("variable"))
                         notice("makeVariableLinks",
                                "Expression '%1' tries to use object '%2' as a variable.",
                                p_variable);
                     linkTop(object);
                 });
    }

    void removeVariableLinks()
    {
        // A name that is absent or ambiguous becomes null in objectNamed and is passed over by
        // unlinkTop, so the loop does not stop at it.
        for (const std::string& variable :
             ExpressionEvaluator::getVariablesUsed(m_items, true, name()))
            unlinkTop(objectNamed(variable));
    }

    void makeLocatorLinks()
    {
        eachName(ExpressionEvaluator::getFixedLocatorsUsed(m_items, name()),
                 [this](const std::string& p_locator) {
                     // Uses getOneObjectByName where variables use getObjectByName;
                     // removeLocatorLinks has to make the same call to reach the same object.
                     VDNObject* object = ObjectDB::instance()->getOneObjectByName(p_locator);
                     if (object == nullptr)
                         notice("makeLocatorLinks",
                                "Expression '%1' depends on a location '%2' which does not exist.",
                                p_locator);
                     linkTop(object);
                 });
    }

    // Found as when linked, so the link made is the link removed.
    void removeLocatorLinks()
    {
        for (const std::string& locator :
             ExpressionEvaluator::getFixedLocatorsUsed(m_items, name()))
            unlinkTop(ObjectDB::instance()->getOneObjectByName(locator));
    }

    GenericVDNObject& m_owner;
    ParamDefinition* m_param;
    const std::string m_value;
    const std::vector<std::string> m_items;
    // The child in all links made or removed here; the parents are the schedulers of what the
    // value uses.
    SchedulerObject* m_local;
    // May be null, which is why each use is preceded by a test, either in the step itself or in
    // make() and remove().
    GenericVDNObject::ExpressionLinkFinder* m_finder;
};

void GenericVDNObject::makeExpressionParamLinks(ParamDefinition* p_param, SchedulerObject* p_local)
{
    // Avoids the evaluator for plain numbers. The test must match the one in
    // removeExpressionParamLinks, so that a value skipped here is skipped there as well.
    if (isPureNumeric(p_param->getExpression()))
        return;
    ExpressionLinks(*this, p_param, p_param->getExpression(), p_local).make();
}

void GenericVDNObject::removeExpressionParamLinks(ParamDefinition* p_param,
                                                  const std::string& p_previous,
                                                  SchedulerObject* p_local)
{
    if (isPureNumeric(p_previous))
        return;
    // Works on the value handed in and not on the parameter's own, so the caller decides which
    // value's links go.
    ExpressionLinks(*this, p_param, p_previous, p_local).remove();
}

} // namespace qor
