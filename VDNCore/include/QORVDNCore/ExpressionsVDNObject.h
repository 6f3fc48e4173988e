#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/NotifyType.h"

#include "QORExpressions/ExpressionDef.h"
#include "QORUtilities/ObserverSubject.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{
// What the host does after an expression changed (created, changed or deleted).
class VDNCORE_EXPORT ExpressionDependencyUpdaterIF
{
public:
    virtual ~ExpressionDependencyUpdaterIF();
    virtual void expressionChanged(const std::string& p_name) = 0;
};

// The object at "/LIBRARY/VEQ/EXPRESSIONS" that holds the user's named expressions: each
// parameter is one expression (its value the text), with a scheduler of its own whose type is
// the expression's name. The parameter's Local Type is that scheduler and its Remote Type
// "expression", so the expressions a text uses become parents of its scheduler, and everything
// that uses an expression follows it.
//
// The class also tells the expression evaluator which names are expressions (a provider that
// reads the parameters of the object at that path, installed by registerBaseType).
//
// Decisions of this implementation:
// - Objects are never copied by value (GenericVDNObject refuses it), so copy construction and
//   assignment are not offered; clone() makes the duplicate, with an observer of its own.
// - The dependency observer detaches itself from the facade only while the facade lives: hosts
//   destroy the facade before the factory, which owns the prototype.
// - The expression list is in dependency order: an expression comes after those it uses, which
//   are visited in the order of their names; the walk keeps its own stack on the heap, so a long
//   chain cannot overflow the stack, and an expression met again while it is being visited (a
//   cycle) is taken as already listed, so the member of a cycle reached first comes last.
// - Deleting an expression whose scheduler does not exist (a prototype's) removes the parameter
//   only.
class VDNCORE_EXPORT ExpressionsVDNObject : public GenericVDNObject
{
public:
    static const char* const PATH; // "/LIBRARY/VEQ/EXPRESSIONS"

    // Receives every start of an update pass and re-links expressions after a new one appeared.
    class VDNCORE_EXPORT DependencyUpdateObserver : public Observer
    {
    public:
        explicit DependencyUpdateObserver(ExpressionsVDNObject* p_owner);
        ~DependencyUpdateObserver() override;
        void update(NotifyType p_type) override;

    private:
        ExpressionsVDNObject* m_owner;
    };

    explicit ExpressionsVDNObject(bool p_refuseNameClash = true, bool p_dropRulesOnClone = false,
                                  ExpressionDependencyUpdaterIF* p_updater = nullptr);
    ExpressionsVDNObject(const ExpressionsVDNObject&) = delete;
    ExpressionsVDNObject& operator=(const ExpressionsVDNObject&) = delete;
    ~ExpressionsVDNObject() override;

    static void registerBaseType(bool p_refuseNameClash = true, bool p_dropRulesOnClone = false,
                                 ExpressionDependencyUpdaterIF* p_updater = nullptr);

    VDNObject* clone() const override;
    // Creates, changes or (with an empty value) deletes the expression; returns the undo line.
    std::string setValue(const std::string& p_name, const std::string& p_value) override;
    // Only marks the expression list out of date.
    void calculate(const std::string& p_schedulerType) override;

    // Every expression, each after those it uses.
    const std::vector<ExpressionDef>& getExpressionList();
    std::vector<std::string> getExpressionNameList() const;
    static void invalidateExpressionsCache();

    const std::set<std::string>& getRetainedSchedulers() const { return m_retainedSchedulers; }

private:
    std::string createNewExpression(const std::string& p_name, const std::string& p_value);
    std::string modifyExistingExpression(ParamDefinition* p_param, const std::string& p_value);
    std::string deleteExpression(const std::string& p_name);
    std::string setExpression(ParamDefinition* p_param, const std::string& p_value);
    bool clashesWithObject(const std::string& p_name) const;
    void cleanUnusedSchedulers(const std::string& p_currentName);
    void updateDependencies();
    void updateExternalDependencies(const std::string& p_name);
    void addExpressionToCache(const std::string& p_name);
    std::vector<std::string> usedExpressions(const std::string& p_name);
    void calculateExpressionCache();
    void invalidateCache() { m_cacheValid = false; }

    bool m_refuseNameClash;
    bool m_dropRulesOnClone;
    bool m_newExpression = false;
    std::vector<ExpressionDef> m_cache;
    std::set<std::string> m_listed; // the names in m_cache
    bool m_cacheValid = false;
    std::unique_ptr<DependencyUpdateObserver> m_observer;
    ExpressionDependencyUpdaterIF* m_updater;
    std::set<std::string> m_retainedSchedulers;
    std::set<std::string> m_deleting; // names whose deletion runs its nested text now
};

// A calculated object that shows the value of the expression in its "Evaluated Expression" in
// "Result" and "Result Units" whenever its "top" scheduler runs.
//
// Decisions of this implementation: copy construction and assignment are not offered (see
// GenericVDNObject); a result that is undefined (NaN, either infinity or the largest float) shows
// "undefined"; a calculation that fails leaves the last result, which a text that calculated it
// keeps in its undo step, so that undo and redo of the text give it back as the text left it.
class VDNCORE_EXPORT ExpressionEvaluatorVDNObject : public GenericVDNObject
{
public:
    ExpressionEvaluatorVDNObject() = default;
    ExpressionEvaluatorVDNObject(const ExpressionEvaluatorVDNObject&) = delete;
    ExpressionEvaluatorVDNObject& operator=(const ExpressionEvaluatorVDNObject&) = delete;
    ~ExpressionEvaluatorVDNObject() override;

    static void registerBaseType();
    VDNObject* clone() const override;
    void calculate(const std::string& p_schedulerType) override;

private:
    void evaluate();
    void showResult(const std::string& p_result, const std::string& p_units);
};
} // namespace qor
