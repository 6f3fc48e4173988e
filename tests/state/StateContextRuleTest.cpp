// The state of objects whose type has a context rule: the context value comes from the
// parameter the rule names, and an object that lacks that parameter cannot say which parameters
// belong in its state. Its state (and the state of every ancestor) fails with the lookup's error,
// and no text is handed out.

#include "StateTestHost.h"

#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/ObjectRulesDef.h"

#include "QORException/Errors.h"

#include <gmock/gmock.h>

namespace qor
{
namespace statetest
{
namespace
{
using ::testing::ElementsAre;

class ContextRuleState : public StateHost
{
protected:
    void SetUp() override
    {
        start(Types::Registered);
        add("", "VIEW", "v")->setValue("Visibility", "true");
        add("/VIEW:v", "CHOSEN", "c");
        add("/VIEW:v", "OPTIONED", "o")->setValue("Title", "kept");
    }

    static VDNObject* add(const std::string& p_parent, const std::string& p_type,
                          const std::string& p_name)
    {
        std::unique_ptr<VDNObject> created(
            ObjectFactory::instance()->createObject(p_parent, p_type, p_name));
        ObjectDB::instance()->addObject(created.get());
        return created.release();
    }

    // Options a and b under the default rule name "Option"; "Title" essential everywhere,
    // "Note" optional in b only.
    static refcnt_ptr<const ObjectRules> optionRules()
    {
        ObjectRulesDef def;
        def.setAllowedOptions({"a", "b"});
        def.addEssentialParams({"Option", "Title"});
        def.addOptionalParams("b", {"Note"});
        return refcnt_ptr<const ObjectRules>(new ObjectRules(def));
    }

    static void registerWithRules(const std::string& p_type,
                                  const std::vector<test::TestParam>& p_params)
    {
        std::unique_ptr<test::TestDataObject> prototype(new test::TestDataObject(p_type, p_params));
        prototype->setObjectRules(optionRules());
        test::registerType(prototype.release());
    }

    void registerTypes() override
    {
        test::registerDataType("VIEW", {{"Visibility", "false"}});
        registerWithRules("CHOSEN", {{"Option", "a"}, {"Title", "T"}, {"Note", ""}});
        // The type's rules name "Option", but its objects have no such parameter.
        registerWithRules("OPTIONED", {{"Title", "T"}, {"Note", ""}});
    }

    // Runs the call and returns the error it must throw.
    template <typename Call> static std::string lookupError(Call p_call)
    {
        try {
            p_call();
        } catch (const data::notFound& error) {
            EXPECT_EQ(error.className(), "VDNObject");
            EXPECT_EQ(error.methodName(), "getParam");
            return error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "other error: " << error.what();
            return std::string();
        }
        ADD_FAILURE() << "no error";
        return std::string();
    }
};

TEST_F(ContextRuleState, ObjectWithItsContextParameterFollowsTheContext)
{
    VDNObject* chosen = object("/VIEW:v/CHOSEN:c");
    EXPECT_EQ(chosen->getState(VDNObject::EXTERNAL_PARAMS),
              "VIEW:v\n  CHOSEN:c\n    Option = a\n    Title = T\n  END\nEND\n");
    chosen->setValue("Option", "b");
    chosen->setValue("Note", "n");
    EXPECT_THAT(chosen->getParamNamesInContext(VDNObject::EXTERNAL_PARAMS),
                ElementsAre("Note", "Option", "Title"));
}

TEST_F(ContextRuleState, MissingContextParameterFailsEveryStateReadWithTheLookupError)
{
    const std::string message = "Parameter 'Option' does not exist on object /VIEW:v/OPTIONED:o.";
    const VDNObject* optioned = object("/VIEW:v/OPTIONED:o");
    const VDNObject* view = object("/VIEW:v");
    EXPECT_EQ(lookupError([&] { optioned->getState(VDNObject::ALL_PARAMS); }), message);
    EXPECT_EQ(lookupError([&] { optioned->getAppStrippedState(); }), message);
    EXPECT_EQ(lookupError([&] { optioned->getParamNamesInContext(VDNObject::ALL_PARAMS); }),
              message);
    EXPECT_EQ(
        lookupError([&] { optioned->isParameterInState("Title", VDNObject::ALL_PARAMS, false); }),
        message);
    // The ancestors' state holds the object's block: it fails as a whole, no partial text.
    EXPECT_EQ(lookupError([&] { view->getState(VDNObject::ALL_PARAMS); }), message);
    EXPECT_EQ(
        lookupError([&] { ObjectDB::instance()->getRoot()->getState(VDNObject::ALL_PARAMS); }),
        message);

    // A name the object does not have is simply not in the state.
    EXPECT_FALSE(optioned->isParameterInState("No Such", VDNObject::ALL_PARAMS, false));
    // The failed reads changed nothing.
    EXPECT_EQ(optioned->getValue("Title"), "kept");
    EXPECT_FALSE(optioned->hasParam("Option"));
    EXPECT_EQ(object("/VIEW:v/CHOSEN:c")->getState(VDNObject::EXTERNAL_PARAMS),
              "VIEW:v\n  CHOSEN:c\n    Option = a\n    Title = T\n  END\nEND\n");
}
} // namespace
} // namespace statetest
} // namespace qor
