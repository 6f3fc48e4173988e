#include "QORVDNCore/ExpressionsVDNObject.h"

#include "CalculatedValue.h"

#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORException/QORAssert.h"
#include "QORExpressions/ExpressionEvaluator.h"
#include "QORUnits/UnitsConverter.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>
#include <map>

namespace qor
{
const char* const ExpressionsVDNObject::PATH = "/LIBRARY/VEQ/EXPRESSIONS";

namespace
{
const char* const s_className = "ExpressionsVDNObject";
const char* const s_expressionRemoteType = "expression";

std::string undoLine(const std::string& p_path, const std::string& p_name,
                     const std::string& p_value)
{
    return p_path + "/" + p_name + " = " + p_value;
}

// The named expressions the evaluator sees: the parameters of the expressions object, read when
// asked, so that it always sees the database as it is.
class DatabaseExpressions : public ExpressionProvider
{
public:
    bool findExpression(const std::string& p_name, std::string& p_text) const override
    {
        if (!ObjectDB::hasInstance())
            return false;
        const auto* expressions = dynamic_cast<const ExpressionsVDNObject*>(
            ObjectDB::instance()->getObjectByPath(ExpressionsVDNObject::PATH));
        if (expressions == nullptr || !expressions->hasParam(p_name))
            return false;
        p_text = expressions->getParam(p_name)->getExpression();
        return true;
    }
};

const DatabaseExpressions s_databaseExpressions;
} // namespace

ExpressionDependencyUpdaterIF::~ExpressionDependencyUpdaterIF() = default;

// --- the observer ----------------------------------------------------------------------------

ExpressionsVDNObject::DependencyUpdateObserver::DependencyUpdateObserver(
    ExpressionsVDNObject* p_owner)
    : m_owner(p_owner)
{
    VDNCoreAPI::instance()->attach(this, VDN_MODIFY_BEGIN);
}

ExpressionsVDNObject::DependencyUpdateObserver::~DependencyUpdateObserver()
{
    if (VDNCoreAPI::hasInstance())
        VDNCoreAPI::instance()->detach(this);
}

void ExpressionsVDNObject::DependencyUpdateObserver::update(NotifyType p_type)
{
    QOR_ASSERT(p_type == VDN_MODIFY_BEGIN);
    m_owner->updateDependencies();
}

// --- life ------------------------------------------------------------------------------------

ExpressionsVDNObject::ExpressionsVDNObject(bool p_refuseNameClash, bool p_dropRulesOnClone,
                                           ExpressionDependencyUpdaterIF* p_updater)
    : m_refuseNameClash(p_refuseNameClash), m_dropRulesOnClone(p_dropRulesOnClone),
      m_observer(std::make_unique<DependencyUpdateObserver>(this)), m_updater(p_updater)
{
}

ExpressionsVDNObject::~ExpressionsVDNObject() = default;

void ExpressionsVDNObject::registerBaseType(bool p_refuseNameClash, bool p_dropRulesOnClone,
                                            ExpressionDependencyUpdaterIF* p_updater)
{
    ExpressionEvaluator::setExpressionProvider(&s_databaseExpressions);
    std::unique_ptr<ExpressionsVDNObject> prototype(
        new ExpressionsVDNObject(p_refuseNameClash, p_dropRulesOnClone, p_updater));
    ObjectFactory::instance()->registerBaseType(s_className, prototype.get());
    prototype.release(); // the factory owns it now
}

VDNObject* ExpressionsVDNObject::clone() const
{
    std::unique_ptr<ExpressionsVDNObject> copy(
        new ExpressionsVDNObject(m_refuseNameClash, m_dropRulesOnClone, m_updater));
    copy->setType(getType(), isSingleton());
    copyInternals(copy.get());
    if (m_dropRulesOnClone)
        copy->setObjectRules(refcnt_ptr<const ObjectRules>());
    return copy.release();
}

void ExpressionsVDNObject::calculate(const std::string&)
{
    invalidateCache();
}

// --- setting expressions ---------------------------------------------------------------------

std::string ExpressionsVDNObject::setValue(const std::string& p_name, const std::string& p_value)
{
    cleanUnusedSchedulers(p_name);
    std::string previous;
    if (!p_value.empty()) {
        if (clashesWithObject(p_name)) {
            if (m_refuseNameClash)
                throw data::duplicate(s_className, "setValue",
                                      UserMsg("Cannot create an expression with the same name as "
                                              "an object. (%1)")
                                          .addArg(p_name),
                                      4);
            ErrorReporter::instance()->report(
                data::error(s_className, "setValue",
                            UserMsg("Failed to create expression '%1'.\nAn object/variable with "
                                    "the same name already exists.")
                                .addArg(p_name),
                            4));
            return "";
        }
        if (ParamDefinition* param = findParam(p_name))
            previous = modifyExistingExpression(param, p_value);
        else
            previous = createNewExpression(p_name, p_value);
    } else if (hasParam(p_name)) {
        previous = deleteExpression(p_name);
    }
    invalidateCache();
    updateExternalDependencies(p_name);
    return undoLine(getPath(), p_name, previous);
}

// A name that a top-level object answers, or several do (the lookup calls that ambiguous).
bool ExpressionsVDNObject::clashesWithObject(const std::string& p_name) const
{
    try {
        return ObjectDB::instance()->getObjectByName(p_name) != nullptr;
    } catch (const data::error&) {
        return true;
    }
}

std::string ExpressionsVDNObject::createNewExpression(const std::string& p_name,
                                                      const std::string& p_value)
{
    m_newExpression = true;
    std::unique_ptr<ParamDefinition> param(
        new ParamDefinition(p_name, p_name, s_expressionRemoteType, "", "", "Other"));
    ParamDefinition* added = param.get();
    addParameter(added);
    param.release(); // the object owns it now
    if (hasScheduler(p_name))
        m_retainedSchedulers.erase(p_name); // kept from a deletion: it is this one's again
    else
        addCompleteScheduler(p_name);
    setExpression(added, p_value);
    return "";
}

std::string ExpressionsVDNObject::modifyExistingExpression(ParamDefinition* p_param,
                                                           const std::string& p_value)
{
    return setExpression(p_param, p_value);
}

std::string ExpressionsVDNObject::setExpression(ParamDefinition* p_param,
                                                const std::string& p_value)
{
    return setValueInternal(p_param, p_value);
}

// The host's project parameter of the name goes too, through a nested text, but only from the
// expressions object at its own path, and not while the interpreter replays history (undo,
// redo, recovery): the step being replayed holds the changes that text made, and a nested text
// would write into the very history being replayed. An object of this class placed elsewhere
// (below a field, say) could otherwise have itself deleted by that text while it runs. A
// scheduler that others still follow is kept (pending, so they see the change) until nothing
// uses it or the expression comes back.
std::string ExpressionsVDNObject::deleteExpression(const std::string& p_name)
{
    const std::string name = p_name;
    if (getPath() == PATH && VDNInterface::instance()->getUndoMode() == VDNInterface::NORMAL &&
        m_deleting.insert(name).second) {
        auto done = [this, &name] { m_deleting.erase(name); };
        try {
            VDNCoreAPI::instance()->processVDN(">deleteMVParam " + name, 1);
        } catch (...) {
            done();
            throw;
        }
        done();
    }
    const ParamDefinition* param = findParam(name);
    if (param == nullptr)
        return ""; // the nested text took it already
    std::string previous = param->getExpression();
    removeParameter(name);
    if (!hasScheduler(name))
        return previous;
    if (SchedulerObject* scheduler = getSchedulerObject(name)) {
        scheduler->setPending();
        if (!scheduler->getChildren().empty()) {
            m_retainedSchedulers.insert(name);
            return previous;
        }
    }
    removeScheduler(name);
    return previous;
}

void ExpressionsVDNObject::cleanUnusedSchedulers(const std::string& p_currentName)
{
    if (m_retainedSchedulers.empty())
        return;
    std::set<std::string> kept;
    for (const std::string& name : m_retainedSchedulers) {
        if (!hasScheduler(name) || hasParam(name))
            continue;
        SchedulerObject* scheduler = getSchedulerObject(name);
        if (scheduler == nullptr)
            continue;
        if (!scheduler->getChildren().empty() || name == p_currentName)
            kept.insert(name);
        else
            removeScheduler(name);
    }
    m_retainedSchedulers.swap(kept);
}

// Storing every expression again delays its links, so references to the new expression are
// linked at the coming update.
void ExpressionsVDNObject::updateDependencies()
{
    if (!m_newExpression)
        return;
    for (const std::string& name : getExpressionNameList()) {
        ParamDefinition* param = findParam(name);
        setExpression(param, param->getExpression());
    }
    m_newExpression = false;
}

void ExpressionsVDNObject::updateExternalDependencies(const std::string& p_name)
{
    if (m_updater != nullptr)
        m_updater->expressionChanged(p_name);
}

// --- the expression list ---------------------------------------------------------------------

const std::vector<ExpressionDef>& ExpressionsVDNObject::getExpressionList()
{
    if (!m_cacheValid)
        calculateExpressionCache();
    return m_cache;
}

std::vector<std::string> ExpressionsVDNObject::getExpressionNameList() const
{
    return getParamNames(ALL_PARAMS);
}

void ExpressionsVDNObject::invalidateExpressionsCache()
{
    if (auto* expressions =
            dynamic_cast<ExpressionsVDNObject*>(VDNCoreAPI::instance()->getObjectByPath(PATH)))
        expressions->invalidateCache();
}

void ExpressionsVDNObject::calculateExpressionCache()
{
    m_cache.clear();
    m_listed.clear();
    for (const std::string& name : getExpressionNameList())
        addExpressionToCache(name);
    m_cacheValid = true;
}

// The expressions whose schedulers are parents of this one's (the expressions it uses), by name.
std::vector<std::string> ExpressionsVDNObject::usedExpressions(const std::string& p_name)
{
    std::vector<std::string> used;
    const SchedulerObject* scheduler = findScheduler(p_name);
    if (scheduler == nullptr)
        return used;
    for (const auto& parent : scheduler->getParents())
        if (parent.first->getVDNObject() == this)
            used.push_back(parent.first->getType());
    std::sort(used.begin(), used.end());
    return used;
}

// A depth-first walk with its own stack: an expression is listed once all the expressions it
// uses are; one met again while on the stack (a cycle) is passed over.
void ExpressionsVDNObject::addExpressionToCache(const std::string& p_name)
{
    struct Visit
    {
        std::string name;
        std::vector<std::string> used;
        std::size_t next;
    };
    auto listed = [this](const std::string& p_candidate) {
        return m_listed.count(p_candidate) != 0;
    };
    if (!hasParam(p_name) || listed(p_name))
        return;
    try {
        std::vector<Visit> stack;
        std::set<std::string> onStack{p_name};
        stack.push_back({p_name, usedExpressions(p_name), 0});
        while (!stack.empty()) {
            Visit& top = stack.back();
            if (top.next < top.used.size()) {
                const std::string next = top.used[top.next++];
                if (hasParam(next) && !listed(next) && onStack.insert(next).second)
                    stack.push_back({next, usedExpressions(next), 0});
                continue;
            }
            m_cache.emplace_back(top.name, getParam(top.name)->getExpression(), "");
            m_listed.insert(top.name);
            onStack.erase(top.name);
            stack.pop_back();
        }
    } catch (const data::notFound&) {
        throw internal::error(s_className, "addExpressionToCache",
                              SystemMsg("Scheduler type '%1' is not recognized.").addArg(p_name),
                              4);
    }
}

// --- the evaluator object --------------------------------------------------------------------

namespace
{
const char* const s_evaluatorClass = "ExpressionEvaluatorVDNObject";
const char* const s_evaluatedExpression = "Evaluated Expression";
const char* const s_result = "Result";
const char* const s_resultUnits = "Result Units";
} // namespace

ExpressionEvaluatorVDNObject::~ExpressionEvaluatorVDNObject() = default;

void ExpressionEvaluatorVDNObject::registerBaseType()
{
    std::unique_ptr<ExpressionEvaluatorVDNObject> prototype(new ExpressionEvaluatorVDNObject());
    registerBaseTypeWithFactory(s_evaluatorClass, prototype.get());
    prototype.release(); // the factory owns it now
}

VDNObject* ExpressionEvaluatorVDNObject::clone() const
{
    std::unique_ptr<ExpressionEvaluatorVDNObject> copy(new ExpressionEvaluatorVDNObject());
    copy->setType(getType(), isSingleton());
    copyInternals(copy.get());
    return copy.release();
}

void ExpressionEvaluatorVDNObject::calculate(const std::string& p_schedulerType)
{
    if (p_schedulerType != "top")
        return;
    // The text that set the expression stands, so what keeps it from a value is a notice: an
    // error report would claim a failure that the text did not have.
    try {
        evaluate();
    } catch (const Error& error) {
        ErrorReporter::instance()->report(error, errtype::notice);
    }
}

void ExpressionEvaluatorVDNObject::evaluate()
{
    const std::string expression = getValue(s_evaluatedExpression);
    if (!ExpressionEvaluator::getVariablesUsed(expression, false, "expression").empty()) {
        showResult("<variable>", UnitsConverter::instance()->getBaseUnitName(
                                     ExpressionEvaluator::getDimensions(expression, "")));
        return;
    }
    const Quantity quantity = getQuantityValue(s_evaluatedExpression);
    if (ExpressionEvaluator::isUndefined(quantity.getValue())) {
        showResult("undefined", "");
        return;
    }
    double value = quantity.getValue();
    std::string units = quantity.getUnits();
    EngineUnitSystemHandler* unitSystem = EngineUnitSystemHandler::instance();
    if (unitSystem->getQuantityTypeFromUnits(units) != "Temperature") {
        unitSystem->convertToUserUnits(value, units);
    } else {
        const std::string preferred = unitSystem->getPreferredUnitFor("Temperature");
        if ((preferred == "F" || preferred == "R") &&
            UnitsConverter::instance()->convertUnits(units, "R", value, value))
            units = "R";
    }
    showResult(StringUtilities::toString(value), units);
}

// The result stays until a calculation gives another one (one that fails leaves it), so it is
// kept as the text that calculated it made it: its undo and redo give it back exactly.
void ExpressionEvaluatorVDNObject::showResult(const std::string& p_result,
                                              const std::string& p_units)
{
    keepCalculatedValue(*this, s_result, p_result);
    keepCalculatedValue(*this, s_resultUnits, p_units);
}
} // namespace qor
