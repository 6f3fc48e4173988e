#pragma once

// A fresh facade, database and factory per test, with one registered object type "THING"
// that has an external parameter "Colour" and an internal parameter "Secret".

#include "LibraryState.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorReporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qor
{
namespace testing_actions
{
class ThingPrototype : public DataVDNObject
{
public:
    ThingPrototype()
    {
        setType("THING", false);
        addParameter(new ParamDefinition("Colour", "", "", "String", "red", ""));
        auto secret = std::make_unique<ParamDefinition>("Secret", "", "", "String", "s", "");
        secret->setInternal(true);
        addParameter(secret.release());
    }
};

class LiveDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        m_facade = VDNCoreAPI::instance();
        m_db = ObjectDB::instance();
        m_factory = ObjectFactory::instance();
        m_factory->addObject(new ThingPrototype());
    }

    void TearDown() override { test::resetLibraryState(); }

    // Adds a THING under the parent path and sets both its parameters.
    VDNObject* addThing(const std::string& p_parentPath, const std::string& p_name)
    {
        std::unique_ptr<VDNObject> thing(m_factory->createObject(p_parentPath, "THING", p_name));
        m_db->addObject(thing.get());
        VDNObject* added = thing.release();
        added->setValue("Colour", "green");
        added->setValue("Secret", "hidden");
        return added;
    }

    VDNCoreAPI* m_facade = nullptr;
    ObjectDB* m_db = nullptr;
    ObjectFactory* m_factory = nullptr;
};
} // namespace testing_actions
} // namespace qor
