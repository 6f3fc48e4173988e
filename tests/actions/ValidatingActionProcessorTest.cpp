// A described command: validation first, then the description's items, invoked in list order.
#include "QORVDNCore/ValidatingActionProcessor.h"
#include "QORVDNCore/ActionDescription.h"
#include "QORVDNCore/ActionInvocationInterface.h"
#include "QORVDNCore/ApplicationActionItem.h"
#include "QORVDNCore/ValidAction.h"

#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor
{
namespace
{
// An item that only the host understands; it remembers its label.
class LabelItem : public ApplicationActionItem
{
public:
    explicit LabelItem(const std::string& p_label) : m_label(p_label) {}
    std::string m_label;
};

// Records the labels in the order the items reach it; refuses the label "boom".
class RecordingInvoker : public ActionInvocationInterface
{
public:
    void invoke(const InvocableActionItem& p_item) override
    {
        // Casting to a reference throws std::bad_cast for an item of another kind, so a foreign
        // item cannot be skipped unnoticed.
        const std::string& label = dynamic_cast<const LabelItem&>(p_item).m_label;
        // The refusal comes before the label is recorded, so "boom" never shows up in the list.
        if (label == "boom")
            throw vdn::error("RecordingInvoker", "invoke", "refused", errtype::error);
        m_labels.push_back(label);
    }
    std::vector<std::string> m_labels;
};

// "emit label=..." makes one item per argument, labelled with its value.
class EmitDescription : public ActionDescription
{
public:
    EmitDescription()
    {
        setName("emit");
        // The group has no fixed position: at least one "label" argument is required, anywhere in
        // the action.
        addEssentialParameterGroup().push_back(ActionParamDescription("label", {}));
    }
    void createActionItems(const ValidAction& p_action, refcnt_ptr<const TreeAndLeafReadModel>,
                           ActionItems& p_items) override
    {
        ++m_calls;
        // Items follow the order of the arguments, which is what lets the tests trace invocation
        // order back to the action line.
        for (std::size_t i = 0; i < p_action.getParameterCount(); ++i)
            p_items.emplace_back(new LabelItem(p_action.getParameterValue(i)));
    }
    // Tells whether processing got past validation, since items are to be created only for an
    // accepted action.
    int m_calls = 0;
};

class ValidatingProcessor : public ::testing::Test
{
protected:
    refcnt_ptr<EmitDescription> m_description{new EmitDescription()};
    // Initialized from m_description, so it must stay declared after it.
    ValidatingActionProcessor m_processor{m_description};
    RecordingInvoker m_invoker;
};

TEST_F(ValidatingProcessor, InvokesTheItemsInListOrder)
{
    // No read model is needed, because EmitDescription ignores that argument.
    m_processor.processAndInvoke(RawAction("emit", {"label=a", "label=b", "label=c"}), nullptr,
                                 m_invoker);
    EXPECT_EQ(m_invoker.m_labels, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ValidatingProcessor, AFailedCheckProducesAndInvokesNothing)
{
    std::vector<refcnt_ptr<InvocableActionItem>> items;
    items.emplace_back(new LabelItem("before"));
    // "other=a" is well formed and its unknown name would pass; the refusal comes from the missing
    // "label" group.
    EXPECT_THROW(m_processor.processNoInvoke(RawAction("emit", {"other=a"}), nullptr, items),
                 vdn::invalid);
    EXPECT_EQ(items.size(), 1u);
    // Here the arguments are fine, but "Emit" differs from "emit" in case, which gives the other
    // exception type.
    EXPECT_THROW(m_processor.processAndInvoke(RawAction("Emit", {"label=a"}), nullptr, m_invoker),
                 internal::badParam);
    EXPECT_EQ(m_description->m_calls, 0);
    EXPECT_TRUE(m_invoker.m_labels.empty());
}

TEST_F(ValidatingProcessor, AFailingItemStopsTheItemsBehindIt)
{
    EXPECT_THROW(m_processor.processAndInvoke(
                     RawAction("emit", {"label=a", "label=boom", "label=c"}), nullptr, m_invoker),
                 vdn::error);
    // "a" was invoked before the failure and stays recorded; nothing is rolled back, and "c" is
    // never reached.
    EXPECT_EQ(m_invoker.m_labels, std::vector<std::string>{"a"});
}

TEST_F(ValidatingProcessor, ProcessNoInvokeAppendsWithoutInvoking)
{
    std::vector<refcnt_ptr<InvocableActionItem>> items;
    items.emplace_back(new LabelItem("kept"));
    IActionProcessor& processor = m_processor;
    processor.processNoInvoke(RawAction("emit", {"label=x"}), nullptr, items);
    // Fatal, because the next check reads index 1. The earlier item must remain at index 0, with
    // the new one behind it.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(dynamic_cast<LabelItem&>(*items[1]).m_label, "x");
    EXPECT_TRUE(m_invoker.m_labels.empty());
}

TEST_F(ValidatingProcessor, CopiesShareTheDescription)
{
    // Later counts are compared with this one, so the test does not depend on how many references
    // the fixture's processor holds.
    const long before = m_description.use_count();
    {
        ValidatingActionProcessor copy = m_processor;
        EXPECT_EQ(m_description.use_count(), before + 1);
        copy.processAndInvoke(RawAction("emit", {"label=z"}), nullptr, m_invoker);
    }
    EXPECT_EQ(m_description.use_count(), before);
    // The call made through the copy shows on the fixture's own description, so the copy did not
    // clone it.
    EXPECT_EQ(m_description->m_calls, 1);
}
} // namespace
} // namespace qor
