#pragma once

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QORException/QORAssert.h"
#include "QORSystem/FileSystem.h"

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

// A fresh scratch folder per test, removed afterwards; the default file system is restored.
class ScratchFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            std::filesystem::temp_directory_path() / ("qor_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        sys::FileSystem::destroyInstance();
        std::filesystem::remove_all(m_dir);
    }
    std::string path(const char* p_name) const { return (m_dir / p_name).string(); }

    std::filesystem::path m_dir;
};

} // namespace test
} // namespace qor
