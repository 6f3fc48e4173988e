// Each kind of action item applied to the live database through the core strategy, and nothing
// applied through the null strategy.
#include "LiveDatabase.h"
#include "QORVDNCore/NotifyType.h"

#include "QORVDNCore/ActionInvocationInterface.h"
#include "QORVDNCore/ApplicationActionItem.h"
#include "QORVDNCore/CoreActionInvocationStrategy.h"
#include "QORVDNCore/NewDataObjectActionItem.h"
#include "QORVDNCore/NullActionInvocationStrategy.h"
#include "QORVDNCore/OutputStreamActionItem.h"
#include "QORVDNCore/StateUpdateActionItem.h"
#include "QORVDNCore/StatusNotificationActionItem.h"
#include "QORVDNCore/WriteDataObjectActionItem.h"

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qor
{
// Declared in qor and not in the unnamed namespace below, because TextProvider must name the same
// type as the getData it overrides. The tests need just a prefix from it, to show that the context
// reached the provider.
class IGenericDataProviderContext
{
public:
    std::string m_prefix;
};

namespace
{
using testing_actions::LiveDatabase;

// The host's invoker: every item straight to the strategy.
class StrategyInvoker : public ActionInvocationInterface
{
public:
    explicit StrategyInvoker(ActionInvocationStrategy& p_strategy) : m_strategy(p_strategy) {}
    void invoke(const InvocableActionItem& p_item) override { m_strategy.applyItem(p_item); }

private:
    // Not owned: the strategy must outlive this invoker.
    ActionInvocationStrategy& m_strategy;
};

// The application side: counts what reaches it.
class ApplicationInvoker : public ActionInvocationInterface
{
public:
    // Keeps the address and not a copy, so a recorded pointer is good only while the test keeps
    // the item alive.
    void invoke(const InvocableActionItem& p_item) override { m_items.push_back(&p_item); }
    std::vector<const InvocableActionItem*> m_items;
};

class HostItem : public ApplicationActionItem
{
};

// An item kind the strategy does not know.
class ForeignItem : public InvocableActionItem
{
public:
    // Passes itself back to the interface, so even an unknown kind gets as far as the strategy.
    void invoke(ActionInvocationInterface& p_interface) override { p_interface.invoke(*this); }
};

// Gives its text behind the context's prefix.
class TextProvider : public GenericDataProvider
{
public:
    explicit TextProvider(const std::string& p_text) : m_text(p_text) {}
    // Counts every request, which lets a test prove that the data was never asked for. An empty
    // text comes back without the prefix; otherwise the empty case would yield ">" and no longer
    // be empty.
    std::string getData(const IGenericDataProviderContext& p_context) const override
    {
        ++m_calls;
        return m_text.empty() ? m_text : p_context.m_prefix + m_text;
    }
    std::string m_text;
    // Mutable because getData is const and the providers are held through pointers to const.
    mutable int m_calls = 0;
};

// Stores the types as plain int, so they compare directly with numbers such as 12.
class NotificationRecorder : public Observer
{
public:
    void update(NotifyType p_type) override { m_types.push_back(p_type); }
    std::vector<int> m_types;
};

// Captures one standard stream for its lifetime.
class StreamCapture
{
public:
    // The new buffer is in place from here on. The initializer uses m_buffer, which works because
    // members are built in declaration order and m_buffer stands before m_old; swapping the two
    // would use an unbuilt stream.
    explicit StreamCapture(std::ostream& p_stream)
        : m_stream(p_stream), m_old(p_stream.rdbuf(m_buffer.rdbuf()))
    {
    }
    // Gives the stream its old buffer back before m_buffer is destroyed, so the stream never
    // points at a dead buffer.
    ~StreamCapture() { m_stream.rdbuf(m_old); }
    std::string text() const { return m_buffer.str(); }

private:
    std::ostream& m_stream;
    std::ostringstream m_buffer;
    std::streambuf* m_old;
};

// Reads in binary mode so that line ends are compared byte for byte. A file that cannot be opened
// yields an empty string, not an error.
std::string fileText(const std::string& p_path)
{
    std::ifstream in(p_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CoreStrategy : public LiveDatabase
{
protected:
    // The base set-up must run first, since the strategy is built on its facade, database and
    // factory. The prefix is set to ">" so that text which went through the context is
    // recognisable in the output.
    void SetUp() override
    {
        LiveDatabase::SetUp();
        m_context.m_prefix = ">";
        m_strategy = std::make_unique<CoreActionInvocationStrategy>(*m_facade, *m_db, *m_factory,
                                                                    m_context, m_application);
        m_invoker = std::make_unique<StrategyInvoker>(*m_strategy);
        // The observer is attached for these three types; a test that wants to see another one has
        // to add it here.
        m_facade->attach(&m_observer, std::set<NotifyType>{VDN_PARSE_BEGIN, VDN_PARSE_END, 12});
        // The test's name is part of the file name, so tests do not share a file. A leftover is
        // removed because output items append and would otherwise add to old text.
        m_file = ::testing::TempDir() + "actions_output_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(m_file.c_str());
    }
    void TearDown() override
    {
        // Detached while the facade is still there, before the base class tears down; the observer
        // is a member of this fixture and must not stay registered beyond it.
        m_facade->detach(&m_observer);
        std::remove(m_file.c_str());
        LiveDatabase::TearDown();
    }

    // Takes an rvalue so that tests can pass temporaries. The item calls the invoker, which hands
    // it to the strategy; a temporary is gone once the statement ends.
    void apply(InvocableActionItem&& p_item) { p_item.invoke(*m_invoker); }

    refcnt_ptr<const GenericDataProvider> provider(const std::string& p_text)
    {
        return refcnt_ptr<const GenericDataProvider>(new TextProvider(p_text));
    }

    IGenericDataProviderContext m_context;
    ApplicationInvoker m_application;
    NotificationRecorder m_observer;
    // Declared after the context and the application it was given, so it is destroyed before them;
    // the invoker below, which refers to the strategy, goes first of all.
    std::unique_ptr<CoreActionInvocationStrategy> m_strategy;
    std::unique_ptr<StrategyInvoker> m_invoker;
    std::string m_file;
};

// With two arguments the object goes to the top level, with three the first is the parent's path.
// Colour is never set here, so red is what a new THING starts with, and a size of 2 shows that
// nested objects are counted too.
TEST_F(CoreStrategy, NewObjectItemsCreateObjectsTopLevelAndBelowAParent)
{
    apply(NewDataObjectActionItem("THING", "a"));
    apply(NewDataObjectActionItem("/THING:a", "THING", "b"));
    ASSERT_NE(m_db->getObjectByPath("/THING:a"), nullptr);
    const VDNObject* child = m_db->getObjectByPath("/THING:a/THING:b");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getValue("Colour"), "red");
    EXPECT_EQ(m_db->getSize(), 2);
}

TEST_F(CoreStrategy, ANewObjectTheDatabaseRefusesIsFreedAndChangesNothing)
{
    addThing("", "a");
    // The same path again: the database refuses it, and the new object must not leak.
    EXPECT_ANY_THROW(apply(NewDataObjectActionItem("THING", "a")));
    EXPECT_EQ(m_db->getSize(), 1);
    // Green is the colour of the object added first. A replacement made by the item would show
    // red, the starting value seen in the test above.
    EXPECT_EQ(m_db->getObjectByPath("/THING:a")->getValue("Colour"), "green");
    // An unknown type fails in the factory.
    EXPECT_THROW(apply(NewDataObjectActionItem("NOTHING", "x")), data::notFound);
    EXPECT_EQ(m_db->getSize(), 1);
}

TEST_F(CoreStrategy, WriteItemsSetAParameterOfAnExistingObjectOnly)
{
    addThing("", "a");
    apply(WriteDataObjectActionItem(VDNPath("/THING:a"), "Colour", "blue"));
    EXPECT_EQ(m_db->getObjectByPath("/THING:a")->getValue("Colour"), "blue");

    // A path that leads to no object is passed over silently: nothing is created, thrown or
    // reported.
    apply(WriteDataObjectActionItem(VDNPath("/THING:missing"), "Colour", "blue"));
    EXPECT_EQ(m_db->getSize(), 1);
    EXPECT_TRUE(ErrorReporter::instance()->reports().empty());
}

TEST_F(CoreStrategy, StatusItemsNotifyTheFacadesObservers)
{
    apply(StatusNotificationActionItem(static_cast<NotifyType>(12)));
    EXPECT_EQ(m_observer.m_types, std::vector<int>{12});
}

TEST_F(CoreStrategy, AnEmptyStateUpdateStartsNoCommandText)
{
    // Two ways to have no text: a provider that returns an empty string, and no provider at all.
    // Neither may announce a parse or leave the parse depth raised.
    apply(StateUpdateActionItem(provider("")));
    apply(StateUpdateActionItem(refcnt_ptr<const GenericDataProvider>()));
    EXPECT_TRUE(m_observer.m_types.empty());
    EXPECT_EQ(m_facade->getParseDepth(), 0u);
}

TEST_F(CoreStrategy, AStateUpdateRunsItsTextAsACommandText)
{
    apply(StateUpdateActionItem(provider("# a comment only\n")));
    // One begin and one end, in that order, show that the text went through the facade's command
    // parsing.
    EXPECT_EQ(m_observer.m_types, (std::vector<int>{VDN_PARSE_BEGIN, VDN_PARSE_END}));
}

TEST_F(CoreStrategy, OutputItemsWriteToTheChosenStandardStream)
{
    {
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        apply(OutputStreamActionItem(provider("to out"), GLOBAL_OSTREAM_STDOUT));
        apply(OutputStreamActionItem(provider("to err"), GLOBAL_OSTREAM_STDERR));
        // The cast makes a value outside the streams used here; its text must appear in neither
        // capture.
        apply(OutputStreamActionItem(provider("nowhere"), static_cast<GlobalOstream>(7)));
        apply(
            OutputStreamActionItem(refcnt_ptr<const GenericDataProvider>(), GLOBAL_OSTREAM_STDOUT));
        EXPECT_EQ(out.text(), ">to out");
        EXPECT_EQ(err.text(), ">to err");
    }
}

TEST_F(CoreStrategy, OutputItemsForOneFileAppendBackToBack)
{
    apply(OutputStreamActionItem(provider("one\n"), m_file));
    apply(OutputStreamActionItem(provider("two"), m_file));
    // Each item carries its own prefix, and nothing is inserted between them: the line break comes
    // from the first text.
    EXPECT_EQ(fileText(m_file), ">one\n>two");
}

TEST_F(CoreStrategy, AFileItemWithoutAFileNameWritesNothing)
{
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    // Held by the test as well as the item, so the call count can still be read after the item is
    // gone. Zero calls means the missing name is noticed before the data is fetched.
    refcnt_ptr<const TextProvider> source(new TextProvider("lost"));
    apply(OutputStreamActionItem(source, std::string()));
    EXPECT_EQ(source->m_calls, 0);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "");
}

// A file that cannot be opened, and one that opens but refuses the text when it is written out
// (a full device: the failure shows only when the stream is flushed).
TEST_F(CoreStrategy, AFileThatCannotTakeTheOutputIsReported)
{
    const std::vector<std::string> unwritable = {::testing::TempDir() + "no_such_folder/out.txt",
                                                 "/dev/full"};
    for (const std::string& file : unwritable) {
        // Skips the device where it cannot be opened for reading, so the test also passes on
        // systems without it.
        if (file == "/dev/full" && !std::ifstream(file))
            continue; // no such device on this system
        try {
            apply(OutputStreamActionItem(provider("text"), file));
            // Records the failure without leaving the loop, so the remaining file is still tried.
            ADD_FAILURE() << file << ": the output was lost without a word";
        } catch (const file::error& e) {
            EXPECT_NE(e.getMessage().find(file), std::string::npos);
            EXPECT_EQ(e.className(), "CoreActionInvocationStrategy");
        }
    }
}

// Each call of the output's file access failing once: the error names the file and the system's
// reason; a failure before the text goes out leaves the file as it was, and the next output
// item appends again.
TEST_F(CoreStrategy, AFailingFileSystemCallIsReportedAndTheNextOutputWorks)
{
    using Call = sys::FaultInjectingFileSystem::Call;
    // One fault: which call fails, with which system error, whether a failing write still puts out
    // part of the text, and whether the file must be unchanged afterwards.
    struct Row
    {
        Call call;
        int error;
        bool shortWrite;
        bool fileUntouched;
    };
    // A failed open or a write that puts out nothing must leave "before|" alone. After a short
    // write, or a failure in flush or close, text may already be in the file, so those rows make
    // no claim about its content.
    for (const Row& row :
         {Row{Call::openWrite, EACCES, false, true}, Row{Call::write, ENOSPC, false, true},
          Row{Call::write, ENOSPC, true, false}, Row{Call::flush, EIO, false, false},
          Row{Call::close, EIO, false, false}}) {
        // Plain streams prepare and read the file, so these steps do not go through the installed
        // file system and cannot use up the fault.
        std::ofstream(m_file, std::ios::binary) << "before|";
        auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
        // The 1 selects the first call of that kind; later calls succeed, which the second output
        // below relies on.
        faults->failNth(row.call, 1, row.error, row.shortWrite);
        // Taken before the move, because install receives the ownership. The pointer must not be
        // used after destroyInstance at the end of the loop body.
        sys::FaultInjectingFileSystem* installed = faults.get();
        sys::FileSystem::install(std::move(faults));
        const std::string what = std::to_string(static_cast<int>(row.call));
        try {
            apply(OutputStreamActionItem(provider("text"), m_file));
            ADD_FAILURE() << what << ": the output was lost without a word";
        } catch (const file::error& e) {
            EXPECT_EQ("CoreActionInvocationStrategy", e.className()) << what;
            EXPECT_NE(std::string::npos, e.getMessage().find(m_file)) << what;
            EXPECT_NE(std::string::npos, e.getMessage().find(std::strerror(row.error)))
                << what << ": " << e.getMessage();
        }
        // Proves that the planned fault really struck, so the error caught above did not have some
        // other cause.
        EXPECT_TRUE(installed->fired(row.call)) << what;
        if (row.fileUntouched) {
            EXPECT_EQ("before|", fileText(m_file)) << what;
        }
        // Resets the content, since some rows leave it uncertain. The exact result "before|>again"
        // then shows that the item appends and that no remains of the failed "text" turn up late.
        std::ofstream(m_file, std::ios::binary) << "before|";
        apply(OutputStreamActionItem(provider("again"), m_file));
        EXPECT_EQ("before|>again", fileText(m_file)) << what;
        // Removes the fault injector so that the next row, or the next test, does not inherit it.
        sys::FileSystem::destroyInstance();
    }
}

TEST_F(CoreStrategy, ApplicationItemsGoOnToTheApplication)
{
    // A named object and not a temporary, because the application keeps its address and the
    // dynamic_cast below reads it. The std::move only makes it fit apply's parameter; nothing is
    // moved out.
    HostItem item;
    apply(std::move(item));
    ASSERT_EQ(m_application.m_items.size(), 1u);
    EXPECT_NE(dynamic_cast<const HostItem*>(m_application.m_items[0]), nullptr);
}

TEST_F(CoreStrategy, AnItemOfNoKnownKindIsRefused)
{
    EXPECT_THROW(apply(ForeignItem()), internal::badParam);
}

TEST_F(CoreStrategy, NullStrategyAppliesNothing)
{
    addThing("", "a");
    NullActionInvocationStrategy none;
    StrategyInvoker invoker(none);
    refcnt_ptr<const TextProvider> source(new TextProvider("text"));
    HostItem host;
    // One item of each kind the core strategy is tested with, the application's own following
    // separately as host. Every one would leave a trace if applied, and the checks at the end look
    // for each trace in turn.
    std::vector<refcnt_ptr<InvocableActionItem>> items;
    items.emplace_back(new NewDataObjectActionItem("THING", "b"));
    items.emplace_back(new WriteDataObjectActionItem(VDNPath("/THING:a"), "Colour", "blue"));
    items.emplace_back(new StatusNotificationActionItem(static_cast<NotifyType>(12)));
    items.emplace_back(new StateUpdateActionItem(source));
    items.emplace_back(new OutputStreamActionItem(source, GLOBAL_OSTREAM_STDOUT));
    items.emplace_back(new OutputStreamActionItem(source, m_file));
    {
        StreamCapture out(std::cout);
        for (refcnt_ptr<InvocableActionItem>& item : items)
            item->invoke(invoker);
        host.invoke(invoker);
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(m_db->getSize(), 1);
    EXPECT_EQ(m_db->getObjectByPath("/THING:a")->getValue("Colour"), "green");
    EXPECT_TRUE(m_observer.m_types.empty());
    EXPECT_TRUE(m_application.m_items.empty());
    EXPECT_EQ(source->m_calls, 0);
    // The file must not even have been created; SetUp removed any earlier one.
    EXPECT_FALSE(std::ifstream(m_file).good());
}

TEST(ActionItems, KeepWhatTheyWereGiven)
{
    const NewDataObjectActionItem top("THING", "a");
    EXPECT_EQ(top.parentPath(), "");
    EXPECT_EQ(top.objectType(), "THING");
    EXPECT_EQ(top.objectName(), "a");
    // Name and value may be left out and then read as empty strings.
    const WriteDataObjectActionItem bare(VDNPath("/THING:a"));
    EXPECT_EQ(bare.parameterName(), "");
    EXPECT_EQ(bare.parameterValue(), "");
    const OutputStreamActionItem toFile(refcnt_ptr<const GenericDataProvider>(), "f.txt");
    EXPECT_FALSE(toFile.hasData());
    // Giving a file name is enough to select the file stream; the caller does not name the kind.
    EXPECT_EQ(toFile.outputStream(), GLOBAL_OSTREAM_FILE);
    EXPECT_EQ(toFile.outputFileStreamName(), "f.txt");
    IGenericDataProviderContext context;
    // Without a provider both item kinds answer with an empty string, so callers can ask for the
    // text without testing for a provider first.
    EXPECT_EQ(toFile.data(context), "");
    EXPECT_EQ(StateUpdateActionItem(refcnt_ptr<const GenericDataProvider>()).stateUpdate(context),
              "");
}
} // namespace
} // namespace qor
