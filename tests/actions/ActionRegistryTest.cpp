// The registry of commands: exact lookup, single ownership however many names, and refusals
// that leave the registry and the caller's command as they were.
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/ActionExecutor.h"

#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace
{
using Names = std::vector<std::string>;

// Counts how many of its kind were destroyed.
class CountedExecutor : public ActionExecutor
{
public:
    // The counter is borrowed and written in the destructor, so it must outlive the executor. The
    // tests therefore declare their int before the registry: locals are destroyed in reverse
    // order, and the registry's commands go first.
    explicit CountedExecutor(int* p_deleted) : m_deleted(p_deleted) {}
    ~CountedExecutor() override { ++*m_deleted; }
    void invoke(const std::vector<std::string>&) override {}

private:
    int* m_deleted;
};

// Registers itself from its constructor, as the update-mode command does.
class SelfRegisteringExecutor : public CountedExecutor
{
public:
    SelfRegisteringExecutor(ActionRegistry& p_registry, int* p_deleted) : CountedExecutor(p_deleted)
    {
        // The base part is complete when this runs. If the registry refuses a name, the exception
        // leaves the constructor, the base destructor runs and adds one to the counter, and the
        // new expression frees the memory.
        p_registry.registerSelf({"updatemode", "um"}, *this);
    }
};

// Family is the exact exception family expected. An exception outside it is not caught here and
// fails the test by itself. FAIL returns from the function, which is why this helper has to return
// void.
template <class Family>
void expectRegistrationError(const std::function<void()>& p_call, const std::string& p_message)
{
    try {
        p_call();
        FAIL() << "accepted";
    } catch (const Family& e) {
        EXPECT_EQ(e.getMessage(), p_message);
        EXPECT_EQ(e.className(), "ActionRegistry");
        EXPECT_EQ(e.methodName(), "registerExecutor");
        EXPECT_EQ(e.getErrorType(), errtype::error);
    }
}

TEST(ActionRegistry, FindsCommandsByTheExactActionWord)
{
    int deleted = 0;
    ActionRegistry registry;
    auto update = std::make_unique<CountedExecutor>(&deleted);
    // The address is taken before the move empties the unique_ptr; the lookups below compare it to
    // prove that the same object comes back, not merely some command.
    IActionExecutor* updateCommand = update.get();
    registry.registerExecutor("update", std::move(update));
    registry.registerExecutor(Names{"debug", "db"}, std::make_unique<CountedExecutor>(&deleted));

    EXPECT_EQ(registry.getExecutor("update"), updateCommand);
    // The action-line form looks up the action word alone, so the argument "x" plays no part in
    // the result.
    EXPECT_EQ(registry.getExecutor(RawAction("update", {"x"})), updateCommand);
    EXPECT_EQ(registry.getExecutor("debug"), registry.getExecutor("db"));
    EXPECT_NE(registry.getExecutor("debug"), updateCommand);

    try {
        registry.getExecutor(RawAction("Update", {}));
        FAIL() << "found in other letter case";
    } catch (const internal::error& e) {
        EXPECT_EQ(e.getMessage(), "Action Update is not recognized.");
        EXPECT_EQ(e.methodName(), "getExecutor");
    }
}

TEST(ActionRegistry, LookupRefusals)
{
    int deleted = 0;
    ActionRegistry registry;
    registry.registerExecutor("update", std::make_unique<CountedExecutor>(&deleted));
    try {
        registry.getExecutor(std::string());
        FAIL() << "empty name accepted";
    } catch (const internal::badParam& e) {
        EXPECT_EQ(e.getMessage(), "Input parameter p_action is empty.");
        EXPECT_EQ(e.className(), "ActionRegistry");
        EXPECT_EQ(e.methodName(), "getExecutor");
    }
    // The action-line form makes no empty test: an empty action word is simply unknown.
    try {
        registry.getExecutor(RawAction());
        // Handlers are tried in order. With badParam first, an exception of that type fails the
        // test here instead of possibly matching the broader internal::error handler and being
        // judged by its message alone.
        FAIL() << "empty action word found";
    } catch (const internal::badParam&) {
        FAIL() << "empty test made for an action line";
    } catch (const internal::error& e) {
        // The two spaces are intended: the empty action word stands between them.
        EXPECT_EQ(e.getMessage(), "Action  is not recognized.");
    }
    EXPECT_THROW(registry.getExecutor("nothing"), internal::error);
}

TEST(ActionRegistry, DeletesACommandOnceHoweverManyNamesItHas)
{
    int deleted = 0;
    {
        ActionRegistry registry;
        registry.registerExecutor(Names{"debug", "db"},
                                  std::make_unique<CountedExecutor>(&deleted));
        registry.registerExecutor("undo", std::make_unique<CountedExecutor>(&deleted));
        // The pointer from new is dropped on purpose. The constructor hands the object to the
        // registry through registerSelf, so the registry deletes it when the inner scope ends; a
        // unique_ptr here would delete it twice.
        new SelfRegisteringExecutor(registry, &deleted);
        EXPECT_TRUE(registry.hasExecutor("um"));
        EXPECT_EQ(deleted, 0);
    }
    // Five names lead to three objects: debug/db, undo and updatemode/um. Deleting per name would
    // count 5, and a self-registered command left unowned would count 2.
    EXPECT_EQ(deleted, 3);
}

TEST(ActionRegistry, AddingNamesToAHeldCommandKeepsOneOwner)
{
    int deleted = 0;
    {
        ActionRegistry registry;
        auto command = std::make_unique<CountedExecutor>(&deleted);
        IActionExecutor* raw = command.get();
        registry.registerExecutor("delete", std::move(command));
        // A second unique_ptr over an object the registry already holds is sound only because the
        // registry recognizes the address and adds the name without taking a second ownership.
        // Otherwise the scope's end would delete the object twice.
        registry.registerExecutor("d", std::unique_ptr<IActionExecutor>(raw));
        EXPECT_EQ(registry.getExecutor("d"), raw);
        EXPECT_EQ(registry.getExecutor("delete"), raw);
    }
    EXPECT_EQ(deleted, 1);
}

// The registry owns a held command: refusing further names for it must neither free it nor leave
// the caller's pointer owning it a second time.
TEST(ActionRegistry, RefusedNamesForAHeldCommandKeepItRegisteredAndOwnedOnce)
{
    int deleted = 0;
    {
        ActionRegistry registry;
        auto command = std::make_unique<CountedExecutor>(&deleted);
        IActionExecutor* raw = command.get();
        registry.registerExecutor(Names{"delete", "d"}, std::move(command));

        // In both lists a usable name precedes the refused one: "del" is free but "d" is taken,
        // and "x" is free but "" is empty. A registry that mapped names while still checking them
        // would leave "del" or "x" behind.
        for (const Names& refused : {Names{"del", "d"}, Names{"x", ""}}) {
            std::unique_ptr<IActionExecutor> again(raw);
            EXPECT_THROW(registry.registerExecutor(refused, std::move(again)), internal::error);
            // This differs from the refusal of a new command, where the caller keeps ownership.
            // Here the pointer must come back empty, since its destructor at the end of the loop
            // body would delete a command the registry still maps to "delete" and "d".
            EXPECT_EQ(again.get(), nullptr) << "the caller would free the registry's command";
            EXPECT_EQ(deleted, 0);
        }
        EXPECT_FALSE(registry.hasExecutor("del"));
        EXPECT_FALSE(registry.hasExecutor("x"));
        EXPECT_EQ(registry.getExecutor("d"), raw);
        EXPECT_EQ(registry.getExecutor("delete"), raw);
    }
    EXPECT_EQ(deleted, 1);
}

struct Refusal
{
    const char* label;
    Names names;
    // When true, the call passes an empty pointer, and the expected exception becomes
    // internal::nullPointer.
    bool nullExecutor;
    // Besides being compared in full, the text selects the expected exception: a message starting
    // with "Duplicate" means internal::error.
    std::string message;
};

class RegistrationRefusals : public ::testing::TestWithParam<Refusal>
{
protected:
    void SetUp() override
    {
        // These two names are taken before each case, so the table can collide with either one.
        m_registry.registerExecutor(Names{"update", "up"},
                                    std::make_unique<CountedExecutor>(&m_deleted));
        m_first = m_registry.getExecutor("update");
    }

    // Must stay declared before m_registry. Members are destroyed in reverse order, and the
    // registry's commands write to this counter as they are deleted.
    int m_deleted = 0;
    ActionRegistry m_registry;
    IActionExecutor* m_first = nullptr;
};

// googletest prints a parameter through this operator when it is found by argument-dependent
// lookup, so it has to live in the same namespace as Refusal.
std::ostream& operator<<(std::ostream& p_os, const Refusal& p_case)
{
    return p_os << p_case.label;
}

TEST_P(RegistrationRefusals, LeaveRegistryAndCallerAsTheyWere)
{
    const Refusal& c = GetParam();
    // A counter separate from m_deleted, so that a refused command freed too early cannot be
    // confused with the one registered in SetUp.
    int refusedDeleted = 0;
    std::unique_ptr<IActionExecutor> command;
    if (!c.nullExecutor)
        command = std::make_unique<CountedExecutor>(&refusedDeleted);
    IActionExecutor* raw = command.get();

    // The capture is by reference so that the move applies to the outer pointer. std::move alone
    // transfers nothing, which lets the check after the call see whether the registry really took
    // the command.
    const auto call = [&] { m_registry.registerExecutor(c.names, std::move(command)); };
    if (c.nullExecutor)
        expectRegistrationError<internal::nullPointer>(call, c.message);
    else if (c.message.find("Duplicate") == 0)
        expectRegistrationError<internal::error>(call, c.message);
    else
        expectRegistrationError<internal::badParam>(call, c.message);

    // The caller still owns the refused command; no name of the refused call was mapped.
    EXPECT_EQ(command.get(), raw);
    EXPECT_EQ(refusedDeleted, 0);
    for (const std::string& name : c.names) {
        // These two names belong to the command from SetUp and must remain mapped. For
        // {"updatemode", "um", "up"} the check thus covers "updatemode" and "um", the free names
        // ahead of the taken one.
        if (name != "update" && name != "up") {
            EXPECT_FALSE(m_registry.hasExecutor(name)) << name;
        }
    }
    EXPECT_EQ(m_registry.getExecutor("update"), m_first);
    EXPECT_EQ(m_registry.getExecutor("up"), m_first);
}

INSTANTIATE_TEST_SUITE_P(
    ActionRegistry, RegistrationRefusals,
    ::testing::ValuesIn(std::vector<Refusal>{
        {"null command", {"new"}, true, "Input parameter p_executor is a null pointer."},
        {"no names", {}, false, "Input parameter p_action is empty."},
        {"empty name", {"new", ""}, false, "Input parameter p_action is empty."},
        {"name taken", {"update"}, false, "Duplicate data: Action 'update' already exists."},
        {"later name taken",
         {"updatemode", "um", "up"},
         false,
         "Duplicate data: Action 'up' already exists."},
        {"name given twice", {"um", "um"}, false, "Duplicate data: Action 'um' already exists."},
    }));

TEST(ActionRegistry, ASelfRegisteringCommandRefusedIsFreedByItsFailedConstruction)
{
    int deleted = 0;
    ActionRegistry registry;
    registry.registerExecutor("um", std::make_unique<CountedExecutor>(&deleted));
    IActionExecutor* first = registry.getExecutor("um");

    // "updatemode" is free and "um" is taken, so the refusal comes at the second name. The count
    // of 1 below can only be the new object, because the first command is still found afterwards.
    EXPECT_THROW(new SelfRegisteringExecutor(registry, &deleted), internal::error);
    // The failed construction destroyed its object once; the registry kept nothing of it.
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(registry.hasExecutor("updatemode"));
    EXPECT_EQ(registry.getExecutor("um"), first);
}
} // namespace
} // namespace qor
