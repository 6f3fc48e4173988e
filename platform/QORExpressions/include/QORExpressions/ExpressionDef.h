/*
 * Holds a named expression as three plain texts, without reading or checking the expression
 * itself. The name and description have no setters, so after construction they change only by
 * assigning a whole object.
 */
#pragma once

#include <string>

namespace qor
{
// A named expression: its name, its expression text and a description (may be empty).
class ExpressionDef
{
public:
    ExpressionDef() = default;
    ExpressionDef(const std::string& p_name, const std::string& p_expression,
                  const std::string& p_description = "")
        : m_name(p_name), m_expression(p_expression), m_description(p_description)
    {
    }

    const std::string& getName() const { return m_name; }
    // Returns a reference into this object, so a caller that holds it sees a later setExpression
    // and must not outlive the object.
    const std::string& getExpression() const { return m_expression; }
    const std::string& getDescription() const { return m_description; }
    void setExpression(const std::string& p_expression) { m_expression = p_expression; }

    // Texts are compared exactly, so "a+b" and "a + b" count as different definitions.
    bool operator==(const ExpressionDef& p_other) const
    {
        return m_name == p_other.m_name && m_expression == p_other.m_expression &&
               m_description == p_other.m_description;
    }

private:
    std::string m_name;
    std::string m_expression;
    std::string m_description;
};
} // namespace qor
