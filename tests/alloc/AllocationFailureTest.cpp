// Allocation-failure tests: the global operator new of this executable fails the N-th
// allocation once it is armed, and a loop over N = 1, 2, ... sends one small command text of each
// kind until the text runs without reaching N. For every N the text must not crash nor leak
// (the asan preset runs this suite too), and it must keep the promise of the interpreter: the
// database (parameters, order of children, state texts), the parser's own data and the history
// are exactly as before the text, or exactly as after it.

#include "UpdateTestHost.h"

#include "QORVDNCore/UnitsVDNObject.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"
#include "ViewerHostClasses.h"

#include <algorithm>
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
// 0: not armed. Counted on every allocation while armed.
std::atomic<std::size_t> s_failAt{0};
std::atomic<std::size_t> s_count{0};
std::atomic<bool> s_fired{false};
// The bytes allocated and not yet freed, and a limit on them (0: none), as a process under a
// memory limit sees it: what is freed can be allocated again.
std::atomic<std::size_t> s_live{0};
std::atomic<std::size_t> s_limit{0};

void* allocate(std::size_t p_size)
{
    if (s_failAt.load(std::memory_order_relaxed) != 0 &&
        s_count.fetch_add(1, std::memory_order_relaxed) + 1 == s_failAt) {
        s_fired = true;
        return nullptr;
    }
    const std::size_t limit = s_limit.load(std::memory_order_relaxed);
    if (limit != 0 && s_live.load(std::memory_order_relaxed) + p_size > limit) {
        s_fired = true;
        return nullptr;
    }
    void* memory = std::malloc(p_size == 0 ? 1 : p_size);
    if (memory != nullptr)
        s_live.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed);
    return memory;
}

void release(void* p_memory)
{
    if (p_memory == nullptr)
        return;
    s_live.fetch_sub(malloc_usable_size(p_memory), std::memory_order_relaxed);
    std::free(p_memory);
}

void* allocateOrThrow(std::size_t p_size)
{
    void* memory = allocate(p_size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// Arms the allocator for one text; disarmed when the scope ends.
class FailNth
{
public:
    explicit FailNth(std::size_t p_nth)
    {
        s_count = 0;
        s_fired = false;
        s_failAt = p_nth;
    }
    ~FailNth() { s_failAt = 0; }
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
};

// Lets the text allocate p_bytes more than is allocated now, for as long as the scope lasts.
class MemoryLimit
{
public:
    explicit MemoryLimit(std::size_t p_bytes)
    {
        s_fired = false;
        s_limit = s_live + p_bytes;
    }
    ~MemoryLimit() { s_limit = 0; }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};
} // namespace

void* operator new(std::size_t p_size)
{
    return allocateOrThrow(p_size);
}
void* operator new[](std::size_t p_size)
{
    return allocateOrThrow(p_size);
}
void* operator new(std::size_t p_size, const std::nothrow_t&) noexcept
{
    return allocate(p_size);
}
void* operator new[](std::size_t p_size, const std::nothrow_t&) noexcept
{
    return allocate(p_size);
}
void operator delete(void* p_memory) noexcept
{
    release(p_memory);
}
void operator delete[](void* p_memory) noexcept
{
    release(p_memory);
}
void operator delete(void* p_memory, std::size_t) noexcept
{
    release(p_memory);
}
void operator delete[](void* p_memory, std::size_t) noexcept
{
    release(p_memory);
}

namespace qor
{
namespace test
{
namespace
{

struct TextCase
{
    const char* name;
    std::vector<std::string> prelude; // sent first, with the allocator disarmed
    std::string text;                 // sent with the N-th allocation failing
};

// The parser's own data as one line per node and parameter, each under its full path, sorted:
// what the parser holds, without the order of its nodes, which undo and the revert of a failed
// update do not keep (the database's order is compared on its own).
std::string parserContent()
{
    std::vector<std::string> lines;
    std::vector<std::string> path;
    for (const std::string& line : VDNInterface::instance()->getVDNAPI()->getExpandedVDN()) {
        const int type = MiniVDNParser::determineLineType(line);
        std::string joined;
        for (const std::string& component : path)
            joined += "/" + component;
        if (type == MiniVDNParser::OBJECT_LINE) {
            path.push_back(line.substr(line.find_first_not_of(' ')));
            lines.push_back(joined + "/" + path.back());
        } else if (type == MiniVDNParser::END_LINE && !path.empty()) {
            path.pop_back();
        } else {
            lines.push_back(joined + " | " + line.substr(line.find_first_not_of(' ')));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void appendOrder(const VDNObject& p_object, std::string& p_out)
{
    for (const VDNObject* child : p_object.getChildObjects()) {
        p_out += child->getPath() + "\n";
        appendOrder(*child, p_out);
    }
}

class AllocationFailure : public UpdateTestHost, public ::testing::WithParamInterface<TextCase>
{
protected:
    void freshHost()
    {
        TearDown();
        SetUp();
        for (const std::string& text : GetParam().prelude)
            run(text);
        clearReports();
    }

    std::string state() const
    {
        std::string text = databaseState() + "-- order\n";
        appendOrder(*ObjectDB::instance()->getRoot(), text);
        for (const VDNObject* top : ObjectDB::instance()->getRoot()->getChildObjects())
            text += top->getState(VDNObject::ALL_PARAMS);
        text += "-- parser\n" + parserContent();
        text += "-- history " + std::to_string(undoSteps()) + " " + std::to_string(redoSteps());
        return text;
    }

    // Sends the text with the p_nth allocation failing; false when it never got that far. The
    // facade may let std::bad_alloc escape when it runs out before or after the parse level
    // (it has nothing to report the error with); the interpreter must be idle all the same.
    bool sendFailing(std::size_t p_nth)
    {
        {
            FailNth failing(p_nth);
            try {
                run(GetParam().text);
            } catch (const std::bad_alloc&) {
            }
        }
        EXPECT_EQ(m_interpreter->getEntryCount(), 0) << p_nth;
        EXPECT_FALSE(m_interpreter->hasPendingError()) << p_nth;
        EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u) << p_nth;
        EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL) << p_nth;
        return s_fired;
    }
};

TEST_P(AllocationFailure, TextKeepsTheStateBeforeOrAfterIt)
{
    freshHost();
    const std::string before = state();
    run(GetParam().text);
    ASSERT_EQ(reports().empty(), std::string(GetParam().name) != "FailingText")
        << ::testing::PrintToString(reportTexts());
    const std::string after = state();

    std::size_t nth = 1;
    for (;; ++nth) {
        freshHost();
        if (!sendFailing(nth))
            break;
        const std::string now = state();
        if (now != before && now != after) {
            ADD_FAILURE() << "allocation " << nth << " left a third state, reports "
                          << ::testing::PrintToString(reportTexts()) << ":\n"
                          << now << "\n---- before:\n"
                          << before << "\n---- after:\n"
                          << after;
            EXPECT_EQ(now, before);
            EXPECT_EQ(now, after);
            break;
        }
    }
    // The count the loop reached, for the record of a run.
    RecordProperty("allocations", static_cast<int>(nth - 1));
    std::printf("%s: %zu allocations failed one by one\n", GetParam().name, nth - 1);
}

const TextCase s_texts[] = {
    {"CreateWithChildren", {}, "T:a\n p = 1\n T:b\n  p = 2\n END\n T:c\n  q = 3\n END\nEND"},
    {"Change", {"T:a\n p = 1\n T:b\n  p = 2\n END\nEND"}, "T:a\n p = 5\n T:b\n  q = 6\n END\nEND"},
    {"Replace",
     {"T:a\n p = 1\n T:b\n  p = 2\n END\nEND\nT:z\n p = 0\nEND"},
     "&replace T:a\n p = 9\nEND"},
    {"Undo", {"T:a\n p = 1\nEND", "T:a\n p = 2\n T:b\n  p = 3\n END\nEND"}, "> undo"},
    {"Redo", {"T:a\n p = 1\nEND", "T:a\n p = 2\nEND", "> undo"}, "> redo"},
    {"FailingText", {"T:a\n p = 1\nEND"}, "T:a\n p = 5\n T:b\n  p = 6\n END\nEND\n> fail"},
};

INSTANTIATE_TEST_SUITE_P(Texts, AllocationFailure, ::testing::ValuesIn(s_texts),
                         [](const ::testing::TestParamInfo<TextCase>& p_info) {
                             return std::string(p_info.param.name);
                         });

// Under a memory limit, a text that creates many children runs out of memory part of the way
// through; its recovery must not need memory that is not there: it is left the room the text
// freed and the reserve the interpreter gives back, and the database, the parser's data and the
// history are as before the text (or the text ran whole). The limit grows until the text runs.
class MemoryLimitTest : public UpdateTestHost
{
};

TEST_F(MemoryLimitTest, ATextThatRunsOutOfMemoryIsRecoveredWhole)
{
    std::string text = "T:big\n p = 0\n";
    for (int child = 0; child < 2000; ++child)
        text += " T:c" + std::to_string(child) + "\n  p = " + std::to_string(child) + "\n END\n";
    text += "END";
    run("T:kept\n p = 1\nEND");
    const std::string before = databaseState() + parserState();
    std::size_t limits = 0;
    for (std::size_t limit = 64 * 1024;; limit += limit / 4, ++limits) {
        // A text without changes between the tries: the interpreter takes its reserve back when
        // a text begins with memory to spare, as it would after the failed text freed its own.
        run("T:kept\n p = 1\nEND");
        const std::size_t undo = undoSteps();
        clearReports();
        {
            MemoryLimit limited(limit);
            try {
                run(text);
            } catch (const std::bad_alloc&) {
            }
        }
        // An allocation the library refused and handled (a reserve it could not grow to twice
        // the size it needs) is no failure of the text: only a report says the text failed.
        if (reports().empty()) {
            EXPECT_EQ(ObjectDB::instance()->getSize(), 2002); // "kept", "big" and its children
            EXPECT_EQ(undoSteps(), undo + 1);
            break;
        }
        const bool same = databaseState() + parserState() == before;
        EXPECT_TRUE(same) << "limit " << limit << ": " << ObjectDB::instance()->getSize()
                          << " objects, reports " << ::testing::PrintToString(reportTexts());
        EXPECT_EQ(undoSteps(), undo) << limit << ::testing::PrintToString(reportTexts());
        if (!same)
            break;
        ASSERT_LT(limit, std::size_t(1) << 32) << "the text never ran";
    }
    std::printf("MemoryLimit: %zu limits from 64 KiB up before the text ran\n", limits);
}

// The RULES load (the loader over RULES the parser has read), with the N-th allocation failing:
// no crash and no leak; either the load fails (and reports or throws) or it loads exactly what
// a load without failures loads. Reading the file is left out: the parser reads it with a
// stream that takes an allocation failure for the end of the file.
TEST(AllocationFailureRules, LoadFailsCleanlyOrLoadsEverything)
{
    std::size_t armAt = 0;
    auto load = [&armAt] {
        destroyLibrarySingletons();
        VDNInterface* interpreter = VDNInterface::instance();
        interpreter->getVDNAPI()->setLibraryFiles({QOR_FIXTURES_DIR "/../../rules/default.vdn"});
        interpreter->initialize();
        UnitsVDNObject::registerBaseType();
        viewerhost::registerExpressionClasses();
        FailNth failing(armAt);
        interpreter->processRules();
    };
    auto loaded = [] {
        std::string text = parserState();
        for (const std::string& type : ObjectFactory::instance()->getObjectTypes())
            text += type + "\n";
        return text + databaseState();
    };
    ErrorReporter::instance()->setEchoToStderr(false);
    load();
    const std::string reference = loaded();
    std::size_t nth = 1;
    for (;; ++nth) {
        bool failed = false;
        ErrorReporter::instance()->clearReports();
        armAt = nth;
        try {
            load();
        } catch (...) {
            failed = true;
        }
        failed = failed || !ErrorReporter::instance()->reports().empty();
        armAt = 0;
        if (!s_fired)
            break;
        if (!failed) {
            EXPECT_EQ(loaded(), reference) << "allocation " << nth;
        }
        if (!failed && loaded() != reference)
            break;
    }
    destroyLibrarySingletons();
    ErrorReporter::instance()->clearReports();
    std::printf("RulesLoad: %zu allocations failed one by one\n", nth - 1);
}
} // namespace
} // namespace test
} // namespace qor
