/*
 * Checks the factory that makes VDN objects and parameter definitions by cloning registered
 * prototypes. The tests reach one shared instance and register the same names, such as VIEW,
 * several times over, so a test needs to begin with a factory that holds no types from an earlier
 * one. A registration that succeeds passes the prototype to the factory, while a refused one
 * leaves it with the test. Created objects belong to the test, and failures are compared by
 * message together with the class and method they report.
 */
#include "DatabaseTestSupport.h"

#include "QORVDNCore/GenericVDNObject.h"

#include "QORException/Errors.h"

#include <gmock/gmock.h>

using namespace qor;
using namespace qor::dbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

class ObjectFactoryTest : public DatabaseTest
{
protected:
    ObjectFactory* factory() const { return ObjectFactory::instance(); }

    // Registers a prototype of the type with one parameter; the factory owns it.
    TestObject* registerType(const std::string& p_type, const std::string& p_default = "red",
                             bool p_singleton = false)
    {
        // The unique_ptr lets go after addObject has returned, so a prototype for which addObject
        // throws is still deleted here. The pointer handed back owns nothing; tests use it to
        // change the prototype after registration.
        auto prototype = std::make_unique<TestObject>(p_type, p_singleton);
        prototype->addParam("Colour", p_default);
        factory()->addObject(prototype.get());
        return prototype.release();
    }
};

TEST_F(ObjectFactoryTest, TheTwoBuiltInBaseTypesExistFromTheStart)
{
    std::unique_ptr<VDNObject> data(factory()->createBaseType("DataVDNObject"));
    std::unique_ptr<VDNObject> generic(factory()->createBaseType("GenericVDNObject"));
    EXPECT_NE(nullptr, dynamic_cast<DataVDNObject*>(data.get()));
    EXPECT_EQ(nullptr, dynamic_cast<GenericVDNObject*>(data.get()));
    EXPECT_NE(nullptr, dynamic_cast<GenericVDNObject*>(generic.get()));
    EXPECT_EQ(
        "Could not find base type: Other",
        errorOf([&] { factory()->createBaseType("Other"); }, "ObjectFactory", "createBaseType"));
    EXPECT_THAT(factory()->getObjectTypes(), IsEmpty());
}

TEST_F(ObjectFactoryTest, RefusedBaseTypesStayWithTheCaller)
{
    // One prototype serves for the refusals and the later success. It is passed with get() while
    // the factory is expected to throw, and with release() once it is to be accepted.
    auto prototype = std::make_unique<TestObject>("");
    EXPECT_EQ("Invalid VDNObject. p_baseType field is empty.",
              errorOf([&] { factory()->registerBaseType("", prototype.get()); }, "ObjectFactory",
                      "registerBaseType"));
    EXPECT_EQ("Duplicate data: VDNObject base type 'DataVDNObject' already exists.",
              errorOf([&] { factory()->registerBaseType("DataVDNObject", prototype.get()); },
                      "ObjectFactory", "registerBaseType"));
    EXPECT_THROW(factory()->registerBaseType("DataVDNObject", prototype.get()), vdn::error);

    std::unique_ptr<VDNObject> data(factory()->createBaseType("DataVDNObject"));
    EXPECT_EQ(nullptr, dynamic_cast<TestObject*>(data.get())) << "the first prototype stays";

    factory()->registerBaseType("TestObject", prototype.release());
    std::unique_ptr<VDNObject> made(factory()->createBaseType("TestObject"));
    EXPECT_NE(nullptr, made);
}

TEST_F(ObjectFactoryTest, ADuplicateTypeIsRefusedAndTheFirstPrototypeStays)
{
    registerType("VIEW", "red");
    auto second = std::make_unique<TestObject>("VIEW");
    second->addParam("Colour", "green");

    EXPECT_EQ("Duplicate data: VDNObject type 'VIEW' already exists.",
              errorOf([&] { factory()->addObject(second.get()); }, "ObjectFactory", "addObject"));
    // The exception type counts besides the text: a duplicate type gives data::duplicate, an empty
    // one vdn::error.
    EXPECT_THROW(factory()->addObject(second.get()), data::duplicate);
    std::unique_ptr<VDNObject> made(factory()->createObject("VIEW", "v"));
    EXPECT_EQ("red", made->getValue("Colour"));

    auto untyped = std::make_unique<TestObject>("");
    EXPECT_EQ("Invalid VDNObject. Type field is empty.",
              errorOf([&] { factory()->addObject(untyped.get()); }, "ObjectFactory", "addObject"));
    EXPECT_THROW(factory()->addObject(untyped.get()), vdn::error);
    EXPECT_THAT(factory()->getObjectTypes(), ElementsAre("VIEW"));
}

TEST_F(ObjectFactoryTest, ADuplicateParameterIsRefusedAndCreateParamClonesTheFirst)
{
    // The fifth argument is the expression, which tells the two definitions apart: a clone that
    // answers red shows that the refused green one did not take over. The error below names
    // addParameter although the call is addParam.
    factory()->addParam(new ParamDefinition("Colour", "", "", "", "red", "Other"));
    auto second = std::make_unique<ParamDefinition>("Colour", "", "", "", "green", "Other");

    EXPECT_EQ("Duplicate data: Parameter 'Colour' already exists.",
              errorOf([&] { factory()->addParam(second.get()); }, "ObjectFactory", "addParameter"));
    std::unique_ptr<ParamDefinition> made(factory()->createParam("Colour"));
    EXPECT_EQ("red", made->getExpression());
    EXPECT_EQ("Could not find parameter: Size",
              errorOf([&] { factory()->createParam("Size"); }, "ObjectFactory", "createParam"));
}

TEST_F(ObjectFactoryTest, ClonesCarryTheDefaultsTypeAndCategoriesOfThePrototype)
{
    Category::addCategories({"deletable", "graphic"});
    TestObject* prototype = registerType("VIEW", "red");
    // Both changes come after registration, yet the category reaches later clones and the value
    // does not: Colour was registered as red, the prototype now holds blue, and the clone still
    // answers red.
    prototype->setCategory("graphic");
    prototype->setValue("Colour", "blue");

    std::unique_ptr<VDNObject> made(factory()->createObject("/A:a", "VIEW", "v"));
    EXPECT_EQ("VIEW", made->getType());
    EXPECT_EQ("v", made->getName());
    EXPECT_EQ("/A:a/VIEW:v", made->getPath());
    EXPECT_EQ("red", made->getValue("Colour")) << "a clone holds the default, not the value";
    EXPECT_TRUE(made->isA("graphic"));
    EXPECT_FALSE(made->isA("deletable"));

    // Leaving out the parent path and passing an empty one both put the object at the top, as
    // /VIEW:v.
    std::unique_ptr<VDNObject> topLevel(factory()->createObject("VIEW", "v"));
    std::unique_ptr<VDNObject> explicitTop(factory()->createObject("", "VIEW", "v"));
    EXPECT_EQ("/VIEW:v", topLevel->getPath());
    EXPECT_EQ(topLevel->getPath(), explicitTop->getPath());
}

// The clone is deleted when its initialize refuses the name (the sanitizer build sees a leak).
TEST_F(ObjectFactoryTest, CreationErrorsGiveNoObject)
{
    registerType("SESSION", "", true);
    EXPECT_EQ("Could not find object: VIEW", errorOf([&] { factory()->createObject("VIEW", "v"); },
                                                     "ObjectFactory", "createObject"));
    // A singleton accepts its own type name as object name, so Other is refused and SESSION below
    // is taken. Its path is then /SESSION, without the usual colon and name.
    EXPECT_THROW(factory()->createObject("SESSION", "Other"), data::invalid);
    std::unique_ptr<VDNObject> session(factory()->createObject("SESSION", "SESSION"));
    EXPECT_EQ("/SESSION", session->getPath());
}

struct AcceptPrefix : ObjectFactory::ParamFilter
{
    explicit AcceptPrefix(std::string p_prefix) : prefix(std::move(p_prefix)) {}
    bool accept(const ParamDefinition* p_param) override
    {
        // Compares the first prefix.size() characters of the name. A name shorter than the prefix
        // is compared as far as it goes and does not match; an empty prefix matches each name.
        // With S, Size and Scale pass and Colour does not.
        return p_param->getName().compare(0, prefix.size(), prefix) == 0;
    }
    std::string prefix;
};

TEST_F(ObjectFactoryTest, QueriesListInKeyOrder)
{
    Category::addCategories({"graphic"});
    registerType("VIEW")->setCategory("graphic");
    registerType("CAMERA");
    registerType("AXIS")->setCategory("graphic");
    for (const char* name : {"Size", "Colour", "Scale"}) {
        factory()->addParam(new ParamDefinition(name, "", "", "", "1", "Other"));
    }

    EXPECT_THAT(factory()->getObjectTypes(), ElementsAre("AXIS", "CAMERA", "VIEW"));
    EXPECT_THAT(factory()->getTypesByCategory("graphic"), ElementsAre("AXIS", "VIEW"));
    // An empty category selects nothing, not even CAMERA, which was given none.
    EXPECT_THAT(factory()->getTypesByCategory(""), IsEmpty());
    EXPECT_TRUE(factory()->hasObject("CAMERA"));
    EXPECT_FALSE(factory()->hasObject("LEGEND"));
    // Rules of an unknown type come back as null, where createObject would throw.
    EXPECT_EQ(nullptr, factory()->getObjectRules("LEGEND"));
    AcceptPrefix all("");
    EXPECT_THAT(factory()->getFilteredParamNames(all), ElementsAre("Colour", "Scale", "Size"));
    AcceptPrefix someS("S");
    EXPECT_THAT(factory()->getFilteredParamNames(someS), ElementsAre("Scale", "Size"));
}

TEST_F(ObjectFactoryTest, ParametersOfAnObjectType)
{
    registerType("VIEW", "red");
    // Maps parameter names to their defaults, here Colour to red. An unknown type throws rather
    // than giving an empty map.
    const std::map<std::string, std::string> params = factory()->getParamsForObjectType("VIEW", 1);
    EXPECT_THAT(params, ElementsAre(std::make_pair(std::string("Colour"), std::string("red"))));
    EXPECT_EQ("Could not find object: LEGEND",
              errorOf([&] { factory()->getParamsForObjectType("LEGEND", 1); }, "ObjectFactory",
                      "getParamsForObjectType"));
}

} // namespace
