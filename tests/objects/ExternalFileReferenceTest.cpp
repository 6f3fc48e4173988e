/*
 * Tests how a reference ties an object's parameter to an external file through a manager. The key
 * is built from the object's path and the parameter name; getFilepath() hands it to the manager
 * with the stored path and writes a differing answer back into the object. Copies hold the key
 * too, and destruction or assignment gives it back, which the recording manager counts. References
 * take a plain pointer and do not own the object, so the object has to outlive them.
 */
#include "QORVDNCore/ExternalFileReference.h"
#include "QORVDNCore/ExternalFileManagerIF.h"
#include "QORVDNCore/ParamDefinition.h"

#include "TestTypes.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace
{

// Answers every key with one mapped path (or the stored path) and counts per key.
class CountingManager : public external::ExternalFileManagerIF
{
public:
    std::string resolveFilePath(const std::string& p_key, const std::string& p_stored) override
    {
        // Keeps the order of the calls and the stored path each one was given.
        resolved.push_back(p_key + " <- " + p_stored);
        // With nothing mapped the stored path comes back, which the reference must take as
        // unchanged.
        return mapped.empty() ? p_stored : mapped;
    }
    // The entry appears with the first release, so comparing the whole map also detects a key that
    // should not have been released.
    void releaseFileReference(const std::string& p_key) override { ++released[p_key]; }

    std::string mapped;
    std::vector<std::string> resolved;
    std::map<std::string, int> released;
};

class ExternalFileReferenceTest : public ::testing::Test
{
protected:
    ExternalFileReferenceTest()
        : m_view(new test::TestDataObject("VIEW", {{"Background Image", "old.png"}}))
    {
        m_view->initialize("", "View 1");
    }

    // Dereferenced unchecked: the constructor above gives the object this parameter.
    const ParamDefinition& image() const { return *m_view->getParam("Background Image"); }

    // The tests keep their references as locals, which are destroyed before these members, so the
    // last releases still reach a live manager.
    std::unique_ptr<VDNObject> m_view;
    CountingManager m_manager;
};

TEST_F(ExternalFileReferenceTest, KeyKeepsTheLeadingSlashAndReplacesEveryColon)
{
    auto child = std::unique_ptr<VDNObject>(new test::TestDataObject("LEGEND", {{"A:B", ""}}));
    child->initialize("/VIEW:View 1", "L");
    const ExternalFileReference viewRef(m_view.get(), "Background Image", nullptr);
    const ExternalFileReference childRef(child.get(), "A:B", nullptr);
    EXPECT_EQ(viewRef.getKey(), "/VIEW View 1 Background Image");
    // The path /VIEW:View 1/LEGEND:L, a blank and A:B are joined, then all three colons turn into
    // blanks, the one in the parameter name included.
    EXPECT_EQ(childRef.getKey(), "/VIEW View 1/LEGEND L A B");
}

TEST_F(ExternalFileReferenceTest, ResolvingWritesBackOnlyAChangedPath)
{
    {
        const ExternalFileReference same(m_view.get(), "Background Image", &m_manager);
        EXPECT_EQ(same.getFilepath(), "old.png");
        // An unchanged answer must not mark a default value as set.
        EXPECT_FALSE(image().hasBeenSet());
    }
    m_manager.mapped = "/moved/old.png";
    const ExternalFileReference moved(m_view.get(), "Background Image", &m_manager);
    EXPECT_EQ(moved.getFilepath(), "/moved/old.png");
    EXPECT_EQ(m_view->getValue("Background Image"), "/moved/old.png");
    EXPECT_TRUE(image().hasBeenSet());
    // The new path is in place at once and leaves no change waiting for an update.
    EXPECT_FALSE(m_view->hasPending());
    EXPECT_EQ(m_manager.resolved,
              (std::vector<std::string>{"/VIEW View 1 Background Image <- old.png",
                                        "/VIEW View 1 Background Image <- old.png"}));
}

TEST_F(ExternalFileReferenceTest, WithoutAManagerTheStoredPathIsUsed)
{
    const ExternalFileReference ref(m_view.get(), "Background Image", nullptr);
    EXPECT_EQ(ref.getFilepath(), "old.png");
    EXPECT_FALSE(image().hasBeenSet());
}

TEST_F(ExternalFileReferenceTest, UnknownParameterFailsAtResolveTime)
{
    // The constructor accepts the unknown name; the lookup fails later, before the manager is
    // asked.
    const ExternalFileReference ref(m_view.get(), "Missing", &m_manager);
    EXPECT_THROW(ref.getFilepath(), data::notFound);
    EXPECT_TRUE(m_manager.resolved.empty());
}

// Every object releases its key once, copies included; an assigned-to object first releases
// the key it held.
TEST_F(ExternalFileReferenceTest, EachCopyReleasesItsKeyOnce)
{
    auto other = std::unique_ptr<VDNObject>(new test::TestDataObject("VIEW", {{"Image", ""}}));
    other->initialize("", "View 2");
    {
        ExternalFileReference first(m_view.get(), "Background Image", &m_manager);
        const ExternalFileReference copy(first);
        ExternalFileReference assigned(other.get(), "Image", &m_manager);
        assigned = first;
        // Only the overwritten key is back so far; first and copy still hold theirs.
        EXPECT_EQ(m_manager.released, (std::map<std::string, int>{{"/VIEW View 2 Image", 1}}));
        assigned = assigned; // nothing held is given up
        EXPECT_EQ(assigned.getKey(), "/VIEW View 1 Background Image");
    }
    // first, copy and assigned each gave back the View 1 key when the block ended, which makes 3;
    // a release during the self-assignment would make it 4.
    EXPECT_EQ(m_manager.released, (std::map<std::string, int>{{"/VIEW View 1 Background Image", 3},
                                                              {"/VIEW View 2 Image", 1}}));
}

TEST(ExternalFileReferenceArguments, RefusesANullObjectThenAnEmptyName)
{
    auto expectError = [](VDNObject* p_object, const std::string& p_name,
                          const std::string& p_message) {
        try {
            ExternalFileReference ref(p_object, p_name, nullptr);
            ADD_FAILURE() << "no error for " << p_message;
        } catch (const internal::error& error) {
            EXPECT_EQ(error.getMessage(), p_message);
            EXPECT_EQ(error.className(), "ExternalFileReference");
            EXPECT_EQ(error.methodName(), "ExternalFileReference");
            EXPECT_EQ(error.getErrorType(), 4);
        }
    };
    test::TestDataObject view("VIEW", {{"Image", ""}});
    // Both arguments are bad here, and the message shows that the object is checked first.
    expectError(nullptr, "",
                "A pointer to a VDNObject must be passed in to the ExternalFileReference "
                "constructor.");
    expectError(&view, "",
                "A parameter name must be passed in to the ExternalFileReference constructor.");
}

} // namespace
} // namespace qor
