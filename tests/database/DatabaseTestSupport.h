#pragma once

#include "LibraryState.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"

#include "QORError/ErrorReporter.h"
#include "QORException/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace dbtest
{

// A data object whose type, categories and parameters a test sets directly.
class TestObject : public DataVDNObject
{
public:
    explicit TestObject(const std::string& p_type, bool p_singleton = false)
    {
        setType(p_type, p_singleton);
    }
    using DataVDNObject::setCategory;

    // A parameter with a default and, optionally, a type ("Logical") and allowed values.
    ParamDefinition* addParam(const std::string& p_name, const std::string& p_default,
                              const std::string& p_type = "")
    {
        std::unique_ptr<ParamDefinition> param(
            new ParamDefinition(p_name, "", "", p_type, p_default, "Other"));
        addParameter(param.get());
        return param.release();
    }
};

// An initialised object, owned by the caller until it is added.
inline std::unique_ptr<TestObject> makeObject(const std::string& p_parentPath,
                                              const std::string& p_type, const std::string& p_name,
                                              bool p_singleton = false)
{
    auto object = std::make_unique<TestObject>(p_type, p_singleton);
    object->initialize(p_parentPath, p_name);
    return object;
}

// Adds a new object to the database, which then owns it.
inline VDNObject* addObject(const std::string& p_parentPath, const std::string& p_type,
                            const std::string& p_name)
{
    std::unique_ptr<TestObject> object = makeObject(p_parentPath, p_type, p_name);
    ObjectDB::instance()->addObject(object.get());
    return object.release();
}

inline std::vector<std::string> pathsOf(const std::vector<VDNObject*>& p_objects)
{
    std::vector<std::string> paths;
    for (const VDNObject* object : p_objects) {
        paths.push_back(object->getPath());
    }
    return paths;
}

// Runs p_call and returns the message of the Error it throws ("" when it throws none); the
// class and method must be the expected ones.
template <typename Call>
std::string errorOf(Call p_call, const std::string& p_class, const std::string& p_method)
{
    try {
        p_call();
    } catch (const Error& error) {
        EXPECT_EQ(p_class, error.className());
        EXPECT_EQ(p_method, error.methodName());
        EXPECT_EQ(errtype::error, error.getErrorType());
        return error.getMessage();
    }
    return "";
}

// Fresh singletons and an empty, silent error report for every test.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
    }
    void TearDown() override
    {
        resetSingletons();
        ErrorReporter::instance()->clearReports();
    }

    static void resetSingletons() { test::resetLibraryState(); }

    ObjectDB* db() const { return ObjectDB::instance(); }
    const std::vector<ErrorMsg>& reports() const { return ErrorReporter::instance()->reports(); }
};

} // namespace dbtest
} // namespace qor
