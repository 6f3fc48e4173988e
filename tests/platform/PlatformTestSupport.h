#pragma once

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "QORException/QORAssert.h"

namespace qor
{
namespace test
{

// Captures std::cerr for the lifetime of the object.
class CerrCapture
{
public:
    CerrCapture() : m_previous(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_previous); }
    std::string text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};

// Thrown by the assertion handler that tests install.
struct AssertionFired : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Makes failed internal assertions throw AssertionFired while it lives.
class ThrowingAssertHandler
{
public:
    ThrowingAssertHandler() : m_previous(QORAssertImpl::setHandler(&fire)) {}
    ~ThrowingAssertHandler() { QORAssertImpl::setHandler(m_previous); }

private:
    static void fire(const char* p_expression, const char*, int)
    {
        throw AssertionFired(p_expression);
    }
    QORAssertImpl::Handler m_previous;
};

} // namespace test
} // namespace qor
