// The host's project parameters: the documents its interface receives (read back with libxml2's
// parser), the values fields take, the command text that input fields write, and the delete
// requests.

#include "ExpressionHost.h"

#include "QORVDNCore/ParameterizationVDNObject.h"

#include "QORException/Errors.h"
#include "QORUtilities/XMLDocument.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qor
{
namespace exprtest
{
namespace
{
// Sorts what the host receives into one list per kind of call, in order of arrival. Tests clear a
// list just before the step they examine, so its size counts what that step sent.
class CapturingInterface : public external::ExternalQORInterface
{
public:
    void setParameters(const std::string& p_xml) override { documents.push_back(p_xml); }
    void updateParameter(const std::string& p_xml) override { updates.push_back(p_xml); }
    void deleteParameter(const std::string& p_name) override { deleted.push_back(p_name); }
    std::vector<std::string> documents;
    std::vector<std::string> updates;
    std::vector<std::string> deleted;
};

// One "Parameter" element as read back: its attributes and the texts of its children.
struct ReadParameter
{
    std::string type;
    std::string name;
    // Keyed by element name, so comparisons do not depend on the order in which the elements were
    // written.
    std::map<std::string, std::string> fields;
};

// libxml2 hands out strings of unsigned characters and uses null for "nothing there", which
// becomes an empty string here.
std::string text(const xmlChar* p_text)
{
    return p_text == nullptr ? "" : reinterpret_cast<const char*>(p_text);
}

// xmlGetProp returns an allocated copy that the caller must free, so the text is copied out first.
// An attribute that is absent reads as empty, just like one with an empty value.
std::string attribute(xmlNode* p_node, const char* p_name)
{
    xmlChar* value = xmlGetProp(p_node, reinterpret_cast<const xmlChar*>(p_name));
    std::string result = text(value);
    xmlFree(value);
    return result;
}

// The parameters of a document; a document that is not well-formed fails the test.
std::vector<ReadParameter> readDocument(const std::string& p_xml)
{
    std::vector<ReadParameter> parameters;
    // The deleter releases the whole tree on both ways out of the function. libxml2's own messages
    // are turned off, since the failure below prints the document itself.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlReadMemory(p_xml.data(), static_cast<int>(p_xml.size()), "parameters.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document) {
        // ADD_FAILURE marks the test as failed but does not stop it, so an empty list is returned
        // for the caller to go on with.
        ADD_FAILURE() << "not well-formed:\n" << p_xml;
        return parameters;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    EXPECT_EQ(text(root->name), "Parameters");
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        // White space between elements appears as text nodes in the tree; they are skipped here
        // and in the inner loop.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        EXPECT_EQ(text(node->name), "Parameter");
        ReadParameter parameter{attribute(node, "type"), attribute(node, "name"), {}};
        for (xmlNode* field = node->children; field != nullptr; field = field->next) {
            if (field->type != XML_ELEMENT_NODE)
                continue;
            xmlChar* content = xmlNodeGetContent(field);
            // Checked before the assignment, which would otherwise silently replace the first of
            // two elements with the same name.
            EXPECT_EQ(parameter.fields.count(text(field->name)), 0u) << "one element each";
            parameter.fields[text(field->name)] = text(content);
            xmlFree(content);
        }
        parameters.push_back(parameter);
    }
    return parameters;
}

class ProjectParameters : public ExpressionHost
{
protected:
    void SetUp() override
    {
        ExpressionHost::SetUp();
        ParameterizationVDNObject::registerExternalInterface(&m_host);
    }
    void TearDown() override
    {
        ParameterizationVDNObject::registerExternalInterface(nullptr);
        ExpressionHost::TearDown();
    }
    // Writes a field through command text, creating it or changing the one already there. For
    // example, type "INPUT FIELD", name "W" and one line give a three-line block, which is wrapped
    // in "PARAMETERIZATION:" and "END" unless p_underRoot asks for a field directly below the
    // root.
    static void field(const std::string& p_type, const std::string& p_name,
                      const std::vector<std::string>& p_lines, bool p_underRoot = false)
    {
        std::string block = p_type + ": " + p_name + "\n";
        for (const std::string& line : p_lines)
            block += "  " + line + "\n";
        block += "END\n";
        run(p_underRoot ? block : "PARAMETERIZATION:\n" + block + "END\n");
    }
    static std::string fieldPath(const std::string& p_type, const std::string& p_name)
    {
        return "/PARAMETERIZATION/" + p_type + ":" + p_name;
    }

    CapturingInterface m_host;
};

TEST_F(ProjectParameters, FieldUnderTheRootSendsNothing)
{
    // The same kind of field inside PARAMETERIZATION would be sent; its place in the tree makes
    // the difference.
    field("INPUT FIELD", "Loose", {"Method = Parameter", "MV Parameter Value = 3"}, true);
    ASSERT_NE(object("/INPUT FIELD:Loose"), nullptr);
    EXPECT_TRUE(m_host.documents.empty());
}

TEST_F(ProjectParameters, EachCalculationSendsOneDocumentPerKindWithOneElementPerField)
{
    setExpressions({"width = 2 [m]"});
    field("INPUT FIELD", "W", {"Method = Expression", "Expression Name = width"});
    field("INPUT FIELD", "Count",
          {"Method = Parameter", "MV Parameter Value = 4", "MV Parameter Variable Type = IntVar"});
    // Drops the documents sent while the two fields were being set up.
    m_host.documents.clear();
    // Only Count changes, yet the document that follows must contain both input fields, because a
    // calculation sends the full set of a kind.
    field("INPUT FIELD", "Count", {"MV Parameter Value = 5"});
    ASSERT_EQ(m_host.documents.size(), 1u) << "input fields only: one document";
    const std::vector<ReadParameter> inputs = readDocument(m_host.documents.front());
    ASSERT_EQ(inputs.size(), 2u);
    // The field W is sent under the name of its expression, width, and its quantity Length follows
    // from the unit [m].
    const std::map<std::string, std::string> width = {{"Value", "2 [m]"},
                                                      {"Quantity", "Length"},
                                                      {"Method", "Expression"},
                                                      {"VarType", "FloatVar"}};
    // Count has the method Parameter in the database but is sent as "Expression". A value without
    // a unit gives an empty quantity.
    const std::map<std::string, std::string> count = {
        {"Value", "5"}, {"Quantity", ""}, {"Method", "Expression"}, {"VarType", "IntVar"}};
    for (const ReadParameter& input : inputs) {
        EXPECT_EQ(input.type, "INPUT FIELD");
        EXPECT_EQ(input.fields, input.name == "width" ? width : count) << input.name;
    }
    EXPECT_EQ(object(fieldPath("INPUT FIELD", "W"))->getValue("MV Parameter Value"), "2 [m]");

    // Now that a response field exists, the next calculation sends two documents: the inputs at
    // the front of the list and the responses at the back.
    field("RESPONSE FIELD", "width", {"Method = Expression", "Expression Name = width"});
    m_host.documents.clear();
    field("INPUT FIELD", "Count", {"MV Parameter Value = 6"});
    ASSERT_EQ(m_host.documents.size(), 2u) << "inputs, then responses";
    const std::vector<ReadParameter> responses = readDocument(m_host.documents.back());
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses.front().type, "RESPONSE FIELD");
    EXPECT_EQ(responses.front().fields.at("Value"), "2 [m]");
}

TEST_F(ProjectParameters, FieldOfAnotherMethodIsLeftOutWithAMessageOnStandardError)
{
    field("INPUT FIELD", "Good", {"Method = Parameter", "MV Parameter Value = 1"});
    std::ostringstream captured;
    // Diverts standard error into a string stream for the one call that writes the message.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    m_host.documents.clear();
    field("INPUT FIELD", "Odd", {"Method = Guess"});
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave std::cerr writing to a destroyed stream.
    std::cerr.rdbuf(previous);
    EXPECT_NE(captured.str().find("ERROR - unexpected INPUT FIELD Method: Guess\n"),
              std::string::npos);
    ASSERT_FALSE(m_host.documents.empty());
    // Good is still sent; a field with an unknown method drops out by itself and does not hold
    // back the others.
    const std::vector<ReadParameter> read = readDocument(m_host.documents.back());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().name, "Good");
}

TEST_F(ProjectParameters, UndefinedExpressionValuesAreErrorsWithEmptyValueAndQuantity)
{
    // Three of these divide by zero. "big" is a finite number as written and must nevertheless be
    // treated as undefined. "fine" is the valid one, used at the end.
    setExpressions(
        {"inf = 1 / 0", "nan = 0 / 0", "minf = -1 / 0", "big = 3.4028235e38", "fine = 1 [s]"});
    for (const std::string name : {"inf", "nan", "minf", "big"}) {
        SCOPED_TRACE(name);
        m_host.documents.clear();
        field("INPUT FIELD", "F" + name, {"Method = Expression", "Expression Name = " + name});
        // The field itself stores the word "ERROR", while the host receives an empty value and an
        // empty quantity for it.
        EXPECT_EQ(object(fieldPath("INPUT FIELD", "F" + name))->getValue("MV Parameter Value"),
                  "ERROR");
        ASSERT_FALSE(m_host.documents.empty());
        // The fields of earlier passes are still in the database and are sent again, so the loop
        // picks out the entry of the current expression.
        for (const ReadParameter& entry : readDocument(m_host.documents.back())) {
            if (entry.name != name)
                continue;
            EXPECT_EQ(entry.fields.at("Value"), "");
            EXPECT_EQ(entry.fields.at("Quantity"), "");
        }
    }
    // The block brings its own value, 7 [s], along with an expression worth 1 [s]. The value
    // already present wins over the calculated one.
    field("INPUT FIELD", "Kept",
          {"Method = Expression", "Expression Name = fine", "MV Parameter Value = 7 [s]"});
    EXPECT_EQ(object(fieldPath("INPUT FIELD", "Kept"))->getValue("MV Parameter Value"), "7 [s]")
        << "an existing value is kept";
}

TEST_F(ProjectParameters, ParameterPathPrefersResponseFieldsAndFillsTypeAndMethod)
{
    field("INPUT FIELD", "p", {"Method = Parameter", "MV Parameter Value = 1"});
    // Both outputs start with a marker, so the test can tell a filled argument from one left
    // alone.
    std::string type = "unchanged";
    std::string method = "unchanged";
    EXPECT_EQ(ParameterizationVDNObject::getParameterPath("p", type, method),
              fieldPath("INPUT FIELD", "p"));
    EXPECT_EQ(type, "INPUT FIELD");
    EXPECT_EQ(method, "Parameter");
    // An input and a response field now share the name p. From here on the lookup answers with the
    // response field.
    field("RESPONSE FIELD", "p", {"Method = Expression"});
    EXPECT_EQ(ParameterizationVDNObject::getParameterPath("p", type, method),
              fieldPath("RESPONSE FIELD", "p"));
    EXPECT_EQ(method, "Expression");
    type = method = "unchanged";
    // An unknown name gives an empty path and leaves both outputs untouched, so callers have to
    // test the path before they use them.
    EXPECT_EQ(ParameterizationVDNObject::getParameterPath("q", type, method), "");
    EXPECT_EQ(type + method, "unchangedunchanged");
}

TEST_F(ProjectParameters, ApplyParameterValueWritesTargetsRecordsKeptOnesOrDeletesTheField)
{
    run("VIEW:Main\n  View Mode = 2D\nEND\n");
    struct Row
    {
        std::string targets;
        bool record;
        std::string text;
    };
    // With its target present, the field writes just the new Zoom. If one of two targets is gone,
    // it writes the other and then records a Parameter Path reduced to the one that remains. If
    // none is left, it asks for its own deletion, but only when recording is wanted; otherwise the
    // text stays empty.
    const std::vector<Row> rows = {
        {"/VIEW:Main/Zoom", true, "VIEW: Main\n  Zoom = 3\nEND\n"},
        {"/VIEW:Main/Zoom, /VIEW:Gone/Zoom", true,
         "VIEW: Main\n  Zoom = 3\nEND\nPARAMETERIZATION:\n  INPUT FIELD: Z\n    Parameter Path = "
         "/VIEW:Main/Zoom\n  END\nEND\n"},
        {"/VIEW:Gone/Zoom", true, "> deleteMVParam Z\n"},
        {"/VIEW:Gone/Zoom", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.targets);
        // Rewrites Z for each row, so the targets of the row before do not carry over.
        field("INPUT FIELD", "Z",
              {"Method = Parameter", "Parameter Path = " + row.targets, "MV Parameter Value = 1"});
        VDNBuilder builder;
        // The method is called through a const pointer and puts command text into the builder.
        // Nothing is run here, so the view and the field keep their values between rows.
        dynamic_cast<const ParameterizationVDNObject*>(object(fieldPath("INPUT FIELD", "Z")))
            ->applyParameterValue("3", row.record, builder);
        EXPECT_EQ(builder.getVDN(), row.text);
    }
    field("RESPONSE FIELD", "R", {"Method = Expression"});
    VDNBuilder builder;
    // Written out in place of EXPECT_THROW so that the message can be compared too. If nothing is
    // thrown, ADD_FAILURE fails the test.
    try {
        dynamic_cast<const ParameterizationVDNObject*>(object(fieldPath("RESPONSE FIELD", "R")))
            ->applyParameterValue("3", true, builder);
        ADD_FAILURE() << "applied to a response field";
    } catch (const internal::error& error) {
        EXPECT_EQ(error.getMessage(), "applyParameterValue should only be called for INPUT FIELD "
                                      "parameters with Method 'Parameter'.");
    }
}

TEST_F(ProjectParameters, ResponseUpdateIsWellFormedWhateverTheValueHolds)
{
    // The response field r exists, but no expression r is defined. The value comes from the direct
    // calls below, with a definition that has only its name filled in.
    field("RESPONSE FIELD", "r", {"Method = Expression", "Expression Name = r"});
    field("INPUT FIELD", "i", {"Method = Parameter", "MV Parameter Value = 1"});
    ParamDefinition response("r", "", "", "", "", "");
    ParamDefinition input("i", "", "", "", "", "");
    ParameterizationVDNObject::expressionValueChanged(&input, "1");
    EXPECT_TRUE(m_host.updates.empty()) << "an input field gets no update";

    // Contains characters that XML reserves. Counting from 1, the '<' is the third character after
    // "1" and a space, which is the position named in the expected message.
    const std::string text = "1 <& 2 \"x\"";
    ParameterizationVDNObject::expressionValueChanged(&response, text);
    ASSERT_EQ(m_host.updates.size(), 1u);
    const std::vector<ReadParameter> read = readDocument(m_host.updates.front());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().name, "r");
    // A value that cannot be evaluated is sent as an error text inside the Value element. It
    // quotes the original value, and reading it back must return the same characters, so they have
    // to be escaped when written.
    const std::string expected = "ERROR\nParameter creation or modification failed.\nParameter "
                                 "value evaluation failed with message:\nExpression '" +
                                 text + "' cannot be evaluated: unexpected '<' at position 3.";
    EXPECT_EQ(read.front().fields.at("Value"), expected);
    EXPECT_EQ(read.front().fields.at("VarType"), "FloatVar");

    // A value that does evaluate gets its quantity from its unit, here Time from [s].
    ParameterizationVDNObject::expressionValueChanged(&response, "2 [s]");
    EXPECT_EQ(readDocument(m_host.updates.back()).front().fields.at("Quantity"), "Time");
}

TEST(XMLDocumentTest, PathsReuseElementsAndAnyTextIsWrittenWellFormed)
{
    XMLDocument document("Parameters");
    XMLElement parameter("Parameter");
    // The attribute value holds all five characters that XML predefines entities for: &, <, >, "
    // and '.
    parameter.addAttribute("type", "INPUT FIELD").addAttribute("name", "a&b<c>\"d'");
    // The byte 01 is a control character that XML 1.0 does not allow, and ff cannot occur in
    // UTF-8. Each is replaced by U+FFFD, the bytes EF BF BD, while the line break, the tab and the
    // three-byte euro sign come through unchanged.
    const std::string awkward = std::string("x\x01y\xff\n&<tab\t") + "\xE2\x82\xAC";
    document.addElement({XMLElement("Parameters"), parameter, XMLElement("Value")}, awkward);
    // An element with the same name and attributes is reused, so Value and Method end up below one
    // Parameter.
    document.addElement({XMLElement("Parameters"), parameter, XMLElement("Method")}, "Parameter");
    const std::vector<ReadParameter> read = readDocument(document.writeDocumentString());
    ASSERT_EQ(read.size(), 1u) << "the second path reused the Parameter element";
    EXPECT_EQ(read.front().name, "a&b<c>\"d'");
    EXPECT_EQ(read.front().fields.at("Value"), "x\xEF\xBF\xBDy\xEF\xBF\xBD\n&<tab\t\xE2\x82\xAC");
    EXPECT_EQ(read.front().fields.at("Method"), "Parameter");
    // A path has to begin with the document's root element; another name there throws.
    EXPECT_THROW(document.addElement({XMLElement("Other")}, "x"), internal::badParam);
}

TEST_F(ProjectParameters, OnlyFieldsLeavingTheDatabaseAskTheHostToDeleteThem)
{
    field("INPUT FIELD", "a", {"Method = Parameter", "MV Parameter Value = 1"});
    field("INPUT FIELD", "b", {"Method = Parameter", "MV Parameter Value = 2"});
    // The clone belongs to the caller and is not in the database. Destroying it must not make the
    // host drop the parameter of the original.
    delete object(fieldPath("INPUT FIELD", "a"))->clone();
    EXPECT_TRUE(m_host.deleted.empty()) << "a clone was never the host's";
    // Deleting by command takes the field out of the database, which is what sends the request.
    run("> delete " + fieldPath("INPUT FIELD", "a"));
    EXPECT_EQ(m_host.deleted, std::vector<std::string>{"a"});
    run("> undo");
    EXPECT_NE(object(fieldPath("INPUT FIELD", "a")), nullptr);
    // The first undo brought a back. The second goes one step further, to before b was created, so
    // b leaves the database and is reported like any deleted field.
    run("> undo");
    EXPECT_EQ(m_host.deleted, (std::vector<std::string>{"a", "b"})) << "undoing b's creation";
    m_host.deleted.clear();
    // Here the fields go because the database itself is destroyed, which must not look to the host
    // like a wish to delete its parameters.
    test::destroyLibrarySingletons();
    EXPECT_TRUE(m_host.deleted.empty()) << "tearing the database down deletes nothing";
}

TEST_F(ProjectParameters, InterfaceThatIsGoneIsNeverCalled)
{
    field("INPUT FIELD", "a", {"Method = Parameter", "MV Parameter Value = 1"});
    {
        CapturingInterface shortLived;
        // Registered by address with no matching withdrawal. Once the block ends and the object is
        // destroyed, the registered interface must read as null instead of dangling.
        ParameterizationVDNObject::registerExternalInterface(&shortLived);
    }
    EXPECT_EQ(ParameterizationVDNObject::getExternalInterface(), nullptr);
    // Deleting a field would normally notify the host; with no interface registered it must still
    // complete.
    run("> delete " + fieldPath("INPUT FIELD", "a"));
    EXPECT_EQ(object(fieldPath("INPUT FIELD", "a")), nullptr);

    ParameterizationVDNObject::registerExternalInterface(&m_host);
    CapturingInterface other;
    // Withdrawing an interface that is not the registered one has no effect, so an unrelated
    // object cannot cut off the current host.
    ParameterizationVDNObject::withdrawExternalInterface(&other);
    EXPECT_EQ(ParameterizationVDNObject::getExternalInterface(), &m_host)
        << "only the registered one is withdrawn";
}
} // namespace
} // namespace exprtest
} // namespace qor
